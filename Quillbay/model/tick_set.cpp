/*
 * Keeps ticks as a count per finding, with marks for single items only while a finding is partly
 * ticked. Items are numbered through all findings as places, and an index built on the pool or on
 * first need leads from an id to its places. Changes go through setPlace or setGroup, which pass
 * the byte difference to noteGroupChange, so the totals need no recount. Whole-group changes must
 * be followed by spreadShared, or an id held by two findings would read differently in each.
 * rebase carries the ticks over to new findings by id.
 */
#include "Quillbay/model/tick_set.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "Quillbay/base/async.h"

namespace quillbay {

namespace {

// The totals are summed in 128 bits and cut only here, so a sum that passes the limit still comes
// back exactly when items are unticked.
std::int64_t heldAtLimit(__int128 total) {
  constexpr auto top = std::numeric_limits<std::int64_t>::max();
  constexpr auto bottom = std::numeric_limits<std::int64_t>::min();
  if (total > top) return top;
  if (total < bottom) return bottom;
  return static_cast<std::int64_t>(total);
}

}  // namespace

// Whoever claims the job first decides its fate: run builds the index on the pool, take builds it
// on the caller's thread, drop leaves it unbuilt. Later claims fail, so it is built at most once.
class TickSet::IndexJob {
 public:
  explicit IndexJob(Findings findings) : findings_(std::move(findings)) {}
  // Makes the index unless someone else took the job (a dropped one is never made).
  void run() {
    if (!claim()) return;
    // Built without the lock, so another thread's claim or drop does not wait for the whole build.
    auto made = makeIndex(*findings_);
    std::lock_guard lock(mutex_);
    index_ = std::move(made);
    done_ = true;
    ready_.notify_all();
  }
  void drop() { claim(); }
  // The index: made here when the pool has not started it, else waited for.
  std::unique_ptr<Index> take() {
    if (claim()) return makeIndex(*findings_);
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return done_; });
    // Moves the index out, so a job built on the pool can hand it over only once; the set keeps
    // the result in index_.
    return std::move(index_);
  }

 private:
  bool claim() {
    std::lock_guard lock(mutex_);
    return !std::exchange(claimed_, true);
  }
  // Shared ownership keeps the item ids alive while the index holds pointers to them, even if the
  // set has moved on.
  const Findings findings_;
  std::mutex mutex_;
  std::condition_variable ready_;
  bool claimed_ = false;          // guarded by mutex_
  bool done_ = false;             // guarded by mutex_
  std::unique_ptr<Index> index_;  // guarded by mutex_
};

TickSet::TickSet() : findings_(std::make_shared<const std::vector<Finding>>()) {}
TickSet::~TickSet() = default;
TickSet::TickSet(TickSet&&) noexcept = default;
TickSet& TickSet::operator=(TickSet&&) noexcept = default;

// Starts every group unticked and zeroes the totals, but leaves loose_ alone; rebase must save the
// ticks beforehand and set them again afterwards.
void TickSet::build(Findings findings, std::uint64_t version) {
  findings_ = std::move(findings);
  version_ = version;
  groups_.clear();
  groupOf_.clear();
  index_.reset();
  // A job not yet started will do nothing; one already running finishes on the reference its pool
  // task holds.
  if (indexJob_) indexJob_->drop();
  indexJob_.reset();
  bytes_ = safeBytes_ = 0;
  groupCount_ = 0;
  groups_.reserve(findings_->size());
  std::uint32_t place = 0;
  for (const Finding& finding : *findings_) {
    Group group;
    group.items = finding.items.size();
    group.firstPlace = place;
    group.counts = finding.isActionable();
    group.safe = finding.recipe.safety == Safety::safe;
    for (const FindingItem& item : finding.items) group.bytes += item.bytes;
    // When two findings have the same id, the first keeps the entry.
    groupOf_.try_emplace(finding.id(), groups_.size());
    groups_.push_back(std::move(group));
    place += static_cast<std::uint32_t>(finding.items.size());
  }
  // Made on the pool meanwhile: the first tick by id then finds it ready.
  if (place > 0) {
    indexJob_ = std::make_shared<IndexJob>(findings_);
    Async::pool().start([job = indexJob_] { job->run(); });
  }
}

