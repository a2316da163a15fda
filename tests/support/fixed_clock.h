// A clock for tests: wall time and monotonic time stand still until the test moves them.
// advance() moves both; setNow() moves the wall time alone, backwards too, as a user
// changing the system time would. Thread-safe: code under test may read it from workers.
#pragma once

#include <chrono>
#include <mutex>

#include "core/platform/clock.h"

namespace quillbay::test {

class FixedClock : public platform::Clock {
 public:
  // Starts at `start` (default 2026-01-01T00:00:00Z) and an arbitrary monotonic origin.
  explicit FixedClock(Date start = defaultStart());

  Date now() const override;
  std::chrono::steady_clock::time_point monotonicNow() const override;

  // Sets the wall time; the monotonic time does not move.
  void setNow(Date wall);
  // Moves both clocks forward by `step`. A negative step moves the wall time back only:
  // monotonic time never runs backwards.
  void advance(std::chrono::nanoseconds step);

  static Date defaultStart();

 private:
  mutable std::mutex mutex_;
  Date wall_;                                        // guarded by mutex_
  std::chrono::steady_clock::time_point monotonic_;  // guarded by mutex_
};

}  // namespace quillbay::test
