#include "core/platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quillbay::platform {

namespace {

// The open, locked descriptor; -1 with `error` set when either step fails.
int lockedDescriptor(const std::filesystem::path& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    error = std::generic_category().message(errno);
    return -1;
  }
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      error = std::generic_category().message(errno);
      ::close(fd);
      return -1;
    }
  }
  return fd;
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& path) : fd_(lockedDescriptor(path, error_)) {}

}  // namespace quillbay::platform
