// Strays and sessions in the model: quitting a real child process (asked, already gone, a
// reused pid), the demo quit, and a session tidy with only process rows ticked.
#include <sys/wait.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <csignal>

#include "Quillbay/model/activity_log.h"
#include "tests/app/support/model_fixture.h"
#include "tests/support/child_process.h"

namespace quillbay::testing {
namespace {

// The child as a stray, read from the process table once it shows the command line it was
// started with: a child just spawned can still be inside exec, where the table has only its
// name ("[sleep]"), and a quit then rightly refuses a process whose command changed.
std::optional<StrayProcess> strayOf(pid_t pid, const std::string& command = "/bin/sleep 60") {
  QElapsedTimer timer;
  timer.start();
  do {
    for (const auto& row : StrayProcesses::rows()) {
      if (row.pid != pid || row.command != command) continue;
      StrayProcess stray;
      stray.pid = row.pid;
      stray.started = row.started;
      stray.command = row.command;
      return stray;
    }
    QThread::msleep(10);
  } while (timer.elapsed() < 5000);
  return std::nullopt;
}

class QuitTest : public ModelFixture {
 protected:
  void SetUp() override { start(); }
  std::string quitAndWait(const StrayProcess& stray) {
    model->sessionsWork().quit(stray);
    EXPECT_TRUE(waitFor([&] { return model->sessions().strayMessage().has_value(); }));
    return model->sessions().strayMessage().value_or("");
  }
  std::string newestLog() {
    const auto& entries = model->log()->entries();
    return entries.empty() ? "" : entries.front().text;
  }
};

TEST_F(QuitTest, AskedSendsTheSignalAndLogs) {
  test::Child child({"/bin/sleep", "60"});
  ASSERT_GT(child.pid(), 0);
  auto stray = strayOf(child.pid());
  ASSERT_TRUE(stray);
  EXPECT_EQ(quitAndWait(*stray), "Asked " + stray->title() + " to quit.");
  EXPECT_EQ(newestLog(),
            "Asked " + stray->title() + " (pid " + std::to_string(child.pid()) + ") to quit");
  int status = 0;
  ASSERT_EQ(waitpid(child.pid(), &status, 0), child.pid());
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(scheduler.pendingCount() > 0, true) << "the strays are listed again later";
}

TEST_F(QuitTest, AlreadyQuitSaysSoAndLogsNothing) {
  test::Child child({"/bin/sleep", "60"});
  auto stray = strayOf(child.pid());
  ASSERT_TRUE(stray);
  child.stop();
  auto before = newestLog();
  EXPECT_EQ(quitAndWait(*stray), stray->title() + " had already quit.");
  EXPECT_EQ(newestLog(), before);
}

TEST_F(QuitTest, ReusedPidGetsNothing) {
  test::Child child({"/bin/sleep", "60"});
  auto stray = strayOf(child.pid());
  ASSERT_TRUE(stray);
  stray->started -= std::chrono::hours(1);  // the pid's earlier owner
  EXPECT_EQ(quitAndWait(*stray),
            "That process ID now belongs to something else, so nothing was sent.");
  int status = 0;
  EXPECT_EQ(waitpid(child.pid(), &status, WNOHANG), 0) << "the child still runs";
}

TEST_F(ModelFixture, DemoQuitRemovesTheStrayAndNeverRefills) {
  startDemo();
  // The services answer on the pool; this lets every answer land.
  auto settle = [] {
    Async::pool().waitForDone();
    QCoreApplication::processEvents();
  };
  model->sessionsWork().refreshStrays();
  settle();
  ASSERT_FALSE(model->sessions().strays().empty());
  for (auto stray : std::vector<StrayProcess>(model->sessions().strays()))
    model->sessionsWork().quit(stray);
  settle();
  EXPECT_TRUE(model->sessions().strays().empty());
  EXPECT_EQ(model->sessions().strayMessage(), "Demo mode \u2014 nothing was quit.");
  model->sessionsWork().refreshStrays();
  settle();
  EXPECT_TRUE(model->sessions().strays().empty());
}

TEST_F(ModelFixture, TidyWithOnlyProcessRowsOpensNothing) {
  start();
  QSignalSpy pending(&model->clean(), &CleanState::pendingSelectionsChanged);
  model->sessionsWork().tidySession({"42@3"});
  EXPECT_EQ(pending.count(), 1);
  EXPECT_TRUE(model->clean().pendingSelections().empty());
  scheduler.advance(1);
  EXPECT_FALSE(model->clean().showCleanSheet());
}

// Tidying from the session review closes it and hands the ticked items to the clean sheet,
// which opens once the review has left.
TEST_F(ModelFixture, TidyHandsTheTickedItemsToTheCleanSheetOnceTheReviewLeft) {
  using Sheet = NavigationState::Sheet;
  start();
  Recipe recipe;
  recipe.id = "npm-cache";
  model->scan().setFindings(
      {Finding(recipe, {FindingItem::make("a", std::nullopt, "a", std::nullopt, 300),
                        FindingItem::make("b", std::nullopt, "b", std::nullopt, 200)})});
  model->sessions().setShowSessionReview(true);
  EXPECT_EQ(model->navigation().sheet(), Sheet::SessionReview);
  model->sessionsWork().tidySession({"b"});
  ASSERT_EQ(model->clean().pendingSelections().size(), 1u);
  ASSERT_EQ(model->clean().pendingSelections()[0].items.size(), 1u);
  EXPECT_EQ(model->clean().pendingSelections()[0].items[0].id, "b");
  EXPECT_EQ(model->navigation().sheet(), Sheet::None);
  scheduler.advance(0.3);
  EXPECT_FALSE(model->clean().showCleanSheet());
  scheduler.advance(0.05);
  EXPECT_TRUE(model->clean().showCleanSheet());
  EXPECT_EQ(model->navigation().sheet(), Sheet::Clean);
}

TEST_F(ModelFixture, FingerprintFollowsItemSizes) {
  start();
  Recipe recipe;
  recipe.id = "r";
  auto list = [&](std::int64_t bytes) {
    return std::vector<Finding>{
        Finding(recipe, {FindingItem::make("a", std::nullopt, "a", std::nullopt, bytes)})};
  };
  model->scan().setFindings(list(1));
  auto first = model->sessionsWork().findingsFingerprint();
  EXPECT_EQ(model->sessionsWork().findingsFingerprint(), first);
  model->scan().setFindings(list(2));
  EXPECT_NE(model->sessionsWork().findingsFingerprint(), first);
}

}  // namespace
}  // namespace quillbay::testing
