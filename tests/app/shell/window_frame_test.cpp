/*
 * Checks the rules that keep windows within reach on the screen, at two levels. The first tests
 * feed plain rectangles and margins to frameOnScreen and windowMinimum, so unusual screens need no
 * real display. The later ones show real QQuickWindows and run the event loop, because drawing and
 * exposure arrive only after show(). The hooks under test must be in place before that call.
 */
#include "Quillbay/shell/window_frame.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

#include "Quillbay/shell/main_window.h"
#include "Quillbay/shell/screen_fit.h"

namespace quillbay {
namespace {

// An oversized frame is cut to the screen but not below the minimum, then moved just far enough to
// fit. {3000, 2000, 1180, 780} on 1920 x 1200 gets x = 1920 - 1180 = 740 and y = 1200 - 780 = 420.
TEST(FrameOnScreen, KeepsTheWholeFrameOnTheScreenItOverlapsMost) {
  const QRect wide(0, 0, 1920, 1200);
  const QRect right(1920, 0, 1280, 1024);
  const QRect small(0, 0, 1280, 800);
  const QSize minimum(1000, 680);
  struct Case {
    const char* what;
    QRect frame;
    // The first entry is the fallback when the frame overlaps none of them: {9000, 9000} lands on
    // small at 1280 - 1180 = 100 and 800 - 780 = 20.
    QList<QRect> screens;
    // The frame excludes these margins. With 30 at the top, y = -40 becomes 30 rather than 0,
    // which leaves room for the title bar above it.
    QMargins decoration;
    QRect expected;
  } cases[] = {
      {"already on screen", {100, 80, 1180, 780}, {wide}, {}, {100, 80, 1180, 780}},
      {"far off to the lower right", {3000, 2000, 1180, 780}, {wide}, {}, {740, 420, 1180, 780}},
      {"off to the upper left", {-900, -500, 1180, 780}, {wide}, {}, {0, 0, 1180, 780}},
      {"a sliver on screen", {1804, 1160, 1180, 780}, {wide}, {}, {740, 420, 1180, 780}},
      {"larger than the screen shrinks to it", {0, 0, 2400, 1600}, {wide}, {}, {0, 0, 1920, 1200}},
      {"never below the minimum",
       {50, 50, 1180, 780},
       {QRect(0, 0, 800, 600)},
       {},
       {0, 0, 1000, 680}},
      {"mostly on the second screen",
       {2600, 500, 1180, 780},
       {wide, right},
       {},
       {2020, 244, 1180, 780}},
      {"on no screen: the primary",
       {9000, 9000, 1180, 780},
       {small, right},
       {},
       {100, 20, 1180, 780}},
      {"the title bar stays on too",
       {300, -40, 1180, 780},
       {wide},
       {4, 30, 4, 4},
       {300, 30, 1180, 780}},
      {"no screens: as it is", {3000, 2000, 1180, 780}, {}, {}, {3000, 2000, 1180, 780}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(frameOnScreen(c.frame, c.screens, minimum, c.decoration), c.expected) << c.what;
  }
}

// Each side is the smaller of the designed length and the available length less the decoration,
// with a floor of 1: 513 - 30 = 483 replaces 680, and 10 - 30 = -20 becomes 1.
TEST(WindowMinimum, NeverExceedsTheScreensAvailableArea) {
  const QSize designed(1000, 680);
  const QMargins titleBar(0, 30, 0, 0);
  struct Case {
    const char* what;
    QRect available;
    QMargins decoration;
    QSize expected;
  } cases[] = {
      {"a usual screen keeps the designed minimum", {0, 0, 1400, 876}, {}, {1000, 680}},
      {"a 1600 x 1000 screen at 2x", {0, 0, 800, 500}, {}, {800, 500}},
      {"the title bar counts too", {0, 0, 800, 500}, titleBar, {800, 470}},
      {"1920 x 1080 at 200 % with a panel", {0, 27, 960, 513}, titleBar, {960, 483}},
      {"only the height is short", {0, 0, 1280, 600}, {}, {1000, 600}},
      {"an offset screen measures its own size", {1920, 0, 900, 700}, {}, {900, 680}},
      {"no screen known", {}, titleBar, {1000, 680}},
      {"never below one pixel", {0, 0, 10, 10}, {0, 30, 0, 0}, {10, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windowMinimum(designed, c.available, c.decoration), c.expected) << c.what;
  }
}

// The main window stays transparent until its first frame is drawn, then shows whole.
TEST(RevealOnFirstFrame, TransparentUntilTheFirstFrameIsDrawn) {
  QQuickWindow window;
  window.resize(200, 100);
  MainWindow::revealOnFirstFrame(window);
  EXPECT_EQ(window.opacity(), 0);
  window.show();
  // The frame is drawn from the event loop, so the wait has to keep it running; a plain check here
  // would come too early.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.opacity() == 1; }));
}

// Every titled window, a sheet or Settings larger than the screen or opened above its top,
// is shrunk (its minimum too) and moved until it lies inside the screen's available area;
// a panel (the pill, frameless) is left where it is.
TEST(ScreenFit, WindowsLargerThanTheScreenOrOffItAreFittedWhenShown) {
  ScreenFit::install();
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* what;
    QRect geometry;
    QSize minimum;
  } cases[] = {
      {"a sheet twice the screen", {0, 0, available.width() + 840, available.height() + 700}, {}},
      {"fixed larger than the screen",
       {0, 0, available.width() + 20, available.height() + 100},
       {available.width() + 20, available.height() + 100}},
      {"Settings above the top", {40, available.y() - 80, 480, 300}, {}},
  };
  for (const auto& c : cases) {
    QQuickWindow window;
    window.setFlags(Qt::Dialog);
    // A default QSize is -1 by -1 and counts as empty, so those cases set no minimum.
    if (!c.minimum.isEmpty()) window.setMinimumSize(c.minimum);
    window.setGeometry(c.geometry);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window)) << c.what;
    // frameGeometry includes the title bar and borders, so content that fits with its title bar
    // off the top would still fail.
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << c.what << ": " << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    EXPECT_LE(window.minimumWidth(), available.width()) << c.what;
    EXPECT_LE(window.minimumHeight(), available.height()) << c.what;
  }

  QQuickWindow panel;
  panel.setFlags(Qt::Tool | Qt::FramelessWindowHint);
  // Wider than the screen on purpose: a fitted panel would lose the extra 300 pixels and fail the
  // comparison below.
  const QRect wide(0, 0, available.width() + 300, 40);
  panel.setGeometry(wide);
  panel.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
  EXPECT_EQ(panel.geometry(), wide);
}

}  // namespace
}  // namespace quillbay
