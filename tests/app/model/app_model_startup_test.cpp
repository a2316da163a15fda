/*
 * Starts the application model under many conditions and checks what it chose and what it wrote.
 * Stored defaults, history files and launch switches are put in place first, since start() reads
 * them; the model is then compared with the expected folder, welcome state, settings and demo
 * data. Timed behaviour is driven by advancing the fixture's scheduler, and work that finishes
 * later is awaited with waitFor. The last tests leave the model out and check the registered
 * defaults and the choice of the demo folder directly.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>
#include <limits>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/data_folder.h"
#include "Quillbay/model/registered_defaults.h"
#include "core/clean/trash_log.h"
#include "core/disk/history_store.h"
#include "core/platform/defaults.h"
#include "core/protection/demo_data.h"
#include "tests/app/support/model_fixture.h"

namespace quillbay {
namespace {

using testing::ModelFixture;

// Where a returning user's history lies before launch.
enum class History { none, report, snapshot };

// One launch: the fields down to welcomedBefore set the scene, and those from storesIn on say what
// must hold after the start.
struct LaunchCase {
  const char* name;
  std::vector<std::string> args;  // "{S}" stands for the capture folder
  History history;
  const char* historyIn;  // "data", "appdata" or "demo"
  bool welcomedBefore;
  const char* storesIn;  // "data", "appdata" or "demo"
  bool welcome;
  // Whether the start itself must store the welcomed key. It is false when the key was there
  // before, since the test accounts for that separately.
  bool welcomedAfter;
  bool demoData;
};

class LaunchSwitches : public ModelFixture, public ::testing::WithParamInterface<LaunchCase> {
 protected:
  // Turns a table word into a path at run time, because the temporary home does not exist yet when
  // the table is built. A word other than appdata or demo means the ordinary data folder.
  std::filesystem::path folder(std::string_view which) {
    if (which == "appdata") return capture() / "appdata";
    if (which == "demo") return DataFolder::demoFolder();
    return dataFolder();
  }
  // Nothing here creates this folder; it is just the path handed to the snapshots switch.
  std::filesystem::path capture() { return home.root() / "shots"; }
};

TEST_P(LaunchSwitches, ChooseDataFolderAndWelcome) {
  const auto& c = GetParam();
  std::vector<std::string> args;
  // The capture path differs for each test, so the table holds a mark that is replaced here.
  for (const auto& arg : c.args) args.push_back(arg == "{S}" ? capture().string() : arg);
  launchWith(args);
  auto defaults = platform::DefaultsStore::standard();
  if (c.welcomedBefore) defaults.set("welcomed", true);
  if (c.history != History::none) {
    // The history is written through a store of its own before the model starts, as an earlier run
    // would have left it. Either a cleanup report or a size snapshot is enough to make a returning
    // user.
    HistoryStore seed(folder(c.historyIn));
    if (c.history == History::report) {
      seed.appendCleanupReport(CleanReport{services.now(), {}, 1, 1, 0, {}, {}, 1, false});
    } else {
      SizeSnapshot snapshot;
      snapshot.date = services.now();
      ASSERT_TRUE(seed.save(snapshot));
    }
  }

  auto& model = start();

  EXPECT_EQ(model.store()->directory(), folder(c.storesIn));
  EXPECT_EQ(model.log()->url().parent_path(), folder(c.storesIn));
  EXPECT_EQ(model.navigation().showWelcome(), c.welcome);
  auto welcomed = defaults.object("welcomed");
  // Tests that the key exists, not what it holds. A key set beforehand must still be there, hence
  // the second half of the condition.
  EXPECT_EQ(welcomed.has_value(), c.welcomedAfter || c.welcomedBefore);
  auto demoReports = DemoData::cleanupReports();
  // The counts and the emptiness check come before front(), which must not be called on an empty
  // list. Without the emptiness check, two empty lists would also reach it.
  bool demo = model.disk().volume() == DemoData::volume() &&
              model.clean().reports().size() == demoReports.size() && !demoReports.empty() &&
              model.clean().reports().front().date == demoReports.front().date;
  EXPECT_EQ(demo, c.demoData);
  // The string_view makes this compare the characters; two plain char pointers would compare
  // addresses.
  if (c.storesIn != std::string_view("data")) {
    EXPECT_FALSE(std::filesystem::exists(dataFolder())) << "the real data folder was touched";
    // The shared trash log has to follow the same folder, or a demo or capture run would write
    // into the user's own records.
    EXPECT_EQ(TrashLog::shared()->url().parent_path(), folder(c.storesIn));
  }
}

// Some rows show which condition wins. In the ordinary folder, history hides the welcome even with
// --welcome, yet with --snapshots the switch shows it despite a report. A --snapshots with no
// folder after it counts for nothing, and when --demo and --snapshots meet, the demo data is shown
// but the stores lie in the capture's appdata. The last argument names each test by its row, so
// row names must be unique and use just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    AppModel, LaunchSwitches,
    ::testing::Values(
        LaunchCase{"first_launch", {}, History::none, "data", false, "data", true, false, false},
        LaunchCase{"welcomed_before", {}, History::none, "data", true, "data", false, false, false},
        LaunchCase{"returning_user_report",
                   {},
                   History::report,
                   "data",
                   false,
                   "data",
                   false,
                   true,
                   false},
        LaunchCase{"returning_user_snapshot",
                   {},
                   History::snapshot,
                   "data",
                   false,
                   "data",
                   false,
                   true,
                   false},
        LaunchCase{"welcome_switch",
                   {"--welcome"},
                   History::none,
                   "data",
                   false,
                   "data",
                   true,
                   false,
                   false},
        LaunchCase{"welcome_switch_returning_user",
                   {"--welcome"},
                   History::report,
                   "data",
                   false,
                   "data",
                   false,
                   true,
                   false},
        LaunchCase{"no_prompts",
                   {"--no-prompts"},
                   History::none,
                   "data",
                   false,
                   "data",
                   false,
                   false,
                   false},
        LaunchCase{"snapshots",
                   {"--snapshots", "{S}"},
                   History::report,
                   "appdata",
                   false,
                   "appdata",
                   false,
                   false,
                   false},
        LaunchCase{"snapshots_welcome",
                   {"--snapshots", "{S}", "--welcome"},
                   History::report,
                   "appdata",
                   false,
                   "appdata",
                   true,
                   false,
                   false},
        LaunchCase{"snapshots_last_is_ignored",
                   {"--snapshots"},
                   History::none,
                   "data",
                   false,
                   "data",
                   true,
                   false,
                   false},
        LaunchCase{"demo", {"--demo"}, History::none, "demo", false, "demo", false, false, true},
        LaunchCase{"demo_welcome",
                   {"--demo", "--welcome"},
                   History::none,
                   "demo",
                   false,
                   "demo",
                   true,
                   false,
                   true},
        LaunchCase{"snapshots_and_demo",
                   {"--demo", "--snapshots", "{S}"},
                   History::none,
                   "appdata",
                   false,
                   "appdata",
                   false,
                   false,
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- settings ---------------------------------------------------------------------------

struct StoredSetting {
  // The stored key, which can differ from the setting's name: islandResting belongs to
  // pillResting, and menuBarShowsFree to trayShowsFree.
  const char* key;
  nlohmann::json stored;  // null: absent
  // Expected values after the start. All of them are checked in each row, so a stored key that
  // spilled into another setting would show.
  bool pillResting, trayShowsFree, pillEnabled;
  double lowSpaceAlertGB;
};

class SettingsRead : public ModelFixture, public ::testing::WithParamInterface<StoredSetting> {};

// A value of the wrong type is passed over in favour of the default; it is not converted.
TEST_P(SettingsRead, TakeOnlyValuesOfTheirOwnType) {
  const auto& c = GetParam();
  if (!c.stored.is_null()) platform::DefaultsStore::standard().set(c.key, c.stored);
  auto& model = start();
  EXPECT_EQ(model.settings().pillResting(), c.pillResting);
  EXPECT_EQ(model.settings().trayShowsFree(), c.trayShowsFree);
  EXPECT_EQ(model.settings().pillEnabled(), c.pillEnabled);
  EXPECT_EQ(model.settings().lowSpaceAlertGB(), c.lowSpaceAlertGB);
}

// The first row gives the defaults. Numbers 0 and 1 and the text YES do not count as booleans, and
// true or the text 50 does not count as a number. Whole and fractional numbers are both accepted
// for the alert, so 50 and 12.5 are taken as they are.
INSTANTIATE_TEST_SUITE_P(
    AppModel, SettingsRead,
    ::testing::Values(StoredSetting{"none", nullptr, true, false, true, 30},
                      StoredSetting{"islandResting", false, false, false, true, 30},
                      StoredSetting{"islandResting", 0, true, false, true, 30},
                      StoredSetting{"menuBarShowsFree", true, true, true, true, 30},
                      StoredSetting{"menuBarShowsFree", 1, true, false, true, 30},
                      StoredSetting{"menuBarShowsFree", "YES", true, false, true, 30},
                      StoredSetting{"islandEnabled", false, true, false, false, 30},
                      StoredSetting{"lowSpaceAlertGB", 50, true, false, true, 50},
                      StoredSetting{"lowSpaceAlertGB", 12.5, true, false, true, 12.5},
                      StoredSetting{"lowSpaceAlertGB", "50", true, false, true, 30},
                      StoredSetting{"lowSpaceAlertGB", true, true, false, true, 30}));

TEST_F(ModelFixture, ProjectRootsStoredListIsKeptEvenEmptyAndOtherwiseDefaults) {
  // Made before the start so that the default list has this folder to offer.
  home.folder("code");
  EXPECT_EQ(start().settings().projectRoots(),
            std::vector<std::string>{(home.home() / "code").string()});
  // The old model goes before the stored value changes, so the next start reads the defaults
  // afresh.
  model.reset();
  platform::DefaultsStore::standard().set("projectRoots", nlohmann::json::array());
  // A stored empty list is the user's choice and is not replaced by the defaults, although the
  // code folder is still there.
  EXPECT_TRUE(start().settings().projectRoots().empty());
  model.reset();
  // Braces around two plain values build a JSON array here, not an object. The expected count of
  // one matches the default list of the first start, not the two stored items.
  platform::DefaultsStore::standard().set("projectRoots", nlohmann::json{"/a", 3});
  EXPECT_EQ(start().settings().projectRoots().size(), 1u)
      << "a list with a number is of another type";
}

// Storing and signalling are separate: assigning an equal value still writes the key, but emits no
// change signal.
TEST_F(ModelFixture, EverySettingsAssignmentWritesItsKeyEqualOrNot) {
  auto& model = start();
  auto defaults = platform::DefaultsStore::standard();
  QSignalSpy resting(&model.settings(), &SettingsState::pillRestingChanged);
  QSignalSpy free(&model.settings(), &SettingsState::trayShowsFreeChanged);
  QSignalSpy enabled(&model.settings(), &SettingsState::pillEnabledChanged);
  QSignalSpy threshold(&model.settings(), &SettingsState::lowSpaceAlertGBChanged);
  QSignalSpy roots(&model.settings(), &SettingsState::projectRootsChanged);
  std::vector<std::pair<const char*, std::function<void()>>> writes = {
      {"islandResting", [&] { model.settings().setPillResting(model.settings().pillResting()); }},
      {"menuBarShowsFree",
       [&] { model.settings().setTrayShowsFree(model.settings().trayShowsFree()); }},
      {"islandEnabled", [&] { model.settings().setPillEnabled(model.settings().pillEnabled()); }},
      {"lowSpaceAlertGB",
       [&] { model.settings().setLowSpaceAlertGB(model.settings().lowSpaceAlertGB()); }},
      {"projectRoots", [&] { model.settings().setProjectRoots(model.settings().projectRoots()); }},
  };
  for (const auto& [key, write] : writes) {
    // Also shows that starting the model does not write its defaults into the store.
    ASSERT_FALSE(defaults.object(key)) << key << " written before any assignment";
    write();
    EXPECT_TRUE(defaults.object(key)) << key;
  }
  EXPECT_EQ(resting.count() + free.count() + enabled.count() + threshold.count() + roots.count(),
            0);
  // 55 differs from the default of 30, so this time the signal comes along with the write.
  model.settings().setLowSpaceAlertGB(55);
  EXPECT_EQ(threshold.count(), 1);
  EXPECT_EQ(defaults.object("lowSpaceAlertGB")->get<double>(), 55);
  model.settings().setTrayShowsFree(true);
  EXPECT_EQ(defaults.object("menuBarShowsFree"), nlohmann::json(true));
}

// The stored number and the byte threshold are kept apart: a value that cannot become a byte count
// yields 30 GB, while the setting itself is left unchanged.
TEST_F(ModelFixture, ThresholdOfAnUnconvertibleSettingCountsAsThirtyAndTheValueStays) {
  auto& model = start();
  struct Case {
    double gb;
    std::int64_t bytes;
  };
  // A gigabyte is 1,000,000,000 bytes here, so 12.5 gives 12,500,000,000, and 1e-10 gives a tenth
  // of a byte, cut to 0. A signed 64-bit count ends near 9.22e18, so 9.2e9 GB still fits while
  // 9.3e9 GB does not and falls back, as do infinity and NaN.
  for (auto [gb, bytes] : {Case{30, 30'000'000'000}, Case{12.5, 12'500'000'000}, Case{1e-10, 0},
                           Case{std::numeric_limits<double>::infinity(), 30'000'000'000},
                           Case{std::nan(""), 30'000'000'000}, Case{9.3e9, 30'000'000'000},
                           Case{9.2e9, 9'200'000'000'000'000'000}}) {
    model.settings().setLowSpaceAlertGB(gb);
    EXPECT_EQ(model.settings().thresholdBytes(), bytes) << gb;
    // NaN is not equal even to itself, so it needs its own check.
    EXPECT_TRUE(std::isnan(gb) ? std::isnan(model.settings().lowSpaceAlertGB())
                               : model.settings().lowSpaceAlertGB() == gb);
  }
}

TEST_F(ModelFixture, DismissWelcomeHidesIt) {
  auto& model = start();
  ASSERT_TRUE(model.navigation().showWelcome());
  QSignalSpy spy(&model.navigation(), &NavigationState::showWelcomeChanged);
  model.dismissWelcome();
  // The second call finds the welcome already hidden and must not signal again, which is why the
  // count below is 1.
  model.dismissWelcome();
  EXPECT_FALSE(model.navigation().showWelcome());
  EXPECT_EQ(spy.count(), 1);
}

TEST_F(ModelFixture, StartsWithTheFreshRunStateAndTheMonitorScheduled) {
  auto& model = start();
  EXPECT_TRUE(model.scan().scanAnnounced());
  EXPECT_EQ(model.scan().landedParts(), 0);
  EXPECT_FALSE(model.scan().stopFlag()->isSet());
  EXPECT_EQ(model.pill().activity(), PillActivity::resting());
  EXPECT_TRUE(model.disk().monitorRunning());
  // The start may already have read the volume, so later reads are counted from here.
  int reads = services.volumeReads;
  // The monitor has a period of 60 seconds: nothing at 59.9, one read at 60, and two more after a
  // further 120, which makes three.
  scheduler.advance(59.9);
  EXPECT_EQ(services.volumeReads, reads);
  scheduler.advance(0.1);
  EXPECT_EQ(services.volumeReads, reads + 1);
  scheduler.advance(120);
  EXPECT_EQ(services.volumeReads, reads + 3);
}

// --- demo mode ----------------------------------------------------------------------------

TEST_F(ModelFixture, DemoLoadsTheDemoSetAndKeepsItsFilesInTheDemoFolder) {
  // Five billion bytes is well under the default alert threshold of 30 GB.
  services.setFree(5'000'000'000);  // a real reading would raise the low-space alert
  auto& model = startDemo();
  EXPECT_EQ(model.disk().volume(), DemoData::volume());
  EXPECT_EQ(model.disk().forecast(), DemoData::forecast());
  // The ledger lands with the volume-group reading, one turn of the loop later.
  ASSERT_TRUE(testing::waitFor([&] { return model.disk().ledger().has_value(); }));
  EXPECT_EQ(model.disk().ledger(), DemoData::ledger());
  EXPECT_FALSE(model.clean().lastReport());
  EXPECT_EQ(displayHome(), std::optional<std::string>("/home/demo"));
  EXPECT_EQ(model.pill().activity(), PillActivity::resting());

  scheduler.advance(60);  // the monitor's demo tick records nothing and raises nothing
  EXPECT_EQ(model.disk().volume(), DemoData::volume());
  EXPECT_TRUE(model.disk().freeHistory().empty());
  EXPECT_EQ(model.pill().activity(), PillActivity::resting());

  // A removal is only acted out, with its demo line and alert.
  DiskInsights insights;
  // Gives the removal something to work on; the name is just test data.
  insights.snapshots.emplace_back("com.apple.TimeMachine.2025-03-01-101530.local");
  model.disk().setInsights(insights);
  model.snapshotWork().removeSnapshots();
  // The removal ends on a later turn of the loop, so the log and the alert are read after it
  // reports that it is done.
  ASSERT_TRUE(testing::waitFor([&] { return !model.snapshotWork().removing(); }));
  ASSERT_EQ(model.log()->entries().size(), 1u);
  EXPECT_EQ(model.log()->entries()[0].kind, ActivityEntry::Kind::info);
  EXPECT_EQ(model.log()->entries()[0].text,
            "Demo mode \u2014 Removed Time Machine snapshots (nothing on disk changed)");
  EXPECT_EQ(model.pill().activity(),
            PillActivity::alert("Demo mode",
                                "Removed Time Machine snapshots \u2014 nothing on disk changed"));
  // The alert lasts four seconds in all: it is still up at 3.9 and gone at 4.0.
  scheduler.advance(3.9);
  EXPECT_EQ(model.pill().activity().kind, PillActivity::Kind::alert);
  scheduler.advance(0.1);
  EXPECT_EQ(model.pill().activity(), PillActivity::resting());

  // The demo line logged above is what must have reached this file, while the ordinary data folder
  // was not even created.
  EXPECT_TRUE(std::filesystem::exists(DataFolder::demoFolder() / "activity.json"));
  EXPECT_FALSE(std::filesystem::exists(dataFolder()));
}

}  // namespace
}  // namespace quillbay

namespace quillbay {
namespace {

// A registered value answers a lookup only while the store has none of its own. The registry is
// shared by the whole process, so the test clears it before it ends.
TEST(RegisteredDefaults, StandInForAbsentKeysWithoutBeingWritten) {
  test::TempHome home;
  auto defaults = platform::DefaultsStore::standard();
  const char* key = RegisteredDefaults::kStatusItemPositionKey;
  RegisteredDefaults::set(key, 420.0);
  auto value = RegisteredDefaults::lookup(defaults, key);
  ASSERT_TRUE(value);
  EXPECT_TRUE(value->is_number_float());
  EXPECT_EQ(value->get<double>(), 420.0);
  EXPECT_FALSE(defaults.object(key)) << "registered values are never written";
  // Neither registering nor looking up may create the defaults file.
  EXPECT_FALSE(std::filesystem::exists(defaults.file()));

  defaults.set(key, 97.5);  // the user moved the item
  // The stored 97.5 now wins over the registered 420, which is still in place.
  EXPECT_EQ(RegisteredDefaults::lookup(defaults, key)->get<double>(), 97.5);
  RegisteredDefaults::clear();
  // Uses another store because the standard one now holds 97.5 and would still answer.
  EXPECT_FALSE(RegisteredDefaults::lookup(platform::DefaultsStore("Other"), key));
}

// --- the demo's folder: the user's alone, made 0700 by us in the runtime folder, else a fresh
// temporary folder; a name another user (or a link) holds is never used ------------------

constexpr uid_t kDemoForeignUid = 65534;

// Reads the entry with lstat so that a link shows its own mode, not its target's. The mask also
// keeps the setuid, setgid and sticky bits, so a folder with one of those set does not pass for
// plain 0700.
mode_t demoModeOf(const std::filesystem::path& folder) {
  struct stat status {};
  EXPECT_EQ(::lstat(folder.c_str(), &status), 0) << folder;
  return status.st_mode & 07777;
}

// The folder is a real folder of ours, 0700, and the same on every call.
void expectPrivateDemoFolder(const std::filesystem::path& folder) {
  // symlink_status does not follow links, so a link to a folder fails here.
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::symlink_status(folder))) << folder;
  EXPECT_EQ(demoModeOf(folder), 0700u) << folder;
  EXPECT_EQ(DataFolder::demoFolder(), folder);
}

// With a runtime folder set, the demo folder has a fixed name inside it and is created by the
// first call.
TEST(DemoFolder, InTheRuntimeFolderMadePrivate) {
  test::TempHome home;
  const std::filesystem::path runtime = home.root() / "run";
  std::filesystem::create_directory(runtime);
  test::ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.string());
  const std::filesystem::path folder = DataFolder::demoFolder();
  EXPECT_EQ(folder, runtime / "quillbay-demo");
  expectPrivateDemoFolder(folder);
}

// A "quillbay-demo" left in the temporary folder (by anyone) is not ours to use: without a
// runtime folder each process makes its own.
TEST(DemoFolder, WithoutARuntimeFolderAFreshOneInTmp) {
  test::TempHome home;
  // Occupies the fixed name in the temporary folder, so that reusing it would be noticed.
  std::filesystem::create_directory(home.tmp() / "quillbay-demo");
  const std::filesystem::path folder = DataFolder::demoFolder();
  EXPECT_EQ(folder.parent_path(), home.tmp());
  EXPECT_NE(folder.filename(), "quillbay-demo");
  expectPrivateDemoFolder(folder);
}

// In the runtime folder, an entry that is a link, or a folder of another user's, is passed over.
TEST(DemoFolder, AForeignOrLinkedEntryIsNeverUsed) {
  test::TempHome home;
  const std::filesystem::path runtime = home.root() / "run";
  std::filesystem::create_directory(runtime);
  // The link points to a real folder, so a check that followed links would accept it.
  std::filesystem::create_directory(home.root() / "elsewhere");
  std::filesystem::create_directory_symlink(home.root() / "elsewhere", runtime / "quillbay-demo");
  {
    // The inner scope restores the variable before the second half sets it to another folder.
    test::ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.string());
    const std::filesystem::path folder = DataFolder::demoFolder();
    EXPECT_EQ(folder.parent_path(), home.tmp());
    expectPrivateDemoFolder(folder);
  }
  // Giving a folder to another user needs root. The link half has already run by now, so its
  // checks count even when the rest is skipped.
  if (::geteuid() != 0) GTEST_SKIP() << "a folder of another user's needs root";
  const std::filesystem::path foreignRuntime = home.root() / "run2";
  std::filesystem::create_directories(foreignRuntime / "quillbay-demo");
  // The folder now has the right name and is a real folder, so its owner is what must rule it out.
  // The choice then falls back to a fresh folder in the temporary one, as it did for the link.
  ASSERT_EQ(::chown((foreignRuntime / "quillbay-demo").c_str(), kDemoForeignUid, kDemoForeignUid), 0);
  test::ScopedEnv runtimeDir("XDG_RUNTIME_DIR", foreignRuntime.string());
  const std::filesystem::path folder = DataFolder::demoFolder();
  EXPECT_EQ(folder.parent_path(), home.tmp());
  expectPrivateDemoFolder(folder);
}

}  // namespace
}  // namespace quillbay
