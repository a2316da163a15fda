/*
 * Plays the capture script on a hand-moved clock and checks it by the files it leaves in a
 * temporary folder. A shot is a handshake: the runner writes a .req file holding a window id, a
 * capturer deletes it once served, and the runner's next look at the folder ends the wait. Tests
 * act as the capturer by hand or through a polling fake that also notes the model's state. Shots
 * that cannot be taken become lines in missed.txt. Nothing moves on until a test advances the
 * clock, so windows, launch arguments and findings must be in place before that.
 */
#include "Quillbay/harness/snapshot_runner.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickWindow>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quillbay/base/launch_options.h"
#include "Quillbay/harness/shot_files.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/shell/quillbay_app.h"
#include "core/platform/atomic_file.h"
#include "core/platform/defaults.h"
#include "tests/app/support/manual_scheduler.h"
#include "tests/support/recipe_fixtures.h"
#include "tests/support/scoped_launch_arguments.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  return platform::readFile(path).value_or("<none>");
}

// The folder must be an argument of its own: "--snapshots=/tmp/x" gives nothing, and neither does
// a switch at the end of the line. When the switch comes twice the first folder wins, and a
// relative one is resolved against the current directory.
TEST(SnapshotRunnerDirectory, FirstFolderAfterTheSwitchOnly) {
  struct Case {
    std::vector<std::string> args;
    std::optional<fs::path> expected;
  } cases[] = {
      {{"quillbay"}, std::nullopt},
      {{"quillbay", "--demo", "--snapshots"}, std::nullopt},
      {{"quillbay", "--snapshots", "/tmp/shots"}, fs::path("/tmp/shots")},
      {{"quillbay", "--snapshots", "/tmp/a", "--snapshots", "/tmp/b"}, fs::path("/tmp/a")},
      {{"quillbay", "--snapshots=/tmp/x"}, std::nullopt},
      {{"quillbay", "--snapshots", "rel"}, fs::current_path() / "rel"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SnapshotRunner::directory(LaunchOptions::parse(c.args)), c.expected)
        << c.args.back();
  }
}

// A harness folder, a manual clock and a model of the test's own.
class ShotTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so home_ has to stay above folder_, which is
  // taken from it here.
  ShotTest() : folder_(home_.folder("shots")) {}

  // The switches the test launched with; `scan` false as with "--no-scan".
  static LaunchOptions launched(bool scan) {
    // Reads the launch arguments at the time of the call, so a test sets its ScopedLaunchArguments
    // first. The scan setting is then overwritten, which is why no test has to pass "--no-scan".
    auto options = LaunchOptions::parse(platform::launchArguments());
    options.noScan = !scan;
    return options;
  }

  // A shown QML window that the harness takes for the main window.
  std::unique_ptr<QQuickWindow> mainWindow() {
    // The caller owns the window and must hold it through every advance of the clock: once it is
    // destroyed there is no main window left to find.
    auto window = std::make_unique<QQuickWindow>();
    window->setObjectName("main");
    window->setTitle("Quillbay");
    window->setColor(Qt::darkGreen);
    // The height has to exceed 200, or the runner would not accept the window as the main one.
    window->resize(400, 300);
    window->show();
    return window;
  }

  test::TempHome home_;
  fs::path folder_;
  // The runner's calls take no scheduler, yet their waits run out only as this one is advanced.
  testing::ManualScheduler scheduler_;
  AppModel model_;
  bool done_ = false;
};

TEST_F(ShotTest, ServedRequestEndsTheWaitAndCaptureRendersNothing) {
  auto window = mainWindow();
  auto request = folder_ / "0-home.req";
  SnapshotRunner::capture(model_, "0-home", folder_, [this] { done_ = true; });
  // The request is written during the call itself, before the clock moves, and holds the window's
  // native id in decimal.
  ASSERT_EQ(contents(request), std::to_string(window->winId()));
  scheduler_.after(1.0, [&] { fs::remove(request); });  // the capturer

  // Looks fall on multiples of 0.15 s. The one at 0.9 s still sees the request, the deletion comes
  // at 1.0 s, and the look at 1.05 s is the first to notice it.
  scheduler_.advance(1.0);
  EXPECT_FALSE(done_);
  scheduler_.advance(0.15);  // the next look finds it gone
  EXPECT_TRUE(done_);
  // This capturer only deletes the request, so a picture here would mean that the runner had
  // rendered one although it was served.
  EXPECT_FALSE(fs::exists(folder_ / "0-home.png"));
  EXPECT_FALSE(fs::exists(folder_ / "missed.txt"));
}

