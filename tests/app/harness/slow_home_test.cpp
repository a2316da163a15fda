// The harness's slow home: asked for only in a harness run with a plain number of seconds;
// a slowed part gives the wrapped part's result, held back until its time is up or it is
// stopped; the parts that cannot be stopped pass straight through.
#include "Quillbay/harness/slow_home.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "Quillbay/base/launch_options.h"
#include "tests/app/support/fake_core_services.h"

namespace quillbay::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A steady clock is used so that a change of the system time cannot distort the measured holds.
double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class SlowHomeTest : public ::testing::Test {
 protected:
  // The variable belongs to the whole process, so it is cleared after each test, even a failed
  // one, to keep it from slowing the next.
  void TearDown() override {
    unsetenv("QUILLBAY_SLOW_HOME_SECONDS");
  }
};

TEST_F(SlowHomeTest, AskedOnlyInAHarnessRunWithAPlainNumber) {
  struct Case {
    bool harness;
    const char* value;  // nullptr: unset
    std::optional<double> seconds;
  };
  // Accepted values lie above 0 and reach 600 inclusive. The whole text must be the number, so
  // "8s" and " 8" are refused, as are "nan" and "inf". Without the harness arguments even a good
  // value counts as not asked.
  const Case cases[] = {
      {true, "8", 8.0}, {true, "0.5", 0.5}, {true, "600", 600.0}, {true, nullptr, {}},
      {true, "", {}},   {true, "0", {}},    {true, "-3", {}},     {true, "601", {}},
      {true, "8s", {}}, {true, " 8", {}},   {true, "nan", {}},    {true, "inf", {}},
      {false, "8", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value ? c.value : "(unset)") + (c.harness ? " harness" : ""));
    std::vector<std::string> args{"quillbay"};
    if (c.harness) args.insert(args.end(), {"--snapshots", "/tmp/shots", "--stop-test"});
    if (c.value) {
      setenv("QUILLBAY_SLOW_HOME_SECONDS", c.value, 1);
    } else {
      unsetenv("QUILLBAY_SLOW_HOME_SECONDS");
    }
    EXPECT_EQ(SlowHome::askedSeconds(LaunchOptions::parse(args)), c.seconds);
  }
}

TEST_F(SlowHomeTest, OutsideAHarnessRunTheServicesAreTheSameObject) {
  ManualScheduler scheduler;
  FakeCoreServices fake(scheduler);
  // A valid value is set, so the missing harness arguments alone must prevent the wrapping.
  // Comparing addresses proves that no wrapper was put around the services.
  setenv("QUILLBAY_SLOW_HOME_SECONDS", "8", 1);
  EXPECT_EQ(&SlowHome::wrapIfAsked(fake, LaunchOptions::parse({"quillbay"})), &fake);
}

TEST_F(SlowHomeTest, APartGivesItsResultWhenItsTimeIsUp) {
  ManualScheduler scheduler;
  FakeCoreServices fake(scheduler);
  Finding finding;
  finding.recipe.id = "npm";
  fake.recipes.set({{finding}});
  auto slow = SlowHome::slowed(fake, 0.3);
  int reports = 0;
  auto start = Clock::now();
  // The stop check stays false, so the hold runs its full 0.3 seconds.
  auto found =
      slow->scanRecipes([&](const std::string&, double) { ++reports; }, [] { return false; });
  EXPECT_GE(secondsSince(start), 0.3);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id(), "npm");
  // The wrapped part ran once and its single progress report came through; the delay adds none of
  // its own.
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(fake.recipes.calls(), 1);
}

TEST_F(SlowHomeTest, AStoppedPartGivesItsWholeResultAtOnce) {
  ManualScheduler scheduler;
  FakeCoreServices fake(scheduler);
  Artifact artifact;
  artifact.path = "/home/u/code/web/node_modules";
  fake.artifacts.set({{artifact}});
  DeepScanResult deep;
  deep.files = 42;
  fake.deep.set({deep});
  // A stop that comes while the result is held: both parts end well before their 60 s.
  auto slow = SlowHome::slowed(fake, 60);
  // Atomic because one thread sets it while the other polls it. It is declared before the thread,
  // which joins on destruction, so it outlives its last use there.
  std::atomic<bool> stopped = false;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stopped = true;
  });
  auto isStopped = [&] { return stopped.load(); };
  auto start = Clock::now();
  auto artifacts = slow->scanArtifacts(
      {"/home/u/code"}, [](const std::string&) {}, isStopped);
  // The flag is already set when this second part starts, whereas the first was stopped in
  // mid-hold.
  auto result = slow->scanDeep([](std::int64_t, std::int64_t, const std::string&) {}, isStopped);
  // The bound is loose for slow machines but still below a single 60-second hold, so one part
  // ignoring the stop would fail it.
  EXPECT_LT(secondsSince(start), 30);
  ASSERT_EQ(artifacts.size(), 1u);
  EXPECT_EQ(artifacts[0].path, artifact.path);
  EXPECT_EQ(result.files, 42);
}

TEST_F(SlowHomeTest, PartsThatCannotBeStoppedAreNotHeld) {
  ManualScheduler scheduler;
  FakeCoreServices fake(scheduler);
  Finding finding;
  finding.recipe.id = "langCaches";
  fake.rescanned.set({{finding}});
  // With a hold of 60 seconds, delaying even one of the next five calls would break the 30-second
  // bound.
  auto slow = SlowHome::slowed(fake, 60);
  auto start = Clock::now();
  EXPECT_EQ(slow->rescanRecipes({}).size(), 1u);
  slow->installedApps();
  slow->scanSecurity({});
  slow->health();
  slow->startupRows();
  EXPECT_LT(secondsSince(start), 30);
  // Called after the time check, so this compares the value passed through and not its duration.
  EXPECT_EQ(slow->measureApps([] { return false; }), fake.appsBytes);
  EXPECT_EQ(slow->now(), fake.now());
}

}  // namespace
}  // namespace quillbay::testing
