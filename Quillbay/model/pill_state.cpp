#include "Quillbay/model/pill_state.h"

#include "Quillbay/base/observed.h"

namespace quillbay {

void PillState::setIsland(IslandActivity activity) {
  if (observed::assign(island_, std::move(activity))) emit islandChanged();
}

void PillState::setIslandSnoozed(bool value) {
  if (observed::assign(islandSnoozed_, value)) emit islandSnoozedChanged();
}

void PillState::setIdleStill(bool value) {
  if (observed::assign(idleStill_, value)) emit idleStillChanged();
}

void PillState::setWindowOccluded(bool value) {
  if (observed::assign(windowOccluded_, value)) emit windowOccludedChanged();
}

}  // namespace quillbay
