/*
 * Carries out the tools a client can call and describes them for listing. One table, tools(), ties
 * each name to its schema and handler: toolTable() derives the listing from it and callTool()
 * finds the handler in it. Handlers read their arguments leniently and wrap their outcome with
 * toolResult(), so a failure reaches the client as a result marked isError. get_receipt is the one
 * handler that waits, through the Pause its caller supplies.
 */
#include "cli/mcp/tools.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "core/clean/clean_plan.h"
#include "core/platform/clock.h"
#include "core/platform/file_name.h"
#include "core/platform/json_util.h"
#include "core/platform/paths.h"
#include "core/platform/shell.h"
#include "core/providers/providers.h"
#include "core/sessions/agent_handoff.h"
#include "core/sessions/attributor.h"
#include "core/sessions/live_agents.h"
#include "core/sessions/path_attribution.h"
#include "core/sessions/plan_receipt.h"
#include "core/sessions/plan_text.h"
#include "core/sessions/session_inference.h"
#include "core/sessions/session_store.h"

namespace quillbay::cli::mcp {

namespace {

// Handed to Shell::run as the time limit for xdg-open.
constexpr double kOpenTimeout = 10;
// Used both for an id of the wrong form and for a plan that fails to load, so the client sees no
// difference.
constexpr const char* kNoSuchPlan = "No such plan (or it's more than a day old).";

// An argument of the wrong JSON type counts as absent.
std::optional<std::string> stringArgument(const Json& arguments, const char* key) {
  auto found = arguments.find(key);
  if (found == arguments.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// Needs a project or a session; with both, both are passed on. The schema lists neither as
// required, so the check has to be made here. Exceptions are caught here and not left to callTool,
// so that the message says what failed.
Json planCleanup(const Json& arguments, const Pause&) {
  const auto project = stringArgument(arguments, "project");
  const auto session = stringArgument(arguments, "session");
  if (!project && !session) return toolResult("Give a project path or a session id.", true);
  try {
    auto result =
        AgentHandoff::plan(project, session, platform::homeFolder().string(), Providers::lookup());
    return toolResult(AgentHandoff::planText(result), false);
  } catch (const std::exception& error) {
    return toolResult(std::string("Couldn't save the plan: ") + error.what(), true);
  }
}

Json openPlan(const Json& arguments, const Pause&) {
  // Only a generated id goes further, so nothing from outside names a file or shapes the link.
  const auto id = stringArgument(arguments, "plan_id");
  if (!id || !platform::isPlanId(*id)) return toolResult(kNoSuchPlan, true);
  try {
    // The loaded plan is discarded; the call serves as a test, and a throw means there is nothing
    // to open.
    CleanPlan::load(*id);
  } catch (const std::exception&) {
    return toolResult(kNoSuchPlan, true);
  }
  Shell::Output output = Shell::run("xdg-open", {AgentHandoff::openURL(*id)}, kOpenTimeout);
  if (output.status != 0) return toolResult("Couldn't open Quillbay: " + output.err, true);
  return toolResult("Opened plan " + *id +
                        " in Quillbay. Ask the user to review it there; then call get_receipt.",
                    false);
}

// Reads the receipt first and looks at the time afterwards, so a wait of 0 still makes one read.
// With a wait of 3 seconds it reads about once a second until a receipt loads, the deadline passes
// or the pause reports a stop.
Json getReceipt(const Json& arguments, const Pause& pause) {
  using Clock = std::chrono::steady_clock;
  const auto id = stringArgument(arguments, "plan_id");
  if (!id) return toolResult("plan_id is required.", true);
  const auto deadline = Clock::now() + std::chrono::seconds(receiptWaitSeconds(arguments));
  bool stopped = false;
  while (true) {
    if (auto receipt = PlanReceipt::load(*id)) return toolResult(receipt->jsonText(), false);
    const auto now = Clock::now();
    if (stopped || now >= deadline) break;
    // A stopped wait still reads once more, so a receipt that just came is not missed.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    // Waits one second at most, or what is left if that is less: with 300 ms left, 300 ms. The
    // remainder is rounded up, since rounding down could give 0 ms and make the loop spin just
    // before the deadline.
    stopped = pause(std::min<std::chrono::milliseconds>(std::chrono::seconds(1), left));
  }
  // An unfinished plan is a normal outcome, hence not marked as an error; the client can ask
  // again.
  return toolResult(Json{{"plan", *id},
                         {"status", "pending"},
                         {"summary", "The user hasn't finished with this plan yet."}},
                    false);
}


Json explainItem(const Json& arguments, const Pause&) {
  const auto path = stringArgument(arguments, "path");
  if (!path) return toolResult("path is required.", true);
  const std::string home = platform::homeFolder().string();
  // One timestamp serves both the session look-up and the attribution, so they judge age from the
  // same moment.
  const Date now = platform::systemClock().now();
  const std::vector<SessionRecord> sessions = SessionInference::known(home, now);
  const Attribution attribution = Attributor::attributePath(*path, home, sessions, now);

  // Started as an array so that a path nobody uses gives [] and not null.
  Json inUseBy = Json::array();
  for (const auto& holder : Attributor::liveAgents(*path))
    inUseBy.push_back({{"pid", holder.pid}, {"command", holder.command}});
  // Every key is present in each answer; an unknown project or session is written as null.
  return toolResult(
      Json{{"path", *path},
           {"owner", attribution.summary()},
           {"confidence", toString(attribution.confidence)},
           {"project", attribution.project ? Json(*attribution.project) : Json(nullptr)},
           {"session", attribution.session ? Json(attribution.session->id()) : Json(nullptr)},
           {"why", attribution.evidence},
           {"inUseBy", std::move(inUseBy)}},
      false);
}

// One tool: what tools/list tells of it and what runs when it is called.
struct Tool {
  const char* name;
  const char* description;
  Json inputSchema;
  // Gets the arguments as a JSON object. Handlers that do not wait leave `pause` unused.
  Json (*handler)(const Json& arguments, const Pause& pause);
};

// Schema of one argument, with the description key present just when a text is given.
Json property(const char* type, const char* description = nullptr) {
  Json out{{"type", type}};
  if (description) out["description"] = description;
  return out;
}

Json schema(Json properties, Json required) {
  return Json{{"type", "object"}, {"properties", std::move(properties)}, {"required", required}};
}

// The tools in the order tools/list gives them; built once.
const std::vector<Tool>& tools() {
  // Listing and dispatch both read these rows, so a new row is enough to make a tool visible and
  // callable. Argument names in a schema must match the keys its handler looks up.
  static const std::vector<Tool> table = {
      {"plan_cleanup",
       "Read-only. Plan what this project's (or session's) coding work left behind on this "
       "computer \u2014 worktrees, scratch folders, test-browser profiles, transcripts \u2014 "
       "with the evidence for each item and what is kept and why. Returns a plan id and a "
       "quillbay:// link. Nothing is removed.",
       schema({{"project", property("string",
                                    "Absolute path of the project folder (main repository or a "
                                    "worktree).")},
               {"session", property("string",
                                    "Optional session id (e.g. the Claude Code session id) to "
                                    "narrow the plan to one session.")}},
              Json::array()),
       planCleanup},
      {"open_plan",
       "Open a plan in the Quillbay app so the user can untick anything and approve it. "
       "Quillbay rechecks every item before acting.",
       schema({{"plan_id", property("string")}}, Json::array({"plan_id"})), openPlan},
      {"get_receipt",
       "What happened to a plan after the user dealt with it: approved, unticked, skipped "
       "(changed since the plan) and the space it returned. Optionally waits.",
       schema(
           {{"plan_id", property("string")},
            {"wait_seconds", property("integer", "Wait up to this long for the user (max 600).")}},
           Json::array({"plan_id"})),
       getReceipt},
      {"explain_item",
       "Why a path is here: which project and session it belongs to, how Quillbay knows, "
       "and what is using it right now.",
       schema({{"path", property("string")}}, Json::array({"path"})), explainItem},
  };
  return table;
}

}  // namespace

// Wraps a value as a single text item. A string is used as it is, without JSON quotes; another
// value, such as the object from explain_item, is sent as its formatted JSON text.
Json toolResult(const Json& value, bool isError) {
  std::string text =
      value.is_string() ? value.get<std::string>() : json::prettySortedPlainSlashes(value);
  return Json{{"content", Json::array({Json{{"type", "text"}, {"text", std::move(text)}}})},
              {"isError", isError}};
}

// Turns "wait_seconds" into whole seconds from 0 to kMaxReceiptWait. A value that makes no sense
// as a wait gives 0, meaning no waiting, and a larger one is cut to the maximum.
int receiptWaitSeconds(const Json& arguments) {
  auto found = arguments.find("wait_seconds");
  if (found == arguments.end()) return 0;
  // Tested first because the library's integer test also accepts unsigned values, and one above
  // the signed 64-bit range would turn negative there and end up as 0. The minimum is taken in 64
  // bits before narrowing to int.
  if (found->is_number_unsigned()) {
    return static_cast<int>(std::min<std::uint64_t>(found->get<std::uint64_t>(), kMaxReceiptWait));
  }
  if (found->is_number_integer()) {
    const std::int64_t value = found->get<std::int64_t>();
    return value <= 0 ? 0 : static_cast<int>(std::min<std::int64_t>(value, kMaxReceiptWait));
  }
  if (found->is_number_float()) {
    const double value = found->get<double>();
    // Whole numbers written as decimals are accepted: 2.0 gives 2, while 2.5 and -1.0 give 0.
    if (!std::isfinite(value) || value < 0 || value != std::floor(value)) return 0;
    // Capped while still a double, because converting something like 1e300 to int is undefined.
    return static_cast<int>(std::min<double>(value, kMaxReceiptWait));
  }
  // Other types end here, so the string "30" means no wait.
  return 0;
}

// Copies the rows of tools() without their handlers, once, on the first call.
const Json& toolTable() {
  static const Json table = [] {
    Json list = Json::array();
    for (const Tool& tool : tools()) {
      list.push_back({{"name", tool.name},
                      {"description", tool.description},
                      {"inputSchema", tool.inputSchema}});
    }
    return list;
  }();
  return table;
}

// Compares the name with each row in turn and runs the first match. Exceptions from a handler
// become error results here, so a failing tool still gives the client a readable message and does
// not surface as a protocol error.
Json callTool(const std::string& name, const Json& arguments, const Pause& pause) {
  try {
    for (const Tool& tool : tools()) {
      if (name == tool.name) return tool.handler(arguments, pause);
    }
    return toolResult("Unknown tool " + name + ".", true);
  } catch (const std::exception& error) {
    return toolResult(error.what(), true);
  } catch (...) {
    return toolResult("The tool failed.", true);
  }
}

}  // namespace quillbay::cli::mcp
