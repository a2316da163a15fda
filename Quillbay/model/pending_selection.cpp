/*
 * Builds item lists that either own their items or view those of shared findings, and converts
 * whole selections to and from the cleaner's form.
 */
#include "Quillbay/model/pending_selection.h"

namespace quillbay {

PendingItems::PendingItems(std::vector<FindingItem> items) {
  // The items sit behind a shared pointer so that copies of this object share one buffer, and the
  // span in all_ stays valid in each copy.
  auto owned = std::make_shared<const std::vector<FindingItem>>(std::move(items));
  all_ = *owned;
  owner_ = std::move(owned);
}

PendingItems::PendingItems(std::shared_ptr<const std::vector<Finding>> findings,
                           std::size_t finding, std::optional<std::vector<std::uint32_t>> picked)
    : picked_(std::move(picked)) {
  // The span has to be taken before findings is moved into owner_. A null list or an index past
  // its end leaves all_ empty.
  if (findings && finding < findings->size()) all_ = (*findings)[finding].items;
  owner_ = std::move(findings);
}

std::vector<FindingItem> PendingItems::toVector() const {
  if (!picked_) return {all_.begin(), all_.end()};
  std::vector<FindingItem> items;
  items.reserve(picked_->size());
  // The picks are not range-checked, so each must be below all_.size(). Picks of 4 and 1 give item
  // 4 first, then item 1.
  for (std::uint32_t at : *picked_) items.push_back(all_[at]);
  return items;
}

std::vector<CleanSelection> cleanSelectionsOf(std::span<const PendingSelection> pending) {
  std::vector<CleanSelection> selections;
  selections.reserve(pending.size());
  for (const PendingSelection& selection : pending) {
    selections.push_back({selection.recipe, selection.items.toVector()});
  }
  return selections;
}

std::vector<PendingSelection> pendingOfSelections(std::vector<CleanSelection> selections) {
  std::vector<PendingSelection> pending;
  pending.reserve(selections.size());
  for (CleanSelection& selection : selections) pending.emplace_back(std::move(selection));
  return pending;
}

}  // namespace quillbay
