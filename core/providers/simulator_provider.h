// SimulatorProvider: the cleanup provider behind the two simulator recipes. In mode
// unavailable it lists devices whose runtime is gone and deletes them; in mode erase it lists
// working devices whose data folders hold at least 100 MB and erases them. The clean checks
// every device against a fresh list first. A small immutable value; every function is
// thread-safe, and those that run `xcrun` block while it runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/scan/disk_usage.h"
#include "core/scan/scan_context.h"
#include "core/vocabulary/cleanup_provider.h"

namespace quillbay {

class SimulatorProvider final : public CleanupProvider {
 public:
  enum class Mode { unavailable, erase };

  // One simulator device of the tool's listing.
  struct Device {
    std::string udid;
    std::string name;
    std::string runtime;  // display text such as "iOS 17.2"
    bool available = true;
    std::string state;          // "Booted" for a running device; empty when unknown
    std::filesystem::path dir;  // the device's data folder

    // The device of one entry listed under `runtimeKey`, its folder `root` + udid (`root`
    // ends in "/"). Nothing when the entry is not an object or has no text "udid"; a missing
    // name is the udid, a missing "isAvailable" means available.
    static std::optional<Device> fromJSON(const nlohmann::ordered_json& entry,
                                          std::string_view runtimeKey, std::string_view root);
    bool operator==(const Device&) const = default;
  };

  // What the clean may still act on: the fit udids in request order, and a reason for each
  // udid left alone.
  struct Recheck {
    std::vector<std::string> act;
    std::map<std::string, std::string> reasons;
    bool operator==(const Recheck&) const = default;
  };

  // Devices of the erase recipe smaller than this are not worth listing.
  static constexpr std::int64_t kEraseThreshold = 100'000'000;

  explicit SimulatorProvider(Mode mode) : mode_(mode) {}
  Mode mode() const { return mode_; }

  // The finding of `recipe`: one item per device to delete (unavailable) or erase (erase).
  // Unavailable with "Xcode isn't installed." when xcrun or Xcode is missing; a failed
  // device listing gives no items and no reason. The context is not read. Never throws.
  Finding scan(const Recipe& recipe, const ScanContext& context) const override;

  // Re-checks the items (by token = udid) against a fresh device list and deletes or erases
  // the fit ones one after the other. Returns by item id the re-check's reason for each
  // device left alone, or the tool's trimmed standard error for each failed run. Items
  // without a token are ignored. Never throws.
  std::map<std::string, std::string> clean(
      const std::vector<FindingItem>& items, const ScanContext& context,
      const std::function<void(const std::string&)>& progress) const override;

  // The devices `xcrun simctl list devices -j` reports, their folders below the process's
  // home folder. Empty when the tool fails or its output is not the expected JSON.
  static std::vector<Device> devices();

  // Every entry of one runtime through Device::fromJSON, entries giving nothing dropped.
  static std::vector<Device> devices(const nlohmann::ordered_json& entries,
                                     std::string_view runtimeKey, std::string_view root);

  // "iOS 17 2" -> "iOS 17.2": the first word, a space, the other words joined with ".".
  // Text of fewer than two words comes back unchanged.
  static std::string runtimeDisplayName(std::string_view text);

  // Which of `udids` may still be acted on given the current `devices` and the mode.
  static Recheck recheck(const std::vector<std::string>& udids, const std::vector<Device>& devices,
                         Mode mode);

  // The scan's items for the devices the mode keeps and their measures (same order); in mode
  // erase those below kEraseThreshold allocated bytes are dropped. In device order.
  static std::vector<FindingItem> items(const std::vector<Device>& devices,
                                        const std::vector<DiskUsage::Measure>& measures, Mode mode);

  // Where the simulator keeps its devices: the process's home folder followed by
  // "/Library/Developer/CoreSimulator/Devices/".
  static std::string devicesFolder();

 private:
  Mode mode_;
};

}  // namespace quillbay
