/*
 * Describes the server's tools as one JSON array, each entry holding a name, a description for the
 * client's model and an input schema. property() makes the schema of one argument, tool() wraps
 * the arguments into an entry, and toolTable() assembles the entries once.
 */
#include "cli/mcp/tools.h"

namespace quillbay::cli::mcp {

namespace {

// Without a description the key is left out altogether, not written as null.
Json property(const char* type, const char* description = nullptr) {
  Json out{{"type", type}};
  if (description) out["description"] = description;
  return out;
}

// Takes `required` as a JSON array of argument names; an empty array makes each argument optional,
// as for plan_cleanup.
Json tool(const char* name, const char* description, Json properties, Json required) {
  return Json{
      {"name", name},
      {"description", description},
      {"inputSchema",
       {{"type", "object"}, {"properties", std::move(properties)}, {"required", required}}}};
}

}  // namespace

// Built on the first call; later calls return a reference to the same array. The nested braces of
// the properties become JSON objects because each inner pair starts with a string, while
// Json::array keeps the name lists arrays.
const Json& toolTable() {
  static const Json table = Json::array({
      tool("plan_cleanup",
           "Read-only. Plan what this project's (or session's) coding work left behind on this "
           "computer \u2014 worktrees, scratch folders, test-browser profiles, transcripts \u2014 "
           "with the evidence for each item and what is kept and why. Returns a plan id and a "
           "quillbay:// link. Nothing is removed.",
           {{"project", property("string",
                                 "Absolute path of the project folder (main repository or a "
                                 "worktree).")},
            {"session", property("string",
                                 "Optional session id (e.g. the Claude Code session id) to narrow "
                                 "the plan to one session.")}},
           Json::array()),
      tool("open_plan",
           "Open a plan in the Quillbay app so the user can untick anything and approve it. "
           "Quillbay rechecks every item before acting.",
           {{"plan_id", property("string")}}, Json::array({"plan_id"})),
      tool("get_receipt",
           "What happened to a plan after the user dealt with it: approved, unticked, skipped "
           "(changed since the plan) and the space it returned. Optionally waits.",
           {{"plan_id", property("string")},
            {"wait_seconds", property("integer", "Wait up to this long for the user (max 600).")}},
           Json::array({"plan_id"})),
      tool("explain_item",
           "Why a path is here: which project and session it belongs to, how Quillbay knows, "
           "and what is using it right now.",
           {{"path", property("string")}}, Json::array({"path"})),
  });
  return table;
}

}  // namespace quillbay::cli::mcp
