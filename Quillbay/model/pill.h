// The pill's operations: timed messages and the rest state, the pill's dismiss action, the
// working pill that follows the running phases, and the idle watch. They write the pill
// group and read the settings and the phases. Main thread only.
#pragma once

#include <functional>

#include "Quillbay/base/scheduler.h"
#include "Quillbay/model/pill_activity.h"

namespace quillbay {

class CleanState;
class PillState;
class ProtectionState;
class ScanState;
class SettingsState;

class Pill {
 public:
  Pill(PillState& pill, const SettingsState& settings, ScanState& scan, const CleanState& clean,
       const ProtectionState& protection);
  // Cancels the pending return to rest and the idle watch.
  ~Pill();
  Pill(const Pill&) = delete;
  Pill& operator=(const Pill&) = delete;

  // resting when pillResting and not snoozed, else hidden.
  PillActivity restState() const;
  // Puts the pill to its rest state now (a stopped scan); a waiting flash still ends later.
  void showRestState();
  // Shows `activity` for `seconds`, then the rest state, unless another flash, a snooze or
  // working pill comes first.
  void flash(PillActivity activity, double seconds);
  // The pill's dismiss action: hidden and snoozed until the next refreshPill().
  void snooze();
  // The working pill from the running phases; un-snoozes the pill.
  void refreshPill();

  // Records user input (the input filter and the main window becoming active call it).
  void noteUserInput();
  // Work started or ended: work wakes an idle user's mascots as input does.
  void noteBusyChanged();
  // Starts the 2-second idle watch once (not in capture or tour runs). Once idle, the watch
  // rests until the next input or work, so an idle application has no timer for it.
  void startIdleWatch();

 private:
  bool busy() const;
  void scheduleIdleTick();

  PillState& pill_;
  const SettingsState& settings_;
  ScanState& scan_;
  const CleanState& clean_;
  const ProtectionState& protection_;
  Scheduler::Handle pillDismiss_ = 0;
  Scheduler::Handle idleTimer_ = 0;  // plain
  bool watching_ = false;
};

}  // namespace quillbay
