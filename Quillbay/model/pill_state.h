// The pill and idle group of the App model: what the pill shows, whether the user put it
// away, whether the user has been idle, whether the main window is covered, and the time of
// the last input. QML reads it as App.pill. The pill operations (pill.h) write it. Main
// thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>

#include "Quillbay/base/scheduler.h"
#include "Quillbay/model/pill_activity.h"

namespace quillbay {

class PillState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("a group of the App model")
  Q_PROPERTY(quillbay::PillActivity activity READ activity NOTIFY activityChanged)
  Q_PROPERTY(bool snoozed READ snoozed NOTIFY snoozedChanged)
  Q_PROPERTY(bool idleStill READ idleStill NOTIFY idleStillChanged)
  Q_PROPERTY(
      bool windowOccluded READ windowOccluded WRITE setWindowOccluded NOTIFY windowOccludedChanged)

 public:
  explicit PillState(QObject* parent = nullptr)
      : QObject(parent), lastInput_(Scheduler::main().now()) {}

  const PillActivity& activity() const { return activity_; }
  void setActivity(PillActivity activity);
  bool snoozed() const { return snoozed_; }
  void setSnoozed(bool value);
  bool idleStill() const { return idleStill_; }
  void setIdleStill(bool value);
  bool windowOccluded() const { return windowOccluded_; }
  void setWindowOccluded(bool value);
  // Plain: not observed.
  Scheduler::Clock::time_point lastInput() const { return lastInput_; }
  void setLastInput(Scheduler::Clock::time_point time) { lastInput_ = time; }

 signals:
  void activityChanged();
  void snoozedChanged();
  void idleStillChanged();
  void windowOccludedChanged();

 private:
  PillActivity activity_;
  bool snoozed_ = false;
  bool idleStill_ = false;
  bool windowOccluded_ = false;
  Scheduler::Clock::time_point lastInput_;
};

}  // namespace quillbay
