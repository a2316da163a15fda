#include "Quillbay/model/clean_state.h"

#include "Quillbay/base/observed.h"

namespace quillbay {

void CleanState::setSelected(std::set<std::string> value) {
  if (observed::assign(selected_, std::move(value))) emit selectedChanged();
}

void CleanState::setArtifactSelection(std::set<std::string> value) {
  if (observed::assign(artifactSelection_, std::move(value))) emit artifactSelectionChanged();
}

void CleanState::setSelectedAlways(std::set<std::string> value) {
  if (observed::assignAlways(selected_, std::move(value))) emit selectedChanged();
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
