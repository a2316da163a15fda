#include "Quillbay/shell/app_delegate.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

#include "Quillbay/model/app_model.h"
#include "Quillbay/shell/main_window.h"
#include "tests/app/support/manual_scheduler.h"

namespace quillbay {
namespace {

// Reaches the delegate's event filter, which the application installs on itself.
class FilterProbe : public AppDelegate {
 public:
  using AppDelegate::AppDelegate;
  using AppDelegate::eventFilter;
};

TEST(AppDelegate, UserInputIsNotedAndPassedOn) {
  testing::ManualScheduler clock;
  AppModel model;
  FilterProbe delegate(model);
  QPointF at(10, 10);
  QMouseEvent left(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, {});
  QMouseEvent right(QEvent::MouseButtonPress, at, at, Qt::RightButton, Qt::RightButton, {});
  QMouseEvent middle(QEvent::MouseButtonPress, at, at, Qt::MiddleButton, Qt::MiddleButton, {});
  QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, {});
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, {});
  QWheelEvent wheel(at, at, {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
  QEvent resize(QEvent::Resize);

  struct Case {
    QEvent* event;
    bool counts;
  } cases[] = {{&left, true}, {&right, true}, {&middle, false}, {&move, true},
               {&key, true},  {&wheel, true}, {&resize, false}};
  for (const auto& c : cases) {
    clock.advance(5);
    auto before = model.pill().lastInput();
    EXPECT_FALSE(delegate.eventFilter(nullptr, c.event)) << "every event is passed on";
    EXPECT_EQ(model.pill().lastInput() != before, c.counts) << c.event->type();
  }
}

TEST(AppDelegate, ALoginLaunchIsToldByItsSwitch) {
  AppModel model;
  for (bool atLogin : {false, true}) {
    std::vector<std::string> args{"quillbay"};
    if (atLogin) args.push_back("--launched-at-login");
    AppDelegate delegate(model, LaunchOptions::parse(args));
    EXPECT_EQ(delegate.launchedAtLogin(), atLogin);
  }
}

TEST(AppDelegate, AReopenBringsTheWindowForwardHoweverItIsShown) {
  struct Case {
    const char* what;
    bool shown;
    bool minimised;
  } cases[] = {{"closed", false, false}, {"shown", true, false}, {"minimised", true, true}};
  for (const auto& c : cases) {
    QWindow window;
    window.setObjectName("main");
    if (c.shown) window.show();
    if (c.minimised) window.setWindowStates(Qt::WindowMinimized);
    AppModel model;
    int calls = 0;
    model.bringMainWindowForward = [&] {
      ++calls;
      return MainWindow::bringForward();
    };
    AppDelegate delegate(model);
    delegate.handleMessage("reopen");
    EXPECT_EQ(calls, 1) << c.what;
    EXPECT_TRUE(window.isVisible()) << c.what;
    EXPECT_FALSE(window.windowStates() & Qt::WindowMinimized) << c.what;
  }
}

// The hooks main() fills for the developer runs: the stall watch's first, the screenshot
// harness's last; neither is required.
TEST(AppDelegate, TheLaunchHooksRunFirstAndLast) {
  testing::ManualScheduler clock;
  AppModel model;
  std::vector<std::string> calls;
  {
    AppDelegate delegate(model);
    delegate.finishLaunching();  // no hooks: nothing to call
  }
  AppDelegate delegate(model);
  delegate.launchStarting = [&] { calls.push_back("starting"); };
  delegate.launchFinished = [&] { calls.push_back("finished"); };
  delegate.finishLaunching();
  EXPECT_EQ(calls, (std::vector<std::string>{"starting", "finished"}));
}

// The launch starts the pill's idle watch, except in the scripted runs (the screenshot
// harness, the tour), whose pictures want the pill as the script leaves it.
TEST(AppDelegate, ScriptedRunsKeepThePillAwake) {
  struct Case {
    std::vector<std::string> args;
    bool goesIdle;
  } cases[] = {
      {{"quillbay"}, true},
      {{"quillbay", "--snapshots", "/nonexistent/out"}, false},
      {{"quillbay", "--tour", "/nonexistent/out"}, false},
  };
  for (const auto& c : cases) {
    testing::ManualScheduler clock;
    AppModel model;
    AppDelegate delegate(model, LaunchOptions::parse(c.args));
    delegate.finishLaunching();
    clock.advance(60);
    EXPECT_EQ(model.pill().idleStill(), c.goesIdle) << c.args.back();
  }
}

// A second launch can reach a hidden launch before that launch has put its window away:
// the window it asked for stays.
TEST(AppDelegate, AHiddenLaunchKeepsTheWindowALaterLaunchAskedFor) {
  for (bool asked : {false, true}) {
    testing::ManualScheduler clock;
    QWindow window;
    window.setObjectName("main");
    window.show();
    AppModel model;
    model.bringMainWindowForward = [] { return MainWindow::bringForward(); };
    AppDelegate delegate(model, LaunchOptions::parse({"quillbay", "--start-hidden"}));
    delegate.finishLaunching();
    if (asked) delegate.handleMessage("reopen");
    clock.advance(1);
    EXPECT_EQ(window.isVisible(), asked) << (asked ? "asked" : "not asked");
  }
}

// "--front" brings the main window forward however it was put away: a minimised window
// comes back, shown and raised.
TEST(AppDelegate, FrontBringsBackAWindowPutAway) {
  testing::ManualScheduler clock;
  QWindow window;
  window.setObjectName("main");
  window.showMinimized();
  AppModel model;
  int broughtForward = 0;
  model.bringMainWindowForward = [&] {
    ++broughtForward;
    return MainWindow::bringForward();
  };
  AppDelegate delegate(model, LaunchOptions::parse({"quillbay", "--front"}));
  delegate.finishLaunching();
  clock.advance(1);
  EXPECT_EQ(broughtForward, 1);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.windowStates() & Qt::WindowMinimized);
}

}  // namespace
}  // namespace quillbay
