// The demo's core services on their own: each scan part, the duplicate search and a clean
// answer with the demo's data after the demo's pause, the home measurement joins no history,
// and the wrapped services are never asked to scan or clean; the session hooks stay as they are.
#include "Quillbay/demo/demo_core_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/disk/history_store.h"
#include "core/protection/demo_data.h"
#include "tests/app/support/demo_pauses.h"
#include "tests/app/support/fake_core_services.h"
#include "tests/app/support/manual_scheduler.h"
#include "tests/support/temp_home.h"

namespace quillbay::testing {
namespace {

const IsCancelled kGoesOn = [] { return false; };

class DemoCoreServicesTest : public ::testing::Test {
 protected:
  ManualScheduler scheduler;
  FakeCoreServices inner{scheduler};
  DemoPauses pauses;
  DemoCoreServices demo{inner, pauses.pause()};
};

TEST_F(DemoCoreServicesTest, EachScanAnswersWithTheDemoDataAfterItsPause) {
  struct Case {
    std::string name;
    std::function<bool(DemoCoreServices&)> answersTheDemo;
    double pause;
  };
  const std::vector<Case> cases{
      {"leftovers and caches",
       [](DemoCoreServices& demo) {
         return itemIdsOf(demo.scanRecipes([](const std::string&, double) {}, kGoesOn)) ==
                itemIdsOf(DemoData::findings());
       },
       1.6},
      {"build output",
       [](DemoCoreServices& demo) {
         return demo.scanArtifacts(
                    {"/home/demo/Projects"}, [](const std::string&) {}, kGoesOn) ==
                DemoData::artifacts();
       },
       2.2},
      {"home folder",
       [](DemoCoreServices& demo) {
         return demo.scanDeep([](std::int64_t, std::int64_t, const std::string&) {}, kGoesOn)
                    .root == DemoData::spaceTree().root;
       },
       3.0},
      {"protection",
       [](DemoCoreServices& demo) {
         auto found = demo.scanSecurity(DemoData::installedApps());
         return found.first == DemoData::securityFindings() && found.second == DemoData::posture();
       },
       2.6},
      {"duplicates",
       [](DemoCoreServices& demo) {
         return demo.findDuplicates([](const std::string&) {}, kGoesOn) == DemoData::duplicates();
       },
       1.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = pauses.taken().size();
    EXPECT_TRUE(c.answersTheDemo(demo));
    ASSERT_EQ(pauses.taken().size(), before + 1);
    EXPECT_EQ(pauses.taken().back(), c.pause);
  }
  EXPECT_EQ(
      inner.recipes.calls() + inner.artifacts.calls() + inner.deep.calls() + inner.security.calls(),
      0);
  EXPECT_EQ(demo.health(), DemoData::health());
  EXPECT_EQ(demo.startupRows(), DemoData::startupItems());
  EXPECT_EQ(demo.measureApps(kGoesOn) + demo.measureShared(kGoesOn), 0)
      << "nothing outside the demo's home is measured";
}

// The home measurement reports its one running line before its pause: the model shows
// "2,184,331 files · .local" while it waits.
TEST_F(DemoCoreServicesTest, TheHomeMeasurementNamesItsFilesFirst) {
  std::vector<std::pair<std::int64_t, std::string>> reports;
  demo.scanDeep(
      [&](std::int64_t files, std::int64_t, const std::string& label) {
        reports.emplace_back(files, label);
        EXPECT_TRUE(pauses.taken().empty()) << "reported before the pause";
      },
      kGoesOn);
  EXPECT_EQ(reports, (std::vector<std::pair<std::int64_t, std::string>>{{2'184'331, ".local"}}));
}

// The demo's measurement joins no history: what grew is the demo's list against the
// measurement itself, and the store keeps nothing.
TEST_F(DemoCoreServicesTest, TheHomeMeasurementJoinsNoHistory) {
  test::TempHome home;
  HistoryStore store(home.home() / "data");
  const auto snapshot = DemoData::spaceTree().snapshot;
  auto history = demo.recordHome(&store, snapshot);
  ASSERT_TRUE(history.baseline);
  EXPECT_EQ(history.baseline->sizes, snapshot.sizes);
  EXPECT_EQ(history.grew, DemoData::growthEntries());
  EXPECT_TRUE(history.shrank.empty());
  EXPECT_FALSE(store.latestSnapshot());
}

// The disk's reads answer with the demo's disk, the same at every reading: the volume, the
// forecast and the ledger; the stored reports are shown, not a clean made here; the history
// records nothing and the wrapped services are never asked for the volume.
TEST_F(DemoCoreServicesTest, TheDiskReadsAnswerTheDemoDiskAndRecordNothing) {
  test::TempHome home;
  HistoryStore store(home.home() / "data");
  const int reads = inner.volumeReads;
  ASSERT_EQ(demo.readVolume(), DemoData::volume());
  EXPECT_EQ(demo.shownHome(), std::optional<std::string>("/home/demo"));
  for (int reading = 0; reading < 2; ++reading) {
    auto record =
        demo.recordFreeSpace(store, DemoData::volume(), 0, 30'000'000'000, inner.now(), 14);
    EXPECT_TRUE(record.history.empty());
    EXPECT_EQ(record.forecast, DemoData::forecast());
  }
  EXPECT_TRUE(store.freeSpaceHistory().empty());
  EXPECT_EQ(inner.volumeReads, reads);
  EXPECT_EQ(demo.ledger(DemoData::volume(), demo.readVolumeUsage(DemoData::volume()), std::nullopt,
                        std::nullopt, std::nullopt),
            DemoData::ledger());
  EXPECT_EQ(inner.volumeUsageReads, 0);

  auto stored = demo.storedReports(store);
  auto newestFirst = DemoData::cleanupReports();
  ASSERT_EQ(stored.reports.size(), newestFirst.size());
  EXPECT_EQ(stored.reports.back().date, newestFirst.front().date) << "oldest first";
  EXPECT_FALSE(stored.last);
}

// Real services record each reading in the history (no closer than the interval) and
// forecast from what it holds; the newest stored report is the last clean.
TEST(CoreServicesHistory, RecordsTheFreeSpaceAndNamesTheLastClean) {
  test::TempHome home;
  ManualScheduler scheduler;
  FakeCoreServices services{scheduler};
  HistoryStore store(home.home() / "data");
  auto volume = *services.readVolume();
  auto first = services.recordFreeSpace(store, volume, 1800, 1, services.now(), 14);
  ASSERT_EQ(first.history.size(), 1u);
  EXPECT_EQ(first.history[0].free, volume.free);
  EXPECT_FALSE(first.forecast) << "one point forecasts nothing";
  EXPECT_EQ(services.recordFreeSpace(store, volume, 1800, 1, services.now(), 14).history.size(),
            1u);
  EXPECT_EQ(store.freeSpaceHistory().size(), 1u);

  EXPECT_FALSE(services.storedReports(store).last);
  store.appendCleanupReport(CleanReport{services.now(), {}, 1, 1, 0, {}, {}, 1, false});
  CleanReport newer{services.now(), {}, 2, 2, 0, {}, {}, 1, false};
  store.appendCleanupReport(newer);
  auto stored = services.storedReports(store);
  EXPECT_EQ(stored.reports.size(), 2u);
  ASSERT_TRUE(stored.last);
  EXPECT_EQ(stored.last->estimated, 2);
}

// A clean says what it pretends, waits the clean's pause and asks the wrapped services nothing.
TEST_F(DemoCoreServicesTest, ACleanReportsItsLineAndPauses) {
  std::vector<std::string> labels;
  auto removal = demo.cleanSelections(
      {}, {}, [&](const std::string& label, double) { labels.push_back(label); });
  EXPECT_EQ(labels, std::vector<std::string>{"Demo \u2014 pretending to clean"});
  EXPECT_EQ(pauses.taken(), std::vector<double>{DemoCoreServices::kCleanSeconds});
  EXPECT_EQ(removal.outcome.duration, DemoCoreServices::kCleanSeconds);
  EXPECT_EQ(inner.cleaned.calls(), 0);
}

// The demo's sessions read as connected and recorded; connecting and disconnecting leave the
// user's Claude Code settings unwritten, and the wrapped services are never asked.
TEST_F(DemoCoreServicesTest, SessionHooksReadConnectedAndStayAsTheyAre) {
  test::TempHome home;
  EXPECT_FALSE(demo.sessionHooksChangeable());
  EXPECT_TRUE(demo.sessionHooksInstalled(home.home()));
  demo.connectSessionHooks(home.home(), "/usr/bin/quillbay-cli");
  demo.disconnectSessionHooks(home.home());
  EXPECT_FALSE(std::filesystem::exists(home.home() / ".claude"));
  const auto sessions = DemoData::sessions();
  const auto recorded = std::count_if(sessions.begin(), sessions.end(), [](const auto& session) {
    return session.source == SessionRecord::Source::recorded;
  });
  EXPECT_GT(recorded, 0);
  EXPECT_EQ(demo.recordedSessionCount(), recorded);
}

// The real pause stops as soon as the work is cancelled.
TEST(DemoCoreServicesSleep, EndsAtOnceWhenCancelled) {
  int asked = 0;
  DemoCoreServices::sleep(3600, [&] { return ++asked > 1; });
  EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace quillbay::testing
