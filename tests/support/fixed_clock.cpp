/*
 * Keeps two hand-driven times behind one mutex, so a step that moves both is never seen half done
 * by a single read. Reading both takes two locks, and an advance may fall between them.
 */
#include "tests/support/fixed_clock.h"

namespace quillbay::test {

Date FixedClock::defaultStart() {
  using namespace std::chrono;
  return sys_days{year{2026} / January / 1};
}

// A monotonic origin well above zero, so code that subtracts a timeout stays positive.
FixedClock::FixedClock(Date start)
    : wall_(start), monotonic_(std::chrono::steady_clock::time_point{std::chrono::hours(1000)}) {}

Date FixedClock::now() const {
  std::lock_guard lock(mutex_);
  return wall_;
}

std::chrono::steady_clock::time_point FixedClock::monotonicNow() const {
  std::lock_guard lock(mutex_);
  return monotonic_;
}

void FixedClock::setNow(Date wall) {
  std::lock_guard lock(mutex_);
  wall_ = wall;
}

void FixedClock::advance(std::chrono::nanoseconds step) {
  std::lock_guard lock(mutex_);
  // The cast truncates toward zero: a step finer than Date's tick leaves the wall time unmoved.
  wall_ += std::chrono::duration_cast<Date::duration>(step);
  if (step > std::chrono::nanoseconds::zero())
    monotonic_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(step);
}

}  // namespace quillbay::test
