/*
 * Decides what the status pill shows and when the user counts as idle, writing both to PillState.
 * Two timers on the main scheduler drive it: one ends a flash, the other rechecks idleness. A
 * flash, a snooze and a working pill each cancel the pending dismissal before they set their
 * activity, so an older flash cannot wipe out what came after it.
 */
#include "Quillbay/model/pill.h"

#include "Quillbay/model/clean_state.h"
#include "Quillbay/model/pill_state.h"
#include "Quillbay/model/protection_state.h"
#include "Quillbay/model/scan_progress.h"
#include "Quillbay/model/scan_state.h"
#include "Quillbay/model/settings_state.h"

namespace quillbay {

namespace {

constexpr double kIdleTickSeconds = 2.0;
constexpr double kIdleAfterSeconds = 15.0;

}  // namespace

Pill::Pill(PillState& pill, const SettingsState& settings, ScanState& scan, const CleanState& clean,
           const ProtectionState& protection)
    : pill_(pill), settings_(settings), scan_(scan), clean_(clean), protection_(protection) {}

Pill::~Pill() {
  // Both callbacks capture this, so neither may fire once the object is gone.
  auto& scheduler = Scheduler::main();
  scheduler.cancel(pillDismiss_);
  scheduler.cancel(idleTimer_);
}

bool Pill::busy() const {
  return isBusy(scan_, clean_, protection_);
}

// --- the pill -------------------------------------------------------------------------

PillActivity Pill::restState() const {
  return settings_.pillResting() && !pill_.snoozed() ? PillActivity::resting()
                                                     : PillActivity::hidden();
}

void Pill::showRestState() {
  pill_.setActivity(restState());
}

void Pill::flash(PillActivity activity, double seconds) {
  auto& scheduler = Scheduler::main();
  scheduler.cancel(pillDismiss_);
  pill_.setActivity(std::move(activity));
  // The rest state is worked out when the timer fires, so a setting changed during the flash still
  // counts.
  pillDismiss_ = scheduler.after(seconds, [this] { pill_.setActivity(restState()); });
}

void Pill::snooze() {
  Scheduler::main().cancel(pillDismiss_);
  pill_.setSnoozed(true);
  pill_.setActivity(PillActivity::hidden());
}

void Pill::refreshPill() {
  pill_.setSnoozed(false);
  const Phase& clean = clean_.cleanPhase();
  // Cleaning wins over scanning: while it runs, the scan phases are not looked at.
  if (clean.isRunning()) {
    Scheduler::main().cancel(pillDismiss_);
    pill_.setActivity(PillActivity::working("Cleaning", clean.label, clean.progress));
    return;
  }
  const Phase& scan = scan_.scanPhase();
  const Phase& deep = scan_.deepPhase();
  const Phase& artifact = scan_.artifactPhase();
  // With nothing running, the activity and its dismissal timer stay untouched, so a message
  // flashed as work ended keeps its full time.
  if (!scan.isRunning() && !artifact.isRunning() && !deep.isRunning()) return;
  Scheduler::main().cancel(pillDismiss_);
  std::string detail = scan.isRunning()       ? scan.label
                       : deep.isRunning()     ? deep.label
                       : artifact.isRunning() ? artifact.label
                                              : "Measuring";
  pill_.setActivity(PillActivity::working("Scanning", detail, scanProgress(scan_, protection_)));
}

// --- idle watch -----------------------------------------------------------------------

void Pill::noteUserInput() {
  pill_.setLastInput(Scheduler::main().now());
  if (pill_.idleStill()) pill_.setIdleStill(false);
  scheduleIdleTick();
}

void Pill::noteBusyChanged() {
  // The end of work needs no action, because the watch keeps ticking while busy and notices it on
  // its next tick. The time of the last input is left alone, so a long-absent user turns idle at
  // that tick.
  if (!busy()) return;
  if (pill_.idleStill()) pill_.setIdleStill(false);
  scheduleIdleTick();
}

void Pill::startIdleWatch() {
  if (watching_) return;
  watching_ = true;
  scheduleIdleTick();
}

void Pill::scheduleIdleTick() {
  // A non-zero handle means a tick is already pending, which keeps repeated input from stacking
  // timers.
  if (!watching_ || idleTimer_ != 0) return;
  idleTimer_ = Scheduler::main().after(kIdleTickSeconds, [this] {
    // Cleared first, or the guard above would refuse the next tick.
    idleTimer_ = 0;
    double elapsed = secondsBetween(pill_.lastInput(), Scheduler::main().now());
    // The limit is exclusive and seen only on a tick: checks at 14 and 16 seconds after the last
    // input give not idle, then idle if no work runs.
    bool idle = elapsed > kIdleAfterSeconds && !busy();
    if (idle != pill_.idleStill()) pill_.setIdleStill(idle);
    // Idle, nothing changes until input or work comes: the watch rests until then.
    if (!idle) scheduleIdleTick();
  });
}

}  // namespace quillbay
