// `clean`: cleans the items of a saved plan (--plan) or the current findings of named
// recipes (--recipe) with the cleaner and its re-checks; without --yes a dry run that
// removes nothing (the recipe form saves a plan of what it would clean).
#include "cli/clean_command.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/scan_report.h"
#include "core/clean/clean_plan.h"
#include "core/clean/clean_selection.h"
#include "core/clean/cleaner.h"
#include "core/clean/plan_reconciliation.h"
#include "core/platform/paths.h"
#include "core/scan/byte_format.h"
#include "core/scan/catalog.h"
#include "core/scan/safety_guard.h"
#include "core/scan/scanner.h"

namespace quillbay::cli {

namespace {

constexpr std::string_view kSkippedMark = "      —     ";
constexpr std::string_view kNewMark = "      +     ";
constexpr std::string_view kProblemMark = "      ! ";

std::string usageOf(bool planForm) {
  for (const Command& command : commands()) {
    if (command.name == "clean" && (command.applies != nullptr) == planForm) {
      return std::string(command.usage);
    }
  }
  return {};
}

std::vector<Finding> scanRecipes(const std::vector<Recipe>& recipes) {
  Scanner scanner(toolScanContext(), recipes);
  return scanner.scan({}, [] { return false; });
}

CleanReport runCleaner(const std::vector<CleanSelection>& selections, std::set<std::string> keep) {
  Cleaner cleaner(SafetyGuard(platform::homeFolder().string()), toolScanContext(), std::move(keep),
                  [] { return ScanContext::currentRunningBundleIDs(); });
  return cleaner.clean(selections);
}

std::int64_t bytesOf(const std::vector<FindingItem>& items) {
  std::int64_t total = 0;
  for (const FindingItem& item : items) total += item.bytes;
  return total;
}

nlohmann::json stringMap(const std::map<std::string, std::string>& map) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : map) object[key] = value;
  return object;
}

// One "      ! key: message" line per failure, then per refusal.
void printProblems(const CleanReport& report) {
  for (const auto* map : {&report.failures, &report.refused}) {
    for (const auto& [key, message] : *map) {
      printLine(fmt::format("{}{}: {}", kProblemMark, key, message));
    }
  }
}

void printTrashLine(const CleanReport& report) {
  if (report.movedToTrash > 0) sizeColumn(report.movedToTrash, "in the Trash");
}

}  // namespace

int cleanPlanCommand(const Invocation& invocation) {
  const std::optional<std::string> id = invocation.optionValue("--plan");
  if (!id) {
    printLine(usageOf(true));
    return 2;
  }
  CleanPlan plan;
  try {
    plan = CleanPlan::load(*id);
  } catch (const std::exception& error) {
    printLine(errorText(error));
    return 1;
  }

  std::vector<Recipe> recipes;
  for (const Recipe& recipe : Catalog::all()) {
    if (std::find(plan.recipes.begin(), plan.recipes.end(), recipe.id) != plan.recipes.end()) {
      recipes.push_back(recipe);
    }
  }
  const std::vector<Finding> fresh = scanRecipes(recipes);
  // Only fresh items the reconciliation selected are ever cleaned: no path is taken from
  // the plan file, which anyone could have written.
  const CleanPlan::Reconciled reconciled = plan.reconcile(fresh);
  nlohmann::json skippedRows = nlohmann::json::array();
  for (const auto& [itemID, reason] : reconciled.skipped) {
    skippedRows.push_back({{"id", itemID}, {"reason", reason}});
  }

  if (!invocation.hasFlag("--yes")) {
    if (invocation.json()) {
      nlohmann::json wouldClean = nlohmann::json::array();
      for (const CleanSelection& selection : reconciled.selections) {
        for (const FindingItem& item : selection.items) wouldClean.push_back(itemRow(item));
      }
      nlohmann::json notInPlan = nlohmann::json::array();
      for (const FindingItem& item : reconciled.notInPlan) notInPlan.push_back(itemRow(item));
      printJSON({{"plan", *id},
                 {"dryRun", true},
                 {"wouldClean", wouldClean},
                 {"skipped", skippedRows},
                 {"notInPlan", notInPlan}});
      return 0;
    }
    for (const CleanSelection& selection : reconciled.selections) {
      sizeColumn(
          bytesOf(selection.items),
          fmt::format("would clean {} [{} items]", selection.recipe.title, selection.items.size()));
    }
    for (const auto& [itemID, reason] : reconciled.skipped) {
      printLine(fmt::format("{}{}: {}", kSkippedMark, itemID, reason));
    }
    if (!reconciled.notInPlan.empty()) {
      printLine(fmt::format("{}{} item(s) found since the preview are not in plan {} and stay",
                            kNewMark, reconciled.notInPlan.size(), *id));
    }
    printLine("");
    printLine(fmt::format("Dry run of plan {} — nothing changed. Add --yes to clean it.", *id));
    return 0;
  }

  std::set<std::string> planned;
  for (const CleanSelection& selection : reconciled.selections) {
    for (const FindingItem& item : selection.items) planned.insert(item.id);
  }
  std::set<std::string> keep;
  for (const Finding& finding : fresh) {
    for (const auto* list : {&finding.items, &finding.kept}) {
      for (const FindingItem& item : *list) {
        if (item.url && !planned.contains(item.id)) keep.insert(item.url->string());
      }
    }
  }
  const CleanReport report = runCleaner(reconciled.selections, std::move(keep));

  if (invocation.json()) {
    const auto cleaned = static_cast<std::int64_t>(planned.size()) -
                         static_cast<std::int64_t>(report.failures.size()) -
                         static_cast<std::int64_t>(report.refused.size());
    printJSON({{"plan", *id},
               {"planned", plan.items.size()},
               {"cleaned", cleaned},
               {"cleared", report.estimated},
               {"removed", report.removed()},
               {"movedToTrash", report.movedToTrash},
               {"freeSpaceChange", report.verified},
               {"skipped", skippedRows},
               {"failures", stringMap(report.failures)},
               {"refused", stringMap(report.refused)}});
    return 0;
  }
  sizeColumn(report.estimated,
             fmt::format("cleared from plan {} · free space changed by {} (whole disk)", *id,
                         ByteFormat::signedString(report.verified)));
  printTrashLine(report);
  for (const auto& [itemID, reason] : reconciled.skipped) {
    printLine(fmt::format("{}{}: {}", kSkippedMark, itemID, reason));
  }
  printProblems(report);
  return 0;
}

