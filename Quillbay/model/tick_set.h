// The ticked item ids, held finding by finding: a finding is wholly ticked, wholly unticked
// or partly ticked (then it marks which of its items are), and ids no finding holds are kept
// by name. Ticking a finding, ticking every safe finding or unticking all touches one entry
// per finding, not one per item; the totals the pages show (bytes, findings ticked) are kept
// as the ticks change. An id is ticked or not wherever it lies: an id two findings share is
// ticked in both. One thread (the model's); the index of where each id lies is made on the
// application's pool as soon as the findings arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Quillbay/model/tick_totals.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

class TickSet {
 public:
  using Findings = std::shared_ptr<const std::vector<Finding>>;

  // Nothing ticked, over no findings.
  TickSet();
  ~TickSet();
  TickSet(TickSet&&) noexcept;
  TickSet& operator=(TickSet&&) noexcept;
  TickSet(const TickSet&) = delete;
  TickSet& operator=(const TickSet&) = delete;

  // The findings the set is over, told apart by their version.
  std::uint64_t version() const { return version_; }
  // Moves the set over `findings` (of `version`): every id ticked before stays ticked, those
  // the findings no longer hold by name. Costs what is ticked; nothing when nothing is.
  void rebase(Findings findings, std::uint64_t version);

  // Whether the id is ticked; whether the `item`-th item of the `finding`-th finding is
  // (false past either).
  bool isTicked(std::string_view id) const;
  bool isTicked(std::size_t finding, std::size_t item) const;
  // How much of the finding at this place is ticked (none past the findings, or for no items).
  TickState stateAt(std::size_t finding) const;
  // The same for the finding with this id (none when there is no such finding).
  TickState state(const std::string& findingId) const;
  // The places (0, 1, …) of the ticked items of the finding at this place, in order.
  std::vector<std::uint32_t> tickedItemsOf(std::size_t finding) const;
  // Every ticked id (a copy: costs one string per tick).
  std::set<std::string> ids() const;

  // Bytes of the ticked items of actionable findings (only the safe ones for `safeOnly`),
  // held at the 64-bit limit; how many actionable findings hold a tick.
  std::int64_t bytes(bool safeOnly = false) const;
  std::size_t groupCount() const { return groupCount_; }

  // Ticks (`on`) or unticks the id wherever it lies. True when it flipped.
  bool tick(std::string_view id, bool on);
  // Ticks or unticks every item of the finding at this place. True when any flipped.
  bool tickFinding(std::size_t finding, bool on);
  // Replaces the ticks with every item of the findings `pick` takes. True when any changed.
  bool tickOnly(const std::function<bool(const Finding&)>& pick);
  // Unticks these ids wherever they lie. `places` (per finding of `from`, the places of the
  // ids' items, in order) spares looking each id up when `from` are the set's findings.
  void untick(const std::set<std::string>& ids, const Findings& from,
              const std::vector<std::vector<std::uint32_t>>& places);

 private:
  struct Group {
    std::size_t items = 0;
    std::size_t ticked = 0;
    std::uint32_t firstPlace = 0;  // its items are places firstPlace .. firstPlace + items
    bool counts = false;           // actionable: its bytes and itself count in the totals
    bool safe = false;
    __int128 bytes = 0;  // of all its items; of the ticked ones
    __int128 tickedBytes = 0;
    std::vector<bool> marks;  // which items are ticked, only while partly ticked
  };
  // Where each item id lies: one open-addressed table of places over the findings' own ids
  // (the set holds the findings, so they stay put), no allocation per id.
  struct Index {
    // The id's first place; kNone when no finding holds it.
    std::uint32_t headOf(std::string_view id) const;
    std::vector<const std::string*> idAt;  // per place
    std::vector<std::uint32_t> table;      // first places by hash; kNone where empty
    std::vector<std::uint32_t> nextPlace;  // the id's next place; kNone at the last
    std::vector<std::vector<std::uint32_t>> sharedPlaces;  // per finding: places of shared ids
  };
  // The index of one list of findings, made on the pool as soon as the list arrives, or here
  // when asked for first. Thread-safe.
  class IndexJob;
  static constexpr std::uint32_t kNone = UINT32_MAX;

  static std::unique_ptr<Index> makeIndex(const std::vector<Finding>& findings);
  const Index& index() const;
  const FindingItem& itemAt(std::uint32_t place) const;
  std::uint32_t groupOfPlace(std::uint32_t place) const;
  bool placeTicked(std::uint32_t place) const;
  // Ticks one place; true when it flipped.
  bool setPlace(std::uint32_t place, bool on);
  // Makes the whole group ticked or not, the totals told at once; true when it changed.
  bool setGroup(std::size_t group, bool on);
  // Ticks the shared ids of this group at their other places, as the group now reads; true
  // when any flipped.
  bool spreadShared(std::size_t group);
  void noteGroupChange(Group& group, bool wasTicked, __int128 change);
  void build(Findings findings, std::uint64_t version);

  Findings findings_;
  std::uint64_t version_ = 0;
  std::vector<Group> groups_;
  std::unordered_map<std::string_view, std::size_t> groupOf_;  // finding id -> group
  std::set<std::string, std::less<>> loose_;                   // ticked ids of no finding
  mutable std::unique_ptr<Index> index_;
  std::shared_ptr<IndexJob> indexJob_;
  __int128 bytes_ = 0;
  __int128 safeBytes_ = 0;
  std::size_t groupCount_ = 0;
};

}  // namespace quillbay
