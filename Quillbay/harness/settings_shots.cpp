#include "Quillbay/harness/settings_shots.h"

#include <QtQml/qqml.h>

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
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
  if (QQuickItem* root = view->rootObject(); root && root->objectName() == "connectClaudeSheet") {
    // The sheet's buttons stay inert: its signals are connected to nothing.
    root->setProperty("cli", hookToolPath(QCoreApplication::applicationDirPath()));
    root->setProperty("stable", true);
  }
  const std::string name = shot.name;
  waitThen(0.9, [view, name, folder, done] {
    SnapshotRunner::requestCapture(name, view->winId(), folder, [view, done] {
      view->hide();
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
  const Shot settings{
      "12-settings", {560, 640}, QUrl(QStringLiteral("qrc:/qt/qml/Quillbay/qml/settings/SettingsView.qml"))};
  const Shot sheet{"12c-connect",
                   {560, 430},
                   QUrl(QStringLiteral("qrc:/qt/qml/Quillbay/qml/sheets/ConnectClaudeSheet.qml"))};
  take(*engine, settings, folder,
       [engine, sheet, folder, done] { take(*engine, sheet, folder, done); });
}

}  // namespace quillbay::SettingsShots
