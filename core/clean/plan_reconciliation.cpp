/*
 * Sorts the fresh items by id into unplanned, changed and cleanable, then goes through the plan
 * for the ids that were never met. The date is compared before the size and guards come last, so a
 * changed item keeps its own reason even when its finding is blocked.
 */
#include "core/clean/plan_reconciliation.h"

#include <chrono>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "core/clean/clean_report.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

constexpr const char* kNotFound =
    "Not found as planned any more (already gone, now in use, or kept)";

// |a − b| without overflow: the true difference of two int64 values always fits in uint64.
std::uint64_t distance(std::int64_t a, std::int64_t b) {
  // Casting before subtracting makes the arithmetic wrap instead of overflowing: for a = 2^63 - 1
  // and b = -1 the result is 2^63, which no int64 can hold.
  return a > b ? static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b)
               : static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
}

bool sizeChanged(std::int64_t planned, std::int64_t fresh) {
  std::uint64_t difference = distance(fresh, planned);
  // A planned 50,000,000 may move by 1,000,000, a planned 250,000,000 by 2,500,000. At 100,000,000
  // both rules give 1,000,000, so the limit has no jump there.
  if (planned < 100'000'000) return difference > 1'000'000;
  return difference > static_cast<std::uint64_t>(planned / 100);
}

bool dateChanged(const std::optional<Date>& planned, const std::optional<Date>& fresh) {
  if (!planned || !fresh) return false;
  // Later minus earlier, so the difference is never negative: 0.999 s passes, exactly 1 s is a
  // change.
  auto difference = *fresh > *planned ? *fresh - *planned : *planned - *fresh;
  return difference >= std::chrono::seconds{1};
}

std::string guardReason(const std::vector<RunningGuard>& guards) {
  std::string names;
  for (const RunningGuard& guard : guards) {
    if (!names.empty()) names += ", ";
    names += guard.displayName;
  }
  return names + " is open — close it first";
}

}  // namespace

CleanPlan::Reconciled CleanPlan::reconcile(const std::vector<Finding>& fresh) const {
  std::unordered_map<std::string, const Item*> planned;
  for (const Item& item : items) planned.emplace(item.id, &item);  // first one wins
  std::unordered_set<std::string> planRecipes(recipes.begin(), recipes.end());

  Reconciled result;
  std::unordered_set<std::string> matched;
  for (const Finding& finding : fresh) {
    if (!planRecipes.contains(finding.recipe.id)) continue;
    std::vector<FindingItem> toClean;
    for (const FindingItem& item : finding.items) {
      auto found = planned.find(item.id);
      if (found == planned.end()) {
        result.notInPlan.push_back(item);
        continue;
      }
      // Marked before the comparisons, so that the last loop does not overwrite a more exact
      // reason with kNotFound.
      matched.insert(item.id);
      const Item& plannedItem = *found->second;
      if (dateChanged(plannedItem.modified, item.modified)) {
        result.skipped[item.id] = kChangedSincePreview;
        continue;
      }
      if (sizeChanged(plannedItem.bytes, item.bytes)) {
        result.skipped[item.id] = "Size changed since the preview (" +
                                  ByteFormat::string(plannedItem.bytes) + " → " +
                                  ByteFormat::string(item.bytes) + ")";
        continue;
      }
      // The fresh item, never the planned one: what gets removed is what is there now.
      toClean.push_back(item);
    }
    // Asked after the item loop, so a blocked finding still fills notInPlan, and only items that
    // passed both comparisons get the guards' reason.
    if (!finding.blockedBy.empty()) {
      std::string reason = guardReason(finding.blockedBy);
      for (const FindingItem& item : toClean) result.skipped[item.id] = reason;
      continue;
    }
    if (!toClean.empty()) result.selections.push_back({finding.recipe, std::move(toClean)});
  }

  // Planned items that the fresh scan lists only as kept, or only under a recipe the plan does not
  // list, end here too, since neither is looked up above.
  for (const Item& item : items) {
    if (!matched.contains(item.id)) result.skipped[item.id] = kNotFound;
  }
  return result;
}

}  // namespace quillbay
