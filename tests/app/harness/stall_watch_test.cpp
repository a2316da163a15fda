/*
 * Checks how late answers turn into log lines and profiles, with neither threads nor real time. A
 * tick sends a ping that waits in the main queue, the answer comes back through the watch queue,
 * and a stall is simply the clock moved on in between. The fake owns the clock, both queues and
 * the context text, and the monitor reaches them through its hooks. The last tests cover the log
 * path taken from the launch options and the context text taken from the model.
 */
#include "Quillbay/harness/stall_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "Quillbay/base/launch_options.h"
#include "Quillbay/model/app_model.h"
#include "core/platform/atomic_file.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The watch on a hand-moved clock: posted work waits in queues until the test runs it.
class FakeWatch {
 public:
  // The hooks hold `this`, so a FakeWatch must not be copied or moved once built.
  explicit FakeWatch(fs::path log) : log_(std::move(log)), monitor_(log_, hooks()) {}

  // One ping answered `ms` late: ticks every 50 ms while it is out, as the timer would.
  void stall(int ms) {
    monitor_.tick();
    auto sent = now_;
    // These ticks find the ping still unanswered and must not start another stall: for 300 ms they
    // fall at 50, 100, 150, 200 and 250.
    for (int at = 50; at < ms; at += 50) {
      now_ = sent + milliseconds(at);
      monitor_.tick();
    }
    // Counted from the sending, because the last tick may lie up to 50 ms before the answer.
    now_ = sent + milliseconds(ms);
    // The main queue goes first because its work posts the answer to the watch queue. The other
    // way round the answer would lie there until the next stall.
    run(main_);
    run(watch_);
    // One timer period passes before the next ping, and it counts in the logged times.
    now_ += milliseconds(50);
  }
  void advance(int ms) { now_ += milliseconds(ms); }

  std::string log() const { return platform::readFile(log_).value_or("<none>"); }
  const std::vector<fs::path>& profiles() const { return profiles_; }
  std::string context = "overview sheet=false";

 private:
  StallMonitor::Hooks hooks() {
    StallMonitor::Hooks hooks;
    hooks.now = [this] { return now_; };
    hooks.postToMain = [this](StallMonitor::Work work) { main_.push_back(std::move(work)); };
    hooks.postToWatch = [this](StallMonitor::Work work) { watch_.push_back(std::move(work)); };
    hooks.context = [this] { return context; };
    hooks.profile = [this](const fs::path& path) { profiles_.push_back(path); };
    return hooks;
  }
  static void run(std::deque<StallMonitor::Work>& queue) {
    while (!queue.empty()) {
      // Taken out of the queue before it is called, so work may post more to the same queue and
      // have it run in this loop.
      auto work = std::move(queue.front());
      queue.pop_front();
      work();
    }
  }

  fs::path log_;
  // Starting at two hours rather than zero shows that log times count from the monitor's creation:
  // the first line reads 1.00 s, not 7201.00 s.
  StallMonitor::Clock::time_point now_{std::chrono::hours(2)};
  std::deque<StallMonitor::Work> main_, watch_;
  std::vector<fs::path> profiles_;
  // Last on purpose: its hooks use the clock, queues and profile list above, which must exist
  // before it and outlive it.
  StallMonitor monitor_;
};

// A delay of exactly 250 ms is still no stall. The time at the start of a line is when the ping
// was sent, so it stays 1.00 s however long the answer takes.
TEST(StallWatch, LogsOnlyAnswersLaterThanAQuarterSecond) {
  struct Case {
    int ms;
    std::string line;
  } cases[] = {
      {10, ""},
      {250, ""},
      {260, "1.00 s  stall 260 ms  overview sheet=false\n"},
      {5000, "1.00 s  stall 5000 ms  overview sheet=false\n"},
  };
  for (const auto& c : cases) {
    test::TempHome home;
    FakeWatch watch(home.path("stall.log"));
    watch.advance(1000);  // the timer's first tick
    watch.stall(c.ms);
    EXPECT_EQ(watch.log(), c.line) << c.ms;
  }
}

TEST(StallWatch, LinesFollowEachOtherWithTheirContext) {
  test::TempHome home;
  FakeWatch watch(home.path("stall.log"));
  watch.advance(1000);
  watch.stall(300);
  watch.stall(20);
  watch.context = "cleanup sheet=true";
  watch.advance(9000);
  watch.stall(1234);
  // The second time adds up as 1000 + 300 + 50 + 20 + 50 + 9000 = 10420 ms. The 20 ms answer
  // leaves no line, but its time still counts.
  EXPECT_EQ(watch.log(),
            "1.00 s  stall 300 ms  overview sheet=false\n"
            "10.42 s  stall 1234 ms  cleanup sheet=true\n");
}

TEST(StallWatch, OneProfilePerLongStallSixAtMost) {
  test::TempHome home;
  auto log = home.path("stall.log");
  FakeWatch watch(log);
  watch.advance(1000);
  watch.stall(900);  // not long enough
  EXPECT_TRUE(watch.profiles().empty());
  // Each of these stalls sees 99 further ticks, at 50 to 4950 ms, and may still start just one
  // profile. The seventh goes over the limit of six.
  for (int n = 1; n <= 7; ++n) watch.stall(5000);
  ASSERT_EQ(watch.profiles().size(), 6u);
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(watch.profiles()[n - 1],
              fs::path(log.string() + ".sample-" + std::to_string(n) + ".txt"));
  }
  // Every stall is logged, the seventh long one too.
  std::string text = watch.log();
  // One line for the 900 ms stall and seven for the long ones.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
}

TEST(StallWatch, StartEmptiesAnExistingLogAndIgnoresASwitchWithoutPath) {
  test::TempHome home;
  auto log = home.file("old.log", "12.35 s  stall 480 ms  overview sheet=false\n");
  FakeWatch watch(log);
  // The old line is gone as soon as the monitor exists, before its first tick.
  EXPECT_EQ(watch.log(), "");

  const auto last = LaunchOptions::parse({"quillbay", "--demo", "--stall-log"});
  EXPECT_EQ(StallWatch::logPath(last), std::nullopt);
  StallWatch::start(last);  // nothing to start
  // The first path wins, and a relative one is resolved against the current directory.
  const auto given = LaunchOptions::parse({"quillbay", "--stall-log", "s.log", "--stall-log", "t"});
  EXPECT_EQ(StallWatch::logPath(given), fs::current_path() / "s.log");
}

TEST(StallWatch, ContextNamesThePageAndAnyOpenSheet) {
  AppModel model;
  EXPECT_EQ(StallWatch::context(model), "overview sheet=false");
  model.navigation().setSection(Page::cleanup);
  model.clean().setShowCleanSheet(true);
  EXPECT_EQ(StallWatch::context(model), "cleanup sheet=true");
  // Each sheet is closed before the next opens, so every "true" comes from one sheet alone.
  model.clean().setShowCleanSheet(false);
  model.navigation().setSection(Page::ai);
  model.sessions().setShowSessionReview(true);
  EXPECT_EQ(StallWatch::context(model), "ai sheet=true");
  model.sessions().setShowSessionReview(false);
  model.plans().setShowPlanReview(true);
  EXPECT_EQ(StallWatch::context(model), "ai sheet=true");
}

}  // namespace
}  // namespace quillbay