void TickSet::rebase(Findings findings, std::uint64_t version) {
  if (!findings) findings = std::make_shared<const std::vector<Finding>>();
  // The same list object means the same places, so the ticks and the index stay valid and only the
  // version moves.
  if (findings == findings_) {
    version_ = version;
    return;
  }
  // The ticked ids, read in place: the old findings stay alive until the new set is made.
  Findings was = findings_;
  std::unordered_set<std::string_view> ticked;
  bool any = !loose_.empty();
  for (const Group& group : groups_) any = any || group.ticked > 0;
  if (any) {
    for (const std::string& id : loose_) ticked.insert(id);
    for (std::size_t g = 0; g < groups_.size(); ++g) {
      if (groups_[g].ticked == 0) continue;
      for (const auto at : tickedItemsOf(g)) ticked.insert((*was)[g].items[at].id);
    }
  }
  // The views in `ticked` point into these strings, so the old set must outlive the loops below.
  // loose_ itself starts empty, so an id that now has a finding is not also kept by name.
  auto oldLoose = std::exchange(loose_, {});
  auto oldIndex = std::move(index_);
  build(std::move(findings), version);
  if (!ticked.empty()) {
    std::unordered_set<std::string_view> placed;
    for (std::size_t g = 0; g < groups_.size(); ++g) {
      const auto& items = (*findings_)[g].items;
      for (std::size_t i = 0; i < items.size(); ++i) {
        auto found = ticked.find(items[i].id);
        if (found == ticked.end()) continue;
        placed.insert(*found);
        // This walk meets every place of an id, so shared ids are ticked everywhere without asking
        // for the index.
        setPlace(groups_[g].firstPlace + static_cast<std::uint32_t>(i), true);
      }
    }
    for (std::string_view id : ticked) {
      if (!placed.contains(id)) loose_.emplace(id);
    }
  }
  // The replaced findings and their index may be big: let go of them on the pool.
  Async::release(std::make_pair(std::move(was), std::move(oldIndex)));
}

std::uint32_t TickSet::Index::headOf(std::string_view id) const {
  if (table.empty()) return kNone;
  // The table size is a power of two, so the mask wraps the probe. At most half the slots are
  // filled, so the search always reaches the id or an empty slot.
  const std::size_t mask = table.size() - 1;
  for (std::size_t at = std::hash<std::string_view>{}(id)&mask;; at = (at + 1) & mask) {
    if (table[at] == kNone || *idAt[table[at]] == id) return table[at];
  }
}

std::unique_ptr<TickSet::Index> TickSet::makeIndex(const std::vector<Finding>& findings) {
  auto index = std::make_unique<Index>();
  std::vector<std::uint32_t> firstPlace;
  for (const Finding& finding : findings) {
    firstPlace.push_back(static_cast<std::uint32_t>(index->idAt.size()));
    for (const FindingItem& item : finding.items) index->idAt.push_back(&item.id);
  }
  const std::size_t places = index->idAt.size();
  // Doubles from 16 until at least half the slots stay empty: 8 places get 16 slots, 9 get 32.
  std::size_t size = 16;
  while (size < places * 2) size *= 2;
  index->table.assign(size, kNone);
  index->nextPlace.assign(places, kNone);
  index->sharedPlaces.resize(findings.size());
  std::vector<bool> shared(places, false);
  // Walked backwards, so each id's chain of places runs forwards.
  for (std::size_t place = places; place-- > 0;) {
    const std::string& id = *index->idAt[place];
    std::size_t at = std::hash<std::string_view>{}(id) & (size - 1);
    while (index->table[at] != kNone && *index->idAt[index->table[at]] != id) {
      at = (at + 1) & (size - 1);
    }
    auto& head = index->table[at];
    // Marks both the new place and the former head. For an id at places 2, 5 and 7, the walk sees
    // 7 first, then 5, then 2; all three are marked and the chain reads 2, 5, 7.
    if (head != kNone) shared[place] = shared[head] = true;
    index->nextPlace[place] = head;
    head = static_cast<std::uint32_t>(place);
  }
  for (std::size_t g = 0; g < findings.size(); ++g) {
    for (std::size_t i = 0; i < findings[g].items.size(); ++i) {
      if (shared[firstPlace[g] + i]) index->sharedPlaces[g].push_back(firstPlace[g] + i);
    }
  }
  return index;
}

