#include "core/clean/plan_recheck.h"

namespace quillbay {

std::size_t PlanRecheck::itemCount() const {
  std::size_t count = 0;
  for (const CleanSelection& selection : selections) count += selection.items.size();
  return count;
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
    for (const FindingItem& item : selection.items) selected.insert(item.id);
    result.selections.push_back(std::move(selection));
  }
  for (const Finding& finding : fresh) {
    for (const auto* list : {&finding.items, &finding.kept}) {
      for (const FindingItem& item : *list) {
        if (item.url && !selected.contains(item.id)) result.keep.insert(item.url->string());
      }
    }
  }
  return result;
}

}  // namespace quillbay
