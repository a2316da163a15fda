/*
 * Stores each pill value through observed::assign and emits that value's signal only when the call
 * returns true, so a listener runs after the store, not before it.
 */
#include "Quillbay/model/pill_state.h"

#include "Quillbay/base/observed.h"

namespace quillbay {

void PillState::setActivity(PillActivity activity) {
  if (observed::assign(activity_, std::move(activity))) emit activityChanged();
}

void PillState::setSnoozed(bool value) {
  if (observed::assign(snoozed_, value)) emit snoozedChanged();
}

void PillState::setIdleStill(bool value) {
  if (observed::assign(idleStill_, value)) emit idleStillChanged();
}

void PillState::setWindowOccluded(bool value) {
  if (observed::assign(windowOccluded_, value)) emit windowOccludedChanged();
}

}  // namespace quillbay
