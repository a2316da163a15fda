/*
 * Signals and waits on one process through a pidfd opened at construction; the errno kept from a
 * failed open decides whether terminate() reports the process gone or falls back to its pid.
 */
#include "core/platform/process_handle.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>

namespace quillbay::platform {

ProcessHandle::ProcessHandle(std::int32_t pid) : pid_(pid) {
#ifdef SYS_pidfd_open
  fd_ = UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0)));
  openError_ = fd_.valid() ? 0 : errno;
#else
  openError_ = ENOSYS;
#endif
}

int ProcessHandle::terminate() const {
  if (fd_.valid()) {
#ifdef SYS_pidfd_send_signal
    if (::syscall(SYS_pidfd_send_signal, fd_.get(), SIGTERM, nullptr, 0) == 0) return 0;
    // Only ENOSYS goes on to kill(2); any other error, such as EPERM, is final.
    if (errno != ENOSYS) return errno;
#endif
  } else if (openError_ == ESRCH) {
    return ESRCH;
  }
  // Without pidfd support kill(2) is the fallback, which a reused pid could receive.
  return ::kill(static_cast<pid_t>(pid_), SIGTERM) == 0 ? 0 : errno;
}

bool ProcessHandle::waitForEnd(std::chrono::milliseconds timeout) const {
  const auto wait = std::max(timeout, std::chrono::milliseconds(0));
  if (fd_.valid()) {
    // A pidfd reads as ready once its process has ended.
    struct pollfd ready {
      fd_.get(), POLLIN, 0
    };
    // The cap, about 12 days in milliseconds, keeps the count within poll's int.
    const int result =
        ::poll(&ready, 1, static_cast<int>(std::min<std::int64_t>(wait.count(), 1 << 30)));
    // An interrupted poll returns -1 and drops to the short sleep, so false can come before the
    // timeout.
    if (result >= 0) return result > 0;
  }
  std::this_thread::sleep_for(std::min(wait, std::chrono::milliseconds(15)));
  return false;
}

}  // namespace quillbay::platform
