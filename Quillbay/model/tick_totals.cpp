#include "Quillbay/model/tick_totals.h"

#include <algorithm>
#include <limits>

namespace quillbay {

std::int64_t selectedBytes(std::span<const Finding> findings,
                           const std::set<std::string>& selected, bool safeOnly) {
  std::int64_t total = 0;
  for (const Finding& finding : findings) {
    if (!finding.isActionable()) continue;
    if (safeOnly && finding.recipe.safety != Safety::safe) continue;
    for (const FindingItem& item : finding.items) {
      if (!selected.contains(item.id)) continue;
      if (__builtin_add_overflow(total, item.bytes, &total)) {
        total = item.bytes > 0 ? std::numeric_limits<std::int64_t>::max()
                               : std::numeric_limits<std::int64_t>::min();
      }
    }
  }
  return total;
}

std::size_t selectedGroupCount(std::span<const Finding> findings,
                               const std::set<std::string>& selected) {
  std::size_t groups = 0;
  for (const Finding& finding : findings) {
    if (!finding.isActionable()) continue;
    for (const FindingItem& item : finding.items) {
      if (selected.contains(item.id)) {
        ++groups;
        break;
      }
    }
  }
  return groups;
}

std::set<std::string> safeOnlySelection(std::span<const Finding> findings) {
  std::set<std::string> ids;
  for (const Finding& finding : findings) {
    if (finding.recipe.safety != Safety::safe || !finding.isActionable()) continue;
    for (const FindingItem& item : finding.items) ids.insert(item.id);
  }
  return ids;
}

namespace {

std::int64_t heldAtLimit(__int128 total) {
  constexpr auto top = std::numeric_limits<std::int64_t>::max();
  constexpr auto bottom = std::numeric_limits<std::int64_t>::min();
  if (total > top) return top;
  if (total < bottom) return bottom;
  return static_cast<std::int64_t>(total);
}

}  // namespace

TickTotals::TickTotals(std::span<const Finding> findings, const std::set<std::string>& selected) {
  std::size_t itemCount = 0, idLength = 0;
  for (const Finding& finding : findings) {
    itemCount += finding.items.size();
    for (const FindingItem& item : finding.items) idLength += item.id.size();
  }
  // Past the short-string size, so the text lives on the heap and moves with the buffer.
  ids_.reserve(std::max<std::size_t>(idLength, 64));
  places_.reserve(itemCount);
  firstPlace_.reserve(itemCount);
  groups_.reserve(findings.size());
  for (const Finding& finding : findings) {
    const auto group = static_cast<std::uint32_t>(groups_.size());
    groups_.push_back({finding.items.size(), 0, finding.isActionable(),
                       finding.recipe.safety == Safety::safe});
    groupOf_.try_emplace(finding.id(), group);
    for (const FindingItem& item : finding.items) {
      const std::size_t at = ids_.size();
      ids_ += item.id;
      const auto place = static_cast<std::uint32_t>(places_.size());
      auto [first, fresh] =
          firstPlace_.try_emplace(std::string_view(ids_).substr(at, item.id.size()), place);
      places_.push_back({group, fresh ? kNone : first->second, item.bytes});
      groups_.back().bytes += item.bytes;
      if (!fresh) first->second = place;
      sharedIds_ = sharedIds_ || !fresh;
    }
  }
  for (const std::string& id : selected) note(id, true);
}

void TickTotals::note(std::string_view id, bool on) {
  auto found = firstPlace_.find(id);
  if (found == firstPlace_.end()) return;
  const int sign = on ? 1 : -1;
  for (std::uint32_t at = found->second; at != kNone; at = places_[at].next) {
    const Place& place = places_[at];
    Group& group = groups_[place.group];
    if (!on && group.ticked == 0) continue;
    const bool wasTicked = group.ticked > 0;
    group.ticked = on ? group.ticked + 1 : group.ticked - 1;
    group.tickedBytes += sign * static_cast<__int128>(place.bytes);
    if (!group.counts) continue;
    bytes_ += sign * static_cast<__int128>(place.bytes);
    if (group.safe) safeBytes_ += sign * static_cast<__int128>(place.bytes);
    if (wasTicked != (group.ticked > 0)) groupCount_ = on ? groupCount_ + 1 : groupCount_ - 1;
  }
}

bool TickTotals::noteWhole(std::size_t finding, bool on) {
  if (sharedIds_ || finding >= groups_.size()) return false;
  Group& group = groups_[finding];
  const bool wasTicked = group.ticked > 0;
  const __int128 change = (on ? group.bytes : 0) - group.tickedBytes;
  group.ticked = on ? group.items : 0;
  group.tickedBytes = on ? group.bytes : 0;
  if (!group.counts) return true;
  bytes_ += change;
  if (group.safe) safeBytes_ += change;
  if (wasTicked != (group.ticked > 0)) groupCount_ = on ? groupCount_ + 1 : groupCount_ - 1;
  return true;
}

std::int64_t TickTotals::bytes(bool safeOnly) const {
  return heldAtLimit(safeOnly ? safeBytes_ : bytes_);
}

TickState TickTotals::state(const std::string& findingId) const {
  auto found = groupOf_.find(findingId);
  return found == groupOf_.end() ? TickState::none : stateAt(found->second);
}

TickState TickTotals::stateAt(std::size_t finding) const {
  if (finding >= groups_.size()) return TickState::none;
  const Group& group = groups_[finding];
  if (group.ticked == 0) return TickState::none;
  return group.ticked == group.items ? TickState::all : TickState::some;
}

}  // namespace quillbay
