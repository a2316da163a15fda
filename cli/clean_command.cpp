// `clean`: cleans the items of a saved plan (--plan) or the current findings of named
// recipes (--recipe) with the cleaner and its re-checks; without --yes a dry run of that
// same cleaner that removes nothing and lists what a clean would do (the recipe form saves
// a plan of exactly those items).
#include <fmt/format.h>
#include <signal.h>

#include <chrono>
#include <csignal>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/scan_report.h"
#include "cli/tool_scan.h"
#include "core/clean/clean_plan.h"
#include "core/clean/clean_selection.h"
#include "core/clean/cleaner.h"
#include "core/clean/plan_recheck.h"
#include "core/clean/trash_log.h"
#include "core/platform/paths.h"
#include "core/platform/text.h"
#include "core/scan/catalog.h"
#include "core/scan/open_apps.h"
#include "core/scan/safety_guard.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay::cli {

namespace {

using Reasons = std::map<std::string, std::string>;  // item id or path -> reason

constexpr std::string_view kSkippedMark = "      —     ";
constexpr std::string_view kNewMark = "      +     ";
constexpr std::string_view kProblemMark = "      ! ";

// The usage line of the row that dispatched this run.
std::string_view usageOf(const Invocation& invocation) {
  const Command* command = findCommand(invocation);
  return command ? command->usage : std::string_view();
}

// The catalogue's recipes with these ids, each once and in catalogue order (which decides
// who keeps a path two recipes match); the ids no recipe has go to `unknown` when given.
std::vector<Recipe> recipesNamed(const std::set<std::string>& ids,
                                 std::set<std::string>* unknown = nullptr) {
  std::set<const Recipe*> found;  // the pointees share one vector: address order is its order
  for (const std::string& id : ids) {
    if (const Recipe* recipe = Catalog::find(id)) {
      found.insert(recipe);
    } else if (unknown) {
      unknown->insert(id);
    }
  }
  std::vector<Recipe> recipes;
  for (const Recipe* recipe : found) recipes.push_back(*recipe);
  return recipes;
}

// The same cleaner serves the dry run and the clean, so both apply the same re-checks.
Cleaner toolCleaner(std::set<std::string> keep) {
  return Cleaner(SafetyGuard(platform::homeFolder().string()), toolScanContext(), std::move(keep),
                 [] { return OpenApps::now(); });
}

std::int64_t bytesOf(const std::vector<FindingItem>& items) {
  std::int64_t total = 0;
  for (const FindingItem& item : items) total += item.bytes;
  return total;
}

// Keys are paths, which need not be UTF-8: they are shown with such bytes escaped.
nlohmann::json reasonsObject(std::initializer_list<const Reasons*> maps) {
  nlohmann::json object = nlohmann::json::object();
  for (const Reasons* map : maps) {
    for (const auto& [key, value] : *map) object[platform::escapingInvalidUtf8(key)] = value;
  }
  return object;
}

// One "      ! key: reason" line per entry, map after map.
void printProblems(std::initializer_list<const Reasons*> maps) {
  for (const Reasons* map : maps) {
    for (const auto& [key, reason] : *map) {
      printLine(fmt::format("{}{}: {}", kProblemMark, platform::escapingInvalidUtf8(key), reason));
    }
  }
}

void printSkipped(const Reasons& skipped) {
  for (const auto& [itemID, reason] : skipped) {
    printLine(fmt::format("{}{}: {}", kSkippedMark, itemID, reason));
  }
}

// "would clean <title> [<n> items]" per selection that has anything to clean.
void printWouldClean(const std::vector<CleanSelection>& selections) {
  for (const CleanSelection& selection : selections) {
    if (selection.items.empty()) continue;
    sizeColumn(
        bytesOf(selection.items),
        fmt::format("would clean {} [{} items]", selection.recipe.title, selection.items.size()));
  }
}

// The cleared line and, when anything went to the Trash, its own line.
void printCleared(const CleanReport& report, std::string_view headline) {
  sizeColumn(report.estimated, fmt::format("{} · free space changed by {} (whole disk)", headline,
                                           ByteFormat::signedString(report.verified)));
  if (report.movedToTrash > 0) sizeColumn(report.movedToTrash, "in the Trash");
}

// The status of a clean that Ctrl+C or SIGTERM stopped, as a shell gives one that SIGINT ended.
constexpr int kStoppedStatus = 130;

// Set by SIGINT or SIGTERM while a clean runs.
volatile std::sig_atomic_t stopAsked = 0;

extern "C" void askToStop(int) {
  stopAsked = 1;
}

// While alive, SIGINT and SIGTERM ask the clean to stop between two items instead of ending
// the process mid-removal, so what was done is still reported.
class StopOnSignals {
 public:
  StopOnSignals() {
    stopAsked = 0;
    struct sigaction action {};
    action.sa_handler = askToStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // a wait for the clean lock goes on; the clean then stops
    ::sigaction(SIGINT, &action, &previousInt_);
    ::sigaction(SIGTERM, &action, &previousTerm_);
  }
  ~StopOnSignals() {
    ::sigaction(SIGINT, &previousInt_, nullptr);
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
  }
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;

