/*
 * Photographs the settings and then the connect sheet, chained through callbacks. capture()
 * prefers the application's own window named "settings" and falls back to loading the settings
 * form into a temporary window. The sheet's shot is handed on as the callback of the first, so it
 * is still attempted when the first was missed. The QML engine is held by plain pointer and must
 * live until both are done.
 */
#include "Quillbay/harness/settings_shots.h"

#include <QtQml/qqml.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QWindow>
#include <memory>
#include <string>

#include "Quillbay/base/step_runner.h"
#include "Quillbay/views/settings/session_settings_rules.h"

namespace quillbay::SettingsShots {

namespace {

struct Shot {
  std::string name;
  QSize size;
  QUrl source;
};

// One shot window: made, given 0.9 s to settle, photographed, hidden.
void take(QQmlEngine& engine, const Shot& shot, const std::filesystem::path& folder,
          SnapshotRunner::Done done) {
  std::shared_ptr<QQuickView> view =
      SnapshotRunner::shotWindow(engine, shot.size, true, shot.source);
  if (!view) {
    SnapshotRunner::noteMissed(shot.name, "the view did not load", folder);
    done();
    return;
  }
  // Set before the settling time, so that the picture shows the values; a root with another object
  // name stays as loaded.
  if (QQuickItem* root = view->rootObject(); root && root->objectName() == "connectClaudeSheet") {
    // The sheet's buttons stay inert: its signals are connected to nothing.
    root->setProperty("cli", hookToolPath(QCoreApplication::applicationDirPath()));
    root->setProperty("stable", true);
  }
  // Copied because `shot` is a reference that may be gone when the timer fires.
  const std::string name = shot.name;
  waitThen(0.9, [view, name, folder, done] {
    SnapshotRunner::requestCapture(name, view->winId(), folder, [view, done] {
      view->hide();
      done();
    });
  });
}

// The Settings window itself, opened as the File menu opens it (where it lands and how
// large it is are part of the picture), photographed and closed.
void takeSettingsWindow(QWindow& settings, const std::filesystem::path& folder,
                        SnapshotRunner::Done done) {
  QMetaObject::invokeMethod(&settings, "open");
  // Becomes null if the window is destroyed during the wait or the capture, hence the test in both
  // callbacks.
  QPointer<QWindow> window(&settings);
  waitThen(0.9, [window, folder, done] {
    if (!window) {
      SnapshotRunner::noteMissed("12-settings", "the Settings window went away", folder);
      done();
      return;
    }
    SnapshotRunner::requestCapture("12-settings", window->winId(), folder, [window, done] {
      if (window) window->close();
      done();
    });
  });
}

}  // namespace

void capture(const std::filesystem::path& folder, SnapshotRunner::Done done) {
  QWindow* main = SnapshotRunner::mainWindow();
  QQmlEngine* engine = main ? qmlEngine(main) : nullptr;
  if (!engine) {
    done();
    return;
  }
  const Shot sheet{"12c-connect",
                   {560, 430},
                   QUrl(QStringLiteral("qrc:/qt/qml/Quillbay/qml/sheets/ConnectClaudeSheet.qml"))};
  // Holds its own copy of `sheet`, since it runs after this function has returned when the
  // settings shot has to wait.
  auto next = [engine, sheet, folder, done] { take(*engine, sheet, folder, done); };
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->objectName() == QLatin1String("settings")) {
      takeSettingsWindow(*window, folder, next);
      return;
    }
  }
  const Shot settings{"12-settings",
                      {560, 640},
                      QUrl(QStringLiteral("qrc:/qt/qml/Quillbay/qml/settings/SettingsView.qml"))};
  take(*engine, settings, folder, next);
}

}  // namespace quillbay::SettingsShots
