// The last step before a plan's items are removed, shared by the tool's `clean --plan` and
// the application's approved clean: the plan held again against findings scanned just now,
// so that what gets removed is what was reviewed and nothing that changed since. Pure
// function over values; thread-safe.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/clean/clean_plan.h"
#include "core/clean/clean_selection.h"
#include "core/clean/plan_reconciliation.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

struct PlanRecheck {
  // The fresh items to clean, by recipe: planned, still as planned, and approved.
  std::vector<CleanSelection> selections;
  // Planned item id -> why it is left alone now (the reconciliation's reasons). With an
  // approved set, only approved items are named here.
  std::map<std::string, std::string> skipped;
  // Fresh items of a planned recipe that the plan does not hold; never cleaned.
  std::vector<FindingItem> notInPlan;
  // The paths of every fresh item (kept items too) that is not selected: the clean leaves
  // them in place, also where they lie inside a selected item.
  std::set<std::string> keep;

  // Number of items in `selections`.
  std::size_t itemCount() const;

  // Holds the selections to the items as a review showed them (`reviewed`, matched by id):
  // a selected item whose entry (FindingItem::entry) is not the one the review saw, both
  // known, leaves the selections for `skipped` with kChangedSincePreview, and its path
  // joins `keep`. Items the review did not show are left as they are.
  void holdToReviewed(const std::vector<CleanSelection>& reviewed);
};

// `plan` against `fresh` (CleanPlan::reconcile), then, when `approved` is given, only the
// items whose ids it holds stay selected: the others are neither cleaned nor skipped.
PlanRecheck recheckPlan(const CleanPlan& plan, const std::vector<Finding>& fresh,
                        const std::optional<std::set<std::string>>& approved = std::nullopt);

}  // namespace quillbay
