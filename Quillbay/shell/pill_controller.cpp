/*
 * Drives one pill window from two sides. Changes in the model, the setting or the screens lead to
 * update(), which either hides the pill and stops the pointer timer, or creates the window on
 * first need, places it, masks it and starts the timer. Timer ticks feed the pointer to the hover
 * logic, whose callback hands the expansion to the view model and adjusts the mask. attach() has
 * to come first, because without a model update(), applyMask() and mouseMoved() return at once.
 */
#include "Quillbay/shell/pill_controller.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQuickView>
#include <QScreen>

#include "Quillbay/base/scheduler.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/shell/desktop_window.h"
#include "Quillbay/shell/pill_window.h"
#include "Quillbay/views/pill/pill_view_model.h"

namespace quillbay {
namespace {

// The first look; later ones follow the pointer's distance (pillPointerInterval).
constexpr int kPointerMs = 40;
// About the spring's settling time (response 0.32 s).
constexpr int kCollapseAnimationMs = 420;

// What the measurement reads of the screens. Linux screens report no camera housing.
std::vector<PillScreen> pillScreens(int& primary) {
  std::vector<PillScreen> screens;
  primary = -1;
  const auto all = QGuiApplication::screens();
  for (int i = 0; i < all.size(); ++i) {
    // The index also fits the returned vector, which keeps the same order; it stays -1 when there
    // are no screens.
    if (all[i] == QGuiApplication::primaryScreen()) primary = i;
    screens.push_back({QRectF(all[i]->geometry()), QRectF(all[i]->availableGeometry()), 0,
                       std::nullopt, std::nullopt});
  }
  return screens;
}

}  // namespace

PillController& PillController::shared() {
  static PillController* controller = new PillController();  // lives as long as the process
  return *controller;
}

// hover_ receives this callback before the view model, window and timers declared after it are
// constructed, so the callback may only run once construction is over.
PillController::PillController()
    : hover_(Scheduler::main(),
             [this](bool expanded, bool animated) { expansionChanged(expanded, animated); }) {
  pointer_.setInterval(kPointerMs);
  connect(&pointer_, &QTimer::timeout, this, [this] { lookAtPointer(); });
  shrinkMask_.setSingleShot(true);
  shrinkMask_.setInterval(kCollapseAnimationMs);
  connect(&shrinkMask_, &QTimer::timeout, this, [this] { applyMask(); });
}

PillController::~PillController() = default;

// Call once: each call connects everything again and replaces the view model that an existing
// window was given. The model and engine are held as plain pointers and must stay alive while the
// pill is in use.
void PillController::attach(AppModel& model, QQmlEngine& engine, bool slowmo) {
  model_ = &model;
  engine_ = &engine;
  viewModel_ = std::make_unique<PillViewModel>(model, slowmo);
  connect(viewModel_.get(), &PillViewModel::toggleRequested, this, [this] { hover_.toggle(); });
  connect(&model.pill(), &PillState::activityChanged, this, [this] { update(); });
  connect(&model.settings(), &SettingsState::pillEnabledChanged, this, [this] { update(); });
  auto remeasure = [this] {
    measure();
    position();
    // A screen that appears after none was there lets a waiting pill show.
    update();
  };
  // A screen added later needs its own geometry connections; the loop below covers only those
  // present now.
  connect(qApp, &QGuiApplication::screenAdded, this, [this, remeasure](QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, remeasure);
    connect(screen, &QScreen::availableGeometryChanged, this, remeasure);
    remeasure();
  });
  connect(qApp, &QGuiApplication::screenRemoved, this, remeasure);
  connect(qApp, &QGuiApplication::primaryScreenChanged, this, remeasure);
  for (QScreen* screen : QGuiApplication::screens()) {
    connect(screen, &QScreen::geometryChanged, this, remeasure);
    connect(screen, &QScreen::availableGeometryChanged, this, remeasure);
  }
  // Measuring comes before update() because shown() is false until the geometry has a screen.
  measure();
  update();
}

