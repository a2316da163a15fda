/*
 * Holds the properties of painted Qt Quick items and decides when the next frame is due; the
 * drawing itself is left to the art classes. A change that affects the need for frames stores its
 * value and then arms or cancels one pending frame. That frame updates the time, lets the subclass
 * advance, asks for a repaint and arms the next. Springs start from the value shown at the moment
 * of a change, so setters read it before they store the new state. While time is frozen the
 * springs are bypassed and their targets shown directly.
 */
#include "Quillbay/theme/art_items.h"

#include <QPainter>
#include <QQuickWindow>
#include <QtQml>
#include <algorithm>

#include "Quillbay/theme/accessibility.h"
#include "Quillbay/theme/animation_clock.h"

namespace quillbay {

void SpringBlend::start(double from, Scheduler::Clock::time_point now) {
  from_ = from;
  since_ = now;
}

double SpringBlend::value(double target, Scheduler::Clock::time_point now) const {
  if (!since_) return target;
  // The target comes with each call and may itself move; the spring gives only the share of the
  // way covered. From 84 to 67.2 with a share of 0.5 the result is 75.6.
  double s = springValue(response_, damping_, secondsBetween(*since_, now));
  return from_ + (target - from_) * s;
}

// Says whether frames are still needed; since_ stays set until stop. A response of 0.55 with
// damping 0.6 gives 1.2 * 0.55 / 0.6 = 1.1 seconds.
bool SpringBlend::settling(Scheduler::Clock::time_point now) const {
  // By then the swing is below a thousandth of the change.
  return since_ && secondsBetween(*since_, now) < 1.2 * response_ / damping_;
}

// ---- Still drawings

namespace {

// Repaints after a property write that changed something.
template <typename Item, typename T>
void assign(Item& item, T& field, T value) {
  if (field == value) return;
  field = value;
  emit item.changed();
  item.update();
}

}  // namespace

FoxFaceItem::FoxFaceItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}
void FoxFaceItem::setEyesClosed(bool value) {
  assign(*this, face_.eyesClosed, value);
}
void FoxFaceItem::setHappy(bool value) {
  assign(*this, face_.happy, value);
}
void FoxFaceItem::paint(QPainter* painter) {
  face_.paint(*painter, boundingRect());
}

CurledFoxItem::CurledFoxItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}
void CurledFoxItem::setBreathe(double value) {
  assign(*this, fox_.breathe, value);
}
void CurledFoxItem::setTailFlick(double value) {
  assign(*this, fox_.tailFlick, value);
}
void CurledFoxItem::setEyesClosed(bool value) {
  assign(*this, fox_.eyesClosed, value);
}
void CurledFoxItem::paint(QPainter* painter) {
  fox_.paint(*painter, boundingRect());
}

// ---- The clock

AnimatedArtItem::AnimatedArtItem(QQuickItem* parent)
    : QQuickPaintedItem(parent),
      reduceMotion_(Accessibility::shared().reduceMotion()),
      clockFrozen_(AnimationClock::shared().frozen()),
      start_(Scheduler::main().now()) {
  connect(&AnimationClock::shared(), &AnimationClock::secondsChanged, this,
          &AnimatedArtItem::clockChanged);
  connect(&Accessibility::shared(), &Accessibility::changed, this,
          [this] { setReduceMotion(Accessibility::shared().reduceMotion()); });
  // Frames start once the item is on screen (updateOnScreen).
}

// The pending frame and the window's event filter both point at this object, so they must go
// before the base destructors run.
AnimatedArtItem::~AnimatedArtItem() {
  if (handle_ != 0) Scheduler::main().cancel(handle_);
  watchWindow(nullptr);
}

void AnimatedArtItem::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickPaintedItem::itemChange(change, value);
  if (change == ItemSceneChange) watchWindow(value.window);
  if (change == ItemSceneChange || change == ItemVisibleHasChanged) updateOnScreen();
}

void AnimatedArtItem::watchWindow(QQuickWindow* window) {
  if (window == watchedWindow_) return;
  // The QPointer turns null when the window is destroyed, so a dead window is not touched here.
  // The connections are to lambdas, which can be disconnected only through their stored handles.
  if (watchedWindow_) {
    watchedWindow_->removeEventFilter(this);
    disconnect(windowShown_);
    disconnect(windowState_);
  }
  watchedWindow_ = window;
  if (!window) return;
  // Exposure changes come only as events.
  window->installEventFilter(this);
  windowShown_ = connect(window, &QWindow::visibleChanged, this, [this] { updateOnScreen(); });
  windowState_ =
      connect(window, &QWindow::visibilityChanged, this, [this] { updateOnScreen(); });
}