// Both waits run side by side on the same clock, and neither request is served. They differ in
// what happens at the time limit: capture has a window it can render itself, while requestCapture
// was given nothing but a number.
TEST_F(ShotTest, UnservedRequestCaptureRendersTheWindowRequestCaptureKeepsTheRequest) {
  auto window = mainWindow();
  bool requestDone = false;
  SnapshotRunner::capture(model_, "2-overview", folder_, [this] { done_ = true; });
  SnapshotRunner::requestCapture("9b-menubar", 4242, folder_, [&] { requestDone = true; });

  // The two checks, at 8.9 s and 9.1 s, stand on either side of the limit, so rounding in sixty
  // summed steps cannot tip them.
  scheduler_.advance(8.9);
  EXPECT_FALSE(done_);
  EXPECT_FALSE(requestDone);
  scheduler_.advance(0.2);  // 60 looks 0.15 s apart: 9 s
  ASSERT_TRUE(done_);
  ASSERT_TRUE(requestDone);

  // The unserved request is withdrawn once the runner has made the picture itself.
  EXPECT_FALSE(fs::exists(folder_ / "2-overview.req"));
  QImage picture(QString::fromStdString((folder_ / "2-overview.png").string()));
  ASSERT_FALSE(picture.isNull());
  // The picture is measured in device pixels: at a ratio of 2 the 400 x 300 window gives 800 x
  // 600.
  EXPECT_EQ(picture.size(), window->size() * window->devicePixelRatio());

  EXPECT_EQ(contents(folder_ / "9b-menubar.req"), "4242");
  EXPECT_FALSE(fs::exists(folder_ / "9b-menubar.png"));
}

TEST_F(ShotTest, MissedShotsAreLoggedOneLineEach) {
  // No main window at all, then no sheet on a main window that has none.
  SnapshotRunner::capture(model_, "0-home", folder_, [this] { done_ = true; });
  // A missing main window is given up after 0.8 s, long before the 9 s allowed for an unserved
  // request. The callback still runs, so a script can go on to its next shot.
  scheduler_.advance(0.79);
  EXPECT_FALSE(fs::exists(folder_ / "missed.txt"));
  scheduler_.advance(0.01);
  ASSERT_TRUE(done_);
  EXPECT_EQ(contents(folder_ / "missed.txt"), "0-home: no main window\n");
  // Without a window there is no id to ask for, so no request may be left behind.
  EXPECT_FALSE(fs::exists(folder_ / "0-home.req"));

  auto window = mainWindow();
  // Still true from the first shot; left so, it would say nothing about the second.
  done_ = false;
  SnapshotRunner::captureSheet("14-sessions", folder_, [this] { done_ = true; });
  scheduler_.advance(2.9);
  EXPECT_FALSE(done_);
  scheduler_.advance(0.1);  // 20 tries 0.15 s apart
  ASSERT_TRUE(done_);
  // Writes its line at once, without the clock, and adds it after those already there.
  SnapshotRunner::noteMissed("15-plan", "sheet never attached", folder_);
  EXPECT_EQ(contents(folder_ / "missed.txt"),
            "0-home: no main window\n"
            "14-sessions: sheet never attached\n"
            "15-plan: sheet never attached\n");
}

TEST_F(ShotTest, SheetShotRequestsTheAttachedSheet) {
  auto window = mainWindow();
  QQuickWindow sheet;
  SnapshotRunner::captureSheet("9-confirm", folder_, [this] { done_ = true; });
  // The tries at 0.15 s and 0.3 s find nothing. The property is set after them, the try at 0.45 s
  // writes the request, and the look at 0.6 s finds it gone.
  scheduler_.advance(0.3);  // the sheet attaches after two tries
  // This property on the main window is the only link between the two windows.
  window->setProperty("attachedSheet", QVariant::fromValue<QObject*>(&sheet));
  scheduler_.advance(0.15);
  EXPECT_EQ(contents(folder_ / "9-confirm.req"), std::to_string(sheet.winId()));
  fs::remove(folder_ / "9-confirm.req");
  scheduler_.advance(0.15);
  EXPECT_TRUE(done_);
  EXPECT_FALSE(fs::exists(folder_ / "missed.txt"));
}

// A capturer that serves every request within 0.1 s and notes what the window showed.
struct FakeCapturer {
  // What the app showed when a request was found, which lets a test check the page behind a
  // picture and not just its name.
  struct Shot {
    std::string name;
    std::string section;
    std::set<std::string> expanded;
    QSize size;
    bool welcome = false;
  };