// May build the index on this thread or wait for the pool, so callers ask for it only when an id
// must be looked up.
const TickSet::Index& TickSet::index() const {
  if (!index_) index_ = indexJob_ ? indexJob_->take() : makeIndex(*findings_);
  return *index_;
}

const FindingItem& TickSet::itemAt(std::uint32_t place) const {
  const std::size_t g = groupOfPlace(place);
  return (*findings_)[g].items[place - groups_[g].firstPlace];
}

// With groups starting at 0, 3, 3 and 5, place 3 gives the third group: the second starts there
// too but is empty. The place must be one that exists.
std::uint32_t TickSet::groupOfPlace(std::uint32_t place) const {
  // The last group starting at or before the place (an empty one never holds it).
  auto after = std::upper_bound(groups_.begin(), groups_.end(), place,
                                [](std::uint32_t at, const Group& g) { return at < g.firstPlace; });
  return static_cast<std::uint32_t>(after - groups_.begin()) - 1;
}

// Marks are read only for a partly ticked group, since they are empty otherwise.
bool TickSet::placeTicked(std::uint32_t place) const {
  const Group& group = groups_[groupOfPlace(place)];
  if (group.ticked == 0) return false;
  if (group.ticked == group.items) return true;
  return group.marks[place - group.firstPlace];
}

// Call after group.ticked is updated: the finding count moves only when the group goes from no
// ticks to some, or back. Findings that are not actionable can be ticked but never reach the
// totals.
void TickSet::noteGroupChange(Group& group, bool wasTicked, __int128 change) {
  if (!group.counts) return;
  bytes_ += change;
  if (group.safe) safeBytes_ += change;
  if (wasTicked != (group.ticked > 0)) groupCount_ = wasTicked ? groupCount_ - 1 : groupCount_ + 1;
}

bool TickSet::setPlace(std::uint32_t place, bool on) {
  if (placeTicked(place) == on) return false;
  Group& group = groups_[groupOfPlace(place)];
  const auto bytes = static_cast<__int128>(itemAt(place).bytes);
  // Marks start from the state the group had before this change. With three items all ticked,
  // unticking the second makes 1,1,1 and then 1,0,1.
  if (group.marks.empty()) group.marks.assign(group.items, group.ticked == group.items);
  group.marks[place - group.firstPlace] = on;
  const bool wasTicked = group.ticked > 0;
  group.ticked = on ? group.ticked + 1 : group.ticked - 1;
  group.tickedBytes += on ? bytes : -bytes;
  // Wholly ticked or unticked needs no marks.
  if (group.ticked == 0 || group.ticked == group.items) std::vector<bool>().swap(group.marks);
  noteGroupChange(group, wasTicked, on ? bytes : -bytes);
  return true;
}

bool TickSet::setGroup(std::size_t g, bool on) {
  Group& group = groups_[g];
  if (group.ticked == (on ? group.items : 0)) return false;
  const bool wasTicked = group.ticked > 0;
  // Only the difference is passed on: a group of 100 bytes with 30 ticked adds 70 when ticked
  // whole and takes off 30 when cleared.
  const __int128 change = (on ? group.bytes : 0) - group.tickedBytes;
  group.ticked = on ? group.items : 0;
  group.tickedBytes = on ? group.bytes : 0;
  std::vector<bool>().swap(group.marks);
  noteGroupChange(group, wasTicked, change);
  return true;
}

// Copies this group's state to the other places of its shared ids, so the group must already be in
// its final state.
bool TickSet::spreadShared(std::size_t g) {
  if (groups_[g].items == 0) return false;
  const Index& at = index();
  bool changed = false;
  for (const auto place : at.sharedPlaces[g]) {
    const bool on = placeTicked(place);
    for (auto other = at.headOf(itemAt(place).id); other != kNone; other = at.nextPlace[other]) {
      changed = setPlace(other, on) || changed;
    }
  }
  return changed;
}

