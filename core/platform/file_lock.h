// An exclusive advisory lock (flock) on a lock file, held for the life of the object, that
// orders processes and, since each holder opens its own descriptor, threads of one process
// too. A lock that cannot be had is reported, never assumed: the caller decides what not to
// do. One owner; not thread-safe itself.
#pragma once

#include <filesystem>
#include <string>

#include "core/platform/unique_fd.h"

namespace quillbay::platform {

class FileLock {
 public:
  // Creates the lock file (mode 0644; its folder must exist; a symbolic link is not
  // followed) and waits until no other holder has it. When the file cannot be opened or
  // locked, held() is false and error() says why.
  explicit FileLock(const std::filesystem::path& path);
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return fd_.get() >= 0; }
  // The system's reason the lock could not be taken; empty while it is held.
  const std::string& error() const { return error_; }

 private:
  std::string error_;  // before fd_: the constructor fills it while opening
  UniqueFd fd_;        // closing it releases the lock
};

}  // namespace quillbay::platform
