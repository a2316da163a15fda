#include "core/platform/process_handle.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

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
    if (errno != ENOSYS) return errno;
#endif
  } else if (openError_ == ESRCH) {
    return ESRCH;
  }
  // Without pidfd support kill(2) is the fallback, which a reused pid could receive.
  return ::kill(static_cast<pid_t>(pid_), SIGTERM) == 0 ? 0 : errno;
}

}  // namespace quillbay::platform
