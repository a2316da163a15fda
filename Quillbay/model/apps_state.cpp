#include "Quillbay/model/apps_state.h"

#include "Quillbay/base/observed.h"

namespace quillbay {

void AppsState::setAppsPhase(Phase value) {
  if (observed::assign(appsPhase_, std::move(value))) emit appsPhaseChanged();
}

void AppsState::setApps(std::vector<InstalledApp> value) {
  if (observed::assign(apps_, std::move(value))) emit appsChanged();
}

void AppsState::setChosen(std::optional<InstalledApp> value) {
  if (observed::assign(chosen_, std::move(value))) emit chosenChanged();
}

}  // namespace quillbay
