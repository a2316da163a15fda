/*
 * Advances a time value with one-shot scheduler callbacks that rearm themselves while the clock is
 * unfrozen and held. hold() and unfreeze() start the chain and freeze() cancels it; after the last
 * release() a pending tick still fires once, then schedule() declines to rearm. A nonzero pending_
 * keeps a second holder from starting a parallel chain.
 */
#include "Quillbay/theme/animation_clock.h"

namespace quillbay {

AnimationClock& AnimationClock::shared() {
  static AnimationClock* instance = [] {
    auto* clock = new AnimationClock;
    clock->readEnvironment();
    return clock;
  }();
  return *instance;
}

std::optional<double> AnimationClock::frozenTimeFromEnvironment() {
  bool ok = false;
  double seconds = qEnvironmentVariable("QUILLBAY_FREEZE_TIME").toDouble(&ok);
  if (!ok || seconds < 0) return std::nullopt;
  return seconds;
}

void AnimationClock::readEnvironment() {
  if (auto seconds = frozenTimeFromEnvironment()) {
    freeze(*seconds);
  } else {
    unfreeze();
  }
}

void AnimationClock::freeze(double seconds) {
  frozen_ = true;
  seconds_ = seconds;
  if (pending_ != 0) Scheduler::main().cancel(pending_);
  pending_ = 0;
  emit secondsChanged();
}

void AnimationClock::unfreeze() {
  if (!frozen_) return;
  frozen_ = false;
  emit secondsChanged();
  schedule();
}

void AnimationClock::hold() {
  ++holders_;
  schedule();
}

void AnimationClock::release() {
  if (holders_ > 0) --holders_;
}

void AnimationClock::schedule() {
  if (frozen_ || holders_ == 0 || pending_ != 0) return;
  // Measuring restarts here, so time spent frozen is not added to seconds_ by the next tick.
  last_ = Scheduler::main().now();
  pending_ = Scheduler::main().after(1.0 / 60, [this] { tick(); });
}

void AnimationClock::tick() {
  pending_ = 0;
  if (frozen_) return;
  auto now = Scheduler::main().now();
  seconds_ += secondsBetween(last_, now);
  emit secondsChanged();
  schedule();
}

}  // namespace quillbay
