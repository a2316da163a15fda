// The apps page's model work on a temporary home: reading the applications once at a time,
// and uninstalling through a fake uninstaller that removes what it "moves", giving each
// outcome's activity line and pill with its time; the quit and the pause before the move,
// and a sheet gone before the move ends.
#include <QObject>
#include <atomic>
#include <fstream>
#include <memory>

#include "Quillbay/model/activity_log.h"
#include "core/vocabulary/byte_format.h"
#include "Quillbay/model/apps_work.h"
#include "Quillbay/demo/demo_core_services.h"
#include "tests/app/support/model_fixture.h"
#include "tests/app/support/operations_fixture.h"
#include "tests/app/support/space_nodes.h"
#include "tests/support/flatpak_fixtures.h"

namespace quillbay::testing {
namespace {

// A test scripts the uninstall through `refusals` and `moveBundle`, which must be set before it
// calls `uninstall` or `moveToTrash`. `list` first brings the application into the model through a
// scan of the scripted services, so there is an entry to lose. The outcome is then read from four
// places: the model's list, the newest log line, the pill and the temporary home. Pauses and pill
// times pass by advancing `scheduler`.
class AppsWorkTest : public OperationsFixture {
 protected:
  void SetUp() override {
    // Whatever has no entry in `refusals` is really deleted from the temporary home, so the disk
    // agrees with the map handed back.
    core.uninstaller = [this](const InstalledApp& app,
                                  const std::vector<FindingItem>& picked) {
      ++uninstalls;
      std::map<std::string, std::string> failures = refusals;
      // The bundle can stay for two reasons: a refusal, which the returned map reports, or
      // `moveBundle` being off, which no failure mentions.
      if (!failures.contains(app.url.string()) && moveBundle) std::filesystem::remove_all(app.url);
      for (const FindingItem& item : picked) {
        if (item.url && !failures.contains(*item.url)) std::filesystem::remove_all(*item.url);
      }
      return failures;
    };
    core.quitter = [this](const InstalledApp&) {
      // Quits count only while no uninstall has begun, so a count of 1 proves the order as well as
      // the call. A quit asked for after the move would leave the count at 0.
      if (uninstalls.load() == 0) ++quitsBeforeMove;
    };
  }

  std::filesystem::path makeFile(const std::string& relative) {
    auto path = home.home() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
    return path;
  }
  // The bundle is a real folder, since the outcome depends on whether it still exists afterwards.
  // `bytes` is only the size the model is told; nothing of that size is written.
  InstalledApp makeApp(std::int64_t bytes) {
    InstalledApp app;
    app.url = home.home() / "Applications/Figma.app";
    std::filesystem::create_directories(app.url / "Contents");
    app.name = "Figma";
    app.bundleID = "com.figma.Desktop";
    app.bytes = bytes;
    return app;
  }
  // The id is the file's path, the same key the fake uninstaller looks up in `refusals`. The file
  // holds one byte whatever `bytes` says, so expected totals come from the argument.
  FindingItem leftover(const std::string& relative, std::int64_t bytes) {
    FindingItem item;
    item.url = makeFile(relative);
    item.id = *item.url;
    item.label = relative;
    item.bytes = bytes;
    return item;
  }
  // Runs one uninstall to its report.
  std::map<std::string, std::string> uninstall(const InstalledApp& app,
                                               std::vector<FindingItem> picked) {
    std::optional<std::map<std::string, std::string>> result;
    // Declared after `result`, so it is destroyed first and the callback's receiver never outlives
    // the variable the callback writes to.
    QObject receiver;
    work.uninstall(app, std::move(picked), &receiver,
                                [&](auto failures) { result = std::move(failures); });
    EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
    // If the wait timed out, the expectation above has already failed the test, and the empty map
    // merely avoids reading an unset optional. An empty map alone would otherwise look like full
    // success.
    return result.value_or(std::map<std::string, std::string>{});
  }
  void list(std::vector<InstalledApp> installed) {
    listed = std::move(installed);
    core.installed.set({listed});
    work.scanApps();
    // A failed ASSERT returns from this helper only; the calling test carries on with whatever the
    // list then holds.
    ASSERT_TRUE(waitFor([&] { return !apps.appsPhase().isRunning(); }));
  }
  // Entries are newest first, so the front is the latest outcome. There must be at least one
  // entry.
  ActivityEntry lastLine() { return log.entries().front(); }
  // Whether the pill shows `activity` just before `seconds` and no longer just after.
  void expectFlashFor(const PillActivity& activity, double seconds) {
    EXPECT_EQ(pillState.activity(), activity);
    scheduler.advance(seconds - 0.1);
    EXPECT_EQ(pillState.activity(), activity);
    scheduler.advance(0.2);
    EXPECT_NE(pillState.activity(), activity);
  }

