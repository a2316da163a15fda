/*
 * Drives the pill, the busy flag, the idle watch and the scan progress of a started model, with
 * seconds passing through scheduler.advance(). The phases held by the scan, protection and clean
 * groups are the input; pillOps() turns them, together with flashes, snoozing and user input, into
 * the pill's state. A flash schedules its own return to the rest state, so much of the checking is
 * about which pending return or timer is still alive. Scan progress also keeps a floor in the scan
 * group, which carries over from one call to the next.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Quillbay/model/scan_progress.h"
#include "tests/app/support/model_fixture.h"
#include "tests/app/support/observed_case.h"

namespace quillbay {
namespace {

using testing::expectObservedWrites;
using testing::ModelFixture;

// The two flashes differ in every argument, so a test can tell which of them is showing.
const PillActivity kReady = PillActivity::finished("Ready to clear", 0, false);
const PillActivity kCleared = PillActivity::finished("Cleared", 5, true);

TEST_F(ModelFixture, FlashReturnsToRestWhenItsSecondsPass) {
  auto& model = start();
  model.pillOps().flash(kReady, 6);
  scheduler.advance(5.9);
  EXPECT_EQ(model.pill().activity(), kReady);
  // 5.9 + 0.1 reaches the full 6 seconds, and the return takes effect at that moment, not at some
  // later tick.
  scheduler.advance(0.1);
  EXPECT_EQ(model.pill().activity(), PillActivity::resting());
}

TEST_F(ModelFixture, FlashOneSecondAfterAnotherReplacesItAndItsReturn) {
  auto& model = start();
  model.pillOps().flash(kReady, 6);
  scheduler.advance(1);
  model.pillOps().flash(kCleared, 6);
  // The clock is now at 6.5 s. The first flash would have ended at 6, the second ends at 1 + 6 =
  // 7, so a return left over from the first would already have cut the second short.
  scheduler.advance(5.5);  // past the first flash's end
  EXPECT_EQ(model.pill().activity(), kCleared);
  scheduler.advance(0.5);
  EXPECT_EQ(model.pill().activity(), PillActivity::resting());
  EXPECT_EQ(scheduler.pendingCount(), 1u) << "only the disk monitor is left";
}

TEST_F(ModelFixture, SnoozeDuringAnAlertHidesItForGood) {
  auto& model = start();
  model.pillOps().flash(PillActivity::alert("Plan not found", ""), 6);
  scheduler.advance(2);
  model.pillOps().snooze();
  EXPECT_EQ(model.pill().activity(), PillActivity::hidden());
  EXPECT_TRUE(model.pill().snoozed());
  // The alert had 4 seconds left when it was snoozed. Its return must not bring the resting pill
  // back once they have passed.
  scheduler.advance(10);
  EXPECT_EQ(model.pill().activity(), PillActivity::hidden());

  // A flash while snoozed shows, then returns to hidden; a working pill un-snoozes.
  model.pillOps().flash(kReady, 6);
  EXPECT_EQ(model.pill().activity(), kReady);
  scheduler.advance(6);
  EXPECT_EQ(model.pill().activity(), PillActivity::hidden());
  model.scan().setScanPhase(Phase::running(std::nullopt, "Looking for caches"));
  // The refresh is what ends the snooze. It reads the phases, so the running phase has to be set
  // before it.
  model.pillOps().refreshPill();
  EXPECT_FALSE(model.pill().snoozed());
  EXPECT_EQ(model.pill().activity().kind, PillActivity::Kind::working);
}

TEST_F(ModelFixture, PillRestingSettingAppliesOnlyToTheRestStates) {
  auto& model = start();
  ASSERT_EQ(model.pill().activity(), PillActivity::resting());
  model.settings().setPillResting(false);
  EXPECT_EQ(model.pill().activity(), PillActivity::hidden());
  model.settings().setPillResting(true);
  EXPECT_EQ(model.pill().activity(), PillActivity::resting());

  model.pillOps().flash(kReady, 6);
  // The setting changes while the flash is showing. It leaves the flash alone, and the return
  // reads the setting when it fires, not when the flash began.
  model.settings().setPillResting(false);
  EXPECT_EQ(model.pill().activity(), kReady);
  scheduler.advance(6);
  EXPECT_EQ(model.pill().activity(), PillActivity::hidden()) << "returns to the new rest state";

  model.pillOps().snooze();
  model.settings().setPillResting(true);
  EXPECT_EQ(model.pill().activity(), PillActivity::hidden()) << "snoozed stays hidden";
}

TEST_F(ModelFixture, WorkingPillFollowsTheRunningPhases) {
  auto& model = start();
  struct Case {
    Phase scan, artifact, deep, protection, clean;
    std::optional<PillActivity> expected;  // nothing: unchanged
  };
  auto run = [](const char* label, std::optional<double> progress = std::nullopt) {
    return Phase::running(progress, label);
  };
  Phase idle;
  // A clean goes before the scan parts, and among those the caches scan lends its label before
  // builds and deep. In the third row the caches and deep parts have no progress yet and count 0,
  // while builds counts 0.05, which is the whole sum. Protection alone leaves the pill as it was.
  std::vector<Case> cases = {
      {idle, idle, run("Deep"), idle, idle, PillActivity::working("Scanning", "Deep", 0.55 * 0.0)},
      {idle, run("Builds"), idle, idle, idle, PillActivity::working("Scanning", "Builds", 0.05)},
      {run("Caches"), run("Builds"), run("Deep"), idle, idle,
       PillActivity::working("Scanning", "Caches", 0.05)},
      {idle, idle, idle, run("Protection"), idle, std::nullopt},
      {run("Caches"), idle, idle, idle, run("Removing", 0.4),
       PillActivity::working("Cleaning", "Removing", 0.4)},
  };
  for (const auto& c : cases) {
    // The floor would otherwise carry the highest progress of earlier rows into later ones.
    model.scan().setSmartProgressFloor(0);
    model.scan().setScanPhase(c.scan);
    model.scan().setArtifactPhase(c.artifact);
    model.scan().setDeepPhase(c.deep);
    model.protection().setProtectionPhase(c.protection);
    model.clean().setCleanPhase(c.clean);
    // A known activity set just before the refresh makes "unchanged" visible: a row without an
    // expected value must still find the pill resting.
    model.pill().setActivity(PillActivity::resting());
    model.pillOps().refreshPill();
    EXPECT_EQ(model.pill().activity(), c.expected.value_or(PillActivity::resting()))
        << model.pill().activity().title << " / " << model.pill().activity().detail;
  }
}

TEST_F(ModelFixture, WorkingPillCancelsThePendingReturn) {
  auto& model = start();
  model.pillOps().flash(kReady, 6);
  model.scan().setScanPhase(Phase::running(std::nullopt, "Looking for caches"));
  model.pillOps().refreshPill();
  // The flash would have returned at 6 seconds. Had its return survived, the resting pill would
  // now hide a scan that is still running.
  scheduler.advance(10);
  EXPECT_EQ(model.pill().activity().title, "Scanning");
}

TEST_F(ModelFixture, IsBusyCountsScanPartsAndTheCleanOnly) {
  auto& model = start();
  auto running = Phase::running(std::nullopt, "x");
  EXPECT_FALSE(model.isBusy());
  model.duplicates().setDupPhase(running);
  model.apps().setAppsPhase(running);
  EXPECT_FALSE(model.isBusy());
  // Created after the duplicates and apps phases were set, so it counts only the changes made in
  // the loop below.
  QSignalSpy spy(&model, &AppModel::busyChanged);
  std::vector<std::function<void(Phase)>> setters = {
      [&](Phase phase) { model.scan().setScanPhase(phase); },
      [&](Phase phase) { model.clean().setCleanPhase(phase); },
      [&](Phase phase) { model.scan().setDeepPhase(phase); },
      [&](Phase phase) { model.scan().setArtifactPhase(phase); },
      [&](Phase phase) { model.protection().setProtectionPhase(phase); }};
  for (const auto& set : setters) {
    set(running);
    EXPECT_TRUE(model.isBusy());
    set(Phase::done(Date{}));
    EXPECT_FALSE(model.isBusy());
  }
  // Five parts, each turning busy on and off once, give 10. Each part ends before the next begins,
  // so none can hide another's change.
  EXPECT_EQ(spy.count(), 10);
}

// --- idle watch -----------------------------------------------------------------------------

TEST_F(ModelFixture, IdleAtTheFirstTickAfterFifteenSecondsWithoutInput) {
  auto& model = start();
  model.pillOps().startIdleWatch();
  // A second start must not disturb the first. The input noted next sets the zero point for the
  // times below.
  model.pillOps().startIdleWatch();
  model.pillOps().noteUserInput();
  scheduler.advance(14);
  EXPECT_FALSE(model.pill().idleStill());
  scheduler.advance(1.9);  // 15.9 s: the tick at 14 saw less than 15 s
  EXPECT_FALSE(model.pill().idleStill());
  // The watch looks every 2 seconds, so the first look with at least 15 quiet seconds is the one
  // at 16.
  scheduler.advance(0.1);
  EXPECT_TRUE(model.pill().idleStill());

  model.pillOps().noteUserInput();
  EXPECT_FALSE(model.pill().idleStill()) << "wakes on input, not at the next tick";

  // Input every few seconds keeps it awake; a clean keeps it awake until it ends.
  for (int i = 0; i < 10; ++i) {
    // The ten steps make 50 seconds in all, but no gap is longer than 5, so the 15-second limit is
    // never reached.
    scheduler.advance(5);
    model.pillOps().noteUserInput();
    EXPECT_FALSE(model.pill().idleStill());
  }
  model.clean().setCleanPhase(Phase::running(0.5, "Removing"));
  scheduler.advance(30);
  EXPECT_FALSE(model.pill().idleStill());
  model.clean().setCleanPhase(Phase::done(Date{}));
  // The last input is more than 30 seconds old by now. The end of the clean does not count as
  // input, so the next look, at most 2 seconds away, finds the model idle.
  scheduler.advance(2);
  EXPECT_TRUE(model.pill().idleStill());
}

// Idle, the watch itself rests (no timer wakes an idle application); input or work wakes the
// mascots and the watch again.
TEST_F(ModelFixture, TheIdleWatchRestsWhileIdleUntilInputOrWork) {
  auto& model = start();
  // Other timers may be pending after the start, so the watch is measured against this count.
  const std::size_t before = scheduler.pendingCount();
  model.pillOps().startIdleWatch();
  // 18 seconds cover the 15-second limit and the look that follows it. The watch then has no timer
  // left and the count is back at its old value.
  scheduler.advance(18);
  ASSERT_TRUE(model.pill().idleStill());
  EXPECT_EQ(scheduler.pendingCount(), before);

  model.pillOps().noteUserInput();
  EXPECT_EQ(scheduler.pendingCount(), before + 1);
  scheduler.advance(18);
  ASSERT_TRUE(model.pill().idleStill());

  model.scan().setScanPhase(Phase::running(std::nullopt, "Scanning"));
  EXPECT_FALSE(model.pill().idleStill()) << "work wakes the mascots without input";
  // The timer has to run again during work, since it is what notices the idle state once the work
  // ends.
  EXPECT_EQ(scheduler.pendingCount(), before + 1);
  model.scan().setScanPhase(Phase::done(Date{}));
  scheduler.advance(2);
  EXPECT_TRUE(model.pill().idleStill());
}

TEST_F(ModelFixture, IdleWatchRunsOneTimer) {
  start();
  std::size_t before = scheduler.pendingCount();
  model->pillOps().startIdleWatch();
  model->pillOps().startIdleWatch();
  // One more than before, not two: the second start adds no timer.
  EXPECT_EQ(scheduler.pendingCount(), before + 1);
}

// --- scan progress --------------------------------------------------------------------------

TEST_F(ModelFixture, ScanProgressIsWeightedAndNeverMovesBack) {
  auto& model = start();
  auto started = Phase::running(std::nullopt, "started");
  // With nothing running there is no progress at all, which is different from a progress of 0.
  EXPECT_FALSE(rawScanProgress(model.scan(), model.protection()));
  model.scan().setScanPhase(started);
  model.scan().setArtifactPhase(started);
  model.scan().setDeepPhase(started);
  model.protection().setProtectionPhase(started);
  // Started parts without progress of their own: builds and protection count 0.05 each, caches and
  // deep count 0.
  EXPECT_DOUBLE_EQ(*rawScanProgress(model.scan(), model.protection()), 0.10);
  EXPECT_DOUBLE_EQ(*scanProgress(model.scan(), model.protection()), 0.10);

  model.scan().setScanPhase(Phase::running(0.8, "caches"));
  model.scan().setDeepFraction(0.5);
  // Caches weigh 0.25 and deep 0.55, so 0.8 gives 0.2 and 0.5 gives 0.275. With the two flat 0.05
  // the sum is 0.575.
  EXPECT_DOUBLE_EQ(*rawScanProgress(model.scan(), model.protection()), 0.2 + 0.05 + 0.275 + 0.05);
  EXPECT_DOUBLE_EQ(*scanProgress(model.scan(), model.protection()), 0.575);

  model.scan().setScanPhase(Phase::running(0.0, "caches"));  // 0 counts 0, not a fallback
  model.scan().setDeepFraction(0);
  EXPECT_DOUBLE_EQ(*rawScanProgress(model.scan(), model.protection()), 0.10);
  EXPECT_DOUBLE_EQ(*scanProgress(model.scan(), model.protection()), 0.575) << "the floor holds";

  model.scan().setScanPhase(Phase::done(Date{}));
  model.scan().setArtifactPhase(Phase::done(Date{}));
  model.scan().setDeepPhase(Phase::done(Date{}));
  model.protection().setProtectionPhase(Phase::done(Date{}));
  EXPECT_FALSE(rawScanProgress(model.scan(), model.protection()));
  EXPECT_FALSE(scanProgress(model.scan(), model.protection()));
  // The floor outlives the end of the scan. A new run shows at least this value until something
  // sets the floor back, as the working pill test does by hand.
  EXPECT_DOUBLE_EQ(model.scan().smartProgressFloor(), 0.575);

  model.scan().setDeepPhase(Phase::running(std::nullopt, "Library"));  // the others done
  // Finished parts count in full, 0.45 together, and the deep part adds 0 because its fraction was
  // set to 0 above.
  EXPECT_DOUBLE_EQ(*rawScanProgress(model.scan(), model.protection()), 0.45);
  EXPECT_DOUBLE_EQ(*scanProgress(model.scan(), model.protection()), 0.575);
}

// --- observed writes ------------------------------------------------------------------------

TEST_F(ModelFixture, PillStateObservedWrites) {
  auto& pill = start().pill();
  expectObservedWrites<PillState>(
      pill,
      {
          {"equal Boolean", &PillState::snoozedChanged, [&] { pill.setSnoozed(false); }, 0},
          {"different Boolean", &PillState::idleStillChanged, [&] { pill.setIdleStill(true); }, 1},
          {"equal activity", &PillState::activityChanged,
           [&] { pill.setActivity(pill.activity()); }, 0},
          {"finished differing in verified", &PillState::activityChanged,
           [&] {
             // Differs from the activity held before, which gives the first notification. The next
             // write changes only the last argument and gives the second, so that flag is part of
             // the comparison.
             pill.setActivity(PillActivity::finished("Cleared", 5, false));
             pill.setActivity(PillActivity::finished("Cleared", 5, true));
           },
           2},
          {"window covered", &PillState::windowOccludedChanged,
           [&] {
             pill.setWindowOccluded(true);
             // Writing the same flag again is silent, so the row counts 1 and not 2.
             pill.setWindowOccluded(true);
           },
           1},
      });
}

}  // namespace
}  // namespace quillbay