namespace {

// Why a finding with items is not cleaned, for its JSON row.
std::string skipReason(const Finding& finding) {
  if (!finding.blockedBy.empty()) return "app open";
  if (finding.recipe.safety == Safety::review) return "review (add --include-review)";
  return "unavailable";
}

}  // namespace

int cleanRecipeCommand(const Invocation& invocation) {
  const std::optional<std::string> value = invocation.optionValue("--recipe");
  if (!value) {
    printLine(usageOf(false));
    return 2;
  }
  std::set<std::string> pieces;
  for (std::size_t start = 0; start <= value->size();) {
    std::size_t comma = value->find(',', start);
    if (comma == std::string::npos) comma = value->size();
    if (comma > start) pieces.insert(value->substr(start, comma - start));
    start = comma + 1;
  }
  std::vector<Recipe> recipes;
  std::set<std::string> unknown = pieces;
  for (const Recipe& recipe : Catalog::all()) {
    if (pieces.contains(recipe.id)) {
      recipes.push_back(recipe);
      unknown.erase(recipe.id);
    }
  }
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

  if (!invocation.hasFlag("--yes")) {
    std::vector<Finding> planned;
    for (const Finding* finding : cleanable) planned.push_back(*finding);
    CleanPlan plan(CleanPlan::newId(), std::chrono::system_clock::now(), planned);
    try {
      plan.save();
    } catch (const std::exception& error) {
      printLine("Couldn't save the plan: " + errorText(error));
      return 1;
    }
    if (invocation.json()) {
      nlohmann::json wouldClean = nlohmann::json::array();
      for (const Finding* finding : cleanable) {
        nlohmann::json items = nlohmann::json::array();
        for (const FindingItem& item : finding->items) items.push_back(itemRow(item));
        wouldClean.push_back(
            {{"id", finding->recipe.id}, {"bytes", finding->totalBytes()}, {"items", items}});
      }
      nlohmann::json skippedRows = nlohmann::json::array();
      for (const Finding* finding : skipped) {
        skippedRows.push_back({{"id", finding->recipe.id}, {"reason", skipReason(*finding)}});
      }
      printJSON({{"dryRun", true},
                 {"plan", plan.id},
                 {"wouldClean", wouldClean},
                 {"skipped", skippedRows}});
      return 0;
    }
    for (const Finding* finding : cleanable) {
      sizeColumn(finding->totalBytes(), fmt::format("would clean {} [{} items]",
                                                    finding->recipe.title, finding->items.size()));
    }
    for (const Finding* finding : skipped) {
      printLine(fmt::format(
          "{}skipped {}{}", kSkippedMark, finding->recipe.title,
          finding->recipe.safety == Safety::review ? " (review: add --include-review)" : ""));
    }
    printLine("");
    printLine(fmt::format(
        "Dry run — nothing changed. Saved as plan {0}: `quillbay-cli clean --plan {0} --yes` "
        "cleans exactly these items.",
        plan.id));
    return 0;
  }

  std::set<std::string> keep;
  for (const Finding* finding : skipped) {
    for (const FindingItem& item : finding->items) {
      if (item.url) keep.insert(item.url->string());
    }
  }
  const CleanReport report = runCleaner(selections, std::move(keep));
  if (invocation.json()) {
    printJSON({{"cleared", report.estimated},
               {"removed", report.removed()},
               {"movedToTrash", report.movedToTrash},
               {"freeSpaceChange", report.verified},
               {"failures", stringMap(report.failures)},
               {"refused", stringMap(report.refused)}});
    return 0;
  }
  sizeColumn(report.estimated, fmt::format("cleared · free space changed by {} (whole disk)",
                                           ByteFormat::signedString(report.verified)));
  printTrashLine(report);
  printProblems(report);
  return 0;
}

}  // namespace quillbay::cli
