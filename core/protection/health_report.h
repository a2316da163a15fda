// The health report: one reading of the machine's condition (memory pressure, swap in use,
// time since boot, thermal level, the battery's wear and the biggest memory holders) and the
// plain-English advice drawn from it. Read-only. A report is a plain value; current() blocks
// while it reads the kernel's figures and runs the process and model listings, so callers
// keep it off any thread that must stay responsive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/thermal.h"
#include "core/protection/memory_holders.h"

namespace quillbay {

struct HealthReport {
  // The battery's wear. designCapacity and maxCapacity are above 0 in every reading.
  struct Battery {
    int cycles = 0;
    std::int64_t designCapacity = 0;           // mAh when new
    std::int64_t maxCapacity = 0;              // mAh at full charge now
    std::optional<std::int64_t> applePercent;  // the system's own maximum-capacity figure
    std::optional<std::string> condition;      // the system's own condition text

    // applePercent / 100 when there is one, else 1.0 without a design capacity, else
    // maxCapacity / designCapacity.
    double capacityFraction() const;
    // True when the condition mentions "service" (any letter case) or the fraction is
    // below 0.8.
    bool needsAttention() const;

    // The system battery with its power report: nothing without a battery, without a
    // current full capacity, or when either capacity is 0 or less. The power report comes
    // from system_profiler (15 s time-out, exit status not examined); where it does not
    // run, the two figures it gives stay absent.
    static std::optional<Battery> read(const std::filesystem::path& sysRoot = "/sys");

    struct PowerData {
      std::optional<std::int64_t> percent;
      std::optional<std::string> condition;
      bool operator==(const PowerData&) const = default;
    };
    // The "Maximum Capacity:" percentage and the "Condition:" text of a power report; a
    // later line replaces an earlier one (a percentage that does not read replaces it with
    // nothing).
    static PowerData powerData(std::string_view text);

    bool operator==(const Battery&) const = default;
  };

  // The kernel's memory-pressure level, with the raw values the system uses for it.
  enum class Pressure { normal = 1, warning = 2, critical = 4 };

  using Thermal = platform::ThermalLevel;

  // Where the kernel's figures are read; tests point these at fake trees.
  struct Sources {
    std::filesystem::path proc = "/proc";
    std::filesystem::path sys = "/sys";
  };

  std::optional<Battery> battery;
  Pressure pressure = Pressure::normal;
  std::int64_t swapUsed = 0;  // bytes
  double uptime = 0;          // seconds since boot; 0 when unknown
  Thermal thermal = Thermal::nominal;
  std::vector<MemoryHolder> memoryHolders;  // largest first

  // A fresh reading: battery, pressure, swap, uptime, thermal level, then the memory
  // holders. Never fails: each part that cannot be read takes its fallback (no battery,
  // normal, 0, 0, nominal, none).
  static HealthReport current();
  static HealthReport current(const Sources& sources);

  // Seconds from the boot time to now; 0 when the boot time cannot be read.
  static double bootUptime(const std::filesystem::path& procRoot = "/proc");

  // The advice sentences, in a fixed order: swap or memory pressure, the largest memory
  // holder when memory is short, the battery, the heat. Empty when all is well.
  std::vector<std::string> advice() const;

  // The sentence about one holder: Ollama's loaded models with the command that unloads
  // them, or any other family with its detail.
  static std::string ollamaAdvice(const MemoryHolder& holder);

  bool operator==(const HealthReport&) const = default;
};

// The pressure with this raw value (1, 2, 4); nothing for any other.
std::optional<HealthReport::Pressure> pressureFromRawValue(int raw);

// "normal", "warning", "critical".
std::string_view toString(HealthReport::Pressure pressure);

}  // namespace quillbay
