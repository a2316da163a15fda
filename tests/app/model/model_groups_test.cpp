// The observed-write rule of each group of the App model, field by field: an equal value is
// stored silently, a different one notifies, the always-notify fields notify on every
// assignment and a change in place always notifies.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cmath>

#include "Quillbay/model/activity_log.h"
#include "tests/app/support/model_fixture.h"
#include "tests/app/support/observed_case.h"

namespace quillbay {
namespace {

using testing::expectObservedWrites;
using testing::ModelFixture;

// The rows share one navigation object and depend on their order. "equal expanded" can expect 0
// only because the row before it left {"a"} in place; moved to the top, the same write would
// notify. The tab and filter rows instead rely on the values of a freshly started model.
TEST_F(ModelFixture, NavigationStateObservedWrites) {
  auto& navigation = start().navigation();
  expectObservedWrites<NavigationState>(
      navigation, {
                      {"in place, already there", &NavigationState::expandedChanged,
                       [&] {
                         // The fresh set is not {"a"}, so this assignment gives the first of the
                         // two expected notifications.
                         navigation.setExpanded({"a"});
                         // The second notification comes from here although "a" is already in the
                         // set: a change in place is reported without comparing the contents
                         // before and after.
                         navigation.insertExpanded("a");
                       },
                       2},
                      {"equal expanded", &NavigationState::expandedChanged,
                       [&] { navigation.setExpanded({"a"}); }, 0},
                      {"equal tab", &NavigationState::spaceTabChanged,
                       [&] { navigation.setSpaceTab("Map"); }, 0},
                      {"no filter again", &NavigationState::cleanupFilterChanged,
                       [&] { navigation.setCleanupFilter(std::nullopt); }, 0},
                  });
}

TEST_F(ModelFixture, DiskStateObservedWrites) {
  auto& disk = start().disk();
  VolumeStatus reading{100, 50, 50, Date{} + std::chrono::seconds(10)};
  // Stored before the table runs, so that "same volume" writes a value the group already holds.
  // Without this line that first write would differ from the initial state and notify once.
  disk.setVolume(reading);
  auto later = reading;
  // Only the time differs, 70 seconds after Date{} instead of 10, with the three sizes untouched.
  // The row still expects 1, so the time takes part in the comparison and a new reading of an
  // unchanged disk is announced.
  later.date += std::chrono::seconds(60);
  expectObservedWrites<DiskState>(
      disk,
      {
          {"same volume", &DiskState::volumeChanged, [&] { disk.setVolume(reading); }, 0},
          {"same sizes, new time", &DiskState::volumeChanged, [&] { disk.setVolume(later); }, 1},
          {"equal ledger", &DiskState::ledgerChanged, [&] { disk.setLedger(disk.ledger()); }, 0},
          {"ledger rebuilt", &DiskState::ledgerGenerationChanged,
           [&] { disk.raiseLedgerGeneration(); }, 1},
      });
}

TEST_F(ModelFixture, ScanStateObservedWrites) {
  auto& scan = start().scan();
  // Makes the held findings empty before the spying starts. The row "findings always" then writes
  // an equal empty value and must still see one notification.
  scan.setFindings({});
  // NaN compares unequal to everything, itself included, so an equality check can never silence a
  // write of it.
  auto nan = std::nan("");
  // The stop flag is a shared pointer: writing back the held pointer is silent, while a newly made
  // StopFlag is another object and notifies. "equal double" has to stay above "NaN", because the
  // NaN row leaves the fraction at NaN and a later write of 0 would no longer be equal.
  expectObservedWrites<ScanState>(
      scan,
      {
          {"equal double", &ScanState::deepFractionChanged, [&] { scan.setDeepFraction(0); }, 0},
          {"NaN", &ScanState::deepFractionChanged,
           [&] {
             scan.setDeepFraction(nan);
             // Repeating the very same NaN is what tells the two behaviours apart: a write that
             // recognised it as equal would give 1 notification, not 2.
             scan.setDeepFraction(nan);
           },
           2},
          {"findings always", &ScanState::findingsChanged, [&] { scan.setFindings({}); }, 1},
          {"growthBaseline always", &ScanState::growthBaselineChanged,
           [&] { scan.setGrowthBaseline({}); }, 1},
          {"deep always", &ScanState::deepChanged, [&] { scan.setDeep({}); }, 1},
          {"same stop flag", &ScanState::stopFlagChanged,
           [&] { scan.setStopFlag(scan.stopFlag()); }, 0},
          {"fresh stop flag", &ScanState::stopFlagChanged,
           [&] { scan.setStopFlag(std::make_shared<StopFlag>()); }, 1},
          {"unchanged artifacts", &ScanState::artifactsChanged, [&] { scan.setArtifacts({}); }, 0},
      });
}

TEST_F(ModelFixture, CleanStateObservedWrites) {
  auto& clean = start().clean();
  expectObservedWrites<CleanState>(
      clean, {
                 {"equal phase", &CleanState::cleanPhaseChanged,
                  [&] { clean.setCleanPhase(Phase::idle()); }, 0},
                 {"progress none vs 0", &CleanState::cleanPhaseChanged,
                  [&] {
                    // A phase with no known progress is not the same as one at 0. Idle to running
                    // without progress is the first change, none to 0.0 under the same label the
                    // second, hence 2.
                    clean.setCleanPhase(Phase::running(std::nullopt, "Scanning"));
                    clean.setCleanPhase(Phase::running(0.0, "Scanning"));
                  },
                  2},
                 {"reports always", &CleanState::reportsChanged,
                  [&] { clean.setReports(clean.reports()); }, 1},
                 {"lastReport always", &CleanState::lastReportChanged,
                  [&] { clean.setLastReport({}); }, 1},
                 {"pendingSelections always", &CleanState::pendingSelectionsChanged,
                  [&] { clean.setPendingSelections({}); }, 1},
             });
}

TEST_F(ModelFixture, PlansStateObservedWrites) {
  auto& plans = start().plans();
  // The first two rows write an empty value over an empty one and still expect 1. The visibility
  // flag is compared, so writing false to a sheet that is already hidden expects 0.
  expectObservedWrites<PlansState>(plans,
                                   {
                                       {"planReview always", &PlansState::planReviewChanged,
                                        [&] { plans.setPlanReview({}); }, 1},
                                       {"activePlan always", &PlansState::activePlanChanged,
                                        [&] { plans.setActivePlan({}); }, 1},
                                       {"sheet stays hidden", &PlansState::showPlanReviewChanged,
                                        [&] { plans.setShowPlanReview(false); }, 0},
                                   });
}

TEST_F(ModelFixture, SessionsStateObservedWrites) {
  auto& sessions = start().sessions();
  // Writing projectIndex back to itself notifies although nothing changed, so code that reacts to
  // that signal by setting the index again would trigger itself. Strays are compared and have no
  // such effect.
  expectObservedWrites<SessionsState>(
      sessions,
      {
          {"unchanged strays", &SessionsState::straysChanged, [&] { sessions.setStrays({}); }, 0},
          {"projectIndex always", &SessionsState::projectIndexChanged,
           [&] { sessions.setProjectIndex(sessions.projectIndex()); }, 1},
      });
}

TEST_F(ModelFixture, ProtectionAppsAndDuplicatesObservedWrites) {
  auto& model = start();
  auto& protection = model.protection();
  expectObservedWrites<ProtectionState>(
      protection, {
                      {"equal phase", &ProtectionState::protectionPhaseChanged,
                       [&] { protection.setProtectionPhase(Phase::idle()); }, 0},
                      {"unchanged findings", &ProtectionState::securityChanged,
                       [&] { protection.setSecurity({}); }, 0},
                  });
  auto& apps = model.apps();
  expectObservedWrites<AppsState>(apps, {
                                            {"running", &AppsState::appsPhaseChanged,
                                             [&] {
                                               apps.setAppsPhase(Phase::running(0.5, "Apps"));
                                               // Same progress and same label as the write above,
                                               // so only the step from the starting phase to
                                               // running is counted.
                                               apps.setAppsPhase(Phase::running(0.5, "Apps"));
                                             },
                                             1},
                                        });
  auto& duplicates = model.duplicates();
  expectObservedWrites<DuplicatesState>(
      duplicates, {
                      {"done at a time", &DuplicatesState::dupPhaseChanged,
                       [&] {
                         duplicates.setDupPhase(Phase::done(Date{}));
                         // A done phase carries its end time, and two ends one second apart are
                         // different values. A second run that finishes is therefore announced
                         // even when the phase was already done.
                         duplicates.setDupPhase(Phase::done(Date{} + std::chrono::seconds(1)));
                       },
                       2},
                  });
}

TEST_F(ModelFixture, SettingsStateObservedWrites) {
  auto& settings = start().settings();
  // The threshold is written back from its own getter, so the row holds whatever the default is.
  // The roots row needs a start value other than {"/src"} to count its one change.
  expectObservedWrites<SettingsState>(
      settings, {
                    {"equal threshold", &SettingsState::lowSpaceAlertGBChanged,
                     [&] { settings.setLowSpaceAlertGB(settings.lowSpaceAlertGB()); }, 0},
                    {"other roots", &SettingsState::projectRootsChanged,
                     [&] { settings.setProjectRoots({"/src"}); }, 1},
                });
}

// --- list models ----------------------------------------------------------------------------

QVariant roleOf(RecordListModel& list, int row, const QByteArray& name) {
  // roleNames() maps role numbers to names, so key() searches it backwards for the number. A name
  // that is not in the map gives role 0, the default of key(), and the caller then compares the
  // data of that role.
  return list.data(list.index(row), list.roleNames().key(name));
}

TEST_F(ModelFixture, ActivityEntriesListGrowsWithTheLog) {
  auto& model = start();
  auto& entries = *model.log()->entriesList();
  // Starting the model may already have logged something, so the test measures growth and not an
  // absolute number of rows.
  int before = entries.rowCount();
  QSignalSpy count(&entries, &RecordListModel::countChanged);
  model.log()->add(ActivityEntry::Kind::warning, "Space is running low");
  EXPECT_EQ(count.count(), 1);
  ASSERT_EQ(entries.rowCount(), before + 1);
  // The new entry is read at row 0: the list shows the newest entry first, whatever the log held
  // before.
  EXPECT_EQ(roleOf(entries, 0, "text"), "Space is running low");
  // The role hands out the kind as a plain int, so the expected enum value is cast before the
  // comparison.
  EXPECT_EQ(roleOf(entries, 0, "kind"), static_cast<int>(ActivityEntry::Kind::warning));
}

}  // namespace
}  // namespace quillbay