bool AnimatedArtItem::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::Expose) {
    // The window reads as exposed or not already while its filters see the event.
    updateOnScreen();
  }
  return false;
}

void AnimatedArtItem::updateOnScreen() {
  QQuickWindow* shownIn = window();
  const bool now = isVisible() && shownIn && shownIn->isVisible() &&
                   shownIn->visibility() != QWindow::Minimized && shownIn->isExposed();
  if (now == onScreen_) return;
  onScreen_ = now;
  if (onScreen_) {
    // The clock ran on while nothing was seen; the first frame shows where it is now.
    tick();
    return;
  }
  // With onScreen_ false this cancels the pending frame, so handle_ is 0 when the item appears
  // again and tick can be called directly.
  reschedule();
}

double AnimatedArtItem::time() const {
  if (frozenTime_ >= 0) return frozenTime_;
  return clockFrozen_ ? AnimationClock::shared().seconds() : time_;
}

bool AnimatedArtItem::frozen() const {
  return frozenTime_ >= 0 || clockFrozen_;
}

void AnimatedArtItem::clockChanged() {
  // The clock also reports each of its running ticks; those change nothing here.
  const bool frozenNow = AnimationClock::shared().frozen();
  if (!frozenNow && !clockFrozen_) return;
  clockFrozen_ = frozenNow;
  // An item with its own frozen time shows nothing of this, but clockFrozen_ is already stored, so
  // clearing frozenTime later falls back to the right clock.
  if (frozenTime_ >= 0) return;
  emit timeChanged();
  update();
  reschedule();
}

void AnimatedArtItem::setPaused(bool value) {
  if (paused_ == value) return;
  paused_ = value;
  emit pausedChanged();
  reschedule();
}

void AnimatedArtItem::setReduceMotion(bool value) {
  if (reduceMotion_ == value) return;
  reduceMotion_ = value;
  emit reduceMotionChanged();
  reschedule();
}

void AnimatedArtItem::setFrozenTime(double value) {
  // All negative values mean the same and are stored as -1, so a change from -1 to -5 emits
  // nothing.
  if (value < 0) value = -1;
  if (frozenTime_ == value) return;
  frozenTime_ = value;
  emit frozenTimeChanged();
  emit timeChanged();
  update();
  reschedule();
}

// Keeps at most one frame pending and leaves one that is armed and still wanted alone, so repeated
// calls do no harm. A new frameInterval therefore takes effect only after the pending frame.
void AnimatedArtItem::reschedule() {
  const auto now = Scheduler::main().now();
  // A paused clock still gets frames while a spring settles, or a swap would stop halfway.
  const bool wanted = onScreen_ && !frozen() && (!clockPaused() || settling(now));
  if (wanted && handle_ == 0) {
    handle_ = Scheduler::main().after(frameInterval(), [this] { tick(); });
  } else if (!wanted && handle_ != 0) {
    Scheduler::main().cancel(handle_);
    handle_ = 0;
  }
}

void AnimatedArtItem::tick() {
  // Cleared first, because reschedule arms the next frame only when handle_ is 0.
  handle_ = 0;
  if (!frozen() && !clockPaused()) {
    // Measured from start_ instead of adding up intervals, so late frames do not slow the
    // animation. The time spent paused counts too: held at 4 seconds and resumed 6 seconds later,
    // it goes on from about 10.
    time_ = secondsBetween(start_, Scheduler::main().now());
    emit timeChanged();
  }
  advanced();
  update();
  reschedule();
}

// ---- The living fox

FoxMascotItem::FoxMascotItem(QQuickItem* parent) : AnimatedArtItem(parent) {
  // At the default size of 84 the padding is 0.3 * 84 + 30 = 55.2, which makes the item 194.4 wide
  // and high.
  setImplicitWidth(size_ + 2 * padding(size_));
  setImplicitHeight(size_ + 2 * padding(size_));
}

double FoxMascotItem::frameHeight() const {
  double target = FoxMascot::frameSize(mood_, size_).height();
  if (frozen() || !swap_) return target;
  return height_.value(target, Scheduler::main().now());
}

