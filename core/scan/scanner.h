// Scanner: turns a list of recipes into one Finding per recipe. All recipes are evaluated
// at once (providers on threads of their own, the others as tasks of the oneTBB pool);
// findings come back in recipe order after a claim pass that keeps each path with the first
// recipe that found it. With a deferred context (ScanContext::makeDeferred) the recipes
// that never ask which applications run start walking while the calling thread reads them.
// A scanner is immutable: any number of scans and evaluations may run on one scanner from
// several threads.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dates.h"
#include "core/scan/disk_usage.h"
#include "core/scan/scan_context.h"
#include "core/vocabulary/cancellation.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

class Scanner {
 public:
  // Called after each finished recipe with its title and the fraction of recipes done, on
  // the worker threads (possibly two at once, so fractions need not arrive in order).
  using Progress = std::function<void(const std::string& title, double fraction)>;

  Scanner(ScanContext context, std::vector<Recipe> recipes);

  // One finding per recipe, in recipe order, after the claim pass. progress may be empty;
  // an empty list never calls it. A cancelled scan still finishes every recipe (sizes may
  // be partial). isCancelled is asked by the folder measuring of every recipe, from several
  // threads at once. Never fails.
  std::vector<Finding> scan(const Progress& progress, const IsCancelled& isCancelled) const;

  // The finding of one recipe: guards first, then the Full Disk Access gate, then its
  // folders, patterns or provider. No progress and no claim pass. Never fails: missing
  // folders, absent tools and unreadable trees shrink the finding quietly.
  Finding evaluate(const Recipe& recipe, const IsCancelled& isCancelled = {}) const;

  // A pattern recipe's patterns as the context expands them, then the folders its tools'
  // environment variables name now (platform/tool_overrides.h), each expanded text once.
  std::vector<std::string> expandedPatterns(const Recipe& recipe,
                                            const source::Globs& globs) const;

  const ScanContext& context() const { return context_; }
  const std::vector<Recipe>& recipes() const { return recipes_; }

  // The shared second half of folder and pattern recipes: selects candidates by name,
  // measures them, filters by age, newest per folder, size and use, and writes the skipped
  // note. blockedBy is passed through to the finding.
  Finding contentFinding(const Recipe& recipe, std::vector<std::string> candidates,
                         const ContentOptions& options, std::vector<RunningGuard> blockedBy,
                         const IsCancelled& isCancelled = {}) const;

  // The guards that block now, in the given order: a process guard when a process of that
  // exact name runs, a bundleID guard when the context's running applications hold it or
  // a process runs under one of the application's Linux executable names.
  static std::vector<RunningGuard> blockingGuards(const std::vector<RunningGuard>& guards,
                                                  const ScanContext& context);

  // Whether the recipe reads other applications' private data (or, under "--no-prompts",
  // a folder whose reading would ask the user). False for provider recipes.
  static bool needsFullDiskAccess(const Recipe& recipe);

  // The item of a measured path: id and url the path, its label, the path shortened with
  // `home` as detail, the allocated bytes, and the newest modification of the measure, else
  // the path's own modification date, else none; the entry the measure saw at the path, else
  // the one there now (none when missing). Labels name applications through locate.
  // The path is taken over, so a caller done with it can move it in rather than copy it.
  static FindingItem makeItem(std::string url, const DiskUsage::Measure& measure,
                              std::string_view home, const AppLocator& locate = locateApplication);

  // The path's modification date (of a link itself, not its target); nothing on any error.
  static std::optional<Date> modificationDate(const std::filesystem::path& url);

  // Items keyed by the path of their url's parent folder, each list in arrival order. Items
  // without a url are left out.
  static std::map<std::string, std::vector<FindingItem>> groupByFolder(
      const std::vector<FindingItem>& items);

  // Provider items without a url get "<recipeID>:" before their id unless it is there
  // already; items with a url keep theirs. Order is kept.
  static std::vector<FindingItem> namespaceIDs(std::vector<FindingItem> items,
                                               std::string_view recipeID);

 private:
  ScanContext context_;
  std::vector<Recipe> recipes_;
};

}  // namespace quillbay
