// The subcommands of quillbay-cli as one table: name, the condition under which a row
// applies, the handler and the usage line, compared in table order (first match wins).
// Handlers run on the main thread and return the process's exit status: 0 done, 1 an
// operation failed after its arguments were accepted, 2 a usage error.
#pragma once

#include <string_view>
#include <vector>

#include "cli/invocation.h"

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

// The handlers, one family per source file.

// scan_command.cpp: `scan` over the whole catalogue, as JSON or as text.
int scanJSONCommand(const Invocation& invocation);
int scanTextCommand(const Invocation& invocation);

// recipe_commands.cpp: `recipe <id> [-v]`, `timing` and `guardcheck`.
int recipeCommand(const Invocation& invocation);
int timingCommand(const Invocation& invocation);
int guardCheckCommand(const Invocation& invocation);

// clean_command.cpp: the two rows of `clean`. Both print their report on standard output
// and end with 0 done (also when items failed or were refused), 1 a plan that cannot be
// loaded or saved, 2 a usage error or an unknown recipe.
// `clean --plan <id> [--yes] [--json]`: the plan held against a fresh scan of its recipes;
// only fresh items the reconciliation selects are cleaned.
int cleanPlanCommand(const Invocation& invocation);
// `clean --recipe id[,id] [--yes] [--include-review] [--json]`: the actionable findings of
// the named recipes (review ones only with --include-review); a dry run saves them as a plan.
int cleanRecipeCommand(const Invocation& invocation);

// plan_command.cpp: `plan --project <path> [--session <id>] [--json]`: saves the cleanup plan
// of a project folder or a coding session and prints it as text rows or its JSON object; 0
// done, 1 the plan cannot be saved, 2 with neither a project nor a session.
int planCommand(const Invocation& invocation);

// receipt_command.cpp: `receipt <plan-id> [--wait [seconds]] [--json]`: the plan's receipt
// as its summary or its JSON object, or the pending answer once the wait is over; 0 both
// ways, 2 without a plan id.
int receiptCommand(const Invocation& invocation);

// session_command.cpp: `session start|end|list`. The hook forms print nothing but the
// --verbose line and end with 0 whatever fails; an unknown action prints the usage line
// with status 2.
int sessionCommand(const Invocation& invocation);

// inventory_commands.cpp: read-only text listings that always end with 0.
// `projects [roots…]`: build output below the given roots (the usual project folders when
// none are given), the 30 largest and a summary line.
int projectsCommand(const Invocation& invocation);
// `aiprojects`: the AI recipes' findings grouped by project, the 15 largest groups and a
// summary line.
int aiProjectsCommand(const Invocation& invocation);
// `apps`: the 20 largest installed applications with their last use.
int appsCommand(const Invocation& invocation);

// insights_command.cpp: `insights`: the system, boot files and updates, local snapshots,
// disk images, device backups and swap, then the seconds taken; always 0.
int insightsCommand(const Invocation& invocation);

// report_commands.cpp: read-only reports that take no options and always end with 0.
// `health`: battery, memory pressure, swap, uptime and heat, the memory holders and advice.
int healthCommand(const Invocation& invocation);
// `startup`: what each startup item's running processes cost now, heaviest first.
int startupCommand(const Invocation& invocation);
// `strays`: the processes tests and agents left running, largest first.
int straysCommand(const Invocation& invocation);

// protect_command.cpp: `protect`: the findings above informational, a summary line and the
// six posture checks; always 0.
int protectCommand(const Invocation& invocation);

// dups_command.cpp: `dups`: duplicate files of at least 1 MiB in the personal folders, the 12
// groups that free the most and a summary line; always 0. Further arguments are ignored.
int dupsCommand(const Invocation& invocation);

// deep_command.cpp: `deep [root] [--save] [--full]`: the deep scan of a folder tree (the home
// folder by default): its largest folders and files and what changed since the newest stored
// size snapshot; 0, or 1 when "--save" could not store the new snapshot.
int deepCommand(const Invocation& invocation);

// mcp/server.cpp: `mcp`, the tool server for coding agents: JSON-RPC requests on standard
// input, one reply line each on standard output, until input ends; then 0.
int mcpCommand(const Invocation& invocation);

}  // namespace quillbay::cli