QWindow* PillController::panel() const {
  return window_.get();
}

void PillController::setExpanded(bool expanded) {
  // The hover logic is switched by toggling, so without this test a second setExpanded(true) would
  // collapse the pill.
  if (expanded == hover_.expanded()) return;
  hover_.toggle();
}

bool PillController::shown() const {
  return model_ && model_->settings().pillEnabled() &&
         model_->pill().activity().kind != PillActivity::Kind::hidden && geometry_.hasScreen();
}

void PillController::update() {
  if (!model_) return;
  if (!shown()) {
    hover_.hide();
    pointer_.stop();
    if (window_) window_->hide();
    if (viewModel_) viewModel_->setShown(false);
    return;
  }
  if (!window_) {
    window_ = PillWindow::make(*engine_, *viewModel_);
    // After a failed load window_ stays null and the pointer timer is not started; the next
    // update() tries again.
    if (!window_) return;
    window_->installEventFilter(this);
  }
  position();
  applyMask();
  window_->show();
  window_->raise();
  viewModel_->setShown(true);
  // update() also runs while the pill is showing. Restarting an active timer would discard the
  // interval that lookAtPointer() chose and put off the next look.
  if (!pointer_.isActive()) pointer_.start(kPointerMs);
}

void PillController::measure() {
  int primary = -1;
  auto screens = pillScreens(primary);
  geometry_ = measurePill(screens, primary);
  if (viewModel_) viewModel_->setGeometry(geometry_);
}

void PillController::position() {
  if (!window_) return;
  // Rounds outwards to whole pixels: edges at 10.4 and 110.6 become 10 and 111, so no fraction of
  // the panel is cut off.
  const QRect frame = pillPanelRect(geometry_).toAlignedRect();
  if (!frame.isEmpty() && window_->geometry() != frame) window_->setGeometry(frame);
}

void PillController::applyMask() {
  if (!window_ || !model_) return;
  const auto kind = model_->pill().activity().kind;
  // With a compositor the pill's transparent corners show what lies below; without one
  // they would be black, so the window takes the pill's outline as its shape.
  if (DesktopWindow::compositing()) {
    PillWindow::setMask(*window_, pillMaskRect(geometry_, kind, hover_.expanded()));
  } else {
    PillWindow::setShape(*window_, pillShapeMask(geometry_, kind, hover_.expanded()));
  }
}

void PillController::lookAtPointer() {
  const QPointF point = QCursor::pos();
  // A resting pointer skips the hover test and the next wait is worked out from the current one.
  // The far-off starting value of lastPointer_ makes the first look count as a movement.
  if (point == lastPointer_) {
    pointer_.setInterval(pillStillPointerInterval(pointer_.interval(), hover_.expanded()));
    return;
  }
  lastPointer_ = point;
  mouseMoved(point);
  pointer_.setInterval(pillPointerInterval(geometry_, point, hover_.expanded()));
}

bool PillController::eventFilter(QObject* watched, QEvent* event) {
  // The pill's own window hears the pointer come in: the hover answers at once, whatever
  // the polling had slowed to.
  if (watched == window_.get() && pointer_.isActive() &&
      (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)) {
    lookAtPointer();
  }
  // The event is only observed; returning false lets the view handle it as usual.
  return false;
}

void PillController::mouseMoved(QPointF point) {
  if (!model_) return;
  hover_.mouseMoved(point, geometry_, model_->pill().activity().kind,
                    window_ && window_->isVisible());
}

// An expansion needs the larger mask at once, or the growing pill would be clipped. An animated
// collapse keeps the old mask until the timer fires after 420 ms; expanding again at 200 ms
// cancels that pending shrink.
void PillController::expansionChanged(bool expanded, bool animated) {
  if (viewModel_) viewModel_->setExpanded(expanded);
  if (expanded || !animated) {
    shrinkMask_.stop();
    applyMask();
  } else {
    shrinkMask_.start();
  }
}

}  // namespace quillbay
