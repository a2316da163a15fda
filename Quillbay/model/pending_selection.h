// What the clean sheet will clean for one recipe: the recipe and the ticked items, held as
// places in the findings they were ticked in. The findings are shared, never copied, so a
// review of 100,000 ticked items costs the interface thread no copies; the clean makes its
// own CleanSelection on its worker. A value: copy it freely and read it from any thread
// (what it shares never changes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/clean/clean_selection.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

class PendingItems {
 public:
  PendingItems() = default;
  // Items of their own: an approved plan's, a test's.
  PendingItems(std::vector<FindingItem> items);  // NOLINT: a list reads as its items
  PendingItems(std::initializer_list<FindingItem> items)
      : PendingItems(std::vector<FindingItem>(items)) {}
  // Items of the `finding`-th of the shared `findings`: those at `picked` (in order), or all
  // of them when `picked` is absent.
  PendingItems(std::shared_ptr<const std::vector<Finding>> findings, std::size_t finding,
               std::optional<std::vector<std::uint32_t>> picked);

  std::size_t size() const { return picked_ ? picked_->size() : all_.size(); }
  bool empty() const { return size() == 0; }
  const FindingItem& operator[](std::size_t i) const {
    return picked_ ? all_[(*picked_)[i]] : all_[i];
  }
  // The items as a list of their own (a copy: for the worker, not the interface thread).
  std::vector<FindingItem> toVector() const;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = FindingItem;
    using difference_type = std::ptrdiff_t;
    using pointer = const FindingItem*;
    using reference = const FindingItem&;
    const_iterator() = default;
    const_iterator(const PendingItems* items, std::size_t at) : items_(items), at_(at) {}
    reference operator*() const { return (*items_)[at_]; }
    pointer operator->() const { return &(*items_)[at_]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) {
      auto was = *this;
      ++at_;
      return was;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    const PendingItems* items_ = nullptr;
    std::size_t at_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  std::shared_ptr<const void> owner_;  // keeps `all_` alive
  std::span<const FindingItem> all_;
  std::optional<std::vector<std::uint32_t>> picked_;
};

struct PendingSelection {
  PendingSelection() = default;
  PendingSelection(Recipe recipe, PendingItems items)
      : recipe(std::move(recipe)), items(std::move(items)) {}
  PendingSelection(CleanSelection selection)  // NOLINT: a plain selection is pending as is
      : recipe(std::move(selection.recipe)), items(std::move(selection.items)) {}

  Recipe recipe;
  PendingItems items;
};

// The pending lists as the cleaner takes them (copies every item: off the interface thread).
std::vector<CleanSelection> cleanSelectionsOf(std::span<const PendingSelection> pending);
// Plain selections as pending lists, each holding its own items.
std::vector<PendingSelection> pendingOfSelections(std::vector<CleanSelection> selections);

}  // namespace quillbay