  FakeCapturer(testing::ManualScheduler& scheduler, fs::path folder, AppModel& model,
               QWindow& window)
      : scheduler(scheduler), folder(std::move(folder)), model(model), window(window) {
    // The first look happens here, and each look books the next one. The booked callback holds
    // `this`, so the capturer must stay alive and in place as long as the clock is advanced.
    look();
  }
  void look() {
    for (const auto& entry : fs::directory_iterator(folder)) {
      // missed.txt and any pictures lie in the same folder and must stay there.
      if (entry.path().extension() != ".req") continue;
      // The state is noted in the same pass that finds the request, before the clock can let the
      // script turn to another page.
      shots.push_back({entry.path().stem().string(),
                       std::string(PageInfo::rawValue(model.navigation().section())),
                       model.navigation().expanded(), window.size(),
                       model.navigation().showWelcome()});
      fs::remove(entry.path());
    }
    // Being shorter than the runner's 0.15 s between looks, this serves a request before the limit
    // comes anywhere near.
    scheduler.after(0.1, [this] { look(); });
  }

  testing::ManualScheduler& scheduler;
  fs::path folder;
  AppModel& model;
  QWindow& window;
  std::vector<Shot> shots;
};

// The id names both the recipe and its paths, so findings with different ids never share an item.
// Without an item the finding exists but offers nothing to tick.
Finding findingOf(std::string id, Safety safety, bool withItem) {
  Recipe recipe = test::contentsRecipe(id, {"~/Library/Caches/" + id});
  recipe.safety = safety;
  std::vector<FindingItem> items;
  if (withItem) items.push_back(test::itemAt("/home/x/" + id));
  return Finding(std::move(recipe), std::move(items));
}

TEST_F(ShotTest, ScriptTakesHomeThenEveryPageInOrderAndEnds) {
  test::ScopedLaunchArguments args({"quillbay", "--snapshots", folder_.string()});
  auto window = mainWindow();
  // The home shot is taken on whatever page is open; starting on history shows that the script
  // does not switch first.
  model_.navigation().setSection(Page::history);
  // Only one finding should be unfolded for the cleanup shot: the first that is safe and has
  // items. "review" fails on safety, "empty" on items, and "second-safe" comes too late.
  model_.scan().setFindings(
      {findingOf("review", Safety::review, true), findingOf("empty", Safety::safe, false),
       findingOf("first-safe", Safety::safe, true), findingOf("second-safe", Safety::safe, true)});
  FakeCapturer capturer(scheduler_, folder_, model_, *window);
  SnapshotRunner::runScript(model_, folder_, launched(true), [this] { done_ = true; });
  scheduler_.advance(1.1);
  EXPECT_TRUE(capturer.shots.empty());  // the first shot waits 1.2 s
  // Ample for the whole script, including two sheets that are each waited for 3 s in vain.
  scheduler_.advance(60);
  ASSERT_TRUE(done_);

  std::vector<std::string> names;
  for (const auto& shot : capturer.shots) names.push_back(shot.name);
  EXPECT_EQ(names, (std::vector<std::string>{"0-home", "1-scanning", "2-overview", "3-cleanup", "4-ai",
                                             "5-projects", "6-protection", "7-space", "8-growth",
                                             "9-apps", "10-history", "11-disk",
                                             "8b-duplicates"}));
  // Stops the test before the fixed indexes below could reach past the end.
  ASSERT_EQ(capturer.shots.size(), 13u);
  EXPECT_EQ(capturer.shots[0].section, "history");
  EXPECT_EQ(capturer.shots[3].section, "cleanup");
  EXPECT_EQ(capturer.shots[3].expanded, std::set<std::string>{"first-safe"});
  // The finding unfolded for the cleanup page is folded again before the next shot.
  EXPECT_EQ(capturer.shots[4].expanded, std::set<std::string>{});
  EXPECT_EQ(capturer.shots[11].section, "disk");
  // The duplicates shot comes after the tour, on the space page, even with no duplicates.
  EXPECT_EQ(capturer.shots[12].section, "space");
  EXPECT_EQ(model_.navigation().spaceTab(), "Duplicates");
  // Without the root view no sheet attaches: the session review is missed, and so is the
  // clean confirmation, for which the safe items were ticked as nothing was.
  EXPECT_EQ(contents(folder_ / "missed.txt"),
            "14-sessions: sheet never attached\n9-confirm: sheet never attached\n");
  EXPECT_FALSE(model_.clean().tickedIds().empty());
}

