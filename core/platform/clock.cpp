/*
 * Reads the standard library's clocks directly; one shared instance is built on first use, with
 * thread-safe initialisation.
 */
#include "core/platform/clock.h"

namespace quillbay::platform {

Date SystemClock::now() const {
  return std::chrono::system_clock::now();
}

std::chrono::steady_clock::time_point SystemClock::monotonicNow() const {
  return std::chrono::steady_clock::now();
}

Clock& systemClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace quillbay::platform
