// What the ticks over the findings add up to: the ticked bytes and the number of findings
// they lie in (actionable findings only), and the ticks "Select safe only" makes. The one
// arithmetic behind the tidy bar, the reviews and the overview's figures: pure functions of
// the findings and the ticked item ids (any thread), and the running totals the model keeps
// tick by tick (one thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/vocabulary/recipe.h"

namespace quillbay {

// How many of a group's items are ticked.
enum class TickState { none, some, all };

// Sum of the ticked items' bytes over actionable findings (only the safe ones for
// `safeOnly`); held at the 64-bit limit.
std::int64_t selectedBytes(std::span<const Finding> findings,
                           const std::set<std::string>& selected, bool safeOnly = false);

// How many actionable findings hold at least one ticked item.
std::size_t selectedGroupCount(std::span<const Finding> findings,
                               const std::set<std::string>& selected);

// Every item id of the actionable safe findings, of every category; replaces the selection.
std::set<std::string> safeOnlySelection(std::span<const Finding> findings);

// The same totals kept as the ticks come and go, so a tick costs what it changes rather
// than the size of the findings: built once per set of findings and selection, then told of
// each item ticked or unticked. Agrees with the functions above at every step.
class TickTotals {
 public:
  TickTotals() = default;
  TickTotals(std::span<const Finding> findings, const std::set<std::string>& selected);
  // Moves keep the ids' text where it is; a copy would not.
  TickTotals(TickTotals&&) = default;
  TickTotals& operator=(TickTotals&&) = default;
  TickTotals(const TickTotals&) = delete;
  TickTotals& operator=(const TickTotals&) = delete;

  // `id` became ticked (`on`) or unticked; the caller tells each real change once. An id
  // of no finding (a build folder's, a duplicate's) changes nothing.
  void note(std::string_view id, bool on);
  // The finding at this place became wholly ticked (`on`) or wholly unticked, told at once
  // instead of id by id. False, changing nothing, when an id lies in more than one place:
  // the caller then tells each id.
  bool noteWhole(std::size_t finding, bool on);
  // How many places of the finding at this place are ticked; whether an id lies in more
  // than one place.
  std::size_t tickedAt(std::size_t finding) const {
    return finding < groups_.size() ? groups_[finding].ticked : 0;
  }
  bool sharedIds() const { return sharedIds_; }

  std::int64_t bytes(bool safeOnly = false) const;
  std::size_t groupCount() const { return groupCount_; }
  // The finding with this id (none when there is no such finding).
  TickState state(const std::string& findingId) const;
  // The finding at this place in the findings the totals were built over (none past them).
  TickState stateAt(std::size_t finding) const;

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  struct Group {
    std::size_t items = 0;
    std::size_t ticked = 0;
    bool counts = false;  // actionable: its bytes and itself count in the totals
    bool safe = false;
    __int128 bytes = 0;  // of all its items; of the ticked ones
    __int128 tickedBytes = 0;
  };
  // One item of one finding; an id found in several findings has a chain of places.
  struct Place {
    std::uint32_t group = 0;
    std::uint32_t next = kNone;
    std::int64_t bytes = 0;
  };
  std::vector<Group> groups_;
  std::unordered_map<std::string, std::size_t> groupOf_;  // finding id -> group
  // Every item id back to back, on the heap: the keys below are views of it. One buffer
  // instead of one allocation per id keeps a rebuild over 150,000 items short.
  std::string ids_;
  std::unordered_map<std::string_view, std::uint32_t> firstPlace_;  // item id -> its places
  std::vector<Place> places_;
  // Wide sums, so untick undoes tick exactly; held at the 64-bit limit when read.
  __int128 bytes_ = 0;
  __int128 safeBytes_ = 0;
  std::size_t groupCount_ = 0;
  bool sharedIds_ = false;  // some id lies in more than one place
};

}  // namespace quillbay
