/*
 * Takes an exclusive flock on a lock file and ties it to the life of a FileLock object. Both
 * acquire functions open the file the same way and differ in waiting: one blocks in the kernel,
 * the other polls until a deadline. The descriptor is the lock, so it has one owner at a time and
 * moves leave -1 behind.
 */
#include "core/platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace quillbay::platform {

namespace {

int openLockFile(const std::filesystem::path& path, std::string* error) {
  // Close-on-exec matters here: a program started meanwhile would otherwise inherit the descriptor
  // and keep the lock held.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0 && error) *error = "cannot open " + path.string() + ": " + std::strerror(errno);
  return fd;
}

}  // namespace

std::optional<FileLock> FileLock::acquire(const std::filesystem::path& path, std::string* error) {
  int fd = openLockFile(path, error);
  if (fd < 0) return std::nullopt;
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    // The message is built before close(), which may change errno.
    if (error) *error = "cannot lock " + path.string() + ": " + std::strerror(errno);
    ::close(fd);
    return std::nullopt;
  }
  return FileLock(fd);
}

std::optional<FileLock> FileLock::acquireWithin(const std::filesystem::path& path,
                                                std::chrono::milliseconds timeout,
                                                std::string* error) {
  int fd = openLockFile(path, error);
  if (fd < 0) return std::nullopt;
  // flock has no timed form; polling keeps the wait free of signals and extra threads.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Tried before the deadline is looked at, so a timeout of zero still makes one attempt.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return FileLock(fd);
    if (errno != EWOULDBLOCK && errno != EINTR) {
      if (error) *error = "cannot lock " + path.string() + ": " + std::strerror(errno);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      if (error) *error = "timed out waiting for the lock on " + path.string();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::close(fd);
  return std::nullopt;
}

// The source is left with -1, so its destructor does not close the descriptor and drop the lock.
FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace quillbay::platform