  bool asked() const { return stopAsked != 0; }

 private:
  struct sigaction previousInt_ {};
  struct sigaction previousTerm_ {};
};

struct CleanRun {
  CleanReport report;
  bool stopped = false;
};

// Moves an earlier run recorded only in the journal (it was killed) are folded in first.
CleanRun cleanNow(const Cleaner& cleaner, const std::vector<CleanSelection>& selections) {
  TrashLog::shared()->settle();
  StopOnSignals signals;
  CleanRun run;
  run.report = cleaner.clean(selections, {}, [&signals] { return signals.asked(); });
  run.stopped = signals.asked();
  return run;
}

// The exit status of a clean: 0, or kStoppedStatus when a signal stopped it.
int statusOf(const CleanRun& run) {
  return run.stopped ? kStoppedStatus : 0;
}

nlohmann::json clearedObject(const CleanReport& report) {
  return {{"cleared", report.estimated},
          {"removed", report.removed()},
          {"movedToTrash", report.movedToTrash},
          {"freeSpaceChange", report.verified},
          {"failures", reasonsObject({&report.failures})},
          {"refused", reasonsObject({&report.refused})}};
}

// The plan's dry run: what a clean would do now, as JSON or text.
int printPlanDryRun(const Invocation& invocation, const std::string& id, const Cleaner& cleaner,
                    const PlanRecheck& recheck, const nlohmann::json& skippedRows) {
  const Cleaner::DryRun dry = cleaner.dryRun(recheck.selections);
  if (invocation.json()) {
    nlohmann::json wouldClean = nlohmann::json::array();
    for (const CleanSelection& selection : dry.wouldClean) {
      for (const FindingItem& item : selection.items) wouldClean.push_back(itemRow(item));
    }
    nlohmann::json notInPlan = nlohmann::json::array();
    for (const FindingItem& item : recheck.notInPlan) notInPlan.push_back(itemRow(item));
    printJSON({{"plan", id},
               {"dryRun", true},
               {"wouldClean", wouldClean},
               {"skipped", skippedRows},
               {"notInPlan", notInPlan},
               {"refused", reasonsObject({&dry.report.refused})}});
    return 0;
  }
  printWouldClean(dry.wouldClean);
  printSkipped(recheck.skipped);
  printProblems({&dry.report.refused});
  if (!recheck.notInPlan.empty()) {
    printLine(fmt::format("{}{} item(s) found since the preview are not in plan {} and stay",
                          kNewMark, recheck.notInPlan.size(), id));
  }
  printLine("");
  printLine(fmt::format("Dry run of plan {} — nothing changed. Add --yes to clean it.", id));
  return 0;
}

}  // namespace

int cleanPlanCommand(const Invocation& invocation) {
  const std::optional<std::string> id = invocation.optionValue("--plan");
  if (!id) {
    printLine(usageOf(invocation));
    return 2;
  }
  CleanPlan plan;
  try {
    plan = CleanPlan::load(*id);
  } catch (const std::exception& error) {
    printLine(errorText(error));
    return 1;
  }

  // Only fresh items the recheck selected are ever cleaned: no path is taken from the plan
  // file, which anyone could have written.
  PlanRecheck recheck =
      recheckPlan(plan, scanRecipes(recipesNamed({plan.recipes.begin(), plan.recipes.end()})));
  nlohmann::json skippedRows = nlohmann::json::array();
  for (const auto& [itemID, reason] : recheck.skipped) {
    skippedRows.push_back({{"id", itemID}, {"reason", reason}});
  }
  const auto planned = static_cast<std::int64_t>(recheck.itemCount());
  const Cleaner cleaner = toolCleaner(std::move(recheck.keep));

  if (!invocation.hasFlag("--yes")) {
    return printPlanDryRun(invocation, *id, cleaner, recheck, skippedRows);
  }

  const CleanRun run = cleanNow(cleaner, recheck.selections);
  const CleanReport& report = run.report;
  if (invocation.json()) {
    const auto cleaned = planned -
                         static_cast<std::int64_t>(report.failures.size()) -
                         static_cast<std::int64_t>(report.refused.size());
    nlohmann::json result = clearedObject(report);
    result["plan"] = *id;
    result["planned"] = plan.items.size();
    result["cleaned"] = cleaned;
    result["skipped"] = skippedRows;
    printJSON(result);
    return statusOf(run);
  }
  printCleared(report, fmt::format("cleared from plan {}", *id));
  printSkipped(recheck.skipped);
  printProblems({&report.failures, &report.refused});
  return statusOf(run);
}

