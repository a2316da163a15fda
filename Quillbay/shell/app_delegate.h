// What the application does around launch: the launch sequence (watchdogs, input
// watching, the main window shown or kept hidden, developer switches), reopening the main
// window when the user launches again, and handing opened links to the model.
// Main thread only.
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

#include "Quillbay/base/launch_options.h"

class QWindow;

namespace quillbay {

class AppModel;
class TrayItem;

class AppDelegate : public QObject {
  Q_OBJECT
 public:
  // `options`: the launch's switches ("--front", "--start-hidden", "--launched-at-login").
  explicit AppDelegate(AppModel& model, LaunchOptions options = {}, QObject* parent = nullptr);
  ~AppDelegate() override;

  // "--launched-at-login" among the switches: the autostart entry started this launch.
  bool launchedAtLogin() const { return options_.launchedAtLogin; }

  // Developer runs hooked into the launch sequence by main(): `launchStarting` runs first
  // (the stall watch), `launchFinished` last (the screenshot harness). Either may be empty.
  std::function<void()> launchStarting;
  std::function<void()> launchFinished;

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
  LaunchOptions options_;
  // A later launch, a link or a shortcut asked for the window: a hidden launch's own
  // closing, still pending, then leaves it open.
  bool windowAsked_ = false;
  QWindow* trackedWindow_ = nullptr;
  std::unique_ptr<TrayItem> tray_;
};

}  // namespace quillbay
