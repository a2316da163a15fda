// A handle on one running process (a pidfd): a signal sent through it reaches the process
// the handle was opened on, even when its pid is reused later. One owner; not thread-safe.
#pragma once

#include <chrono>
#include <cstdint>

#include "core/platform/unique_fd.h"

namespace quillbay::platform {

class ProcessHandle {
 public:
  // Opens a handle on `pid`. Opening does not fail as such: without pidfd support (old
  // kernels) the handle falls back to the pid, and a process already gone is told by
  // terminate().
  explicit ProcessHandle(std::int32_t pid);

  // Sends SIGTERM to the process. Returns 0, or an errno value: ESRCH when the process is
  // gone, EPERM when it is not ours to signal.
  int terminate() const;

  // Waits until the process has ended (not reaped: the caller still waits for a child) or
  // `timeout` has passed, whichever is first; true when it has ended. Without a pidfd it
  // sleeps min(timeout, 15 ms) and answers false, so callers poll as before.
  bool waitForEnd(std::chrono::milliseconds timeout) const;

 private:
  std::int32_t pid_;
  UniqueFd fd_;
  int openError_ = 0;
};

}  // namespace quillbay::platform
