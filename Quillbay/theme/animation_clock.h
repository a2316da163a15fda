// The clock of the theme's continuous animations (the orb's circling arc): seconds since the
// clock started, advanced about 60 times a second through the main Scheduler while anything
// holds it, so nothing ticks while nothing moves. Tests and screenshots freeze it at a fixed
// time (QUILLBAY_FREEZE_TIME=<seconds> or freeze()), and then the mascot and sphere show that
// time too. The QML singleton "AnimationClock". Main thread only.
#pragma once

#include <QObject>
#include <optional>

#include "Quillbay/base/scheduler.h"

namespace quillbay {

class AnimationClock : public QObject {
  Q_OBJECT
  Q_PROPERTY(double seconds READ seconds NOTIFY secondsChanged)
  Q_PROPERTY(bool frozen READ frozen NOTIFY secondsChanged)

 public:
  // A running clock at 0 (tests); the process uses shared().
  AnimationClock() = default;
  // The process's clock; frozen from the start when QUILLBAY_FREEZE_TIME holds a number.
  static AnimationClock& shared();
  // The time in QUILLBAY_FREEZE_TIME when it holds a number ≥ 0, else nothing (unset, empty,
  // not a number and negative all mean a running clock).
  static std::optional<double> frozenTimeFromEnvironment();
  // Freezes at the time in QUILLBAY_FREEZE_TIME, or lets the clock run when it holds none.
  void readEnvironment();

  double seconds() const { return seconds_; }
  bool frozen() const { return frozen_; }

  // Stops the clock at `seconds`; unfreeze() lets it run on from there.
  Q_INVOKABLE void freeze(double seconds);
  Q_INVOKABLE void unfreeze();
  // A moving item holds the clock while it moves and releases it when it rests or goes.
  Q_INVOKABLE void hold();
  Q_INVOKABLE void release();

 signals:
  void secondsChanged();

 private:
  void schedule();
  void tick();

  double seconds_ = 0;
  bool frozen_ = false;
  int holders_ = 0;
  Scheduler::Handle pending_ = 0;
  Scheduler::Clock::time_point last_{};
};

}  // namespace quillbay