void FoxMascotItem::setMood(const QString& text) {
  auto mood = parseFoxMood(text);
  if (!mood || *mood == mood_) return;
  const auto now = Scheduler::main().now();
  // Only a swap between the curled and the standing fox is a new view; the others just
  // take the next pose.
  if ((*mood == FoxMascot::Mood::asleep) != (mood_ == FoxMascot::Mood::asleep) && !frozen() &&
      isComponentComplete()) {
    // frameHeight must be read while mood_ and swap_ are still the old ones. It gives the height
    // now shown, even in the middle of an earlier swap, and the new swap goes on from there.
    height_.start(frameHeight(), now);
    swap_ = Swap{mood_, now};
  }
  mood_ = *mood;
  emit moodChanged();
  emit frameHeightChanged();
  update();
  reschedule();
}

void FoxMascotItem::setFoxSize(double value) {
  if (value == size_ || value <= 0) return;
  size_ = value;
  setImplicitWidth(size_ + 2 * padding(size_));
  setImplicitHeight(size_ + 2 * padding(size_));
  emit sizeChanged();
  emit frameHeightChanged();
  update();
}

void FoxMascotItem::advanced() {
  // Ends the swap at the first frame after the height spring has had its time. Without swap_,
  // paint draws one fox and frameHeight returns its target.
  if (swap_ && !height_.settling(Scheduler::main().now())) {
    swap_.reset();
    height_.stop();
  }
  emit frameHeightChanged();
}

bool FoxMascotItem::clockPaused() const {
  return FoxMascot::pauses(mood_, reduceMotion(), paused(), false);
}

bool FoxMascotItem::settling(Scheduler::Clock::time_point now) const {
  return swap_ && !frozen() && height_.settling(now);
}

void FoxMascotItem::paint(QPainter* painter) {
  const QPointF centre = boundingRect().center();
  const double height = frameHeight();
  const QRectF frame(centre.x() - size_ / 2, centre.y() - height / 2, size_, height);
  const double t = time();
  const FoxMascot::Pose pose = FoxMascot::pose(mood_, t, size_);
  if (!swap_ || frozen()) {
    FoxMascot::paintPose(*painter, frame, pose);
    return;
  }
  const double since = secondsBetween(swap_->at, Scheduler::main().now());
  // The old fox is gone after 0.22 seconds. At 0.11 seconds out is 0.5 and eased is 0.25, so it is
  // drawn at opacity 0.75 and scale 0.85.
  const double out = std::clamp(since / 0.22, 0.0, 1.0);
  if (out < 1) {
    // The old fox fades and shrinks toward 0.4 with an ease-in.
    const double eased = out * out;
    painter->save();
    painter->setOpacity(1 - eased);
    painter->translate(frame.center());
    painter->scale(1 - 0.6 * eased, 1 - 0.6 * eased);
    painter->translate(-frame.center());
    FoxMascot::paintPose(*painter, frame, FoxMascot::pose(swap_->from, t, size_));
    painter->restore();
  }
  painter->save();
  // Uses the same spring constants as height_, so the landing and the frame's height keep step.
  // The new fox is drawn second, over the fading one.
  LandModifier{springValue(0.55, 0.6, since)}.apply(*painter, frame);
  FoxMascot::paintPose(*painter, frame, pose);
  painter->restore();
}

// ---- The orbit

FoxOrbitItem::FoxOrbitItem(QQuickItem* parent) : AnimatedArtItem(parent) {
  setImplicitWidth(2 * orbit_.radius);
  setImplicitHeight(2 * orbit_.radius);
}

double FoxOrbitItem::placedRotation(Scheduler::Clock::time_point now) const {
  const double target = orbit_.frame(time()).foxRotation;
  return orbit_.progress && !frozen() ? rotation_.value(target, now) : target;
}

double FoxOrbitItem::foxRotation() const {
  const auto now = Scheduler::main().now();
  const double placed = placedRotation(now);
  // The mood spring runs on top of the progress spring: its target is the already blended
  // rotation, so both can be under way at once.
  return frozen() ? placed : moodRotation_.value(placed, now);
}

double FoxOrbitItem::foxLift() const {
  const double target = orbit_.frame(time()).foxLift;
  return frozen() ? target : moodLift_.value(target, Scheduler::main().now());
}

double FoxOrbitItem::trackOpacity() const {
  const double target = orbit_.mood == FoxMascot::Mood::running ? 1 : 0;
  return frozen() ? target : moodTrack_.value(target, Scheduler::main().now());
}

