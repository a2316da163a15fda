// The user's own systemd service behind a startup item's file, to stop before the file
// moves to the Trash. systemctl reads the names it is given as patterns ("[a-z]*.service"
// stops every loaded match), so only a name that is exactly one unit name is ever handed
// to it. Pure functions; thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillbay::UserUnits {

// True when `name` is a unit name as systemd accepts one: a prefix of letters, digits and
// ":-_.\" with at most an "@instance" part (holding the same characters or "@"), a dot and
// a known unit type, under 256 characters. Glob characters ("*?[]"), spaces and anything
// else outside that set never are; neither is a template without its instance ("a@.service").
bool isUnitName(std::string_view name);

// What stopping before the move would do with the file at `path`.
struct Stop {
  std::optional<std::string> unit;  // the service to stop, when there is one
  bool notAUnitName = false;        // a service file of the user's whose name no unit has
  bool operator==(const Stop&) const = default;
};

// For a file directly in the user's unit folder ($XDG_CONFIG_HOME/systemd/user) whose name
// ends in ".service": its name when that is a unit name (and does not start with "-"), else
// notAUnitName. Nothing for every other file (autostart entries, system units, timers).
Stop serviceToStop(const std::string& path);

}  // namespace quillbay::UserUnits
