// The laptop battery as the kernel's power-supply class describes it: charge cycles and the
// capacity when new against the capacity now, in milliampere-hours. The reader takes the
// root of a /sys tree, so tests can hand it a fake one. Stateless and thread-safe.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quillbay::platform {

struct BatteryCapacity {
  int cycles = 0;                              // "cycle_count"; 0 when missing
  std::optional<std::int64_t> designCapacity;  // mAh when new
  std::optional<std::int64_t> fullCapacity;    // mAh at full charge now

  bool operator==(const BatteryCapacity&) const = default;
};

// The first supply under "<sysRoot>/class/power_supply" (names in byte order) whose "type"
// is "Battery" and whose "scope" is not "Device" (a mouse's or a headset's battery). Its
// capacities come from "charge_full_design" and "charge_full" (µAh ÷ 1000), else from
// "energy_full_design" and "energy_full" (µWh) divided by "voltage_min_design" (µV).
// A capacity that cannot be read or converted is absent. Nothing when there is no such
// supply.
std::optional<BatteryCapacity> readBattery(const std::filesystem::path& sysRoot = "/sys");

}  // namespace quillbay::platform
