// The clock seam: code that decides by the time of day or by elapsed time asks a Clock
// instead of the system, so tests can substitute a fixed one. Implementations are
// thread-safe; systemClock() is the process-wide real clock.
#pragma once

#include <chrono>

#include "core/platform/dates.h"

namespace quillbay::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Wall-clock time (may jump when the system time is changed).
  virtual Date now() const = 0;
  // A clock for measuring elapsed time; never goes backwards.
  virtual std::chrono::steady_clock::time_point monotonicNow() const = 0;
};

class SystemClock final : public Clock {
 public:
  Date now() const override;
  std::chrono::steady_clock::time_point monotonicNow() const override;
};

// The real clock, shared by the whole process.
Clock& systemClock();

}  // namespace quillbay::platform
