/*
 * Holds the state a clean works on and announces its changes through Qt signals. Ticks belong to
 * one version of the findings, so the tick methods go through synced(), which moves them onto the
 * scan's current list first. The plain setters store first and emit afterwards, so a listener
 * reads the new value.
 */
#include "Quillbay/model/clean_state.h"

#include <utility>

#include "Quillbay/base/async.h"
#include "Quillbay/base/observed.h"

namespace quillbay {

// Compares versions, so repeated calls over the same findings cost no rebase. It is const because
// reading the ticks may also have to move them, hence the mutable ticks_.
TickSet& CleanState::synced(const ScanState& scan) const {
  if (ticks_.version() != scan.findingsVersion()) {
    ticks_.rebase(scan.sharedFindings(), scan.findingsVersion());
  }
  return ticks_;
}

const TickSet& CleanState::ticks(const ScanState& scan) const {
  return synced(scan);
}

void CleanState::setFindingTicked(const ScanState& scan, std::size_t at, bool on) {
  if (synced(scan).tickFinding(at, on)) emit selectedChanged();
}

void CleanState::tickOnly(const ScanState& scan, const std::function<bool(const Finding&)>& pick) {
  if (synced(scan).tickOnly(pick)) emit selectedChanged();
}

void CleanState::setArtifactSelection(std::set<std::string> value) {
  if (observed::assign(artifactSelection_, std::move(value))) emit artifactSelectionChanged();
}

// The ticks are synced to the current findings first, which may be a newer list than `from`;
// passing `from` lets the tick set tell which list the places belong to.
void CleanState::untickAlways(const ScanState& scan, const std::set<std::string>& ids,
                              const TickSet::Findings& from,
                              const std::vector<std::vector<std::uint32_t>>& places) {
  synced(scan).untick(ids, from, places);
  emit selectedChanged();
}

// Goes through assignAlways where setArtifactSelection uses assign, so a finished clean announces
// even an unchanged selection.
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
  // The old lists are still alive in `was` while listeners run, and pendingSelections() already
  // returns the new ones.
  emit pendingSelectionsChanged();
  Async::release(std::move(was));
}

void CleanState::setPendingArtifacts(std::vector<Artifact> value) {
  if (observed::assign(pendingArtifacts_, std::move(value))) emit pendingArtifactsChanged();
}

}  // namespace quillbay