// With ticked items the tour ends on the clean confirmation, photographed as a sheet over
// the cleanup page and put away.
TEST_F(ShotTest, TickedItemsAddTheConfirmationSheetAfterThePages) {
  test::ScopedLaunchArguments args({"quillbay", "--snapshots", folder_.string()});
  auto window = mainWindow();
  QQuickWindow sheet;
  // Plays the root view's part: the sheet is attached while the model's flag is set and detached
  // when it is cleared. The handler refers to local objects, so the flag must not change after
  // they are gone.
  QObject::connect(&model_.clean(), &CleanState::showCleanSheetChanged, [&] {
    window->setProperty("attachedSheet", QVariant::fromValue<QObject*>(
                                             model_.clean().showCleanSheet() ? &sheet : nullptr));
  });
  model_.scan().setFindings(
      {findingOf("review", Safety::review, true), findingOf("first-safe", Safety::safe, true)});
  // Index 1 is "first-safe", ticked before the script starts.
  model_.review().toggleItem(model_.scan().findings()[1].items[0].id);
  ASSERT_EQ(model_.clean().tickedIds().size(), 1u);
  FakeCapturer capturer(scheduler_, folder_, model_, *window);
  SnapshotRunner::runScript(model_, folder_, launched(false), [this] { done_ = true; });
  scheduler_.advance(60);
  ASSERT_TRUE(done_);

  // Without a scan there is no "1-scanning", so "11-disk" moves from index 11 to 10. The
  // confirmation at the end brings the count back to 13.
  ASSERT_EQ(capturer.shots.size(), 13u);
  EXPECT_EQ(capturer.shots[10].name, "11-disk");
  EXPECT_EQ(capturer.shots[11].name, "8b-duplicates");
  EXPECT_EQ(capturer.shots[12].name, "9-confirm");
  EXPECT_EQ(capturer.shots[12].section, "cleanup");
  EXPECT_FALSE(model_.clean().showCleanSheet());
  // Only the session review, which this window never attaches, is missed.
  EXPECT_EQ(contents(folder_ / "missed.txt"), "14-sessions: sheet never attached\n");
}

// Findings of which none can be ticked safely open no sheet: the picture is noted as missed.
TEST_F(ShotTest, NothingToTickNotesTheConfirmationAsMissed) {
  test::ScopedLaunchArguments args({"quillbay", "--snapshots", folder_.string()});
  auto window = mainWindow();
  model_.scan().setFindings({findingOf("review", Safety::review, true)});
  FakeCapturer capturer(scheduler_, folder_, model_, *window);
  SnapshotRunner::runScript(model_, folder_, launched(false), [this] { done_ = true; });
  scheduler_.advance(60);
  ASSERT_TRUE(done_);
  // The script does not tick a review item on its own. The logged reason therefore differs from
  // that of a sheet which was asked for and never attached.
  EXPECT_TRUE(model_.clean().tickedIds().empty());
  EXPECT_EQ(contents(folder_ / "missed.txt"),
            "14-sessions: sheet never attached\n"
            "9-confirm: nothing could be ticked for the clean sheet\n");
}

TEST_F(ShotTest, AShownWelcomeIsPhotographedFirstThenPutAway) {
  test::ScopedLaunchArguments args({"quillbay", "--snapshots", folder_.string(), "--welcome"});
  auto window = mainWindow();
  model_.navigation().setShowWelcome(true);
  FakeCapturer capturer(scheduler_, folder_, model_, *window);
  SnapshotRunner::runScript(model_, folder_, launched(false), [this] { done_ = true; });
  scheduler_.advance(60);
  ASSERT_TRUE(done_);
  // Twelve shots without a scan, plus the welcome.
  ASSERT_EQ(capturer.shots.size(), 13u);
  EXPECT_EQ(capturer.shots[0].name, "0w-welcome");
  EXPECT_TRUE(capturer.shots[0].welcome);
  EXPECT_EQ(capturer.shots[1].name, "0-home");
  EXPECT_FALSE(capturer.shots[1].welcome);
  EXPECT_FALSE(model_.navigation().showWelcome());
}