bool TickSet::isTicked(std::string_view id) const {
  const auto head = index().headOf(id);
  // The first place speaks for all of them, because every change keeps the places of an id alike.
  return head == kNone ? loose_.contains(id) : placeTicked(head);
}

bool TickSet::isTicked(std::size_t finding, std::size_t item) const {
  if (finding >= groups_.size() || item >= groups_[finding].items) return false;
  return placeTicked(groups_[finding].firstPlace + static_cast<std::uint32_t>(item));
}

TickState TickSet::stateAt(std::size_t finding) const {
  if (finding >= groups_.size()) return TickState::none;
  const Group& group = groups_[finding];
  if (group.ticked == 0) return TickState::none;
  return group.ticked == group.items ? TickState::all : TickState::some;
}

TickState TickSet::state(const std::string& findingId) const {
  auto found = groupOf_.find(findingId);
  return found == groupOf_.end() ? TickState::none : stateAt(found->second);
}

std::vector<std::uint32_t> TickSet::tickedItemsOf(std::size_t finding) const {
  std::vector<std::uint32_t> ticked;
  if (finding >= groups_.size()) return ticked;
  const Group& group = groups_[finding];
  ticked.reserve(group.ticked);
  for (std::uint32_t i = 0; i < group.items && ticked.size() < group.ticked; ++i) {
    // The whole-group test comes first because a wholly ticked group has no marks to read.
    if (group.ticked == group.items || group.marks[i]) ticked.push_back(i);
  }
  return ticked;
}

std::set<std::string> TickSet::ids() const {
  std::set<std::string> ids(loose_.begin(), loose_.end());
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    for (const auto at : tickedItemsOf(g)) ids.insert((*findings_)[g].items[at].id);
  }
  return ids;
}

std::int64_t TickSet::bytes(bool safeOnly) const {
  return heldAtLimit(safeOnly ? safeBytes_ : bytes_);
}

bool TickSet::tick(std::string_view id, bool on) {
  const Index& at = index();
  const auto head = at.headOf(id);
  if (head == kNone) {
    if (on) return loose_.emplace(id).second;
    auto loose = loose_.find(id);
    if (loose == loose_.end()) return false;
    loose_.erase(loose);
    return true;
  }
  bool flipped = false;
  for (auto place = head; place != kNone; place = at.nextPlace[place]) {
    flipped = setPlace(place, on) || flipped;
  }
  return flipped;
}

bool TickSet::tickFinding(std::size_t finding, bool on) {
  if (finding >= groups_.size() || !setGroup(finding, on)) return false;
  spreadShared(finding);
  return true;
}

bool TickSet::tickOnly(const std::function<bool(const Finding&)>& pick) {
  bool changed = !loose_.empty();
  // Dropped on the pool: a long list of ids of no finding would cost the thread to free.
  Async::release(std::exchange(loose_, {}));
  std::vector<std::size_t> picked;
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    const bool on = pick((*findings_)[g]);
    // Clearing an unpicked finding may untick an id that a picked one shares, so the spreading
    // waits until every group is set.
    changed = setGroup(g, on) || changed;
    if (on) picked.push_back(g);
  }
  // An id of a picked finding is ticked wherever else it lies.
  for (const auto g : picked) changed = spreadShared(g) || changed;
  return changed;
}

void TickSet::untick(const std::set<std::string>& ids, const Findings& from,
                     const std::vector<std::vector<std::uint32_t>>& places) {
  // Places only hold for the very list they were made from; for another list each id is looked up
  // instead.
  if (from != findings_ || places.size() != groups_.size()) {
    for (const std::string& id : ids) tick(id, false);
    return;
  }
  for (std::size_t g = 0; g < groups_.size(); ++g) {
    if (places[g].empty()) continue;
    if (places[g].size() == groups_[g].items) {
      setGroup(g, false);
    } else {
      for (const auto at : places[g]) setPlace(groups_[g].firstPlace + at, false);
    }
    // Carries the unticking to other findings that hold the same ids.
    spreadShared(g);
  }
}

}  // namespace quillbay
