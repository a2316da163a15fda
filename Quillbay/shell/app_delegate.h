// What the application does around launch: the launch sequence (watchdogs, input
// watching, the main window shown or kept hidden, developer switches), reopening the main
// window when the user launches again, and handing opened links to the model.
// Main thread only.
#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class QWindow;

namespace quillbay {

class AppModel;
class TrayItem;

class AppDelegate : public QObject {
  Q_OBJECT
 public:
  explicit AppDelegate(AppModel& model, QObject* parent = nullptr);
  ~AppDelegate() override;

  // "--launched-at-login" among the arguments: the autostart entry started this launch.
  void noteLoginLaunch();
  bool launchedAtLogin() const { return launchedAtLogin_; }

  // The launch sequence; runs once, from the event loop's first turn.
  void finishLaunching();

  // A later launch asked this one to reopen: shows the main window, restoring it when
  // minimised, raising and activating it.
  void handleReopen();
  // Links handed to the application, in order.
  void openLinks(const QStringList& links);
  // A message of the single-instance channel ("reopen", "open <link>" or "intent <name>").
  void handleMessage(const QString& message);

  // Keeps windowOccluded and input time up to date for the main window (exposure and
  // activation events); installed on it when the window exists.
  void trackMainWindow(QWindow& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showMainWindowIfHidden();

  AppModel& model_;
  bool launchedAtLogin_ = false;
  // A later launch, a link or a shortcut asked for the window: a hidden launch's own
  // closing, still pending, then leaves it open.
  bool windowAsked_ = false;
  QWindow* trackedWindow_ = nullptr;
  std::unique_ptr<TrayItem> tray_;
};

}  // namespace quillbay
