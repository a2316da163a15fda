/*
 * An application-wide event filter picks out titled top-level windows and passes them to fit(),
 * which computes a minimum size and a position, then applies them. What fit() learns about a
 * window stays on it as dynamic properties, and the filter compares later events with these.
 * install() takes effect only once the application object exists.
 */
#include "Quillbay/shell/screen_fit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRect>
#include <QScreen>
#include <QVariant>
#include <QWindow>

#include "Quillbay/shell/main_window.h"
#include "Quillbay/shell/window_frame.h"

namespace quillbay::ScreenFit {

namespace {

// Kept on the window: its minimum as designed, and the frame it was last fitted with
// (left, top, right, bottom in a rectangle's four numbers).
constexpr const char* kDesignedMinimum = "quillbayDesignedMinimum";
constexpr const char* kFittedFrame = "quillbayFittedFrame";

// Right and bottom are stored as width and height, so margins 4, 30, 4, 4 become QRect(4, 30, 4,
// 4): good for comparing, not as an area.
QRect marginsKey(const QMargins& margins) {
  return QRect(margins.left(), margins.top(), margins.right(), margins.bottom());
}

bool fits(const QWindow& window) {
  if (!window.screen()) return true;
  return window.screen()->availableGeometry().contains(window.frameGeometry());
}

bool titled(const QWindow& window) {
  return !window.parent() && !MainWindow::isPanel(window) &&
         !(window.flags() & Qt::FramelessWindowHint);
}

class Fitter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Expose && type != QEvent::Resize &&
        type != QEvent::Move)
      return false;
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || !titled(*window)) return false;
    const QVariant fitted = window->property(kFittedFrame);
    const bool frameNew = !fitted.isValid() || fitted.toRect() != marginsKey(window->frameMargins());
    // A move alone refits only if the margins changed, for example from 0, 0, 0, 0 to 4, 30, 4, 4.
    if (type == QEvent::Show || (window->isVisible() && (frameNew || (type == QEvent::Resize && !fits(*window))))) {
      fit(*window);
    }
    return false;
  }
};

}  // namespace

void install() {
  static Fitter* fitter = nullptr;  // lives as long as the application
  if (fitter || !QCoreApplication::instance()) return;
  fitter = new Fitter(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(fitter);
}

void fit(QWindow& window) {
  QScreen* screen = window.screen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  const QMargins frame = window.frameMargins();
  // Stored before any resizing below, since the events that causes can re-enter the filter, which
  // would see an outdated frame and fit again.
  window.setProperty(kFittedFrame, marginsKey(frame));
  QVariant designed = window.property(kDesignedMinimum);
  // Read only once: after a shrink, minimumSize() no longer gives the designed value.
  if (!designed.isValid()) {
    designed = window.minimumSize();
    window.setProperty(kDesignedMinimum, designed);
  }
  const QSize minimum = windowMinimum(designed.toSize(), available, frame);
  if (minimum != window.minimumSize()) window.setMinimumSize(minimum);
  const QRect placed = frameOnScreen(window.geometry(), {available}, minimum, frame);
  if (placed != window.geometry()) window.setGeometry(placed);
}

}  // namespace quillbay::ScreenFit
