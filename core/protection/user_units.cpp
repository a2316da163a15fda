#include "core/protection/user_units.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "core/platform/paths.h"
#include "core/platform/shell.h"
#include "core/platform/text.h"

namespace quillbay::UserUnits {

namespace {

// systemd's unit types: the only suffixes a unit name may end in.
constexpr std::array<std::string_view, 11> kUnitTypes = {"service", "mount",  "swap",      "socket",
                                                         "target",  "device", "automount", "timer",
                                                         "path",    "slice",  "scope"};

// systemd's own limit: a unit name is shorter than 256 bytes.
constexpr std::size_t kMaxUnitName = 255;

// A stop that hangs must not hold the removal for long: the move follows whatever it does.
constexpr double kStopTimeoutSeconds = 10;

constexpr std::string_view kServiceSuffix = ".service";
constexpr std::string_view kTemplateSuffix = "@.service";

bool isUnitCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
         c == '-' || c == '_' || c == '.' || c == '\\';
}

// "sync@.service": a template's file name, every character before the "@" a unit character.
bool isTemplateName(std::string_view name) {
  if (!name.ends_with(kTemplateSuffix) || name.size() == kTemplateSuffix.size()) return false;
  const std::string_view prefix = name.substr(0, name.size() - kTemplateSuffix.size());
  return std::all_of(prefix.begin(), prefix.end(), isUnitCharacter);
}

// What systemctl said when it failed, for the end of a sentence.
std::string systemctlWords(const Shell::Output& output) {
  return output.lastWords().value_or("systemctl exited with status " +
                                     std::to_string(output.status));
}

// The instances of a template are stopped by their exact names: a pattern would reach
// further than the file that goes.
std::string stopInstances(const std::string& templateUnit) {
  const Shell::Output listed = Shell::run(
      "systemctl", {"--user", "list-units", "--type=service", "--plain", "--no-legend", "--full"},
      kStopTimeoutSeconds);
  if (!listed.succeeded())
    return "; its instances were left running: systemctl couldn't list them (" +
           systemctlWords(listed) + ")";
  const std::vector<std::string> instances = instancesOf(templateUnit, listed.out);
  if (instances.empty()) return "; none of its instances was running";
  std::vector<std::string> args{"--user", "stop", "--"};
  args.insert(args.end(), instances.begin(), instances.end());
  const Shell::Output stopped = Shell::run("systemctl", args, kStopTimeoutSeconds);
  if (!stopped.succeeded())
    return "; its instances may still be running: systemctl couldn't stop them (" +
           systemctlWords(stopped) + ")";
  return "; stopped its instances " + platform::joinedWith(instances, ", ");
}

}  // namespace

bool isUnitName(std::string_view name) {
  if (name.empty() || name.size() > kMaxUnitName) return false;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  if (std::find(kUnitTypes.begin(), kUnitTypes.end(), name.substr(dot + 1)) == kUnitTypes.end())
    return false;
  const std::string_view prefix = name.substr(0, dot);
  const std::size_t at = prefix.find('@');
  for (char c : prefix)
    if (!isUnitCharacter(c) && c != '@') return false;
  if (at == std::string_view::npos) return true;
  // "@" may not start the name, and a template without an instance names no running unit.
  return at > 0 && at + 1 < prefix.size();
}

Stop serviceToStop(const std::string& path) {
  const std::filesystem::path file(path);
  if (file.parent_path() != platform::configHome() / "systemd/user") return {};
  const std::string name = file.filename().string();
  if (!name.ends_with(kServiceSuffix)) return {};
  // A leading "-" would read as an option to anything without "--"; never a unit of ours.
  if (name.front() != '-' && isUnitName(name)) return {name, false};
  if (name.front() != '-' && isTemplateName(name)) return {std::nullopt, false, name};
  return {std::nullopt, true};
}

std::vector<std::string> instancesOf(std::string_view templateUnit, std::string_view listing) {
  if (!isTemplateName(templateUnit)) return {};
  // "sync@.service" -> "sync@"
  const std::string_view prefix =
      templateUnit.substr(0, templateUnit.size() - kServiceSuffix.size());
  std::vector<std::string> instances;
  for (std::string_view line : platform::splitDroppingEmpty(listing, '\n')) {
    const std::vector<std::string_view> words = platform::splitDroppingEmpty(
        platform::trimmedView(line), ' ');
    if (words.empty()) continue;
    std::string_view unit = words[0];
    if (!unit.ends_with(kServiceSuffix) && words.size() > 1) unit = words[1];
    if (unit.starts_with(prefix) && unit.ends_with(kServiceSuffix) && isUnitName(unit))
      instances.emplace_back(unit);
  }
  return instances;
}

std::string stopBeforeMove(const std::string& path) {
  const Stop stop = serviceToStop(path);
  if (stop.unit) {
    Shell::run("systemctl", {"--user", "stop", "--", *stop.unit}, kStopTimeoutSeconds);
    return "";
  }
  // systemctl would read such a name as a pattern: the file moves, nothing is stopped.
  if (stop.notAUnitName) return "; nothing was stopped: its name is not a service name";
  if (stop.templateUnit) return stopInstances(*stop.templateUnit);
  return "";
}

}  // namespace quillbay::UserUnits
