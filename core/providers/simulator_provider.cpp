/*
 * Finds simulator devices through simctl's JSON listing and erases or deletes them through simctl
 * as well. The mode set at construction steers both operations: erase works on available devices,
 * unavailable on those the listing marks as not available. A scan filters the devices, measures
 * their folders and makes the items. A clean reads the listing again and lets recheck() drop
 * devices that vanished or changed availability in between. The udid ties the steps together, as
 * item id, token, folder name and simctl argument.
 */
#include "core/providers/simulator_provider.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "core/platform/json_util.h"
#include "core/platform/paths.h"
#include "core/platform/shell.h"
#include "core/platform/text.h"

namespace quillbay {

namespace {

using platform::splitDroppingEmpty;
using platform::trimmed;

// "com.apple.CoreSimulator.SimRuntime.iOS-17-2" -> "iOS 17.2".
std::string runtimeFromKey(std::string_view key) {
  const std::vector<std::string_view> pieces = splitDroppingEmpty(key, '.');
  std::string last(pieces.empty() ? key : pieces.back());
  // runtimeDisplayName() splits at spaces, so "iOS-17-2" must first become "iOS 17 2".
  for (char& c : last) {
    if (c == '-') c = ' ';
  }
  return SimulatorProvider::runtimeDisplayName(last);
}

}  // namespace

// Only the udid is required, since without it the device can be neither found on disk nor named to
// simctl. The other fields have fallbacks: the udid for the name, an empty text for the state.
std::optional<SimulatorProvider::Device> SimulatorProvider::Device::fromJSON(
    const nlohmann::ordered_json& entry, std::string_view runtimeKey, std::string_view root) {
  if (!entry.is_object()) return std::nullopt;
  const auto udid = entry.find("udid");
  if (udid == entry.end() || !udid->is_string()) return std::nullopt;

  Device device;
  device.udid = udid->get<std::string>();
  const auto name = entry.find("name");
  device.name = name != entry.end() && name->is_string() ? name->get<std::string>() : device.udid;
  device.runtime = runtimeFromKey(runtimeKey);
  // A missing or non-boolean flag counts as available, so a device is offered for deletion only
  // when the listing says outright that it is unavailable.
  const auto available = entry.find("isAvailable");
  device.available =
      available != entry.end() && available->is_boolean() ? available->get<bool>() : true;
  const auto state = entry.find("state");
  device.state = state != entry.end() && state->is_string() ? state->get<std::string>() : "";
  // Joined as plain text, so root must end in a slash, as devicesFolder() makes it.
  device.dir = std::filesystem::path(std::string(root) + device.udid);
  return device;
}

// Entries that cannot be read are skipped one by one here; the overload without arguments is
// stricter and gives up on the whole listing.
std::vector<SimulatorProvider::Device> SimulatorProvider::devices(
    const nlohmann::ordered_json& entries, std::string_view runtimeKey, std::string_view root) {
  std::vector<Device> found;
  if (!entries.is_array()) return found;
  for (const nlohmann::ordered_json& entry : entries) {
    if (std::optional<Device> device = Device::fromJSON(entry, runtimeKey, root))
      found.push_back(std::move(*device));
  }
  return found;
}

std::vector<SimulatorProvider::Device> SimulatorProvider::devices() {
  const Shell::Output listing = Shell::run("xcrun", {"simctl", "list", "devices", "-j"}, 60);
  if (!listing.succeeded()) return {};
  // Ordered so devices come in the tool's own runtime order.
  const nlohmann::ordered_json root = json::parseOrdered(listing.out).value_or(nullptr);
  if (!root.is_object()) return {};
  const auto runtimes = root.find("devices");
  if (runtimes == root.end() || !runtimes->is_object()) return {};
  // Runtime key -> list of device objects, or the listing is not what we know how to read.
  for (const auto& [key, entries] : runtimes->items()) {
    // The whole listing is checked before the first device is made, so an unfamiliar shape gives
    // no devices instead of some. In clean() an empty list means no udid passes the recheck, and
    // nothing is erased or deleted.
    if (!entries.is_array()) return {};
    for (const nlohmann::ordered_json& entry : entries) {
      if (!entry.is_object()) return {};
    }
  }
  const std::string folder = devicesFolder();
  std::vector<Device> all;
  for (const auto& [key, entries] : runtimes->items()) {
    std::vector<Device> some = devices(entries, key, folder);
    all.insert(all.end(), std::make_move_iterator(some.begin()),
               std::make_move_iterator(some.end()));
  }
  return all;
}

std::string SimulatorProvider::runtimeDisplayName(std::string_view text) {
  const std::vector<std::string_view> words = splitDroppingEmpty(text, ' ');
  // A single word has no version to join and is returned unchanged.
  if (words.size() < 2) return std::string(text);
  std::string name(words[0]);
  name += ' ';
  for (std::size_t i = 1; i < words.size(); ++i) {
    // The first word is the platform and the rest are version parts: "iOS 17 2" gives "iOS ", then
    // "17", then ".2". With "iOS 17" no dot is added.
    if (i > 1) name += '.';
    name += words[i];
  }
  return name;
}

SimulatorProvider::Recheck SimulatorProvider::recheck(const std::vector<std::string>& udids,
                                                      const std::vector<Device>& devices,
                                                      Mode mode) {
  // The map points into devices, which must stay unchanged while it is used. If a udid appears
  // twice, emplace keeps the first.
  std::map<std::string, const Device*> current;
  for (const Device& device : devices) current.emplace(device.udid, &device);

  Recheck result;
  for (const std::string& udid : udids) {
    const auto found = current.find(udid);
    // Tested first because the branches below read through the iterator. Each udid then goes
    // either to reasons or to act, and act keeps the order of the input.
    if (found == current.end()) {
      result.reasons[udid] = "No longer exists";
    } else if (mode == Mode::erase && !found->second->available) {
      result.reasons[udid] = "Became unavailable since the scan — left alone";
    } else if (mode == Mode::unavailable && found->second->available) {
      result.reasons[udid] = "Became available again since the scan — left alone";
    } else {
      result.act.push_back(udid);
    }
  }
  return result;
}

std::vector<FindingItem> SimulatorProvider::items(const std::vector<Device>& devices,
                                                  const std::vector<DiskUsage::Measure>& measures,
                                                  Mode mode) {
  std::vector<FindingItem> found;
  // Devices and measures are paired by index, so both lists must be in the same order; a device
  // without a measure is left out.
  for (std::size_t i = 0; i < devices.size() && i < measures.size(); ++i) {
    const Device& device = devices[i];
    const DiskUsage::Measure& measure = measures[i];
    // The threshold holds for erase mode only. An unavailable device is offered however little it
    // takes, 0 bytes included.
    if (mode == Mode::erase && measure.allocated < kEraseThreshold) continue;
    std::string detail = device.runtime;
    if (device.state == "Booted") detail += " · running";
    found.push_back(FindingItem::make(device.udid, device.dir, device.name, std::move(detail),
                                      measure.allocated, measure.newestModification, device.udid));
  }
  return found;
}

std::string SimulatorProvider::devicesFolder() {
  return platform::homeFolder().string() + "/Library/Developer/CoreSimulator/Devices/";
}

Finding SimulatorProvider::scan(const Recipe& recipe, const ScanContext& /*context*/) const {
  const Finding notInstalled(recipe, {}, {}, std::nullopt, "Xcode isn't installed.");
  if (!Shell::resolve("xcrun")) return notInstalled;
  std::error_code error;
  // A Mac has xcrun even without developer tools, so finding it is not enough. xcode-select runs
  // only when Xcode is not at its usual place.
  const bool xcode = std::filesystem::exists("/Applications/Xcode.app", error) ||
                     Shell::run("xcode-select", {"-p"}, 5).succeeded();
  if (!xcode) return notInstalled;

  std::vector<Device> kept;
  std::vector<std::filesystem::path> folders;
  for (Device& device : devices()) {
    // Erase mode compares with true and keeps available devices; unavailable mode compares with
    // false and keeps the others.
    if (device.available != (mode_ == Mode::erase)) continue;
    // The folder is copied before the device is moved away, which would leave its path
    // unspecified. Adding to both lists in step keeps each measure beside its device.
    folders.push_back(device.dir);
    kept.push_back(std::move(device));
  }
  return Finding(recipe, items(kept, DiskUsage::measureAll(folders), mode_));
}

std::map<std::string, std::string> SimulatorProvider::clean(
    const std::vector<FindingItem>& items, const ScanContext& /*context*/,
    const std::function<void(const std::string&)>& progress) const {
  // By token (the udid); the first item with a token wins.
  std::map<std::string, const FindingItem*> byToken;
  std::vector<std::string> udids;
  for (const FindingItem& item : items) {
    if (!item.token) continue;
    // A repeated token adds no second udid, so no device is erased or deleted twice in one run.
    if (byToken.emplace(*item.token, &item).second) udids.push_back(*item.token);
  }

  const Recheck checked = recheck(udids, devices(), mode_);
  std::map<std::string, std::string> failures;
  // recheck() returns only udids it was given, so at() finds an item here and in the loop below.
  // Failures are keyed by item id, not by udid.
  for (const auto& [udid, reason] : checked.reasons) failures[byToken.at(udid)->id] = reason;

  // One device after the other: simctl serialises on its own service anyway.
  for (const std::string& udid : checked.act) {
    const FindingItem& item = *byToken.at(udid);
    Shell::Output result;
    if (mode_ == Mode::erase) {
      if (progress) progress("Erasing " + item.label);
      // simctl refuses to erase a booted device, so it is shut down first. The result is ignored
      // because shutting down a device that is already off fails too; the erase below decides the
      // outcome.
      Shell::run("xcrun", {"simctl", "shutdown", udid}, 60);
      result = Shell::run("xcrun", {"simctl", "erase", udid}, 600);
    } else {
      if (progress) progress("Deleting " + item.label);
      result = Shell::run("xcrun", {"simctl", "delete", udid}, 300);
    }
    // A failure is noted and the loop goes on, so one stubborn device does not hold up the rest.
    if (!result.succeeded()) failures[item.id] = trimmed(result.err);
  }
  return failures;
}

}  // namespace quillbay
