#include "Quillbay/shell/main_window.h"

#include <QGuiApplication>
#include <QWindow>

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

void closeAll() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (namedMain(*window)) window->close();
  }
}

}  // namespace quillbay::MainWindow
