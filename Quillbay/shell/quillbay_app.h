// The top of the application: the one model, the delegate, the main window and the
// settings window loaded from QML, and the menu commands (which QML declares and which
// call the model). Construction follows the launch order: the model exists before any
// window. Main thread only.
#pragma once

#include <QObject>
#include <memory>

class QQmlApplicationEngine;
class QQmlEngine;
class QRect;
class QWindow;

namespace quillbay {

class AppDelegate;
class AppModel;
struct LaunchOptions;

class QuillbayApp : public QObject {
  Q_OBJECT
 public:
  // `options`: the launch's switches, handed to the delegate.
  explicit QuillbayApp(const LaunchOptions& options);
  ~QuillbayApp() override;

  AppModel& model() { return model_; }
  AppDelegate& delegate() { return *delegate_; }
  QQmlApplicationEngine& engine() { return *engine_; }

  // Loads the QML scenes (main window hidden until the launch sequence shows it); false when
  // the main QML failed to load.
  bool loadScenes();

 private:
  AppModel& model_;
  std::unique_ptr<AppDelegate> delegate_;
  std::unique_ptr<QQmlApplicationEngine> engine_;
};

// Lets the engine find the "Quillbay" module in the resources (Qt 6.4 does not look there)
// and gives it the application icons ("image://appicon/…").
void addQmlModulePath(QQmlEngine& engine);

// The key under which the main window's frame is kept in the user defaults.
inline constexpr const char* kMainWindowFrameKey = "NSWindow Frame main";

// Saves a window frame under kMainWindowFrameKey as "x y width height".
void saveWindowFrame(const QRect& frame);

// Restores the window's saved frame (when it is at least the minimum size) onto a screen
// (frameOnScreen) and saves it again whenever it moves or is resized.
void keepWindowFrame(QWindow& window);

// Keeps the window's minimum size, and its size, within the available area of the screen
// it is on, now and whenever it moves to another screen.
void fitMinimumToScreen(QWindow& window);

}  // namespace quillbay
