/*
 * Holds the scan's results and bookkeeping, and signals changes to whatever observes them. Most
 * setters hand the new value to an observed helper and emit only if it reports a change, so
 * repeated progress values cause no needless updates. The findings go their own way: they sit in a
 * shared immutable list that is replaced whole, and the byte totals are summed from it on every
 * call.
 */
#include "Quillbay/model/scan_state.h"

#include <utility>

#include "Quillbay/base/async.h"
#include "Quillbay/base/observed.h"

namespace quillbay {

void ScanState::setScanPhase(Phase value) {
  if (observed::assign(scanPhase_, std::move(value))) emit scanPhaseChanged();
}

void ScanState::setFindings(std::vector<Finding> value) {
  // Raised before the signal, so a slot that compares versions already sees the new number.
  ++findingsVersion_;
  // The list let go of here may be the last hold on 100,000 items: freed on the pool.
  auto was =
      std::exchange(findings_, std::make_shared<const std::vector<Finding>>(std::move(value)));
  emit findingsChanged();
  // Let go of only after the signal, so the old list is still alive while the slots of
  // findingsChanged move over to the new one.
  Async::release(std::move(was));
}

void ScanState::setArtifactPhase(Phase value) {
  if (observed::assign(artifactPhase_, std::move(value))) emit artifactPhaseChanged();
}

void ScanState::setArtifacts(std::vector<Artifact> value) {
  if (observed::assign(artifacts_, std::move(value))) emit artifactsChanged();
}

// Unlike setArtifacts, this one notifies even when the new list equals the old.
void ScanState::setArtifactsAlways(std::vector<Artifact> value) {
  if (observed::assignAlways(artifacts_, std::move(value))) emit artifactsChanged();
}

void ScanState::setDeepPhase(Phase value) {
  if (observed::assign(deepPhase_, std::move(value))) emit deepPhaseChanged();
}

void ScanState::setDeep(std::optional<DeepScanResult> value) {
  if (observed::assignAlways(deep_, std::move(value))) emit deepChanged();
}

void ScanState::setGrowthBaseline(std::optional<SizeSnapshot> value) {
  if (observed::assignAlways(growthBaseline_, std::move(value))) emit growthBaselineChanged();
}

void ScanState::setDeepFraction(double value) {
  if (observed::assign(deepFraction_, value)) emit deepFractionChanged();
}

void ScanState::setSmartProgressFloor(double value) {
  if (observed::assign(smartProgressFloor_, value)) emit smartProgressFloorChanged();
}

void ScanState::setGrew(std::vector<GrowthEntry> value) {
  if (observed::assign(grew_, std::move(value))) emit grewChanged();
}

void ScanState::setShrank(std::vector<GrowthEntry> value) {
  if (observed::assign(shrank_, std::move(value))) emit shrankChanged();
}

void ScanState::setScanStarted(Date value) {
  if (observed::assign(scanStarted_, value)) emit scanStartedChanged();
}

// Each flag is a separate object and identity is what counts, so a fresh unset flag is a change
// even if the old one was unset too.
void ScanState::setStopFlag(std::shared_ptr<StopFlag> value) {
  if (observed::assign(stopFlag_, std::move(value))) emit stopFlagChanged();
}

void ScanState::setScanAnnounced(bool value) {
  if (observed::assign(scanAnnounced_, value)) emit scanAnnouncedChanged();
}

void ScanState::setLandedParts(int value) {
  if (observed::assign(landedParts_, value)) emit landedPartsChanged();
}

namespace {

// Both conditions must hold: a finding of the right safety that is not actionable adds nothing. An
// empty list gives 0.
std::int64_t actionableBytes(const std::vector<Finding>& findings, Safety safety) {
  std::int64_t total = 0;
  for (const auto& finding : findings) {
    if (finding.recipe.safety == safety && finding.isActionable()) total += finding.totalBytes();
  }
  return total;
}

}  // namespace

std::int64_t ScanState::safeBytes() const {
  return actionableBytes(*findings_, Safety::safe);
}

std::int64_t ScanState::reviewBytes() const {
  return actionableBytes(*findings_, Safety::review);
}

}  // namespace quillbay
