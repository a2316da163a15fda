// How hot the machine runs, from the kernel's thermal zones: a zone at or above one of its
// trip points is as hot as that trip's kind says. The reader takes the root of a /sys tree,
// so tests can hand it a fake one. Stateless and thread-safe.
#pragma once

#include <filesystem>

namespace quillbay::platform {

// Ordered: each level is hotter than the one before.
enum class ThermalLevel { nominal = 0, fair = 1, serious = 2, critical = 3 };

// The hottest level over the zones "<sysRoot>/class/thermal/thermal_zone*": a zone whose
// "temp" has reached a trip point of type "passive" is fair, "hot" serious, "critical"
// critical ("active" trips only start fans). Trip points at or below 0 m°C are unset and
// ignored, as are zones whose temperature cannot be read. Nominal without any zone.
ThermalLevel readThermalLevel(const std::filesystem::path& sysRoot = "/sys");

}  // namespace quillbay::platform
