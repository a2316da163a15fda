// The fox drawings, the living fox, its orbit and the particle sphere as painted Qt Quick
// items. The drawings themselves are pure (fox_drawings.h, fox_mascot.h, particle_sphere.h);
// these items only hold the properties and the clock. Frames come on Scheduler::main(); a
// frozen AnimationClock (QUILLBAY_FREEZE_TIME) or an item's own frozenTime ≥ 0 stops them at
// that time, and reduceMotion follows Accessibility. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QPointer>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <optional>

#include "Quillbay/base/scheduler.h"
#include "Quillbay/theme/fox_drawings.h"
#include "Quillbay/theme/fox_mascot.h"
#include "Quillbay/theme/particle_sphere.h"

namespace quillbay {

// Carries a shown value from where it was when a change began to wherever its target is
// now, along a spring on the scheduler's clock; with no change running it is the target.
class SpringBlend {
 public:
  SpringBlend(double response, double dampingFraction)
      : response_(response), damping_(dampingFraction) {}

  void start(double from, Scheduler::Clock::time_point now);
  double value(double target, Scheduler::Clock::time_point now) const;
  bool settling(Scheduler::Clock::time_point now) const;
  void stop() { since_.reset(); }

 private:
  double response_, damping_;
  double from_ = 0;
  std::optional<Scheduler::Clock::time_point> since_;
};

// The still drawings.
class FoxFaceItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool eyesClosed READ eyesClosed WRITE setEyesClosed NOTIFY changed)
  Q_PROPERTY(bool happy READ happy WRITE setHappy NOTIFY changed)
 public:
  explicit FoxFaceItem(QQuickItem* parent = nullptr);
  bool eyesClosed() const { return face_.eyesClosed; }
  bool happy() const { return face_.happy; }
  void setEyesClosed(bool value);
  void setHappy(bool value);
  void paint(QPainter* painter) override;
 signals:
  void changed();

 private:
  FoxFace face_;
};

class CurledFoxItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double breathe READ breathe WRITE setBreathe NOTIFY changed)
  Q_PROPERTY(double tailFlick READ tailFlick WRITE setTailFlick NOTIFY changed)
  Q_PROPERTY(bool eyesClosed READ eyesClosed WRITE setEyesClosed NOTIFY changed)
 public:
  explicit CurledFoxItem(QQuickItem* parent = nullptr);
  double breathe() const { return fox_.breathe; }
  double tailFlick() const { return fox_.tailFlick; }
  bool eyesClosed() const { return fox_.eyesClosed; }
  void setBreathe(double value);
  void setTailFlick(double value);
  void setEyesClosed(bool value);
  void paint(QPainter* painter) override;
 signals:
  void changed();

 private:
  CurledFox fox_;
};

// An item on the animation clock: time since creation, advanced one frame at a time while
// the subclass wants frames and the item can be seen (visible, in a shown, unminimised and
// exposed window), held while paused; while the shared AnimationClock is frozen it shows
// the clock's time instead. reduceMotion starts as Accessibility's and follows its
// changes; setting it directly lasts until the next change there.
class AnimatedArtItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ANONYMOUS
  // The views bind the model's idleStill || windowOccluded here.
  Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
  Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
  // ≥ 0: the clock stands at this many seconds; negative: the shared clock decides.
  Q_PROPERTY(double frozenTime READ frozenTime WRITE setFrozenTime NOTIFY frozenTimeChanged)
  Q_PROPERTY(double time READ time NOTIFY timeChanged)
 public:
  explicit AnimatedArtItem(QQuickItem* parent = nullptr);
  ~AnimatedArtItem() override;

  bool paused() const { return paused_; }
  bool reduceMotion() const { return reduceMotion_; }
  double frozenTime() const { return frozenTime_; }
  double time() const;
  bool frozen() const;
  void setPaused(bool value);
  void setReduceMotion(bool value);
  void setFrozenTime(double value);
  // Whether a next frame is scheduled (tests).
  bool ticking() const { return handle_ != 0; }
  // Whether the item can be seen: visible in a shown, unminimised, exposed window.
  bool onScreen() const { return onScreen_; }

 signals:
  void pausedChanged();
  void reduceMotionChanged();
  void frozenTimeChanged();
  void timeChanged();

 protected:
  // Shortest time between frames.
  virtual double frameInterval() const = 0;
  // Whether the clock stops (the last frame stays).
  virtual bool clockPaused() const = 0;
  // Whether something besides the clock (a spring) still needs frames.
  virtual bool settling(Scheduler::Clock::time_point) const { return false; }
  // Called on every frame before the repaint.
  virtual void advanced() {}
  // Starts or stops frames after a change of what they depend on.
  void reschedule();
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void tick();
  // Follows the window the item is in (its showing, minimising and exposure).
  void watchWindow(QQuickWindow* window);
  void updateOnScreen();
  // The shared clock was frozen, moved while frozen, or let run.
  void clockChanged();

  bool paused_ = false;
  bool onScreen_ = false;
  QPointer<QQuickWindow> watchedWindow_;
  QMetaObject::Connection windowShown_, windowState_;
  bool reduceMotion_;
  double frozenTime_ = -1;
  bool clockFrozen_;
  double time_ = 0;
  Scheduler::Clock::time_point start_;
  Scheduler::Handle handle_ = 0;
};

