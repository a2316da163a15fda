#include "cli/mcp/tools.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/clean/clean_plan.h"
#include "core/platform/clock.h"
#include "core/platform/file_name.h"
#include "core/platform/file_times.h"
#include "core/platform/json_util.h"
#include "core/platform/paths.h"
#include "core/platform/shell.h"
#include "core/providers/providers.h"
#include "core/sessions/agent_handoff.h"
#include "core/sessions/attributor.h"
#include "core/sessions/live_agents.h"
#include "core/sessions/plan_receipt.h"
#include "core/sessions/plan_text.h"
#include "core/sessions/project_attribution.h"
#include "core/sessions/session_inference.h"
#include "core/sessions/session_store.h"

namespace quillbay::cli::mcp {

namespace {

constexpr double kOpenTimeout = 10;
constexpr const char* kNoSuchPlan = "No such plan (or it's more than a day old).";

// An argument of the wrong JSON type counts as absent.
std::optional<std::string> stringArgument(const Json& arguments, const char* key) {
  auto found = arguments.find(key);
  if (found == arguments.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

Json planCleanup(const Json& arguments) {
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

Json openPlan(const Json& arguments) {
  // Only a generated id goes further, so nothing from outside names a file or shapes the link.
  const auto id = stringArgument(arguments, "plan_id");
  if (!id || !platform::isPlanId(*id)) return toolResult(kNoSuchPlan, true);
  try {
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
    stopped = pause(std::min<std::chrono::milliseconds>(std::chrono::seconds(1), left));
  }
  return toolResult(Json{{"plan", *id},
                         {"status", "pending"},
                         {"summary", "The user hasn't finished with this plan yet."}},
                    false);
}

Json explainItem(const Json& arguments) {
  const auto path = stringArgument(arguments, "path");
  if (!path) return toolResult("path is required.", true);
  const std::string home = platform::homeFolder().string();
  const Date now = platform::systemClock().now();

  const std::vector<SessionRecord> sessions = SessionInference::known(home, now);

  // A path that cannot be examined has no date (fileDates gives the distant past then).
  const std::filesystem::path url(*path);
  std::optional<Date> modified = platform::fileDates(url).modified;
  if (*modified == platform::distantPast()) modified.reset();
  std::string label = url.filename().string();
  if (label.empty()) label = url.parent_path().filename().string();
  const FindingItem item = FindingItem::make(std::nullopt, url, label, std::nullopt, 0, modified);

  const auto index = ProjectAttribution::Index::build(home);
  Attributor::ProjectAndWhy hint = Attributor::attribute(item, "", index);
  // A transcript folder whose working folder is unknown names no real project.
  if (hint.project && hint.project->starts_with("~")) hint.project.reset();

  Attributor::Input input;
  input.path = *path;
  input.modified = modified;
  input.project = hint.project;
  input.projectWhy = hint.why;
  input.sessions = sessions;
  const Attribution attribution = Attributor::attribute(input);

  Json inUseBy = Json::array();
  for (const auto& holder : Attributor::liveAgents(*path))
    inUseBy.push_back({{"pid", holder.pid}, {"command", holder.command}});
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

}  // namespace

Json toolResult(const Json& value, bool isError) {
  std::string text =
      value.is_string() ? value.get<std::string>() : json::prettySortedPlainSlashes(value);
  return Json{{"content", Json::array({Json{{"type", "text"}, {"text", std::move(text)}}})},
              {"isError", isError}};
}

int receiptWaitSeconds(const Json& arguments) {
  auto found = arguments.find("wait_seconds");
  if (found == arguments.end()) return 0;
  if (found->is_number_unsigned()) {
    return static_cast<int>(std::min<std::uint64_t>(found->get<std::uint64_t>(), kMaxReceiptWait));
  }
  if (found->is_number_integer()) {
    const std::int64_t value = found->get<std::int64_t>();
    return value <= 0 ? 0 : static_cast<int>(std::min<std::int64_t>(value, kMaxReceiptWait));
  }
  if (found->is_number_float()) {
    const double value = found->get<double>();
    if (!std::isfinite(value) || value < 0 || value != std::floor(value)) return 0;
    return static_cast<int>(std::min<double>(value, kMaxReceiptWait));
  }
  return 0;
}

Json callTool(const std::string& name, const Json& arguments, const Pause& pause) {
  try {
    if (name == "plan_cleanup") return planCleanup(arguments);
    if (name == "open_plan") return openPlan(arguments);
    if (name == "get_receipt") return getReceipt(arguments, pause);
    if (name == "explain_item") return explainItem(arguments);
    return toolResult("Unknown tool " + name + ".", true);
  } catch (const std::exception& error) {
    return toolResult(error.what(), true);
  } catch (...) {
    return toolResult("The tool failed.", true);
  }
}

}  // namespace quillbay::cli::mcp
