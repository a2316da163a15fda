#include "Quillbay/model/clean_state.h"

#include <utility>

#include "Quillbay/base/async.h"
#include "Quillbay/base/observed.h"

namespace quillbay {

void CleanState::setSelected(std::set<std::string> value) {
  if (value == selected_) return;
  noteReplaced(value);
  selected_ = std::move(value);
  emit selectedChanged();
}

void CleanState::noteReplaced(const std::set<std::string>& next) {
  if (!totalsFresh_) return;
  // Both in order: one walk tells the totals each id that went or came.
  auto was = selected_.begin(), is = next.begin();
  while (was != selected_.end() || is != next.end()) {
    if (is == next.end() || (was != selected_.end() && *was < *is)) {
      totals_.note(*was++, false);
    } else if (was == selected_.end() || *is < *was) {
      totals_.note(*is++, true);
    } else {
      ++was;
      ++is;
    }
  }
}

bool CleanState::tickOne(const std::string& id, bool on) {
  bool flipped = on ? selected_.insert(id).second : selected_.erase(id) > 0;
  if (flipped && totalsFresh_) totals_.note(id, on);
  return flipped;
}

void CleanState::setFindingTicked(const Finding& finding, std::size_t at,
                                  std::uint64_t findingsVersion, bool on) {
  const bool fresh = totalsFresh_ && totalsVersion_ == findingsVersion;
  // Told once when the totals can take the whole finding, else id by id as it flips.
  const bool whole = fresh && totals_.noteWhole(at, on);
  bool changed = false;
  for (const FindingItem& item : finding.items) {
    bool flipped = on ? selected_.insert(item.id).second : selected_.erase(item.id) > 0;
    if (!flipped) continue;
    changed = true;
    if (totalsFresh_ && !whole) totals_.note(item.id, on);
  }
  if (changed) emit selectedChanged();
}

bool CleanState::tickSafeWhole(std::span<const Finding> findings, std::uint64_t findingsVersion) {
  if (!totalsFresh_ || totalsVersion_ != findingsVersion || totals_.sharedIds()) return false;
  auto safe = [](const Finding& finding) {
    return finding.recipe.safety == Safety::safe && finding.isActionable();
  };
  std::size_t tickedInSafe = 0;
  for (std::size_t at = 0; at < findings.size(); ++at) {
    if (safe(findings[at])) tickedInSafe += totals_.tickedAt(at);
  }
  // Every tick lies in a safe finding: ticking them whole leaves nothing else to take off.
  if (tickedInSafe != selected_.size()) return false;
  bool changed = false;
  for (std::size_t at = 0; at < findings.size(); ++at) {
    if (!safe(findings[at]) || totals_.stateAt(at) == TickState::all) continue;
    totals_.noteWhole(at, true);
    for (const FindingItem& item : findings[at].items) {
      changed = selected_.insert(item.id).second || changed;
    }
  }
  if (changed) emit selectedChanged();
  return true;
}

const TickTotals& CleanState::tickTotals(std::span<const Finding> findings,
                                         std::uint64_t findingsVersion) const {
  if (!totalsFresh_ || totalsVersion_ != findingsVersion) {
    totals_ = TickTotals(findings, selected_);
    totalsFresh_ = true;
    totalsVersion_ = findingsVersion;
  }
  return totals_;
}

void CleanState::setArtifactSelection(std::set<std::string> value) {
  if (observed::assign(artifactSelection_, std::move(value))) emit artifactSelectionChanged();
}

void CleanState::setSelectedAlways(std::set<std::string> value) {
  noteReplaced(value);
  selected_ = std::move(value);
  emit selectedChanged();
}

void CleanState::untickAlways(const std::set<std::string>& ids) {
  auto drop = [this](std::set<std::string>::iterator at) {
    if (totalsFresh_) totals_.note(*at, false);
    return selected_.erase(at);
  };
  if (ids.size() < selected_.size() / 16) {
    for (const auto& id : ids) {
      if (auto at = selected_.find(id); at != selected_.end()) drop(at);
    }
  } else {
    // Both in order: one walk over the two finds every id to drop.
    auto at = selected_.begin();
    auto id = ids.begin();
    while (at != selected_.end() && id != ids.end()) {
      if (*at < *id) {
        ++at;
      } else if (*id < *at) {
        ++id;
      } else {
        at = drop(at);
        ++id;
      }
    }
  }
  emit selectedChanged();
}

void CleanState::setArtifactSelectionAlways(std::set<std::string> value) {
  if (observed::assignAlways(artifactSelection_, std::move(value))) emit artifactSelectionChanged();
}

void CleanState::setCleanPhase(Phase value) {
  if (observed::assign(cleanPhase_, std::move(value))) emit cleanPhaseChanged();
}

void CleanState::setLastReport(std::optional<CleanReport> value) {
  if (observed::assignAlways(lastReport_, std::move(value))) emit lastReportChanged();
}

void CleanState::setReports(std::vector<CleanReport> value) {
  if (observed::assignAlways(reports_, std::move(value))) emit reportsChanged();
}

void CleanState::setShowCleanSheet(bool value) {
  if (observed::assign(showCleanSheet_, value)) emit showCleanSheetChanged();
}

void CleanState::setPendingSelections(std::vector<PendingSelection> value) {
  // The lists let go of may hold the last share of replaced findings: freed on the pool.
  auto was = std::exchange(pendingSelections_, std::move(value));
  emit pendingSelectionsChanged();
  Async::release(std::move(was));
}

void CleanState::setPendingArtifacts(std::vector<Artifact> value) {
  if (observed::assign(pendingArtifacts_, std::move(value))) emit pendingArtifactsChanged();
}

}  // namespace quillbay
