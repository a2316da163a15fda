// The cleanup plan a coding agent asks for when its work is done: the AI recipes are scanned,
// every item is tied to a project and a session, and the items of the project folder or
// session the agent named are saved as a clean plan for the user to review. Nothing is
// removed here. Plain values and functions without state; thread-safe (plan() writes only
// its own new plan file).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/clean/clean_plan.h"
#include "core/platform/dates.h"
#include "core/scan/scan_context.h"
#include "core/sessions/attributor.h"
#include "core/sessions/project_attribution.h"
#include "core/sessions/session_record.h"
#include "core/vocabulary/recipe.h"

namespace quillbay::AgentHandoff {

// A planned item with its recipe identifier and its owner.
struct PlannedItem {
  FindingItem item;
  std::string recipe;
  Attribution attribution;

  bool operator==(const PlannedItem&) const = default;
};

// An item of the project or session that is not planned, with the reason it stays.
struct KeptItem {
  FindingItem item;
  std::string recipe;
  std::string reason;

  bool operator==(const KeptItem&) const = default;
};

// An AI recipe that could not be evaluated at scan time, with the finding's reason.
struct UnavailableRecipe {
  std::string recipe;
  std::string reason;

  bool operator==(const UnavailableRecipe&) const = default;
};

// The three lists of a plan, in the order the findings were walked.
struct PlanLists {
  std::vector<PlannedItem> items;
  std::vector<KeptItem> kept;
  std::vector<UnavailableRecipe> unavailable;

  bool operator==(const PlanLists&) const = default;
};

struct PlanResult {
  CleanPlan plan;                      // as saved
  std::optional<std::string> project;  // as the caller passed it
  std::optional<std::string> session;  // as the caller passed it
  std::vector<PlannedItem> items;
  std::vector<KeptItem> kept;
  std::vector<UnavailableRecipe> unavailable;
};

// The owner of one item, given with its recipe identifier.
using Attribute = std::function<Attribution(const FindingItem& item, const std::string& recipe)>;

// True when the attribution belongs to `session` (its sessionID or its "<tool>:<sessionID>"
// equals the id), or, with no session id at all, to `project`: the project standardised
// ("~" expanded, "." and ".." resolved, trailing "/" dropped) equals the attribution's
// project, its session's repo or its session's worktree exactly ("/private" forms written
// short on both sides). A folder inside the project does not count. False with neither.
bool matches(const Attribution& attribution, const std::optional<std::string>& project,
             const std::optional<std::string>& session);

// Walks the AI findings (other categories are passed over): every unavailable finding is
// listed whatever its items; each item that matches goes to `items`, or to `kept` with
// "<guards> is open" when the finding is blocked, "Unavailable right now" when it is
// unavailable, and its detail (or "Kept") for a kept item of the finding. Items that do not
// match are left out of all three lists.
PlanLists makePlan(const std::vector<Finding>& findings, const std::optional<std::string>& project,
                   const std::optional<std::string>& session, const Attribute& attribute);

// The hand-off's owner of an item: its project through `index` ("~" projects count as
// none) and its session among `sessions` from its path, recipe and date. `sessions` is a
// view: the caller's list must outlive the call.
Attribution attribute(const FindingItem& item, const std::string& recipe,
                      const ProjectAttribution::Index& index,
                      std::span<const SessionRecord> sessions);

// The steps after the scan: makePlan over `findings` with attribute() above, then a plan of
// the planned items (grouped by recipe in scan order, each group largest first) under a new
// id that names no plan file of `folder` yet, created `now` and saved there (default: the
// plans folder). A planned item a plan file cannot hold is kept with the reason the plan
// gives instead. Throws what CleanPlan::save throws; nothing else.
PlanResult planFromFindings(const std::vector<Finding>& findings,
                            const std::optional<std::string>& project,
                            const std::optional<std::string>& session,
                            const ProjectAttribution::Index& index,
                            std::span<const SessionRecord> sessions,
                            const std::optional<std::filesystem::path>& folder = std::nullopt,
                            std::optional<Date> now = std::nullopt);

// The whole hand-off: scans the catalogue's AI recipes with the tool's context for the
// user's own home folder (its provider recipes served by `providers`, which the caller
// passes in as it does to the scanner, the providers sitting above), merges the recorded sessions with those inferred from `home`'s
// transcripts (the 60 newest of each agent), builds the project index of `home`, and saves
// the plan through planFromFindings. Throws what CleanPlan::save throws; nothing else.
PlanResult plan(const std::optional<std::string>& project,
                const std::optional<std::string>& session, std::string_view home,
                ProviderLookup providers);

}  // namespace quillbay::AgentHandoff