  // Built over the fixture's own state objects, which the base class has already made. The demo
  // test replaces `services.core` after this point and relies on the change being seen here.
  AppsWork work{apps, scan, pill, monitor, services};
  // Atomic because the fakes can be called from a pool thread while the test's thread reads the
  // counts.
  std::atomic<int> uninstalls = 0;
  std::atomic<int> quitsBeforeMove = 0;
  bool moveBundle = true;
  std::map<std::string, std::string> refusals;
  std::vector<InstalledApp> listed;
};

TEST_F(AppsWorkTest, ReadingRunsOnceAtATimeAndLandsDone) {
  InstalledApp app = makeApp(400'000'000);
  // Holding the answer keeps the first reading under way, so the second `scanApps` below surely
  // meets a running one. Without it the first could finish early and a second call would be
  // legitimate.
  core.installed.hold();
  core.installed.set({{app}});
  work.scanApps();
  EXPECT_TRUE(apps.appsPhase().isRunning());
  EXPECT_EQ(apps.appsPhase().label, "Reading Applications");
  work.scanApps();
  core.installed.release();
  ASSERT_TRUE(waitFor([&] { return !apps.appsPhase().isRunning(); }));
  EXPECT_EQ(core.installed.calls(), 1);
  EXPECT_EQ(apps.apps(), std::vector<InstalledApp>{app});
  EXPECT_EQ(apps.appsPhase().kind, Phase::Kind::done);
}

TEST_F(AppsWorkTest, EverythingMovedLogsTheTotalAndFlashesFiveSeconds) {
  // The application is given 0 bytes, so the 2'000'000 in the line and the pill can only be the
  // two leftovers added together.
  InstalledApp app = makeApp(0);
  list({app});
  auto a = leftover("Library/Caches/com.figma.Desktop", 1'000'000);
  auto b = leftover("Library/Preferences/com.figma.Desktop.plist", 1'000'000);
  EXPECT_TRUE(uninstall(app, {a, b}).empty());
  EXPECT_TRUE(apps.apps().empty());
  EXPECT_EQ(lastLine().kind, ActivityEntry::Kind::trash);
  EXPECT_EQ(lastLine().text,
            "Uninstalled Figma (" + ByteFormat::string(2'000'000) + " to the Trash)");
  expectFlashFor(PillActivity::finished("Moved Figma to Trash", 2'000'000, false), 5);
}

// The space map and the whole-disk ledger lose what an uninstall took off the disk; what
// stayed (a refused leftover) stays in the tree.
TEST_F(AppsWorkTest, TheMeasuredTreeAndTheLedgerFollowAnUninstall) {
  using test::folder;
  InstalledApp app = makeApp(400);
  list({app});
  auto moved = leftover("Library/Caches/com.figma.Desktop", 30);
  auto stuck = leftover("Library/Preferences/com.figma.Desktop.plist", 20);
  // The refusal decides the sums below: 1000 less the application's 400 and the moved 30 leaves
  // 570, which is Documents' 550 plus the refused 20.
  refusals[*stuck.url] = "busy";
  const std::string h = home.home().string();
  DeepScanResult deep;
  deep.root = folder(h, 1000,
                     {folder(app.url.string(), 400), folder(*moved.url, 30),
                      folder(*stuck.url, 20), folder(h + "/Documents", 550)});
  scan.setDeep(deep);
  core.setFree(FakeCoreServices::kTotal / 4);
  uninstall(app, {moved, stuck});
  ASSERT_TRUE(scan.deep());
  EXPECT_EQ(scan.deep()->root, folder(h, 570, {folder(h + "/Documents", 550),
                                               folder(*stuck.url, 20)}));
  // The ledger arrives later than the uninstall's report, so it has to be waited for before its
  // parts are read.
  ASSERT_TRUE(waitFor([&] { return disk.ledger().has_value(); }));
  ASSERT_FALSE(disk.ledger()->parts.empty());
  EXPECT_EQ(disk.ledger()->parts[0].title, "Your files");
  EXPECT_EQ(disk.ledger()->parts[0].bytes, 570);
}

// flatpak uninstalls an application for good: the line and the pill say so and count only
// the data that went to the Trash.
TEST_F(AppsWorkTest, AFlatpakUninstallSaysOnlyItsDataWentToTheTrash) {
  InstalledApp app = makeApp(400'000'000);
  // The address must change before `list`, so that the listed application and the one uninstalled
  // are the same. The Figma folder made by `makeApp` plays no part here.
  app.url = test::installFlatpak(home.home() / ".local/share/flatpak",
                                 {.id = "org.example.Notes", .name = "Notes"});
  app.name = "Notes";
  app.bundleID = "org.example.Notes";
  list({app});
  // Only these 1'000'000 bytes may appear in the texts; the application's 400'000'000 must not be
  // added to them.
  auto data = leftover(".var/app/org.example.Notes/cache/blob", 1'000'000);
  EXPECT_TRUE(uninstall(app, {data}).empty());
  EXPECT_EQ(lastLine().text, "Uninstalled Notes with Flatpak (" + ByteFormat::string(1'000'000) +
                                 " of its data to the Trash)");
  expectFlashFor(PillActivity::finished("Uninstalled Notes", 1'000'000, false), 5);
}

TEST_F(AppsWorkTest, OutcomeLinesAndAlerts) {
  // The three flags set up the fakes, and the last three fields are what the user should then see.
  struct Case {
    const char* behaviour;
    bool refuseApp;
    bool moveBundle;
    bool refuseOneLeftover;
    std::string line;
    PillActivity pill;
    bool stillListed;
  };
  const Case cases[] = {
      {"one of three leftovers refused", false, true, true,
       "Moved Figma to the Trash; 1 leftover stayed",
       PillActivity::alert("Figma is in the Trash",
                           "1 leftover item(s) couldn't be moved \u2014 see History"),
       false},
      {"the application refused", true, true, false, "Couldn't uninstall Figma: Refused: protected",
       PillActivity::alert("Figma wasn't uninstalled", "Refused: protected"), true},
      {"no refusal but the bundle is still there", false, false, false,
       "Couldn't uninstall Figma: it's still in place",
       PillActivity::alert("Figma wasn't uninstalled", "It's still in Applications"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    scheduler.advance(10);  // the previous case's pill is over
    // Made anew for each case, because an earlier case may have deleted the bundle and its
    // leftovers.
    InstalledApp app = makeApp(500'000'000);
    list({app});
    std::vector<FindingItem> picked{leftover("Library/Caches/a", 10),
                                    leftover("Library/Logs/b", 20),
                                    leftover("Library/Cookies/c", 30)};
    refusals.clear();
    if (c.refuseApp) refusals[app.url.string()] = "Refused: protected";
    if (c.refuseOneLeftover) refusals[*picked[1].url] = "Refused: in use";
    moveBundle = c.moveBundle;
    auto failures = uninstall(app, picked);
    // The callback gets the uninstaller's map unchanged. In the last case that map is empty, yet
    // the outcome is still a warning, because the bundle is found in place.
    EXPECT_EQ(failures, refusals);
    EXPECT_EQ(lastLine().kind, ActivityEntry::Kind::warning);
    EXPECT_EQ(lastLine().text, c.line);
    EXPECT_EQ(!apps.apps().empty(), c.stillListed);
    expectFlashFor(c.pill, 7);
  }
}

// The demo's services act the uninstall out: the application leaves the list with the demo
// line and alert, nothing is asked to quit and nothing moves.
TEST_F(AppsWorkTest, TheDemoDropsTheApplicationAndMovesNothing) {
  InstalledApp app = makeApp(100);
  list({app});
  DemoCoreServices demo(core);
  // The swap comes after `list`, so the application is read from the scripted services and only
  // the uninstall is acted out. The counting fakes stay behind the demo, where any call passed
  // through would show.
  services.core = &demo;
  bool told = false;
  QObject receiver;
  work.moveToTrash(app, {}, &receiver, [&](auto failures) { told = failures.empty(); });
  // The order matters: the pool finishes, its result is delivered, and only then does the clock
  // move. Advancing sooner could pass the time before the pause had begun.
  Async::pool().waitForDone();
  QCoreApplication::processEvents();
  scheduler.advance(AppsWork::kQuitPause);
  ASSERT_TRUE(waitFor([&] { return told; }));
  EXPECT_TRUE(apps.apps().empty());
  EXPECT_EQ(lastLine().kind, ActivityEntry::Kind::info);
  EXPECT_EQ(lastLine().text, "Demo mode \u2014 Uninstalled Figma (nothing on disk changed)");
  EXPECT_EQ(pillState.activity(),
            PillActivity::alert("Demo mode", "Uninstalled Figma \u2014 nothing on disk changed"));
  EXPECT_EQ(quitsBeforeMove.load(), 0);
  EXPECT_EQ(uninstalls.load(), 0);
  EXPECT_TRUE(std::filesystem::exists(app.url));
}

TEST_F(AppsWorkTest, MoveAsksToQuitThenWaitsBeforeMoving) {
  InstalledApp app = makeApp(100);
  list({app});
  bool told = false;
  QObject receiver;
  work.moveToTrash(app, {}, &receiver, [&](auto) { told = true; });
  ASSERT_TRUE(waitFor([&] { return quitsBeforeMove == 1; }));
  // The quit has been counted but its result may not have landed yet. Draining the pool and the
  // events lets the pause start before the clock is advanced.
  Async::pool().waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(uninstalls.load(), 0);
  scheduler.advance(0.7);
  EXPECT_EQ(uninstalls.load(), 0);
  // The steps add up to 0.9 seconds, so the pause is pinned between 0.7, where nothing has moved,
  // and 0.9.
  scheduler.advance(0.2);
  ASSERT_TRUE(waitFor([&] { return told; }));
  EXPECT_EQ(uninstalls.load(), 1);
}

TEST_F(AppsWorkTest, ASheetGoneBeforeTheEndIsNotToldButTheMoveFinishes) {
  InstalledApp app = makeApp(100);
  list({app});
  bool told = false;
  auto receiver = std::make_unique<QObject>();
  work.moveToTrash(app, {}, receiver.get(), [&](auto) { told = true; });
  ASSERT_TRUE(waitFor([&] { return quitsBeforeMove == 1; }));
  Async::pool().waitForDone();
  QCoreApplication::processEvents();
  // The receiver goes during the pause, after the quit and before the move, which is why it is
  // held by a pointer the test can reset.
  receiver.reset();
  scheduler.advance(0.9);
  // The wait is on the model's list, since the callback that other tests wait for must not come.
  ASSERT_TRUE(waitFor([&] { return apps.apps().empty(); }));
  // Gives a callback that was wrongly queued the chance to run, so that the check below means
  // something.
  QCoreApplication::processEvents();
  EXPECT_FALSE(told);
  EXPECT_EQ(lastLine().text.rfind("Uninstalled Figma", 0), 0u);
}

}  // namespace
}  // namespace quillbay::testing
