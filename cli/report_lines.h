// The lines of the read-only reports `health`, `startup` and `strays`, built from core values
// before anything is printed: a size-column line carries its byte count, a plain line none. Pure
// and header-only, so tests can build the lines from fake readings; thread-safe.
#pragma once

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/dates.h"
#include "core/protection/health_report.h"
#include "core/protection/startup_impact.h"
#include "core/scan/stray_processes.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay::cli {

struct ReportLine {
  std::optional<std::int64_t> bytes;  // set: printed as a size column in front of the text
  std::string text;
  bool operator==(const ReportLine&) const = default;
};

// The battery's health in whole percent: the system's own figure, else full against design
// capacity (1.0 without a design capacity), rounded half away from zero.
inline std::int64_t batteryPercent(const HealthReport::Battery& battery) {
  if (battery.applePercent) return *battery.applePercent;
  const double fraction =
      battery.designCapacity < 1
          ? 1.0
          : static_cast<double>(battery.maxCapacity) / static_cast<double>(battery.designCapacity);
  return std::llround(fraction * 100);
}

// Battery, the pressure line, one size line per memory holder, then "→ " and each advice
// sentence.
inline std::vector<ReportLine> healthLines(const HealthReport& report) {
  std::vector<ReportLine> lines;
  if (const std::optional<HealthReport::Battery>& battery = report.battery) {
    lines.push_back({std::nullopt, fmt::format("battery: {} cycles · {}% of design ({}/{} mAh)",
                                               battery->cycles, batteryPercent(*battery),
                                               battery->maxCapacity, battery->designCapacity)});
  } else {
    lines.push_back({std::nullopt, "battery: none"});
  }
  lines.push_back(
      {std::nullopt, fmt::format("pressure {} · swap {} · up {:.1f} days · thermal {}",
                                 toString(report.pressure), ByteFormat::string(report.swapUsed),
                                 report.uptime / 86'400, static_cast<int>(report.thermal))});
  for (const MemoryHolder& holder : report.memoryHolders)
    lines.push_back({holder.bytes, holder.name + " · " + holder.detail});
  for (const std::string& sentence : report.advice())
    lines.push_back({std::nullopt, "→ " + sentence});
  return lines;
}

// One line per row, in the order given: a size line with the process count and the whole CPU
// seconds, or a dash and "(not running)" for an item without usage.
inline std::vector<ReportLine> startupLines(const std::vector<StartupImpact::Row>& rows) {
  std::vector<ReportLine> lines;
  for (const StartupImpact::Row& row : rows) {
    const std::string name = StartupImpact::processName(row.item);
    if (!row.usage) {
      lines.push_back({std::nullopt, "      —     " + name + " (not running)"});
      continue;
    }
    const int count = row.usage->processes;
    lines.push_back(
        {row.usage->memory,
         fmt::format("{} · {} process{} · {} s CPU", name, count, count == 1 ? "" : "es",
                     static_cast<std::int64_t>(std::trunc(row.usage->cpuSeconds)))});
  }
  return lines;
}

// One size line per stray process, in the order given, with its whole days running at `now`.
inline std::vector<ReportLine> strayLines(const std::vector<StrayProcess>& processes, Date now) {
  std::vector<ReportLine> lines;
  for (const StrayProcess& process : processes) {
    const double seconds = std::chrono::duration<double>(now - process.started).count();
    const auto days = static_cast<std::int64_t>(std::trunc(seconds / 86'400));
    const char* verdict =
        process.verdict == StrayProcess::Verdict::likelyStray ? "likely stray" : "check first";
    lines.push_back({process.memory, fmt::format("{} · pid {} · running {} d · {}", process.title(),
                                                 process.pid, days, verdict)});
  }
  return lines;
}

}  // namespace quillbay::cli
