/*
 * Walks the power supplies in name order and turns the first system battery's text attributes into
 * numbers. Each value goes from file to trimmed text to integer, and a failed read or parse
 * becomes an absent value, not an error. Capacities prefer the charge attributes and fall back to
 * energy, which also needs the voltage.
 */
#include "core/platform/battery.h"

#include <limits>
#include <string>

#include "core/platform/atomic_file.h"
#include "core/platform/folder_listing.h"
#include "core/platform/number_text.h"
#include "core/platform/text.h"

namespace quillbay::platform {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> attribute(const fs::path& supply, const char* name) {
  std::optional<std::string> text = readFile(supply / name, nullptr, kSmallForeignFileCap);
  if (!text) return std::nullopt;
  return trimmed(*text);
}

std::optional<std::int64_t> number(const fs::path& supply, const char* name) {
  std::optional<std::string> text = attribute(supply, name);
  return text ? parseDecimalInteger(*text) : std::nullopt;
}

// mAh from µAh, or from µWh at the design's minimum voltage (µWh / µV is Ah).
std::optional<std::int64_t> capacity(const fs::path& supply, const char* charge, const char* energy,
                                     std::optional<std::int64_t> voltage) {
  if (std::optional<std::int64_t> microAmpHours = number(supply, charge))
    return *microAmpHours / 1000;
  std::optional<std::int64_t> microWattHours = number(supply, energy);
  if (!microWattHours || !voltage || *voltage <= 0) return std::nullopt;
  // Doubles keep the multiplication by 1000 from overflowing 64 bits: 50000000 µWh at 11400000 µV
  // gives 4385.96, cut to 4385 mAh.
  const double milliAmpHours =
      static_cast<double>(*microWattHours) * 1000 / static_cast<double>(*voltage);
  // The limit rounds up to 2^63 as a double, so >= also turns away that value, which the cast
  // could not hold.
  if (milliAmpHours >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
    return std::nullopt;
  return static_cast<std::int64_t>(milliAmpHours);
}

}  // namespace

std::optional<BatteryCapacity> readBattery(const fs::path& sysRoot) {
  const fs::path folder = sysRoot / "class" / "power_supply";
  for (const std::string& name : sortedListNames(folder)) {
    const fs::path supply = folder / name;
    // An absent type compares unequal and skips the supply; an absent scope, tested next, does
    // not.
    if (attribute(supply, "type") != "Battery") continue;
    if (attribute(supply, "scope") == "Device") continue;
    BatteryCapacity battery;
    std::optional<std::int64_t> cycles = number(supply, "cycle_count");
    if (cycles && *cycles >= 0 && *cycles <= std::numeric_limits<int>::max())
      battery.cycles = static_cast<int>(*cycles);
    const std::optional<std::int64_t> voltage = number(supply, "voltage_min_design");
    battery.designCapacity = capacity(supply, "charge_full_design", "energy_full_design", voltage);
    battery.fullCapacity = capacity(supply, "charge_full", "energy_full", voltage);
    return battery;
  }
  return std::nullopt;
}

}  // namespace quillbay::platform
