// `plan --project <path> [--session <id>] [--json]`: builds and saves the cleanup plan of a
// project folder or a coding session and tells how to open it in the application. Nothing
// is removed; the only file written is the new plan.
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/output.h"
#include "core/platform/paths.h"
#include "core/providers/providers.h"
#include "core/sessions/agent_handoff.h"
#include "core/sessions/plan_text.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay::cli {

int planCommand(const Invocation& invocation) {
  std::optional<std::string> project = invocation.optionValue("--project");
  const std::optional<std::string> session = invocation.optionValue("--session");
  if (!project && !session) {
    const Command* command = findCommand(invocation);
    printLine(command ? command->usage : "");
    return 2;
  }
  if (project) project = platform::expandTilde(*project);

  std::optional<AgentHandoff::PlanResult> result;
  try {
    result =
        AgentHandoff::plan(project, session, platform::homeFolder().string(), Providers::lookup());
  } catch (const std::exception& error) {
    printLine("Couldn't save the plan: " + errorText(error));
    return 1;
  }

  if (invocation.json()) {
    printJSON(AgentHandoff::planText(*result));
    return 0;
  }
  for (const AgentHandoff::PlannedItem& entry : result->items) {
    sizeColumn(entry.item.bytes, entry.item.label + " \u00b7 " + entry.attribution.summary());
  }
  for (const AgentHandoff::KeptItem& entry : result->kept) {
    printLine("      keep  " + entry.item.label + ": " + entry.reason);
  }
  printLine("");
  const std::string& id = result->plan.id;
  printLine("Plan " + id + " \u00b7 " + ByteFormat::string(result->plan.totalBytes()) +
            " \u00b7 nothing removed. Open it in Quillbay: " + AgentHandoff::openURL(id));
  return 0;
}

}  // namespace quillbay::cli
