/*
 * Maps a run's arguments to one handler and returns that handler's exit status. dispatch prints
 * the volume line where it is wanted, then asks findCommand to walk the table from commands()
 * until a row's name and condition both fit. Names may repeat in the table, so the order of rows
 * and their conditions together decide which handler runs.
 */
#include "cli/commands.h"


#include "cli/output.h"
#include "core/platform/paths.h"
#include "core/platform/volume_status.h"

namespace quillbay::cli {

namespace {

bool jsonOn(const Invocation& invocation) {
  return invocation.json();
}

// The exact opposite of jsonOn, so one of the two "scan" rows applies whatever the arguments are.
bool jsonOff(const Invocation& invocation) {
  return !invocation.json();
}

// Looks only for the flag, not its value: a bare "clean --plan" still picks the plan row.
bool hasPlan(const Invocation& invocation) {
  return invocation.hasFlag("--plan");
}

}  // namespace

// Built on the first call and kept until the process ends, so the row pointers findCommand returns
// stay valid. The "clean" row with hasPlan must stay ahead of the unconditional one, which would
// otherwise take every "clean" run.
const std::vector<Command>& commands() {
  static const std::vector<Command> table{
      {"session", nullptr, sessionCommand,
       "usage: quillbay-cli session start|end|list [--tool claude-code]"},
      {"mcp", nullptr, mcpCommand, ""},
      {"plan", nullptr, planCommand,
       "usage: quillbay-cli plan --project <path> [--session <id>] [--json]"},
      {"receipt", nullptr, receiptCommand,
       "usage: quillbay-cli receipt <plan-id> [--wait [seconds]]"},
      {"scan", jsonOn, scanJSONCommand, ""},
      {"clean", hasPlan, cleanPlanCommand,
       "usage: quillbay-cli clean --plan <id> [--yes] [--json]"},
      {"clean", nullptr, cleanRecipeCommand,
       "usage: quillbay-cli clean --recipe id[,id] [--yes] [--include-review] [--json]"},
      {"scan", jsonOff, scanTextCommand, ""},
      {"insights", nullptr, insightsCommand, ""},
      {"health", nullptr, healthCommand, ""},
      {"startup", nullptr, startupCommand, ""},
      {"strays", nullptr, straysCommand, ""},
      {"recipe", nullptr, recipeCommand, ""},
      {"aiprojects", nullptr, aiProjectsCommand, ""},
      {"timing", nullptr, timingCommand, ""},
      {"guardcheck", nullptr, guardCheckCommand, ""},
      {"deep", nullptr, deepCommand, ""},
      {"projects", nullptr, projectsCommand, ""},
      {"apps", nullptr, appsCommand, ""},
      {"protect", nullptr, protectCommand, ""},
      {"dups", nullptr, dupsCommand, ""},
  };
  return table;
}

const Command* findCommand(const Invocation& invocation) {
  for (const Command& command : commands()) {
    if (command.name != invocation.subcommand()) continue;
    // A null condition must be tested before the call; a row whose condition fails is passed over,
    // and a later row of the same name can still match.
    if (command.applies && !command.applies(invocation)) continue;
    return &command;
  }
  return nullptr;
}

int dispatch(const Invocation& invocation) {
  const std::string& name = invocation.subcommand();
  // "mcp" answers with JSON-RPC on standard output, where an extra text line would break the
  // protocol.
  if (!invocation.json() && name != "session" && name != "mcp") {
    // An unreadable volume drops the line silently; the subcommand runs all the same.
    if (auto status = VolumeStatus::read(platform::homeFolder())) {
      printLine(volumeLineText(*status));
      printLine("");
    }
  }
  if (const Command* command = findCommand(invocation)) return command->handler(invocation);
  printLine(kGeneralUsage);
  return 0;
}

}  // namespace quillbay::cli
