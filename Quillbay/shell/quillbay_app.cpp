/*
 * Wires the application together and carries the main window's frame from one run to the next. The
 * constructor sets the model's window actions, the fonts and the screen fitting before any QML is
 * loaded; loadScenes() then loads the QML and prepares the windows it created. keepWindowFrame()
 * reads the saved frame once, then a delayed timer writes later changes back through
 * saveWindowFrame().
 */
#include "Quillbay/shell/quillbay_app.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <sstream>

#include "Quillbay/model/app_model.h"
#include "Quillbay/model/registered_defaults.h"
#include "Quillbay/shell/app_delegate.h"
#include "Quillbay/shell/main_window.h"
#include "Quillbay/shell/screen_fit.h"
#include "Quillbay/shell/window_frame.h"
#include "Quillbay/theme/palette.h"
#include "Quillbay/theme/symbols.h"
#include "Quillbay/views/apps/app_icon_provider.h"
#include "core/platform/defaults.h"

namespace quillbay {

// Members are destroyed in reverse order, so the engine goes before the delegate. The model is
// shared and only referenced here.
QuillbayApp::QuillbayApp(const LaunchOptions& options)
    : model_(AppModel::shared()),
      delegate_(std::make_unique<AppDelegate>(model_, options)),
      engine_(std::make_unique<QQmlApplicationEngine>()) {
  RegisteredDefaults::set(RegisteredDefaults::kStatusItemPositionKey, 420.0);
  // The window is looked up when the action runs, so it can be set before the window exists.
  model_.openWindowAction = [] { MainWindow::bringForward(); };
  model_.bringMainWindowForward = [] { return MainWindow::bringForward(); };
  Symbols::installFonts();
  ScreenFit::install();
}

QuillbayApp::~QuillbayApp() = default;

void addQmlModulePath(QQmlEngine& engine) {
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  // The engine takes ownership of the provider, hence the bare new. The test keeps a repeated call
  // from replacing the one in use.
  if (!engine.imageProvider(AppIconProvider::kName)) {
    engine.addImageProvider(AppIconProvider::kName, new AppIconProvider);
  }
}

bool QuillbayApp::loadScenes() {
  addQmlModulePath(*engine_);
  engine_->load(QUrl(QStringLiteral("qrc:/qt/qml/Quillbay/qml/Main.qml")));
  // load() returns nothing, so an empty root list is the sign of failure.
  if (engine_->rootObjects().isEmpty()) return false;
  if (QWindow* window = MainWindow::find()) {
    keepWindowFrame(*window);
    if (auto* quick = qobject_cast<QQuickWindow*>(window)) MainWindow::revealOnFirstFrame(*quick);
  }
  // The windows are dark: no black or white flash before their first frame.
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (!MainWindow::isPanel(*window)) MainWindow::setNativeBackground(*window, Theme::ink());
  }
  return true;
}

void saveWindowFrame(const QRect& frame) {
  std::ostringstream out;
  out << frame.x() << ' ' << frame.y() << ' ' << frame.width() << ' ' << frame.height();
  platform::DefaultsStore::standard().set(kMainWindowFrameKey, out.str());
}

void fitMinimumToScreen(QWindow& window) {
  // Fitted again once the window manager's frame is known (ScreenFit watches for it).
  ScreenFit::fit(window);
  QObject::connect(&window, &QWindow::screenChanged, &window,
                   [&window] { ScreenFit::fit(window); });
}

void keepWindowFrame(QWindow& window) {
  // Comes first because the stored size is checked below against the minimum that this may change.
  fitMinimumToScreen(window);
  auto defaults = platform::DefaultsStore::standard();
  if (auto stored = defaults.object(kMainWindowFrameKey); stored && stored->is_string()) {
    std::istringstream in(stored->get<std::string>());
    int x = 0, y = 0, width = 0, height = 0;
    // Text with fewer than four numbers, such as "100 80 1200", fails to parse, and the window
    // then keeps its present geometry, as it does for sizes out of range.
    if (in >> x >> y >> width >> height && width >= window.minimumWidth() &&
        height >= window.minimumHeight() && width <= 16384 && height <= 16384) {
      QList<QRect> screens;
      // Puts the primary screen at the head of the list; the loop below adds it a second time in
      // its usual place.
      if (QScreen* primary = QGuiApplication::primaryScreen()) {
        screens << primary->availableGeometry();
      }
      for (QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
      window.setGeometry(frameOnScreen({x, y, width, height}, screens, window.minimumSize(),
                                       window.frameMargins()));
    }
  }
  // Saved a moment after the last move or resize, not on every step of a drag.
  auto* timer = new QTimer(&window);
  timer->setSingleShot(true);
  timer->setInterval(500);
  QObject::connect(timer, &QTimer::timeout, &window, [&window] {
    if (window.isVisible()) saveWindowFrame(window.geometry());
  });
  // Starting a running timer begins its wait again: moves at 0, 200 and 400 ms lead to one save at
  // 900 ms.
  auto restart = [timer] { timer->start(); };
  // Connected after the restore above, so setting the stored geometry does not itself start the
  // timer.
  QObject::connect(&window, &QWindow::xChanged, timer, restart);
  QObject::connect(&window, &QWindow::yChanged, timer, restart);
  QObject::connect(&window, &QWindow::widthChanged, timer, restart);
  QObject::connect(&window, &QWindow::heightChanged, timer, restart);
}

}  // namespace quillbay
