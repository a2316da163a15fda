// The user's own systemd service behind a startup item's file, to stop before the file
// moves to the Trash. systemctl reads the names it is given as patterns ("[a-z]*.service"
// stops every loaded match), so only a name that is exactly one unit name is ever handed
// to it. Pure functions; thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  // A template's file ("sync@.service"): its running instances are the services to stop.
  std::optional<std::string> templateUnit{};
  bool operator==(const Stop&) const = default;
};

// For a file directly in the user's unit folder ($XDG_CONFIG_HOME/systemd/user) whose name
// ends in ".service": its name when that is a unit name (and does not start with "-"), the
// template's name for "<unit characters>@.service", else notAUnitName. Nothing for every
// other file (autostart entries, system units, timers).
Stop serviceToStop(const std::string& path);

// The instances of `templateUnit` ("sync@.service") among the first column of
// `systemctl --user list-units --plain --no-legend` output, in its order: unit names
// "sync@<instance>.service" (a leading status mark such as "●" is passed over). Nothing when
// `templateUnit` is no template's name.
std::vector<std::string> instancesOf(std::string_view templateUnit, std::string_view listing);

// Stops what serviceToStop names for `path` through `systemctl --user` (exact unit names
// only, after "--"), before the file moves, and says what happened for the end of the
// removal's log line: nothing for a plain service or a file no service is behind, else
// "; " and a sentence: a name that is no unit name (nothing stopped), or for a template the
// instances stopped, that none ran, or that they were left running and why (systemctl could
// not list or not stop them, in its own last words). Blocking; never throws.
std::string stopBeforeMove(const std::string& path);

}  // namespace quillbay::UserUnits