TEST_F(ShotTest, MinSizeShrinksForTheRunThenRestoresAndSavesTheFrame) {
  test::ScopedLaunchArguments args({"quillbay", "--snapshots", folder_.string(), "--min-size"});
  auto window = mainWindow();
  // The run uses the window's own minimum, so 1180 x 780 has to shrink to exactly this size.
  window->setMinimumSize(QSize(1000, 680));
  window->setGeometry(30, 40, 1180, 780);
  FakeCapturer capturer(scheduler_, folder_, model_, *window);
  SnapshotRunner::runScript(model_, folder_, launched(false), [this] { done_ = true; });
  scheduler_.advance(60);
  ASSERT_TRUE(done_);
  // No scan, no welcome and no findings to confirm leave the plain twelve shots.
  ASSERT_EQ(capturer.shots.size(), 12u);
  for (const auto& shot : capturer.shots) EXPECT_EQ(shot.size, QSize(1000, 680)) << shot.name;
  EXPECT_EQ(window->geometry(), QRect(30, 40, 1180, 780));
  // The stored frame reads x, y, width, height and must be the restored one; saving the shrunk
  // size would carry it beyond the run.
  auto saved = platform::DefaultsStore::standard().object(kMainWindowFrameKey);
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, "30 40 1180 780");
}

// Either the object name "main" or the exact title "Quillbay" will do, but "Quillbay Settings"
// will not. The height limit is exclusive: 200 fails and 201 passes. The windows are never shown,
// so visibility plays no part.
TEST(SnapshotRunnerMainWindow, NeedsANameNoPanelQmlContentAndHeightOver200) {
  struct Case {
    const char* what;
    QString objectName;
    QString title;
    Qt::WindowType type;
    bool quick;
    int height;
    bool found;
  } cases[] = {
      {"identifier main, 200 tall", "main", "", Qt::Window, true, 200, false},
      {"identifier main, 201 tall", "main", "", Qt::Window, true, 201, true},
      {"tool window titled Quillbay", "", "Quillbay", Qt::Tool, true, 500, false},
      {"titled Quillbay", "", "Quillbay", Qt::Window, true, 500, true},
      {"no QML content", "main", "Quillbay", Qt::Window, false, 500, false},
      {"other name", "settings", "Quillbay Settings", Qt::Window, true, 500, false},
  };
  for (const auto& c : cases) {
    // Each window is destroyed at the end of its round, so a later case cannot find an earlier
    // one.
    std::unique_ptr<QWindow> window =
        c.quick ? std::make_unique<QQuickWindow>() : std::make_unique<QWindow>();
    window->setObjectName(c.objectName);
    window->setTitle(c.title);
    window->setFlags(c.type);
    window->resize(600, c.height);
    EXPECT_EQ(SnapshotRunner::mainWindow() == window.get(), c.found) << c.what;
  }
}

TEST(SnapshotRunnerShotWindow, PlacedAt80FittedToItsContentWhenAsked) {
  test::TempHome home;
  auto qml = home.file("Content.qml",
                       "import QtQuick\nRectangle { implicitWidth: 123; "
                       "implicitHeight: 45; color: \"red\" }\n");
  // Declared before the windows so that it is destroyed after them, as their content depends on
  // it.
  QQmlEngine engine;
  auto url = QUrl::fromLocalFile(QString::fromStdString(qml.string()));

  // The last argument asks for fitting, so the content's implicit 123 x 45 replaces the 320 x 330
  // passed in. The `false` drops the window frame.
  auto fitted = SnapshotRunner::shotWindow(engine, {320, 330}, false, url, true);
  ASSERT_TRUE(fitted);
  EXPECT_EQ(fitted->size(), QSize(123, 45));
  EXPECT_EQ(fitted->position(), QPoint(80, 80));
  EXPECT_TRUE(fitted->flags() & Qt::FramelessWindowHint);

  // Same content without fitting: the requested size stands although the content is smaller.
  auto titled = SnapshotRunner::shotWindow(engine, {560, 640}, true, url);
  ASSERT_TRUE(titled);
  EXPECT_EQ(titled->size(), QSize(560, 640));
  EXPECT_FALSE(titled->flags() & Qt::FramelessWindowHint);
  EXPECT_NE(titled->title(), QString("Quillbay"));  // never taken for the main window

  // Rectangle has no such property, so the QML fails to load and the result is null rather than an
  // empty window.
  auto broken = home.file("Broken.qml", "import QtQuick\nRectangle { nonsense: 1 }\n");
  EXPECT_FALSE(SnapshotRunner::shotWindow(
      engine, {10, 10}, false, QUrl::fromLocalFile(QString::fromStdString(broken.string()))));
}

}  // namespace
}  // namespace quillbay
