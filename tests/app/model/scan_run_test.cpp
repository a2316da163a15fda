// The scan run on scripted core services: landing orders, notes and summary, stop and
// restart, the ticks a landing makes and the growth lists.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <set>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/data_folder.h"
#include "core/disk/history_store.h"
#include "core/protection/demo_data.h"
#include "core/scan/item_labels.h"
#include "core/vocabulary/byte_format.h"
#include "tests/app/support/model_fixture.h"
#include "tests/app/support/operations_fixture.h"

namespace quillbay::testing {
namespace {

using Part = FakeCoreServices::Part;

// Builds a finding that holds a single item. Its id is the finding's id plus "-item", so a finding
// "safe" shows up among the ticked ids as "safe-item"; tests that compare ticks rely on that
// suffix.
Finding findingOf(const std::string& id, Safety safety, std::int64_t bytes,
                  std::vector<RunningGuard> blockedBy = {}) {
  Recipe recipe;
  recipe.id = id;
  recipe.title = id;
  recipe.safety = safety;
  return Finding(recipe, {FindingItem::make(id + "-item", std::nullopt, id, std::nullopt, bytes)},
                 std::move(blockedBy));
}

// Builds a build folder that tests recognise by its path, which is also what the artifact
// selection holds. An empty `touched` stands for a project whose last change is unknown, and the
// default size serves tests that don't look at bytes.
Artifact artifactOf(const std::string& path, Safety safety, std::optional<Date> touched,
                    std::int64_t bytes = 1000) {
  Artifact artifact;
  artifact.path = path;
  artifact.kind.safety = safety;
  artifact.projectTouched = touched;
  artifact.bytes = bytes;
  return artifact;
}

// Drives a scan whose four parts wait on scripted services. A test sets the scripts, calls
// start(), then either lets runScan() land the parts one by one or holds and releases them itself
// to catch a run halfway.
class ScanRunTest : public OperationsFixture {
 protected:
  // What the model's start-up gives the scan: the volume, the run's start and the pill at
  // rest.
  void start() {
    // The volume is copied into the model here, so a test that changes the free space has to call
    // start() again before the scan can see it.
    disk.setVolume(core.readVolume());
    scan.setScanStarted(core.now());
    pillState.setActivity(pill.restState());
  }
  // Makes the four parts wait inside their service calls, so the test and not the thread pool
  // decides when each one lands. The health report has a script of its own that stays open unless
  // a test holds it.
  void holdAll() {
    core.recipes.hold();
    core.artifacts.hold();
    core.deep.hold();
    core.security.hold();
  }
  void release(Part part) {
    switch (part) {
      case Part::recipes:
        return core.recipes.release();
      case Part::artifacts:
        return core.artifacts.release();
      case Part::deep:
        return core.deep.release();
      case Part::security:
        return core.security.release();
    }
  }
  // True once the part's phase is done; a part that was stopped goes back to idle and doesn't
  // count. The security part is read from the protection state, the other three from the scan
  // state.
  bool landed(Part part) {
    auto done = [](const Phase& phase) { return phase.kind == Phase::Kind::done; };
    switch (part) {
      case Part::recipes:
        return done(scan.scanPhase());
      case Part::artifacts:
        return done(scan.artifactPhase());
      case Part::deep:
        return done(scan.deepPhase());
      case Part::security:
        return done(protection.protectionPhase());
    }
    // Every Part returns inside the switch, but an enum can hold other values as far as the
    // language is concerned, and running off the end of a bool function is undefined.
    return false;
  }
  // The log keeps its newest entry in front. Turned round, back() is the latest line and size() -
  // 2 the one before it, which is how the tests address them.
  std::vector<std::string> logTexts() {
    std::vector<std::string> texts;
    for (const auto& entry : log.entries()) texts.push_back(entry.text);
    std::reverse(texts.begin(), texts.end());  // oldest first
    return texts;
  }
  // Runs a whole scan that takes `seconds`, its parts landing in `order`.
  void runScan(const std::array<Part, 4>& order, double seconds) {
    // Held before the start, or a quick part could land before the clock moves and before its turn
    // in `order`.
    holdAll();
    scanRun.startScan();
    // The clock advances while all four parts are still waiting, so the whole of `seconds` falls
    // inside the run and the summary's duration is exact.
    scheduler.advance(seconds);
    for (Part part : order) {
      release(part);
      // The next part is released only after this one has landed; released together, they could
      // arrive in any order. A failed wait leaves only this helper, and the calling test goes on
      // to its own checks.
      ASSERT_TRUE(waitFor([&] { return landed(part); }));
    }
  }
};

class LandingOrderTest : public ScanRunTest,
                         public ::testing::WithParamInterface<std::array<Part, 4>> {};

// Whatever the order, the outcome must be the same: four parts land, yet three landing sounds are
// heard and three parts counted, then one scanDone. Nothing here may depend on which part comes
// last.
TEST_P(LandingOrderTest, NotesOneScanDoneAndSummary) {
  core.recipes.set({{findingOf("safe", Safety::safe, 2'000'000'000),
                     findingOf("review", Safety::review, 500'000'000)}});
  core.artifacts.set({{artifactOf("/p/node_modules", Safety::safe, std::nullopt, 300'000'000)}});
  start();
  // 41.5 s must read as 42 s, which cutting off the fraction would turn into 41. The 0.4 s scan
  // further down reads as 0 s, so always rounding up would fail there.
  runScan(GetParam(), 41.5);
  EXPECT_EQ(sound.names(),
            (std::vector<std::string>{"scanStart", "landed0", "landed2", "landed4", "scanDone"}));
  EXPECT_EQ(scan.landedParts(), 3);
  EXPECT_TRUE(scan.scanAnnounced());
  auto texts = logTexts();
  ASSERT_GE(texts.size(), 2u);
  // With nothing scripted for growth or protection, no line follows the summary, so the start line
  // is directly before it.
  EXPECT_EQ(texts[texts.size() - 2], "Scan started");
  EXPECT_EQ(texts.back(),
            "Scan finished in 42 s \u2014 2 GB safe to clear, 500 MB to check first, 300 MB "
            "project output");
  const auto& activity = pillState.activity();
  EXPECT_EQ(activity.kind, PillActivity::Kind::finished);
  EXPECT_EQ(activity.title, "Ready to clear");
  // The safe finding's 2,000,000,000 bytes plus the build folder's 300,000,000. The 500,000,000 to
  // check first are left out, since they aren't ready to clear.
  EXPECT_EQ(activity.bytes, 2'300'000'000);
}

std::vector<std::array<Part, 4>> allOrders() {
  // next_permutation gets through all 24 orders only from the ascending one. This list has to
  // follow the values of Part; from a later start the orders before it would be skipped without
  // any failure.
  std::array<Part, 4> order{Part::recipes, Part::artifacts, Part::deep, Part::security};
  std::vector<std::array<Part, 4>> orders;
  // The body runs before the first step, so the starting order is included; the loop ends when the
  // descending order has been added.
  do orders.push_back(order);
  while (std::next_permutation(order.begin(), order.end()));
  return orders;
}

// Names each case by its landing order, for example HomeProtectionLeftoversOutput when the home
// folder lands first. The table is indexed by the value of Part, so a new or moved part needs its
// entry at the same place. GoogleTest wants these names unique and free of spaces and punctuation.
std::string orderName(const ::testing::TestParamInfo<std::array<Part, 4>>& info) {
  static const char* names[] = {"Leftovers", "Output", "Home", "Protection"};
  std::string name;
  for (Part part : info.param) name += names[static_cast<int>(part)];
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryOrder, LandingOrderTest, ::testing::ValuesIn(allOrders()), orderName);

TEST_F(ScanRunTest, ShortScanSaysZeroSecondsAndTwoPhrasesWithoutOutput) {
  start();
  runScan({Part::deep, Part::security, Part::recipes, Part::artifacts}, 0.4);
  // The two findings phrases stay even at 0 KB, while the project output phrase is dropped when
  // there is none.
  EXPECT_EQ(logTexts().back(),
            "Scan finished in 0 s \u2014 0 KB safe to clear, 0 KB to check first");
}

TEST_F(ScanRunTest, StartWhileBusyDoesNothing) {
  start();
  holdAll();
  scanRun.startScan();
  scanRun.startScan();
  // A second start that got through would play scanStart again.
  EXPECT_EQ(sound.names(), std::vector<std::string>{"scanStart"});
  // One release for each part is enough because the second start made no calls. The parts must
  // finish here, or their workers would still be waiting when the fixture is torn down.
  for (Part part : {Part::recipes, Part::artifacts, Part::deep, Part::security}) release(part);
  ASSERT_TRUE(waitFor([&] { return !isBusy(scan, clean, protection); }));
}

TEST_F(ScanRunTest, StopThenRestartDropsTheOldRunsResults) {
  core.recipes.set(
      {{findingOf("old", Safety::safe, 1000)}, {findingOf("new", Safety::safe, 2000)}});
  core.artifacts.set({{artifactOf("/old", Safety::safe, std::nullopt)},
                      {artifactOf("/new", Safety::safe, std::nullopt)}});
  start();
  holdAll();
  scanRun.startScan();
  // The old run's calls take their scripted turns before the new run's.
  ASSERT_TRUE(waitFor([&] {
    // Results are handed out by call number, so all three old calls must be in before the restart;
    // otherwise the new run could be given "old". Security is left out because its results aren't
    // compared.
    return core.recipes.calls() == 1 && core.artifacts.calls() == 1 && core.deep.calls() == 1;
  }));
  scanRun.stopScan();
  // The phases turn idle at once, while the old run's workers are still held: a stop doesn't wait
  // for them.
  EXPECT_EQ(scan.scanPhase().kind, Phase::Kind::idle);
  EXPECT_EQ(scan.deepPhase().kind, Phase::Kind::idle);
  EXPECT_EQ(logTexts().back(), "Scan stopped");
  scanRun.startScan();
  // Each part now has two calls waiting, the old run's and the new one's, and the second gets
  // through only after a second release.
  for (int run = 0; run < 2; ++run) {
    for (Part part : {Part::recipes, Part::artifacts, Part::deep, Part::security}) release(part);
  }
  ASSERT_TRUE(waitFor([&] { return !isBusy(scan, clean, protection); }));
  // The new run can be finished while an old worker is still on its way. Emptying the pool and
  // then the event queue gives a stale result its chance to land, so the checks below would catch
  // it.
  Async::pool().waitForDone();
  QCoreApplication::processEvents();
  ASSERT_EQ(scan.findings().size(), 1u);
  EXPECT_EQ(scan.findings()[0].recipe.id, "new");
  ASSERT_EQ(scan.artifacts().size(), 1u);
  EXPECT_EQ(scan.artifacts()[0].path, "/new");
  EXPECT_EQ(clean.tickedIds(), std::set<std::string>{"new-item"});
  auto names = sound.names();
  // The stopped run must not announce itself when its parts return late.
  EXPECT_EQ(std::count(names.begin(), names.end(), "scanDone"), 1);
}

TEST_F(ScanRunTest, StopWithNothingRunningStillLogsAndRests) {
  start();
  scanRun.stopScan();
  EXPECT_EQ(logTexts().back(), "Scan stopped");
  EXPECT_EQ(pillState.activity().kind, PillActivity::Kind::resting);
}

TEST_F(ScanRunTest, LandingTicksSafeItemsAndUntouchedBuildFolders) {
  auto now = core.now();
  auto days = [&](int count) { return now - std::chrono::hours(24 * count); };
  // Only the first of these is ticked: the second needs checking, and the third is safe but
  // blocked by a running program.
  core.recipes.set(
      {{findingOf("safe", Safety::safe, 100), findingOf("review", Safety::review, 100),
        findingOf("blocked", Safety::safe, 100, {RunningGuard::forProcess("code", "Code")})}});
  // The age limit lies between 29 and 31 days. An unknown date counts as untouched, and a folder
  // to check first stays unticked even after a year.
  core.artifacts.set({{artifactOf("/old-safe", Safety::safe, days(31)),
                       artifactOf("/recent-safe", Safety::safe, days(29)),
                       artifactOf("/unknown-safe", Safety::safe, std::nullopt),
                       artifactOf("/old-review", Safety::review, days(365))}});
  start();
  runScan({Part::recipes, Part::artifacts, Part::deep, Part::security}, 1);
  EXPECT_EQ(clean.tickedIds(), std::set<std::string>{"safe-item"});
  // One of the three findings of 100 bytes: the blocked one isn't counted, although its safety is
  // safe.
  EXPECT_EQ(scan.safeBytes(), 100);
  EXPECT_EQ(clean.artifactSelection(), (std::set<std::string>{"/old-safe", "/unknown-safe"}));
  // Ticking doesn't filter: the folders left unticked are still listed.
  EXPECT_EQ(scan.artifacts().size(), 4u);
}

TEST_F(ScanRunTest, GrowthKeepsChangesOfHalfAGibibyteAtMostTwelve) {
  constexpr std::int64_t kHalfGiB = 536'870'912;
  auto root = home.home().string();
  DeepScanResult first;
  first.snapshot.root = root;
  first.snapshot.date = core.now();
  DeepScanResult second = first;
  second.snapshot.date = core.now() + std::chrono::hours(1);
  for (int index = 0; index < 14; ++index) {
    auto folder = root + "/grows" + std::to_string(index);
    first.snapshot.sizes[folder] = 1'000;
    // Growth runs from exactly half a GiB, 536,870,912 bytes, up to 536,870,925. All fourteen
    // folders qualify, so only the limit of twelve can shorten the list.
    second.snapshot.sizes[folder] = 1'000 + kHalfGiB + index;
  }
  first.snapshot.sizes[root + "/small"] = 1'000;
  // Grows by 536,870,911 bytes, one short of the threshold.
  second.snapshot.sizes[root + "/small"] = 1'000 + kHalfGiB - 1;
  core.deep.set({first, second});
  start();
  runScan({Part::recipes, Part::artifacts, Part::deep, Part::security}, 1);
  EXPECT_TRUE(scan.grew().empty()) << "the first measurement has no baseline";
  runScan({Part::recipes, Part::artifacts, Part::deep, Part::security}, 1);
  const auto& grew = scan.grew();
  ASSERT_EQ(grew.size(), 12u);
  for (const auto& entry : grew) EXPECT_GE(entry.delta(), kHalfGiB);
  ASSERT_TRUE(scan.growthBaseline());
  // Growth is measured against the snapshot before the latest one; the hour between their dates
  // tells which of the two was kept.
  EXPECT_EQ(scan.growthBaseline()->date, first.snapshot.date);
}

// The summary's second and third lines: the folder that grew most, and the protection line
// (flagged items counted, else the checks that found nothing).
TEST_F(ScanRunTest, SummaryNamesWhatGrewMostAndTheProtectionOutcome) {
  constexpr std::int64_t kGiB = 1'073'741'824;
  const auto root = home.home().string();
  DeepScanResult first;
  first.snapshot.root = root;
  first.snapshot.date = core.now();
  first.snapshot.sizes[root + "/Videos"] = kGiB;
  first.snapshot.sizes[root + "/Music"] = kGiB;
  // Copied after the sizes are filled in, so both folders exist in both snapshots and the new
  // sizes below read as growth.
  DeepScanResult second = first;
  second.snapshot.date = core.now() + std::chrono::hours(1);
  second.snapshot.sizes[root + "/Videos"] = 4 * kGiB;
  second.snapshot.sizes[root + "/Music"] = 2 * kGiB;
  core.deep.set({first, second});
  SecurityFinding quiet, risky;
  quiet.id = "quiet";
  risky.id = "risky";
  risky.risk = Risk::high;
  // The first scan gets two quiet findings, reported as 2 checks. The second gets one quiet and
  // one high risk, and only the risky one is counted.
  core.security.set({{quiet, quiet}, {quiet, risky}});
  start();

  runScan({Part::recipes, Part::artifacts, Part::deep, Part::security}, 1);
  auto texts = logTexts();
  EXPECT_EQ(texts.back(), "Protection: nothing suspicious in 2 checks");
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [](const std::string& text) { return text.find(" grew ") != text.npos; }),
            0);

  runScan({Part::recipes, Part::artifacts, Part::deep, Part::security}, 1);
  texts = logTexts();
  ASSERT_GE(texts.size(), 3u);
  // Videos grew by 3 GiB and Music by 1 GiB. Both pass the half GiB threshold, but the summary
  // names just the larger.
  EXPECT_EQ(texts[texts.size() - 2],
            "Videos grew " + ByteFormat::signedString(3 * kGiB) + " since the last scan");
  EXPECT_EQ(texts.back(), "Protection: 1 item worth a look");
}

// While the home folder is walked its phase shows the files counted and where, and a
// fraction of the expected size (0.85 of the used space here) that stops at 0.97.
TEST_F(ScanRunTest, HomeFolderProgressShowsFilesAndAFractionOfTheExpectedSize) {
  struct Case {
    // The walk reports 1,000,000 bytes. With 2,000,000 used, 1,700,000 are expected and the
    // fraction is about 0.59; with 1,000,000 used, 850,000 are expected and the ratio of about
    // 1.18 is cut to 0.97.
    std::int64_t used;
    double fraction;
  } cases[] = {{2'000'000, 1'000'000.0 / 1'700'000.0}, {1'000'000, 0.97}};
  for (const Case& c : cases) {
    core.setFree(FakeCoreServices::kTotal - c.used);
    start();
    // Progress is reported before the held call returns, so the phase can be read while the walk
    // is still running.
    core.deep.hold();
    scanRun.scanDeep();
    ASSERT_TRUE(waitFor([&] { return scan.deepFraction() > 0; }));
    EXPECT_DOUBLE_EQ(*scan.deepPhase().progress, c.fraction);
    EXPECT_DOUBLE_EQ(scan.deepFraction(), c.fraction);
    EXPECT_EQ(scan.deepPhase().label, "8,192 files \u00b7 Library");
    core.deep.release();
    ASSERT_TRUE(waitFor([&] { return landed(Part::deep); }));
    Async::pool().waitForDone();
  }
}

// A stop during the protection part's security step drops that step's result and the
// steps after it; a stop once it reads the health report lets the part finish and land.
TEST_F(ScanRunTest, ProtectionPartStopsOnlyBeforeItsHealthStep) {
  SecurityFinding before, after;
  before.id = "before";
  after.id = "after";
  // The script has two turns but the test makes three security calls; the last turn repeats, so
  // the third call also returns "after".
  core.security.set({{before}, {after}});
  start();
  runScan({Part::recipes, Part::artifacts, Part::deep, Part::security}, 1);
  ASSERT_EQ(protection.security(), std::vector<SecurityFinding>{before});

  core.security.hold();
  scanRun.scanProtection();
  // The stop has to come while the security step is under way, so the test waits until its call
  // has been made.
  ASSERT_TRUE(waitFor([&] { return core.security.calls() == 2; }));
  scanRun.stopScan();
  core.security.release();
  Async::pool().waitForDone();
  QCoreApplication::processEvents();
  EXPECT_EQ(protection.security(), std::vector<SecurityFinding>{before});
  EXPECT_EQ(protection.protectionPhase().kind, Phase::Kind::idle);
  // Still the first scan's call: the stopped part never went on to its health step.
  EXPECT_EQ(core.healthReports.calls(), 1);

  // A held script lets call n through after its n-th release: the security step's third
  // call needs one more, and the health report's second call two.
  core.security.release();
  core.healthReports.hold();
  scanRun.scanProtection();
  ASSERT_TRUE(waitFor([&] { return core.healthReports.calls() == 2; }));
  scanRun.stopScan();
  // Counted after the stop, so its own line is included and any further line would be a summary.
  const auto lines = logTexts().size();
  core.healthReports.release();
  core.healthReports.release();
  ASSERT_TRUE(waitFor([&] { return landed(Part::security); }));
  EXPECT_EQ(protection.security(), std::vector<SecurityFinding>{after});
  EXPECT_EQ(pillState.activity().title, "Ready to clear");
  EXPECT_EQ(logTexts().size(), lines) << "no summary after a stop";
}

// The demo's scan through the model as main() composes it.
class DemoScanTest : public ModelFixture {
 protected:
  std::vector<std::string> logTexts() {
    std::vector<std::string> texts;
    for (const auto& entry : model->log()->entries()) texts.push_back(entry.text);
    std::reverse(texts.begin(), texts.end());  // oldest first
    return texts;
  }
};

// The demo's scan takes the scan's own road: each part's worker waits the demo's pause (taken
// at once here), then the demo's results land as a real part's would, with the parts' sounds
// and the summary, ticking what the demo's safe findings hold, and the demo's growth; nothing
// joins the demo's history.
TEST_F(DemoScanTest, DemoPartsLandThroughTheScansOwnRoad) {
  launchWith({"--demo"});
  start();
  model->scanRun().startScan();
  ASSERT_TRUE(waitFor([&] { return !model->isBusy(); }));
  auto pauses = demoPauses.taken();
  // The parts' workers take their pauses on pool threads in no fixed order, so they are sorted
  // before comparing.
  std::sort(pauses.begin(), pauses.end());
  EXPECT_EQ(pauses, (std::vector<double>{1.6, 2.2, 2.6, 3.0}));
  EXPECT_EQ(sound.names(),
            (std::vector<std::string>{"scanStart", "landed0", "landed2", "landed4", "scanDone"}));
  auto texts = logTexts();
  // Searched for by its beginning, since growth and protection lines can follow the summary.
  auto summary = std::find_if(texts.begin(), texts.end(), [](const std::string& text) {
    return text.rfind("Scan finished in 0 s \u2014 ", 0) == 0;
  });
  ASSERT_NE(summary, texts.end());
  EXPECT_NE(summary->find(" safe to clear, "), std::string::npos);
  EXPECT_NE(summary->find(" to check first"), std::string::npos);

  EXPECT_EQ(itemIdsOf(model->scan().findings()), itemIdsOf(DemoData::findings()));
  std::set<std::string> safe;
  // The expected ticks come from the demo data itself. This holds as long as no safe demo finding
  // is blocked by a running program, because a landing leaves those unticked.
  for (const auto& finding : DemoData::findings()) {
    if (finding.recipe.safety != Safety::safe) continue;
    for (const auto& item : finding.items) safe.insert(item.id);
  }
  EXPECT_EQ(model->clean().tickedIds(), safe);
  EXPECT_EQ(model->scan().artifacts(), DemoData::artifacts());
  ASSERT_TRUE(model->scan().deep());
  EXPECT_EQ(model->scan().deep()->root, DemoData::spaceTree().root);
  EXPECT_EQ(model->scan().grew(), DemoData::growthEntries());
  EXPECT_EQ(model->disk().ledger(), DemoData::ledger());
  EXPECT_EQ(model->protection().security(), DemoData::securityFindings());
  EXPECT_EQ(model->protection().health(), std::optional(DemoData::health()));
  EXPECT_FALSE(HistoryStore(DataFolder::demoFolder()).latestSnapshot());
}

// The demo's duplicate search takes the search's own road: after the demo's pause its groups
// land with the search's line; a stop meanwhile drops them, as it drops any search's.
TEST_F(DemoScanTest, DemoDuplicateSearchTakesTheSearchsOwnRoad) {
  launchWith({"--demo"});
  start();
  model->duplicatesWork().scanDuplicates();
  EXPECT_EQ(model->duplicates().dupPhase().label, "Comparing files byte by byte");
  // The pause is taken at once, so the worker may already be done. Its groups can land only
  // through the event loop, which hasn't run yet, so the stop still comes first.
  model->scanRun().stopScan();
  Async::pool().waitForDone();
  QCoreApplication::processEvents();
  EXPECT_TRUE(model->duplicates().duplicates().empty());
  EXPECT_EQ(model->duplicates().dupPhase().kind, Phase::Kind::idle);

  model->duplicatesWork().scanDuplicates();
  ASSERT_TRUE(waitFor([&] { return model->duplicates().dupPhase().kind == Phase::Kind::done; }));
  EXPECT_EQ(model->duplicates().duplicates(), DemoData::duplicates());
  // Two pauses: the stopped search had taken its own before its groups were dropped.
  EXPECT_EQ(demoPauses.taken(), (std::vector<double>{1.5, 1.5}));
  EXPECT_EQ(logTexts().back().rfind("Duplicates: ", 0), 0u);
}

}  // namespace
}  // namespace quillbay::testing