// (The animated items name their base in full: QML's type registration finds a base class
// only by its qualified name.)

// The fox for a mood, driven by its clock, with the landing swap between curled and
// standing. The fox's frame (size × size asleep, size × 0.8 · size otherwise) is centred
// in the item; the item is larger so hops and landings are not cut off.
class FoxMascotItem : public quillbay::AnimatedArtItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString mood READ mood WRITE setMood NOTIFY moodChanged)
  Q_PROPERTY(double size READ foxSize WRITE setFoxSize NOTIFY sizeChanged)
  Q_PROPERTY(double frameHeight READ frameHeight NOTIFY frameHeightChanged)
 public:
  explicit FoxMascotItem(QQuickItem* parent = nullptr);
  QString mood() const { return toString(mood_); }
  double foxSize() const { return size_; }
  double frameHeight() const;
  void setMood(const QString& text);
  void setFoxSize(double value);
  FoxMascot::Mood foxMood() const { return mood_; }
  // Room around the fox's frame on every side.
  static double padding(double size) { return 0.3 * size + 30; }
  void paint(QPainter* painter) override;

 signals:
  void moodChanged();
  void sizeChanged();
  void frameHeightChanged();

 protected:
  double frameInterval() const override { return FoxMascot::frameInterval(mood_); }
  bool clockPaused() const override;
  bool settling(Scheduler::Clock::time_point now) const override;
  void advanced() override;

 private:
  FoxMascot::Mood mood_ = FoxMascot::Mood::asleep;
  double size_ = 84;
  // The fox being replaced and when the swap began.
  struct Swap {
    FoxMascot::Mood from;
    Scheduler::Clock::time_point at;
  };
  std::optional<Swap> swap_;
  SpringBlend height_{0.55, 0.6};
};

// The track and trail of the orbit; the fox itself is a FoxMascot placed by the QML
// component from foxLift and foxRotation.
class FoxOrbitItem : public quillbay::AnimatedArtItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString mood READ mood WRITE setMood NOTIFY moodChanged)
  // Negative: no measure of progress, the fox circles.
  Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
  Q_PROPERTY(double foxLift READ foxLift NOTIFY frameChanged)
  Q_PROPERTY(double foxRotation READ foxRotation NOTIFY frameChanged)
  Q_PROPERTY(double trackOpacity READ trackOpacity NOTIFY frameChanged)
 public:
  explicit FoxOrbitItem(QQuickItem* parent = nullptr);
  QString mood() const { return toString(orbit_.mood); }
  double progress() const { return orbit_.progress.value_or(-1); }
  double radius() const { return orbit_.radius; }
  double foxLift() const;
  double foxRotation() const;
  double trackOpacity() const;
  void setMood(const QString& text);
  void setProgress(double value);
  void setRadius(double value);
  const FoxOrbit& orbit() const { return orbit_; }
  void paint(QPainter* painter) override;

 signals:
  void moodChanged();
  void progressChanged();
  void radiusChanged();
  void frameChanged();

 protected:
  double frameInterval() const override { return 1.0 / 60; }
  bool clockPaused() const override { return orbit_.pauses() || paused(); }
  bool settling(Scheduler::Clock::time_point now) const override;
  void advanced() override { emit frameChanged(); }

 private:
  FoxOrbit orbit_;
  double placedRotation(Scheduler::Clock::time_point now) const;

  SpringBlend rotation_{0.5, 1.0};  // changes of progress
  // Mood changes move the fox, its height above the track and the track's visibility.
  SpringBlend moodRotation_{0.6, 0.8};
  SpringBlend moodLift_{0.6, 0.8};
  SpringBlend moodTrack_{0.6, 0.8};
};

// The globe of dots. Modes: "idle", "scanning", "cleaning" (with progress), "done".
class ParticleSphereItem : public quillbay::AnimatedArtItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double freeFraction READ freeFraction WRITE setFreeFraction NOTIFY changed)
  Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY changed)
  Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed)
  Q_PROPERTY(int count READ count WRITE setCount NOTIFY changed)
 public:
  explicit ParticleSphereItem(QQuickItem* parent = nullptr);
  double freeFraction() const { return sphere_.freeFraction; }
  QString mode() const { return modeName_; }
  double progress() const { return progress_; }
  int count() const { return sphere_.count; }
  void setFreeFraction(double value);
  void setMode(const QString& text);
  void setProgress(double value);
  void setCount(int value);
  const ParticleSphere& sphere() const { return sphere_; }
  void paint(QPainter* painter) override;

 signals:
  void changed();

 protected:
  double frameInterval() const override { return ParticleSphere::frameInterval(sphere_.mode); }
  bool clockPaused() const override;

 private:
  void applyMode();

  ParticleSphere sphere_;
  QString modeName_ = QStringLiteral("idle");
  double progress_ = 0;
};

}  // namespace quillbay
