// Snapshot removal on a scripted tool: the log lines and the pill, a second
// removal while one runs, update snapshots only, and an escalation that runs nothing.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/snapshot_work.h"
#include "tests/app/support/operations_fixture.h"

namespace quillbay::testing {
namespace {

// The fixture swaps the work's hooks for counters and fixed answers, so a removal runs no real
// tool: `run` answers by `refuse`, `escalate` always fails, and the free space moves by `change`.
class SnapshotWorkTest : public OperationsFixture {
 protected:
  void SetUp() override {
    work.run = [this](const SnapshotRemover::Arguments& arguments) {
      ++runs;
      Shell::Output output;
      output.status = refuse ? 1 : 0;
      if (refuse) output.err = "Operation not permitted";
      (void)arguments;
      return output;
    };
    work.escalate = [this](const std::vector<SnapshotRemover::Arguments>&) {
      ++escalations;
      return SnapshotRemover::Escalation{false, std::nullopt};
    };
    // Added to the fallback, `change` is exactly the difference a test expects in the log,
    // whatever the disk really holds.
    work.settledFreeSpace = [this](std::int64_t fallback) { return fallback + change; };
  }
  void listSnapshots(std::vector<std::string> names) {
    DiskInsights insights;
    for (const auto& name : names) insights.snapshots.emplace_back(name);
    disk.setInsights(insights);
  }
  std::vector<std::string> logTexts() {
    std::vector<std::string> texts;
    for (const auto& entry : log.entries()) texts.push_back(entry.text);
    return texts;
  }
  // Events are pumped while the removal runs, so that its completion can be delivered. After 10
  // seconds the loop gives up, and a stuck removal fails the test's checks instead of hanging it.
  void removeAndWait() {
    work.removeSnapshots();
    QElapsedTimer timer;
    timer.start();
    while (work.removing() && timer.elapsed() < 10'000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
  }

  SnapshotWork work{disk, pill, monitor, services};
  // Atomic, so that the hooks may count from a thread other than the test's.
  std::atomic<int> runs = 0;
  std::atomic<int> escalations = 0;
  bool refuse = false;
  std::int64_t change = 12'000'000'000;
};

TEST_F(SnapshotWorkTest, ThreeRemovedLogAndFlash) {
  listSnapshots({"com.apple.TimeMachine.2025-03-01-101530.local",
                 "com.apple.TimeMachine.2025-03-02-101530.local",
                 "com.apple.TimeMachine.2025-03-03-101530.local"});
  removeAndWait();
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(logTexts().front(),
            "Removed 3 Time Machine snapshots \u2014 free space changed by +12 GB");
  EXPECT_EQ(pillState.activity(),
            PillActivity::finished("Snapshots removed", 12'000'000'000, true));
}

TEST_F(SnapshotWorkTest, SecondRemovalWhileOneRunsIsIgnored) {
  listSnapshots({"com.apple.TimeMachine.2025-03-01-101530.local"});
  // A loss shows in the log as −5 MB, while the pill's bytes stop at 0.
  change = -5'000'000;
  work.removeSnapshots();
  work.removeSnapshots();
  // This asks a third time. No event has been processed since the first call, and the single run
  // shows that both later calls were dropped.
  removeAndWait();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(logTexts().front(),
            "Removed 1 Time Machine snapshot \u2014 free space changed by \u22125 MB");
  EXPECT_EQ(pillState.activity().bytes, 0);
}

TEST_F(SnapshotWorkTest, RefusedSnapshotsStayWithTheSystemsWord) {
  listSnapshots({"com.apple.TimeMachine.2025-03-01-101530.local",
                 "com.apple.TimeMachine.2025-03-02-101530.local"});
  refuse = true;
  removeAndWait();
  EXPECT_EQ(logTexts().front(), "2 snapshots stayed: the system refused");
}

TEST_F(SnapshotWorkTest, UpdateSnapshotsAloneDoNothing) {
  // The name has no Time Machine prefix, so the tool is not run even once.
  listSnapshots({"com.apple.os.update-ABC"});
  removeAndWait();
  EXPECT_EQ(runs, 0);
}

TEST_F(OperationsFixture, RealEscalationRunsNothingAndFails) {
  // Built here rather than taken from the scripted fixture, so `escalate` is still the one
  // SnapshotWork sets itself.
  SnapshotWork work(disk, pill, monitor, services);
  auto result = work.escalate({{"deletelocalsnapshots", "x"}});
  EXPECT_FALSE(result.success);
}

}  // namespace
}  // namespace quillbay::testing
