#include "Quillbay/model/clean_state.h"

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

void CleanState::setTicked(std::span<const std::string> ids, bool on) {
  bool changed = false;
  for (const auto& id : ids) {
    bool flipped = on ? selected_.insert(id).second : selected_.erase(id) > 0;
    if (!flipped) continue;
    changed = true;
    if (totalsFresh_) totals_.note(id, on);
  }
  if (changed) emit selectedChanged();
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

void CleanState::setPendingSelections(std::vector<CleanSelection> value) {
  if (observed::assignAlways(pendingSelections_, std::move(value))) emit pendingSelectionsChanged();
}

void CleanState::setPendingArtifacts(std::vector<Artifact> value) {
  if (observed::assign(pendingArtifacts_, std::move(value))) emit pendingArtifactsChanged();
}

}  // namespace quillbay
