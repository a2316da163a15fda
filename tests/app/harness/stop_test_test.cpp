// The harness's stop test on scripted core services: parts still walking at the stop
// leak nothing into the model, the rescan lands, and the file holds four lines without a
// final line feed.
#include "Quillbay/harness/stop_test.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "core/platform/atomic_file.h"
#include "tests/app/support/model_fixture.h"

namespace quillbay::testing {
namespace {

TEST(StopTestText, PlainFormsOfPhasesAndPillActivities) {
  Date date = Date{} + std::chrono::hours(24 * 365 * 56);
  EXPECT_EQ(StopTest::describe(Phase::idle()), "idle");
  EXPECT_EQ(StopTest::describe(Phase::running(std::nullopt, "Looking")),
            "running(progress: nil, label: \"Looking\")");
  EXPECT_EQ(StopTest::describe(Phase::running(0.5, "x")), "running(progress: 0.5, label: \"x\")");
  EXPECT_EQ(StopTest::describe(Phase::done(date)).rfind("done(2025-12-", 0), 0u);
  EXPECT_EQ(StopTest::describe(PillActivity::resting()), "resting");
  EXPECT_EQ(StopTest::describe(PillActivity::finished("Ready to clear", 12, false)),
            "finished(title: \"Ready to clear\", bytes: 12, verified: false)");
}

TEST_F(ModelFixture, StopTestDropsTheStoppedRunsResults) {
  Recipe recipe;
  recipe.id = "r";
  recipe.safety = Safety::safe;
  services.recipes.set(
      {{Finding(recipe, {FindingItem::make("a", std::nullopt, "a", std::nullopt, 2048)})}});
  services.recipes.hold();
  services.artifacts.hold();
  services.deep.hold();
  services.security.hold();
  start();
  auto folder = home.home() / "shots";
  std::filesystem::create_directories(folder);
  bool finished = false;
  StopTest::run(*model, folder, [&] { finished = true; });
  scheduler.advance(3.5);
  EXPECT_TRUE(model->isBusy());
  scheduler.advance(0.5);  // the stop
  for (int run = 0; run < 2; ++run) {
    services.recipes.release();
    services.artifacts.release();
    services.deep.release();
    services.security.release();
  }
  services.recipes.release();  // the rescan's turn
  // The stopped parts end now; their results must be dropped.
  Async::pool().waitForDone();
  QCoreApplication::processEvents();
  scheduler.advance(12);
  // The rescan: the leftovers part alone.
  QElapsedTimer timer;
  timer.start();
  while (model->scan().scanPhase().isRunning() && timer.elapsed() < 10'000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  scheduler.advance(0.3);
  ASSERT_TRUE(finished);
  auto text = platform::readFile(folder / "stoptest.txt");
  ASSERT_TRUE(text);
  EXPECT_NE(text->back(), '\n');
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    auto end = text->find('\n', start);
    lines.push_back(text->substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 4u) << *text;
  EXPECT_EQ(lines[0], "before stop: busy=true");
  EXPECT_EQ(lines[1], "after stop: busy=false island=resting");
  EXPECT_EQ(lines[2], "12 s later: busy=false findings 0->0 artifacts 0->0 deepStillNil=true");
  EXPECT_EQ(lines[3].rfind("rescan: phase=done(", 0), 0u) << *text;
  EXPECT_NE(lines[3].find(" findings=1 safe=2 KB after "), std::string::npos) << lines[3];
}

}  // namespace
}  // namespace quillbay::testing