namespace {

// The plan holds what the dry run would clean, less what a plan file cannot name: those
// items go to `leftOut` with the reason.
std::vector<Finding> storable(const std::vector<CleanSelection>& wouldClean, Reasons& leftOut) {
  std::vector<Finding> planned;
  for (const CleanSelection& selection : wouldClean) {
    std::vector<FindingItem> items;
    for (const FindingItem& item : selection.items) {
      if (auto reason = CleanPlan::unstorable(item)) {
        leftOut[item.url ? *item.url : item.id] = *reason;
      } else {
        items.push_back(item);
      }
    }
    planned.emplace_back(selection.recipe, std::move(items));
  }
  return planned;
}

// Why a finding with items is not cleaned, for its JSON row.
std::string skipReason(const Finding& finding) {
  if (!finding.blockedBy.empty()) return "app open";
  if (finding.recipe.safety == Safety::review) return "review (add --include-review)";
  return "unavailable";
}

// The recipes' dry run: saves what a clean would do as a plan and shows it, as JSON or text.
// Returns 1 when the plan cannot be saved.
int saveAndPrintRecipeDryRun(const Invocation& invocation, const Cleaner& cleaner,
                             const std::vector<CleanSelection>& selections,
                             const std::vector<const Finding*>& skipped) {
  const Cleaner::DryRun dry = cleaner.dryRun(selections);
  Reasons leftOut;
  const std::vector<Finding> planned = storable(dry.wouldClean, leftOut);
  CleanPlan plan(CleanPlan::newId(), std::chrono::system_clock::now(), planned);
  try {
    plan.save();
  } catch (const std::exception& error) {
    printLine("Couldn't save the plan: " + errorText(error));
    return 1;
  }
  if (invocation.json()) {
    nlohmann::json wouldClean = nlohmann::json::array();
    for (const Finding& finding : planned) {
      if (finding.items.empty()) continue;
      nlohmann::json items = nlohmann::json::array();
      for (const FindingItem& item : finding.items) items.push_back(itemRow(item));
      wouldClean.push_back(
          {{"id", finding.recipe.id}, {"bytes", finding.totalBytes()}, {"items", items}});
    }
    nlohmann::json skippedRows = nlohmann::json::array();
    for (const Finding* finding : skipped) {
      skippedRows.push_back({{"id", finding->recipe.id}, {"reason", skipReason(*finding)}});
    }
    printJSON({{"dryRun", true},
               {"plan", plan.id},
               {"wouldClean", wouldClean},
               {"skipped", skippedRows},
               {"refused", reasonsObject({&dry.report.refused, &leftOut})}});
    return 0;
  }
  std::vector<CleanSelection> planSelections;
  for (const Finding& finding : planned) planSelections.push_back({finding.recipe, finding.items});
  printWouldClean(planSelections);
  for (const Finding* finding : skipped) {
    printLine(fmt::format(
        "{}skipped {}{}", kSkippedMark, finding->recipe.title,
        finding->recipe.safety == Safety::review ? " (review: add --include-review)" : ""));
  }
  printProblems({&dry.report.refused, &leftOut});
  printLine("");
  printLine(fmt::format(
      "Dry run — nothing changed. Saved as plan {0}: `quillbay-cli clean --plan {0} --yes` "
      "cleans exactly these items.",
      plan.id));
  return 0;
}

}  // namespace

int cleanRecipeCommand(const Invocation& invocation) {
  const std::optional<std::string> value = invocation.optionValue("--recipe");
  if (!value) {
    printLine(usageOf(invocation));
    return 2;
  }
  std::set<std::string> pieces;
  for (std::string_view piece : platform::splitDroppingEmpty(*value, ',')) {
    pieces.emplace(piece);
  }
  std::set<std::string> unknown;
  const std::vector<Recipe> recipes = recipesNamed(pieces, &unknown);
  if (!unknown.empty()) {
    std::string names;
    for (const std::string& name : unknown) names += (names.empty() ? "" : ", ") + name;
    printLine("unknown recipe: " + names);
    return 2;
  }

  const std::vector<Finding> findings = scanRecipes(recipes);
  const bool includeReview = invocation.hasFlag("--include-review");
  std::vector<const Finding*> cleanable;
  std::vector<const Finding*> skipped;
  for (const Finding& finding : findings) {
    if (finding.isActionable() && (finding.recipe.safety == Safety::safe || includeReview)) {
      cleanable.push_back(&finding);
    } else if (!finding.items.empty()) {
      skipped.push_back(&finding);
    }
  }
  std::vector<CleanSelection> selections;
  for (const Finding* finding : cleanable) selections.push_back({finding->recipe, finding->items});
  std::set<std::string> keep;
  for (const Finding* finding : skipped) {
    for (const FindingItem& item : finding->items) {
      if (item.url) keep.insert(*item.url);
    }
  }
  const Cleaner cleaner = toolCleaner(std::move(keep));

  if (!invocation.hasFlag("--yes")) {
    return saveAndPrintRecipeDryRun(invocation, cleaner, selections, skipped);
  }

  const CleanRun run = cleanNow(cleaner, selections);
  const CleanReport& report = run.report;
  if (invocation.json()) {
    printJSON(clearedObject(report));
    return statusOf(run);
  }
  printCleared(report, "cleared");
  printProblems({&report.failures, &report.refused});
  return statusOf(run);
}

}  // namespace quillbay::cli
