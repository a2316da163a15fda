/*
 * Checks the real clock against the standard library's, and a test clock that moves only when told
 * to. The test clock keeps a wall time and a monotonic time: a step forward moves both, while
 * setting the wall time or stepping back leaves the monotonic one alone, as on a real system.
 */
#include "core/platform/clock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/support/fixed_clock.h"

namespace quillbay {
namespace {

using namespace std::chrono;

TEST(Clock, SystemClockReadsTheRealClocks) {
  platform::Clock& clock = platform::systemClock();
  EXPECT_EQ(&clock, &platform::systemClock());
  Date before = system_clock::now();
  Date now = clock.now();
  Date after = system_clock::now();
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
  auto first = clock.monotonicNow();
  // Two quick readings may be equal, so only going backwards is ruled out.
  EXPECT_LE(first, clock.monotonicNow());
}

TEST(FixedClock, StandsStillUntilMoved) {
  test::FixedClock clock;
  EXPECT_EQ(toIso8601(clock.now()), "2026-01-01T00:00:00Z");
  auto start = clock.monotonicNow();
  EXPECT_EQ(clock.now(), clock.now());
  EXPECT_EQ(clock.monotonicNow(), start);
  EXPECT_EQ(toIso8601(test::FixedClock(*parseIso8601("2020-05-06T07:08:09Z")).now()),
            "2020-05-06T07:08:09Z");
}

TEST(FixedClock, AdvanceMovesBothClocks) {
  test::FixedClock clock;
  Date wall = clock.now();
  auto mono = clock.monotonicNow();
  clock.advance(seconds(90));
  clock.advance(days(2));
  EXPECT_EQ(clock.now() - wall, seconds(90) + days(2));
  EXPECT_EQ(clock.monotonicNow() - mono, seconds(90) + days(2));
}

TEST(FixedClock, WallTimeCanGoBackWithoutTheMonotonicClock) {
  test::FixedClock clock;
  auto mono = clock.monotonicNow();
  clock.setNow(*parseIso8601("2019-03-04T05:06:07Z"));
  EXPECT_EQ(toIso8601(clock.now()), "2019-03-04T05:06:07Z");
  EXPECT_EQ(clock.monotonicNow(), mono);
  // A negative step takes the wall time from 05:06:07 to 04:06:07 but must not turn the monotonic
  // time back.
  clock.advance(-hours(1));
  EXPECT_EQ(toIso8601(clock.now()), "2019-03-04T04:06:07Z");
  EXPECT_EQ(clock.monotonicNow(), mono);
}

TEST(FixedClock, ServesCodeThatTakesAClock) {
  test::FixedClock fixed;
  platform::Clock& clock = fixed;
  fixed.advance(minutes(5));
  EXPECT_EQ(clock.now(), test::FixedClock::defaultStart() + minutes(5));
}

TEST(FixedClock, ConcurrentAdvancesAddUp) {
  test::FixedClock clock;
  Date start = clock.now();
  std::vector<std::thread> threads;
  // Four threads of 1000 steps of 1 ms make 4 s; a step lost between threads would leave the sum
  // short.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&clock] {
      for (int i = 0; i < 1000; ++i) {
        clock.advance(milliseconds(1));
        (void)clock.now();
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(clock.now() - start, seconds(4));
}

}  // namespace
}  // namespace quillbay
