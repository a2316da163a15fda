/*
 * Narrows what reconcile lets through by the approved ids and derives keep last, from whatever is
 * still selected by then. holdToReviewed narrows such a result further, and as keep is not
 * computed again it has to update selections, skipped and keep together.
 */
#include "core/clean/plan_recheck.h"

#include <unordered_map>

#include "core/clean/clean_report.h"

namespace quillbay {

std::size_t PlanRecheck::itemCount() const {
  std::size_t count = 0;
  for (const CleanSelection& selection : selections) count += selection.items.size();
  return count;
}

void PlanRecheck::holdToReviewed(const std::vector<CleanSelection>& reviewed) {
  // An item reviewed without an entry is not recorded, so it later counts as not reviewed and
  // stays selected. For a repeated id the first entry holds.
  std::unordered_map<std::string, platform::FileIdentity> seen;
  for (const CleanSelection& selection : reviewed) {
    for (const FindingItem& item : selection.items)
      if (item.entry) seen.emplace(item.id, *item.entry);
  }
  for (CleanSelection& selection : selections) {
    std::erase_if(selection.items, [&](const FindingItem& item) {
      const auto found = seen.find(item.id);
      if (found == seen.end() || !item.entry || *item.entry == found->second) return false;
      skipped[item.id] = std::string(kChangedSincePreview);
      // While the item was selected its path was left out of keep; without this, a selected folder
      // around it would still take it along.
      if (item.url) keep.insert(*item.url);
      return true;
    });
  }
  std::erase_if(selections,
                [](const CleanSelection& selection) { return selection.items.empty(); });
}

PlanRecheck recheckPlan(const CleanPlan& plan, const std::vector<Finding>& fresh,
                        const std::optional<std::set<std::string>>& approved) {
  CleanPlan::Reconciled reconciled = plan.reconcile(fresh);
  PlanRecheck result;
  result.notInPlan = std::move(reconciled.notInPlan);
  for (auto& [id, reason] : reconciled.skipped) {
    if (!approved || approved->contains(id)) result.skipped.emplace(id, std::move(reason));
  }
  std::set<std::string> selected;
  for (CleanSelection& selection : reconciled.selections) {
    if (approved) {
      std::erase_if(selection.items,
                    [&](const FindingItem& item) { return !approved->contains(item.id); });
    }
    if (selection.items.empty()) continue;
    // Read before the move below, which takes the items away.
    for (const FindingItem& item : selection.items) selected.insert(item.id);
    result.selections.push_back(std::move(selection));
  }
  // Needs the finished set of selected ids. With /a selected and /a/b found but not approved, keep
  // gets /a/b, so /a is emptied around it.
  for (const Finding& finding : fresh) {
    for (const auto* list : {&finding.items, &finding.kept}) {
      for (const FindingItem& item : *list) {
        if (item.url && !selected.contains(item.id)) result.keep.insert(*item.url);
      }
    }
  }
  return result;
}

}  // namespace quillbay
