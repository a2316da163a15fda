// The subcommands of quillbay-cli as one table: name, the condition under which a row
// applies, the handler and the usage line, compared in table order (first match wins).
// Handlers run on the main thread and return the process's exit status: 0 done, 1 an
// operation failed after its arguments were accepted, 2 a usage error.
#pragma once

#include <string_view>
#include <vector>

#include "cli/cli.h"

namespace quillbay::cli {

struct Command {
  std::string_view name;
  bool (*applies)(const Invocation&);  // nullptr: the row applies whenever the name matches
  int (*handler)(const Invocation&);
  std::string_view usage;  // printed on misuse; empty when the subcommand has no usage line
};

// Printed for a first argument that names no subcommand (exit status 0).
inline constexpr std::string_view kGeneralUsage =
    "usage: quillbay-cli scan | deep [root] [--save] | projects [roots…] | apps";

// Every row of the table, in the order of comparison.
const std::vector<Command>& commands();

// The first row whose name is the subcommand and whose condition holds (a handler finds
// its own usage line here); nullptr when none matches.
const Command* findCommand(const Invocation& invocation);

// The whole run after start-up: the volume line (unless JSON output is on or the
// subcommand is "session" or "mcp"), then the first matching row's handler, or the
// general usage line. Returns the exit status.
int dispatch(const Invocation& invocation);

// Handlers, one family per source file.
int scanJSONCommand(const Invocation& invocation);  // scan_command.cpp
int scanTextCommand(const Invocation& invocation);
int recipeCommand(const Invocation& invocation);  // recipe_commands.cpp
int timingCommand(const Invocation& invocation);
int guardCheckCommand(const Invocation& invocation);

}  // namespace quillbay::cli
