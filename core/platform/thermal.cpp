/*
 * Rates the machine's heat by comparing each thermal zone's temperature with that zone's trip
 * points. readThermalLevel walks the zones and zoneLevel the trips of one zone; both keep the
 * maximum, so listing order does not matter. Whatever cannot be read or parsed is passed over and
 * never raises the level.
 */
#include "core/platform/thermal.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "core/platform/atomic_file.h"
#include "core/platform/folder_listing.h"
#include "core/platform/number_text.h"
#include "core/platform/text.h"

namespace quillbay::platform {
namespace {

namespace fs = std::filesystem;

// Trimmed because sysfs values end in a line break, which would defeat the exact comparisons in
// levelOfTrip.
std::optional<std::string> attribute(const fs::path& zone, const std::string& name) {
  std::optional<std::string> text = readFile(zone / name, nullptr, kSmallForeignFileCap);
  if (!text) return std::nullopt;
  return trimmed(*text);
}

std::optional<ThermalLevel> levelOfTrip(std::string_view type) {
  if (type == "passive") return ThermalLevel::fair;
  if (type == "hot") return ThermalLevel::serious;
  if (type == "critical") return ThermalLevel::critical;
  return std::nullopt;
}

ThermalLevel zoneLevel(const fs::path& zone) {
  std::optional<std::string> tempText = attribute(zone, "temp");
  std::optional<std::int64_t> temp = tempText ? parseDecimalInteger(*tempText) : std::nullopt;
  if (!temp) return ThermalLevel::nominal;
  ThermalLevel level = ThermalLevel::nominal;
  for (const std::string& name : listNames(zone)) {
    // trip_point_<n>_type beside trip_point_<n>_temp.
    if (!name.starts_with("trip_point_") || !name.ends_with("_type")) continue;
    // Drops the five characters of "_type": "trip_point_0_type" becomes "trip_point_0", to which
    // "_temp" is added below.
    const std::string stem = name.substr(0, name.size() - 5);
    std::optional<std::string> type = attribute(zone, name);
    std::optional<ThermalLevel> tripLevel = type ? levelOfTrip(*type) : std::nullopt;
    if (!tripLevel) continue;
    std::optional<std::string> tripText = attribute(zone, stem + "_temp");
    std::optional<std::int64_t> trip = tripText ? parseDecimalInteger(*tripText) : std::nullopt;
    // Reaching the trip exactly counts. At 85000, with a passive trip at 80000 and a critical one
    // at 105000, only the first passes and the zone is fair.
    if (!trip || *trip <= 0 || *temp < *trip) continue;
    level = std::max(level, *tripLevel);
  }
  return level;
}

}  // namespace

ThermalLevel readThermalLevel(const fs::path& sysRoot) {
  const fs::path folder = sysRoot / "class" / "thermal";
  ThermalLevel level = ThermalLevel::nominal;
  for (const std::string& name : listNames(folder)) {
    if (!name.starts_with("thermal_zone")) continue;
    level = std::max(level, zoneLevel(folder / name));
  }
  return level;
}

}  // namespace quillbay::platform
