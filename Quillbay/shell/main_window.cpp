/*
 * Looks the main window up afresh on each request instead of keeping a pointer that could outlive
 * the window. bringForward() relies on find(), which skips panels, while closeAll() matches by
 * name or title alone. The other two functions work on a window passed to them and control what it
 * shows before its first frame.
 */
#include "Quillbay/shell/main_window.h"

#include <QColor>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QWindow>

#if QUILLBAY_HAS_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace quillbay::MainWindow {

namespace {

bool namedMain(const QWindow& window) {
  return window.objectName() == QLatin1String("main") ||
         window.title() == QLatin1String("Quillbay");
}

}  // namespace

bool isPanel(const QWindow& window) {
  auto type = window.type();
  return type == Qt::Tool || type == Qt::Popup || type == Qt::SplashScreen || type == Qt::ToolTip;
}

QWindow* find() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (namedMain(*window) && !isPanel(*window)) return window;
  }
  return nullptr;
}

bool bringForward() {
  QWindow* window = find();
  if (!window) return false;
  if (window->windowStates() & Qt::WindowMinimized) {
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
  }
  window->show();
  window->raise();
  window->requestActivate();
  return true;
}

void setNativeBackground([[maybe_unused]] QWindow& window, [[maybe_unused]] const QColor& colour) {
#if QUILLBAY_HAS_XCB
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  // An opaque pixel as 24- and 32-bit true-colour visuals read it; the server keeps only
  // the window's depth.
  const uint32_t pixel = 0xff000000u | (colour.rgb() & 0xffffffu);
  // The colour's own alpha is masked off: #102030 at half opacity still gives 0xff102030.
  xcb_change_window_attributes(x11->connection(), static_cast<xcb_window_t>(window.winId()),
                               XCB_CW_BACK_PIXEL, &pixel);
  xcb_flush(x11->connection());
#endif
}

// Call this before the first frame, since the next swap is what reveals the window. The window is
// also the connection's context, so the captured reference is not used once it is destroyed, and
// the single shot leaves later opacity changes alone.
void revealOnFirstFrame(QQuickWindow& window) {
  window.setOpacity(0);
  // frameSwapped comes from the render thread; the opacity is set on the window's own.
  QObject::connect(
      &window, &QQuickWindow::frameSwapped, &window, [&window] { window.setOpacity(1); },
      static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void closeAll() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (namedMain(*window)) window->close();
  }
}

}  // namespace quillbay::MainWindow
