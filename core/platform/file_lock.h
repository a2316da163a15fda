// An exclusive advisory lock (flock) on a lock file beside a store, for read-modify-writes
// that several processes make. Each lock opens the file anew, so two holders exclude each
// other whether they are processes or threads of one process. A FileLock object has one
// owner and is not thread-safe itself.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace quillbay::platform {

class FileLock {
 public:
  // Opens `path` (created 0644 when missing; a final symbolic link is not followed) and waits
  // until it holds the exclusive lock on it. Nothing when the file cannot be opened (a folder
  // in its place, no permission) or locked; `error` (when given) then says why. Callers must
  // not go ahead unlocked.
  static std::optional<FileLock> acquire(const std::filesystem::path& path,
                                         std::string* error = nullptr);

  // As acquire(), but gives up when another holder keeps the lock for longer than `timeout`
  // (checked every 10 ms). Nothing then, with `error` saying the wait timed out.
  static std::optional<FileLock> acquireWithin(const std::filesystem::path& path,
                                               std::chrono::milliseconds timeout,
                                               std::string* error = nullptr);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // Closing the file releases the lock.
  ~FileLock();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace quillbay::platform
