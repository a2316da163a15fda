/*
 * Turns scan findings into a saved clean plan holding just the items that belong to one session or
 * project. plan() gathers findings, sessions and the project index, then hands them to
 * planFromFindings(), which has makePlan() sort the items into lists. Each item gets its owner
 * from attribute() and is tested by matches() before it enters a list. Items the plan file cannot
 * hold move to the kept list before the plan is built, so the saved plan and the returned lists
 * agree.
 */
#include "core/sessions/agent_handoff.h"

#include <chrono>
#include <map>
#include <system_error>
#include <utility>

#include "core/platform/path_text.h"
#include "core/platform/paths.h"
#include "core/scan/catalog.h"
#include "core/scan/path_standardize.h"
#include "core/scan/scan_context.h"
#include "core/scan/scanner.h"
#include "core/sessions/session_inference.h"
#include "core/sessions/session_store.h"

namespace quillbay::AgentHandoff {

namespace fs = std::filesystem;

namespace {

// Joins the display names with a comma, so guards "A" and "B" give "A, B is open". An empty list
// would leave no name in front; makePlan() calls this only when there is a guard.
std::string blockedReason(const std::vector<RunningGuard>& guards) {
  std::string names;
  for (const RunningGuard& guard : guards) {
    if (!names.empty()) names += ", ";
    names += guard.displayName;
  }
  return names + " is open";
}

// An id no plan file of `folder` has yet, so a new plan never replaces another one.
std::string freshId(const fs::path& folder) {
  while (true) {
    std::string id = CleanPlan::newId();
    std::error_code error;
    // The error-code form of exists() does not throw, and a folder that is not there yet counts as
    // "no such file" without an error, so the first id is taken. The loop goes round again only
    // when the name is in use.
    if (!fs::exists(folder / (id + ".json"), error) && !error) return id;
    // An unreadable folder cannot tell; the save reports what is wrong with it.
    if (error) return id;
  }
}

}  // namespace

bool matches(const Attribution& attribution, const std::optional<std::string>& project,
             const std::optional<std::string>& session) {
  // A session id decides alone: the project is not consulted, even for an item without a session.
  if (session) {
    if (!attribution.session) return false;
    return attribution.session->sessionID == *session || attribution.session->id() == *session;
  }
  if (!project) return false;
  // Only the caller's text is standardised. The attribution's own paths are compared as they
  // stand, apart from the "/private" forms, so they have to be stored in standard form to match.
  const std::string wanted = platform::withoutPrivatePrefixes(standardizePath(*project));
  auto equals = [&](const std::optional<std::string>& candidate) {
    return candidate && platform::withoutPrivatePrefixes(*candidate) == wanted;
  };
  if (equals(attribution.project)) return true;
  return attribution.session &&
         (equals(attribution.session->repo) || equals(attribution.session->worktree));
}

PlanLists makePlan(const std::vector<Finding>& findings, const std::optional<std::string>& project,
                   const std::optional<std::string>& session, const Attribute& attribute) {
  PlanLists lists;
  for (const Finding& finding : findings) {
    if (finding.recipe.category != RecipeCategory::ai) continue;
    const std::string& recipe = finding.id();
    // Listed before any item is looked at, and without leaving the loop body: the items are still
    // walked below so that the matching ones are kept with a reason.
    if (finding.unavailableReason) {
      lists.unavailable.push_back({recipe, *finding.unavailableReason});
    }
    for (const FindingItem& item : finding.items) {
      Attribution owner = attribute(item, recipe);
      if (!matches(owner, project, session)) continue;
      // Blocked is tested before unavailable, so an item of a finding that is both gets the
      // guards' names as its reason.
      if (!finding.blockedBy.empty()) {
        lists.kept.push_back({item, recipe, blockedReason(finding.blockedBy)});
      } else if (!finding.unavailableReason) {
        // The owner can be moved here because matches() has already read it.
        lists.items.push_back({item, recipe, std::move(owner)});
      } else {
        lists.kept.push_back({item, recipe, "Unavailable right now"});
      }
    }
    for (const FindingItem& item : finding.kept) {
      if (!matches(attribute(item, recipe), project, session)) continue;
      lists.kept.push_back({item, recipe, item.detail.value_or("Kept")});
    }
  }
  return lists;
}

Attribution attribute(const FindingItem& item, const std::string& recipe,
                      const ProjectAttribution::Index& index,
                      std::span<const SessionRecord> sessions) {
  Attributor::ProjectAndWhy found = Attributor::attribute(item, recipe, index);
  // Clears the reason along with the project, so no explanation is passed on for a project that
  // was dropped.
  if (found.project && found.project->starts_with("~")) found = {};
  Attributor::Input input;
  if (item.url) input.path = *item.url;
  input.source = recipe;
  input.modified = item.modified;
  input.project = std::move(found.project);
  input.projectWhy = std::move(found.why);
  input.sessions = sessions;
  return Attributor::attribute(input);
}

PlanResult planFromFindings(const std::vector<Finding>& findings,
                            const std::optional<std::string>& project,
                            const std::optional<std::string>& session,
                            const ProjectAttribution::Index& index,
                            std::span<const SessionRecord> sessions,
                            const std::optional<fs::path>& folder, std::optional<Date> now) {
  // The lambda holds the index and sessions by reference, which is enough because makePlan() calls
  // it only while it runs.
  PlanLists lists =
      makePlan(findings, project, session, [&](const FindingItem& item, const std::string& recipe) {
        return attribute(item, recipe, index, sessions);
      });

  // A plan file cannot hold every name; such an item stays out of the plan and says why, so
  // the agent is never told of an item that the user's review will not show.
  std::vector<PlannedItem> planned;
  for (PlannedItem& entry : lists.items) {
    if (auto why = CleanPlan::unstorable(entry.item)) {
      // These entries land after everything makePlan() kept, so the kept list is in scan order
      // only up to this point.
      lists.kept.push_back({std::move(entry.item), std::move(entry.recipe), *why});
    } else {
      planned.push_back(std::move(entry));
    }
  }
  lists.items = std::move(planned);

  // The items are copied, since the result returns them as well. The map sorts by recipe id, so it
  // serves for lookup only and the order of the plan comes from the loop below.
  std::map<std::string, std::vector<FindingItem>> byRecipe;
  for (const PlannedItem& entry : lists.items) byRecipe[entry.recipe].push_back(entry.item);
  std::vector<Finding> selections;
  for (const Finding& finding : findings) {
    auto found = byRecipe.find(finding.id());
    // A recipe with no planned item gets no selection in the plan.
    if (found == byRecipe.end()) continue;
    selections.emplace_back(finding.recipe, std::move(found->second));
    // The group has been moved out. Erasing it means a second finding with the same id adds no
    // empty selection; all items of that id went with the first.
    byRecipe.erase(found);
  }

  const Date created = now.value_or(std::chrono::system_clock::now());
  const fs::path where = folder.value_or(CleanPlan::directory());
  // The id is checked against the same folder that save() writes to. A plan is saved even when
  // nothing was selected.
  CleanPlan saved(freshId(where), created, selections);
  saved.save(where, created);
  return PlanResult{std::move(saved),
                    project,
                    session,
                    std::move(lists.items),
                    std::move(lists.kept),
                    std::move(lists.unavailable)};
}

PlanResult plan(const std::optional<std::string>& project,
                const std::optional<std::string>& session, std::string_view home,
                ProviderLookup providers) {
  std::vector<Recipe> recipes;
  // Filtering before the scan means recipes of other categories are not scanned at all.
  for (const Recipe& recipe : Catalog::all()) {
    if (recipe.category == RecipeCategory::ai) recipes.push_back(recipe);
  }
  // One moment serves the scan context, the session inference and the plan's creation date, so
  // they cannot disagree.
  const Date now = std::chrono::system_clock::now();
  // The scan always looks at the user's own home, whatever folder the transcripts come from.
  ScanContext context = ScanContext::make(platform::homeFolder().string(), now);
  context.providers = std::move(providers);
  const std::vector<Finding> findings = Scanner(context, recipes).scan({}, [] { return false; });

  // Sessions and index come from `home`, which may differ from the folder scanned above.
  const std::vector<SessionRecord> sessions = SessionInference::known(home, now);
  const ProjectAttribution::Index index = ProjectAttribution::Index::build(home);
  return planFromFindings(findings, project, session, index, sessions, std::nullopt, now);
}

}  // namespace quillbay::AgentHandoff
