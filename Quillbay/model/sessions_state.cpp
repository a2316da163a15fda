/*
 * Moves each new value into its field through the observed helpers and emits the field's signal
 * when the helper returns true. The store comes first, so a listener that reads the getter from
 * its handler sees the new value.
 */
#include "Quillbay/model/sessions_state.h"

#include "Quillbay/base/observed.h"

namespace quillbay {

void SessionsState::setStrays(std::vector<StrayProcess> value) {
  if (observed::assign(strays_, std::move(value))) emit straysChanged();
}

// Differs from setStrays only in the helper: the list is announced even when it equals the old
// one.
void SessionsState::setStraysAlways(std::vector<StrayProcess> value) {
  if (observed::assignAlways(strays_, std::move(value))) emit straysChanged();
}

void SessionsState::setStrayMessage(std::optional<std::string> value) {
  if (observed::assign(strayMessage_, std::move(value))) emit strayMessageChanged();
}

void SessionsState::setAiProjects(std::vector<ProjectGroup> value) {
  if (observed::assign(aiProjects_, std::move(value))) emit aiProjectsChanged();
}

void SessionsState::setSessions(std::vector<SessionRecord> value) {
  if (observed::assign(sessions_, std::move(value))) emit sessionsChanged();
}

void SessionsState::setLiveProcesses(std::vector<SessionRecord::Proc> value) {
  if (observed::assign(liveProcesses_, std::move(value))) emit liveProcessesChanged();
}

// The index has no quieter setter, so each sessions refresh that lands announces it.
void SessionsState::setProjectIndex(ProjectAttribution::Index value) {
  if (observed::assignAlways(projectIndex_, std::move(value))) emit projectIndexChanged();
}

void SessionsState::setShowSessionReview(bool value) {
  if (observed::assign(showSessionReview_, value)) emit showSessionReviewChanged();
}

void SessionsState::setSessionReviewFocus(std::optional<std::string> value) {
  if (observed::assign(sessionReviewFocus_, std::move(value))) emit sessionReviewFocusChanged();
}

}  // namespace quillbay
