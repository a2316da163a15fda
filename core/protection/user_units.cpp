#include "core/protection/user_units.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "core/platform/paths.h"

namespace quillbay::UserUnits {

namespace {

// systemd's unit types: the only suffixes a unit name may end in.
constexpr std::array<std::string_view, 11> kUnitTypes = {"service", "mount",  "swap",      "socket",
                                                         "target",  "device", "automount", "timer",
                                                         "path",    "slice",  "scope"};

// systemd's own limit: a unit name is shorter than 256 bytes.
constexpr std::size_t kMaxUnitName = 255;

bool isUnitCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
         c == '-' || c == '_' || c == '.' || c == '\\';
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
  if (!name.ends_with(".service")) return {};
  // A leading "-" would read as an option to anything without "--"; never a unit of ours.
  if (name.front() != '-' && isUnitName(name)) return {name, false};
  return {std::nullopt, true};
}

}  // namespace quillbay::UserUnits
