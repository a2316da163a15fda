// The main thread's timers as one seam: delayed work with cancellable handles and the
// current time. The real one runs on Qt's event loop; tests use a manual clock
// (tests/app/support/manual_scheduler.h). Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace quillbay {

class Scheduler {
 public:
  using Handle = std::uint64_t;  // 0 is never a live handle
  using Clock = std::chrono::steady_clock;

  virtual ~Scheduler() = default;

  // Runs `work` on the main thread `seconds` from now (0 or less: on the next turn of the
  // loop). The handle cancels it until it has run.
  virtual Handle after(double seconds, std::function<void()> work) = 0;
  // Cancels pending work; a handle that ran or was cancelled already is fine.
  virtual void cancel(Handle handle) = 0;
  // Monotonic time of this scheduler.
  virtual Clock::time_point now() const = 0;

  // The process's scheduler: the Qt one unless a test installed another.
  static Scheduler& main();
  // Installs `scheduler` as main() (tests); nullptr restores the Qt one.
  static void install(Scheduler* scheduler);
};

// Seconds between two points of a scheduler's clock.
inline double secondsBetween(Scheduler::Clock::time_point from, Scheduler::Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace quillbay
