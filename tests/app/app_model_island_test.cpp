/*
 * Drives one AppModel per test by setting its phases directly and moving a simulated scheduler
 * forward, then reads back the island pill, busy and idle states, scan progress and change
 * signals. The pill is either at rest, showing a timed flash, or derived from the running phases
 * by refreshIsland. Time moves only through scheduler.advance, so deadlines can be checked just
 * before and exactly when they fall.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "tests/app/support/model_fixture.h"

namespace quillbay {
namespace {

using testing::ModelFixture;

const IslandActivity kReady = IslandActivity::finished("Ready to clear", 0, false);
const IslandActivity kCleared = IslandActivity::finished("Cleared", 5, true);

TEST_F(ModelFixture, FlashReturnsToRestWhenItsSecondsPass) {
  auto& model = start();
  model.flash(kReady, 6);
  scheduler.advance(5.9);
  EXPECT_EQ(model.island(), kReady);
  scheduler.advance(0.1);
  EXPECT_EQ(model.island(), IslandActivity::resting());
}

// The second flash starts at 1 s and so ends at 7 s. At 6.5 s the first one's end at 6 s has
// passed, and had its return survived it would have wiped out the second flash.
TEST_F(ModelFixture, FlashOneSecondAfterAnotherReplacesItAndItsReturn) {
  auto& model = start();
  model.flash(kReady, 6);
  scheduler.advance(1);
  model.flash(kCleared, 6);
  scheduler.advance(5.5);  // past the first flash's end
  EXPECT_EQ(model.island(), kCleared);
  scheduler.advance(0.5);
  EXPECT_EQ(model.island(), IslandActivity::resting());
  // Replacing a flash must also remove its scheduled return; one left behind would raise this
  // count.
  EXPECT_EQ(scheduler.pendingCount(), 1u) << "only the disk monitor is left";
}

TEST_F(ModelFixture, SnoozeDuringAnAlertHidesItForGood) {
  auto& model = start();
  model.flash(IslandActivity::alert("Plan not found", ""), 6);
  scheduler.advance(2);
  model.snoozeIsland();
  EXPECT_EQ(model.island(), IslandActivity::hidden());
  EXPECT_TRUE(model.islandSnoozed());
  // This passes the alert's own end at 6 s. Its return must not bring back the resting pill over
  // the snooze.
  scheduler.advance(10);
  EXPECT_EQ(model.island(), IslandActivity::hidden());

  // A flash while snoozed shows, then returns to hidden; a working pill un-snoozes.
  model.flash(kReady, 6);
  EXPECT_EQ(model.island(), kReady);
  scheduler.advance(6);
  EXPECT_EQ(model.island(), IslandActivity::hidden());
  model.setScanPhase(Phase::running(std::nullopt, "Looking for caches"));
  model.refreshIsland();
  EXPECT_FALSE(model.islandSnoozed());
  EXPECT_EQ(model.island().kind, IslandActivity::Kind::working);
}

// The setting chooses what "at rest" means: resting when on, hidden when off. It changes the
// island at once only if the island is at rest now. A flash in progress keeps showing and picks up
// the new rest state when it ends, while a snooze overrides the setting.
TEST_F(ModelFixture, IslandRestingSettingAppliesOnlyToTheRestStates) {
  auto& model = start();
  ASSERT_EQ(model.island(), IslandActivity::resting());
  model.setIslandResting(false);
  EXPECT_EQ(model.island(), IslandActivity::hidden());
  model.setIslandResting(true);
  EXPECT_EQ(model.island(), IslandActivity::resting());

  model.flash(kReady, 6);
  model.setIslandResting(false);
  EXPECT_EQ(model.island(), kReady);
  scheduler.advance(6);
  EXPECT_EQ(model.island(), IslandActivity::hidden()) << "returns to the new rest state";

  model.snoozeIsland();
  model.setIslandResting(true);
  EXPECT_EQ(model.island(), IslandActivity::hidden()) << "snoozed stays hidden";
}

TEST_F(ModelFixture, WorkingPillFollowsTheRunningPhases) {
  auto& model = start();
  struct Case {
    // The order of these fields is the order of the columns in the table below.
    Phase scan, artifact, deep, protection, clean;
    std::optional<IslandActivity> expected;  // nothing: unchanged
  };
  auto run = [](const char* label, std::optional<double> progress = std::nullopt) {
    return Phase::running(progress, label);
  };
  Phase idle;
  // A clean takes precedence over a scan and shows its own progress. Otherwise the pill shows the
  // weighted scan progress and, with several parts running, the label of the scan phase first.
  // Running builds add 0.05, while caches and deep without a fraction add 0, so the third case
  // totals 0.05. Protection running alone raises no pill.
  std::vector<Case> cases = {
      {idle, idle, run("Deep"), idle, idle,
       IslandActivity::working("Scanning", "Deep", 0.55 * 0.0)},
      {idle, run("Builds"), idle, idle, idle, IslandActivity::working("Scanning", "Builds", 0.05)},
      {run("Caches"), run("Builds"), run("Deep"), idle, idle,
       IslandActivity::working("Scanning", "Caches", 0.05)},
      {idle, idle, idle, run("Protection"), idle, std::nullopt},
      {run("Caches"), idle, idle, idle, run("Removing", 0.4),
       IslandActivity::working("Cleaning", "Removing", 0.4)},
  };
  for (const auto& c : cases) {
    // The progress floor outlives a case, so it is cleared to let each case show its own value.
    model.setSmartProgressFloor(0);
    model.setScanPhase(c.scan);
    model.setArtifactPhase(c.artifact);
    model.setDeepPhase(c.deep);
    model.setProtectionPhase(c.protection);
    model.setCleanPhase(c.clean);
    // Resting is set after the phases and just before the refresh, so a case that expects no
    // change can be told from one that sets a pill.
    model.setIsland(IslandActivity::resting());
    model.refreshIsland();
    EXPECT_EQ(model.island(), c.expected.value_or(IslandActivity::resting()))
        << model.island().title << " / " << model.island().detail;
  }
}

// Without the cancel, the flash's return at 6 s would replace the working pill while the scan is
// still running.
TEST_F(ModelFixture, WorkingPillCancelsThePendingReturn) {
  auto& model = start();
  model.flash(kReady, 6);
  model.setScanPhase(Phase::running(std::nullopt, "Looking for caches"));
  model.refreshIsland();
  scheduler.advance(10);
  EXPECT_EQ(model.island().title, "Scanning");
}

TEST_F(ModelFixture, IsBusyCountsScanPartsAndTheCleanOnly) {
  auto& model = start();
  auto running = Phase::running(std::nullopt, "x");
  EXPECT_FALSE(model.isBusy());
  // These two stay running for the rest of the test, so the checks below also show that they never
  // hold the model busy.
  model.setDupPhase(running);
  model.setAppsPhase(running);
  EXPECT_FALSE(model.isBusy());
  QSignalSpy spy(&model, &AppModel::busyChanged);
  for (auto setter : {&AppModel::setScanPhase, &AppModel::setCleanPhase, &AppModel::setDeepPhase,
                      &AppModel::setArtifactPhase, &AppModel::setProtectionPhase}) {
    (model.*setter)(running);
    EXPECT_TRUE(model.isBusy());
    (model.*setter)(Phase::done(Date{}));
    EXPECT_FALSE(model.isBusy());
  }
  // Five setters each turn busy on and off again, giving 5 × 2 = 10 signals. The spy is created
  // after the duplicate and apps phases are set, so it counts only the loop.
  EXPECT_EQ(spy.count(), 10);
}

// --- idle watch -----------------------------------------------------------------------------

TEST_F(ModelFixture, IdleAtTheFirstTickAfterFifteenSecondsWithoutInput) {
  // The watch ticks every 2 s and goes idle at a tick that finds at least 15 s without input. With
  // input at 0 s, the tick at 14 s is too early and the one at 16 s is the first to succeed.
  auto& model = start();
  model.startIdleWatch();
  model.startIdleWatch();
  model.noteUserInput();
  scheduler.advance(14);
  EXPECT_FALSE(model.idleStill());
  scheduler.advance(1.9);  // 15.9 s: the tick at 14 saw less than 15 s
  EXPECT_FALSE(model.idleStill());
  scheduler.advance(0.1);
  EXPECT_TRUE(model.idleStill());

  model.noteUserInput();
  EXPECT_FALSE(model.idleStill()) << "wakes on input, not at the next tick";

  // Input every few seconds keeps it awake; a clean keeps it awake until it ends.
  for (int i = 0; i < 10; ++i) {
    // Ten rounds add up to 50 s, but no gap between inputs passes 5 s, so the tick never finds 15
    // s of silence.
    scheduler.advance(5);
    model.noteUserInput();
    EXPECT_FALSE(model.idleStill());
  }
  model.setCleanPhase(Phase::running(0.5, "Removing"));
  scheduler.advance(30);
  EXPECT_FALSE(model.idleStill());
  model.setCleanPhase(Phase::done(Date{}));
  // The end of the clean does not restart the 15 s. By now input has been absent for 32 s, so the
  // next tick is enough to go idle.
  scheduler.advance(2);
  EXPECT_TRUE(model.idleStill());
}

TEST_F(ModelFixture, IdleWatchRunsOneTimerAndNoneInCaptureOrTourRuns) {
  start();
  // Counted after start so that timers the model sets up by itself are not taken for the watch's.
  // The second startIdleWatch call must add none.
  std::size_t before = scheduler.pendingCount();
  model->startIdleWatch();
  model->startIdleWatch();
  EXPECT_EQ(scheduler.pendingCount(), before + 1);
  model.reset();

  for (const char* flag : {"--snapshots", "--tour"}) {
    // The arguments are put in place before start creates the model, and the previous model has
    // been reset by then.
    launchWith({flag, (home.root() / "out").string()});
    auto& captured = start();
    std::size_t pending = scheduler.pendingCount();
    captured.startIdleWatch();
    EXPECT_EQ(scheduler.pendingCount(), pending) << flag;
    scheduler.advance(60);
    EXPECT_FALSE(captured.idleStill()) << flag;
    model.reset();
  }
}

// --- scan progress --------------------------------------------------------------------------

TEST_F(ModelFixture, ScanProgressIsWeightedAndNeverMovesBack) {
  auto& model = start();
  auto started = Phase::running(std::nullopt, "started");
  EXPECT_FALSE(model.rawScanProgress());
  model.setScanPhase(started);
  model.setArtifactPhase(started);
  model.setDeepPhase(started);
  model.setProtectionPhase(started);
  // A running scan or deep phase without a fraction counts 0, while artifacts and protection count
  // 0.05 each as soon as they run: 0 + 0.05 + 0 + 0.05 = 0.10.
  EXPECT_DOUBLE_EQ(*model.rawScanProgress(), 0.10);
  EXPECT_DOUBLE_EQ(*model.scanProgress(), 0.10);

  model.setScanPhase(Phase::running(0.8, "caches"));
  model.setDeepFraction(0.5);
  // Scan weighs 0.25 and deep 0.55, so 0.8 × 0.25 = 0.2 and 0.5 × 0.55 = 0.275. With the two 0.05
  // shares the sum is 0.575, which becomes the floor for scanProgress.
  EXPECT_DOUBLE_EQ(*model.rawScanProgress(), 0.2 + 0.05 + 0.275 + 0.05);
  EXPECT_DOUBLE_EQ(*model.scanProgress(), 0.575);

  model.setScanPhase(Phase::running(0.0, "caches"));  // 0 counts 0, not a fallback
  model.setDeepFraction(0);
  EXPECT_DOUBLE_EQ(*model.rawScanProgress(), 0.10);
  EXPECT_DOUBLE_EQ(*model.scanProgress(), 0.575) << "the floor holds";

  for (auto setter : {&AppModel::setScanPhase, &AppModel::setArtifactPhase, &AppModel::setDeepPhase,
                      &AppModel::setProtectionPhase}) {
    (model.*setter)(Phase::done(Date{}));
  }
  // With no part running there is no progress at all, rather than 1.0, yet the floor is kept.
  EXPECT_FALSE(model.rawScanProgress());
  EXPECT_FALSE(model.scanProgress());
  EXPECT_DOUBLE_EQ(model.smartProgressFloor(), 0.575);

  model.setDeepPhase(Phase::running(std::nullopt, "Library"));  // the others done
  // Done parts count in full: 0.25 for scan plus 0.20 for artifacts and protection together. Deep
  // adds nothing because its fraction was set to 0 above. The floor of 0.575 still wins in the
  // next check.
  EXPECT_DOUBLE_EQ(*model.rawScanProgress(), 0.45);
  EXPECT_DOUBLE_EQ(*model.scanProgress(), 0.575);
  EXPECT_TRUE(model.scanProgressValue().isValid());
}

// --- observed writes ------------------------------------------------------------------------

TEST_F(ModelFixture, ObservedWritesNotifyByTheFieldsRules) {
  auto& model = start();
  model.setFindings({});
  struct Case {
    const char* name;
    void (AppModel::*signal)();
    std::function<void()> write;
    int notifications;
  };
  // NaN is not equal even to itself, so storing it twice counts as two changes.
  auto nan = std::nan("");
  VolumeStatus reading{100, 50, 50, Date{} + std::chrono::seconds(10)};
  model.setVolume(reading);
  auto later = reading;
  // Only the date differs from the first reading, which shows that the date takes part in the
  // comparison.
  later.date += std::chrono::seconds(60);
  std::vector<Case> cases = {
      {"equal Boolean", &AppModel::islandSnoozedChanged, [&] { model.setIslandSnoozed(false); }, 0},
      {"different Boolean", &AppModel::idleStillChanged, [&] { model.setIdleStill(true); }, 1},
      {"equal double", &AppModel::deepFractionChanged, [&] { model.setDeepFraction(0); }, 0},
      {"NaN", &AppModel::deepFractionChanged,
       [&] {
         model.setDeepFraction(nan);
         model.setDeepFraction(nan);
       },
       2},
      {"equal phase", &AppModel::cleanPhaseChanged, [&] { model.setCleanPhase(Phase::idle()); }, 0},
      {"progress none vs 0", &AppModel::cleanPhaseChanged,
       [&] {
         // An absent progress and a progress of 0 are different values, so the second write
         // signals too.
         model.setCleanPhase(Phase::running(std::nullopt, "Scanning"));
         model.setCleanPhase(Phase::running(0.0, "Scanning"));
       },
       2},
      {"equal island", &AppModel::islandChanged, [&] { model.setIsland(model.island()); }, 0},
      {"finished differing in verified", &AppModel::islandChanged,
       [&] {
         model.setIsland(IslandActivity::finished("Cleared", 5, false));
         model.setIsland(IslandActivity::finished("Cleared", 5, true));
       },
       2},
      {"same volume", &AppModel::volumeChanged, [&] { model.setVolume(reading); }, 0},
      {"same sizes, new time", &AppModel::volumeChanged, [&] { model.setVolume(later); }, 1},
      {"in place, already there", &AppModel::expandedChanged,
       [&] {
         model.setExpanded({"a"});
         // The insert signals although "a" is already in the set.
         model.insertExpanded("a");
       },
       2},
      {"findings always", &AppModel::findingsChanged, [&] { model.setFindings({}); }, 1},
      {"reports always", &AppModel::reportsChanged, [&] { model.setReports(model.reports()); }, 1},
      {"lastReport always", &AppModel::lastReportChanged, [&] { model.setLastReport({}); }, 1},
      {"growthBaseline always", &AppModel::growthBaselineChanged,
       [&] { model.setGrowthBaseline({}); }, 1},
      {"deep always", &AppModel::deepChanged, [&] { model.setDeep({}); }, 1},
      {"planReview always", &AppModel::planReviewChanged, [&] { model.setPlanReview({}); }, 1},
      {"same stop flag", &AppModel::stopFlagChanged, [&] { model.setStopFlag(model.stopFlag()); },
       0},
      {"fresh stop flag", &AppModel::stopFlagChanged,
       [&] { model.setStopFlag(std::make_shared<StopFlag>()); }, 1},
      {"equal ledger", &AppModel::ledgerChanged, [&] { model.setLedger(model.ledger()); }, 0},
      {"unchanged strays", &AppModel::straysChanged, [&] { model.setStrays({}); }, 0},
      {"pendingSelections always", &AppModel::pendingSelectionsChanged,
       [&] { model.setPendingSelections({}); }, 1},
      {"projectIndex always", &AppModel::projectIndexChanged,
       [&] { model.setProjectIndex(model.projectIndex()); }, 1},
      {"activePlan always", &AppModel::activePlanChanged, [&] { model.setActivePlan({}); }, 1},
  };
  for (const auto& c : cases) {
    // A new spy for each case, created before the write, keeps signals from the setup and earlier
    // cases out of the count.
    QSignalSpy spy(&model, c.signal);
    c.write();
    EXPECT_EQ(spy.count(), c.notifications) << c.name;
  }
}

}  // namespace
}  // namespace quillbay