void FoxOrbitItem::setMood(const QString& text) {
  auto mood = parseFoxMood(text);
  if (!mood || *mood == orbit_.mood) return;
  const auto now = Scheduler::main().now();
  if (isComponentComplete()) {
    // These read the values now shown, so they come before orbit_.mood changes: a track at 0.6
    // when running ends fades from 0.6, not from 1. Moods set before the component is complete
    // apply without a blend.
    moodRotation_.start(foxRotation(), now);
    moodLift_.start(foxLift(), now);
    moodTrack_.start(trackOpacity(), now);
  }
  orbit_.mood = *mood;
  emit moodChanged();
  emit frameChanged();
  update();
  reschedule();
}

void FoxOrbitItem::setProgress(double value) {
  std::optional<double> progress;
  if (value >= 0) progress = std::min(value, 1.0);
  if (progress == orbit_.progress) return;
  const auto now = Scheduler::main().now();
  // Read before orbit_.progress changes, so a circling fox glides from where it is to the measured
  // place. Clearing the progress starts no blend here.
  if (progress && isComponentComplete()) rotation_.start(placedRotation(now), now);
  orbit_.progress = progress;
  emit progressChanged();
  emit frameChanged();
  update();
  reschedule();
}

void FoxOrbitItem::setRadius(double value) {
  if (value == orbit_.radius || value <= 0) return;
  orbit_.radius = value;
  setImplicitWidth(2 * value);
  setImplicitHeight(2 * value);
  emit radiusChanged();
  emit frameChanged();
  update();
}

bool FoxOrbitItem::settling(Scheduler::Clock::time_point now) const {
  // moodLift_ is left out because setMood starts it together with moodRotation_ and with the same
  // constants; both need 1.2 * 0.6 / 0.8 = 0.9 seconds.
  return rotation_.settling(now) || moodRotation_.settling(now) || moodTrack_.settling(now);
}

void FoxOrbitItem::paint(QPainter* painter) {
  const double opacity = trackOpacity();
  // A spring that swings below 0 also ends here; one that swings above 1 is capped at setOpacity.
  if (opacity <= 0.001) return;
  // While the track fades out it keeps the trail it had when running.
  FoxOrbit running = orbit_;
  running.mood = FoxMascot::Mood::running;
  const double side = 2 * orbit_.radius;
  const QRectF bounds(boundingRect().center() - QPointF(side / 2, side / 2), QSizeF(side, side));
  painter->save();
  painter->setOpacity(std::min(opacity, 1.0));
  running.paintTrack(*painter, bounds, running.frame(time()));
  painter->restore();
}

// ---- The sphere

ParticleSphereItem::ParticleSphereItem(QQuickItem* parent) : AnimatedArtItem(parent) {}

void ParticleSphereItem::setFreeFraction(double value) {
  value = std::clamp(value, 0.0, 1.0);
  if (value == sphere_.freeFraction) return;
  sphere_.freeFraction = value;
  emit changed();
  update();
}

void ParticleSphereItem::setMode(const QString& text) {
  if (text == modeName_) return;
  modeName_ = text;
  applyMode();
}

void ParticleSphereItem::setProgress(double value) {
  value = std::clamp(value, 0.0, 1.0);
  if (value == progress_) return;
  // Kept in every mode but used only by cleaning, so mode and progress may be set in either order.
  progress_ = value;
  applyMode();
}

void ParticleSphereItem::setCount(int value) {
  // Dots already made stay: the count is read once, when the globe first appears.
  if (value == sphere_.count) return;
  sphere_.count = std::max(value, 0);
  emit changed();
}

// An unknown name draws as idle, though mode still returns that name. reschedule follows the new
// mode because both the pause and the frame interval depend on it.
void ParticleSphereItem::applyMode() {
  if (modeName_ == QLatin1String("scanning")) {
    sphere_.mode = ParticleSphere::Scanning{};
  } else if (modeName_ == QLatin1String("cleaning")) {
    sphere_.mode = ParticleSphere::Cleaning{progress_};
  } else if (modeName_ == QLatin1String("done")) {
    sphere_.mode = ParticleSphere::Done{};
  } else {
    sphere_.mode = ParticleSphere::Idle{};
  }
  emit changed();
  update();
  reschedule();
}

bool ParticleSphereItem::clockPaused() const {
  return ParticleSphere::pauses(sphere_.mode, reduceMotion(), paused(), false);
}

void ParticleSphereItem::paint(QPainter* painter) {
  // Waiting for the first paint lets a count set before then take effect.
  if (sphere_.points.empty()) sphere_.generate();
  sphere_.render(*painter, size(), time());
}

}  // namespace quillbay
