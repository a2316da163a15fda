// The demo data set's shared values: fixed figures, clock readings frozen at first use (also
// when many threads ask at once), and every builder giving the same values at each call
// except the Trash record ids and the session dates.
#include "core/protection/demo_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <latch>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "core/platform/clock.h"

namespace quillbay {
namespace {

TEST(DemoDataShared, FixedValues) {
  EXPECT_EQ(DemoData::home, "/home/demo");

  const VolumeStatus& volume = DemoData::volume();
  EXPECT_EQ(volume.total, 994'662'584'320);
  EXPECT_EQ(volume.free, 420'660'000'000);
  EXPECT_EQ(volume.availableForImportant, 420'660'000'000);

  const SpaceForecast& forecast = DemoData::forecast();
  EXPECT_EQ(forecast.bytesPerDay, -1'400'000'000);
  EXPECT_EQ(forecast.daysToThreshold, 112);
  EXPECT_EQ(forecast.threshold, 30'000'000'000);
  EXPECT_EQ(forecast.spanDays, 12);
}

TEST(DemoDataShared, ClockReadingsStayAsTakenAtFirstUse) {
  const Date now = DemoData::now();
  const Date volumeDate = DemoData::volume().date;
  const auto live = DemoData::liveProcesses();
  // The real clock has moved on since; the shared values have not.
  const Date later = platform::systemClock().now();
  EXPECT_LE(now, later);
  EXPECT_LE(volumeDate, later);
  EXPECT_EQ(DemoData::now(), now);
  EXPECT_EQ(DemoData::volume().date, volumeDate);
  EXPECT_EQ(DemoData::liveProcesses(), live);
  EXPECT_EQ(&DemoData::volume(), &DemoData::volume());
}

// Many threads make their first use of the shared values at the same moment; 0 when they
// all got the same ones.
int raceForFirstUse() {
  constexpr int kThreads = 16;
  std::vector<Date> nows(kThreads);
  std::vector<VolumeStatus> volumes(kThreads);
  std::vector<std::vector<SessionRecord::Proc>> lives(kThreads);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      nows[i] = DemoData::now();
      volumes[i] = DemoData::volume();
      lives[i] = DemoData::liveProcesses();
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 1; i < kThreads; ++i) {
    if (nows[i] != nows[0] || volumes[i] != volumes[0] || lives[i] != lives[0]) return 1;
  }
  return DemoData::now() == nows[0] && DemoData::volume() == volumes[0] ? 0 : 1;
}

TEST(DemoDataShared, FirstUseFromManyThreadsAtOnceGivesOneReading) {
  // A re-executed child starts with nothing made yet, so its threads race for the first use.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(raceForFirstUse()), testing::ExitedWithCode(0), "");
}

TEST(DemoDataShared, DatesAreAgesBeforeNow) {
  // An item dated 9 days back keeps that date however long the process runs.
  const std::vector<Finding> findings = DemoData::findings();
  ASSERT_FALSE(findings.empty());
  ASSERT_FALSE(findings[0].items.empty());
  EXPECT_EQ(findings[0].items[0].modified, DemoData::now() - std::chrono::seconds(777'600));
  EXPECT_EQ(DemoData::spaceTree().snapshot.date, DemoData::now() - std::chrono::hours(24 * 7));
}

// Findings and deep results have no equality of their own: compare what they hold.
void expectSameFindings(const std::vector<Finding>& a, const std::vector<Finding>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].id(), b[i].id());
    EXPECT_EQ(a[i].items, b[i].items) << a[i].id();
    EXPECT_EQ(a[i].kept, b[i].kept) << a[i].id();
    EXPECT_EQ(a[i].blockedBy, b[i].blockedBy) << a[i].id();
    EXPECT_EQ(a[i].skippedNote, b[i].skippedNote) << a[i].id();
    EXPECT_EQ(a[i].unavailableReason, b[i].unavailableReason) << a[i].id();
  }
}

nlohmann::json asJson(const std::vector<CleanReport>& reports) {
  nlohmann::json out = nlohmann::json::array();
  for (const CleanReport& report : reports) out.push_back(report);
  return out;
}

TEST(DemoDataShared, TwoCallsAgreeExceptTrashIdsAndSessionDates) {
  expectSameFindings(DemoData::findings(), DemoData::findings());
  EXPECT_EQ(DemoData::strayProcesses(), DemoData::strayProcesses());
  EXPECT_EQ(DemoData::artifacts(), DemoData::artifacts());

  DeepScanResult first = DemoData::spaceTree();
  DeepScanResult second = DemoData::spaceTree();
  EXPECT_EQ(first.root, second.root);
  EXPECT_EQ(first.largeFiles, second.largeFiles);
  EXPECT_EQ(nlohmann::json(first.snapshot), nlohmann::json(second.snapshot));
  EXPECT_EQ(first.snapshot.date, second.snapshot.date);
  EXPECT_EQ(first.files, second.files);
  EXPECT_EQ(first.unreadableFolders, second.unreadableFolders);
  EXPECT_EQ(first.duration, second.duration);

  EXPECT_EQ(DemoData::growthEntries(), DemoData::growthEntries());
  EXPECT_EQ(DemoData::ledger(), DemoData::ledger());
  EXPECT_EQ(DemoData::insights(), DemoData::insights());
  EXPECT_EQ(DemoData::duplicates(), DemoData::duplicates());
  EXPECT_EQ(asJson(DemoData::cleanupReports()), asJson(DemoData::cleanupReports()));
  EXPECT_EQ(DemoData::health(), DemoData::health());
  EXPECT_EQ(DemoData::startupItems(), DemoData::startupItems());
  EXPECT_EQ(DemoData::securityFindings(), DemoData::securityFindings());
  EXPECT_EQ(DemoData::posture(), DemoData::posture());
  EXPECT_EQ(DemoData::installedApps(), DemoData::installedApps());

  // Trash records differ only in their ids.
  std::vector<TrashLog::Record> trashA = DemoData::trashEntries();
  std::vector<TrashLog::Record> trashB = DemoData::trashEntries();
  ASSERT_EQ(trashA.size(), trashB.size());
  for (std::size_t i = 0; i < trashA.size(); ++i) {
    EXPECT_NE(trashA[i].id, trashB[i].id);
    trashB[i].id = trashA[i].id;
  }
  EXPECT_EQ(trashA, trashB);

  // Sessions differ only in their dates, which keep their distances to the clock reading.
  std::vector<SessionRecord> sessionsA = DemoData::sessions();
  std::vector<SessionRecord> sessionsB = DemoData::sessions();
  ASSERT_EQ(sessionsA.size(), sessionsB.size());
  const auto shift = sessionsB[0].started - sessionsA[0].started;
  for (std::size_t i = 0; i < sessionsA.size(); ++i) {
    SessionRecord moved = sessionsA[i];
    moved.started += shift;
    if (moved.ended) *moved.ended += shift;
    // The first session's processes are the shared live ones and never move.
    if (i > 0) {
      for (SessionRecord::Proc& proc : moved.processes) proc.started += shift;
    }
    EXPECT_EQ(moved, sessionsB[i]) << i;
  }
}

}  // namespace
}  // namespace quillbay
