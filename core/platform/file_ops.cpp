/*
 * Wraps the system's open, sync and unlink calls with fixed flags; the opening functions return
 * the descriptor in a UniqueFd, and the caller reads errno when it is invalid.
 */
#include "core/platform/file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quillbay::platform {

UniqueFd openForReading(const std::filesystem::path& path) {
  return UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
}

UniqueFd createNewFile(const std::filesystem::path& path, mode_t mode) {
  return UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
}

UniqueFd openForAppending(const std::filesystem::path& path, bool& created) {
  created = false;
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
  // Only a missing file leads on to creation; other failures go back with their errno.
  if (fd.valid() || errno != ENOENT) return fd;
  // O_EXCL keeps `created` exact: if another process makes the file between the two opens, this
  // one fails with EEXIST.
  fd = UniqueFd(
      ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  created = fd.valid();
  return fd;
}

namespace {
constexpr int kFolderOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
}  // namespace

UniqueFd openFolder(const std::filesystem::path& folder) {
  return UniqueFd(::open(folder.c_str(), kFolderOpenFlags));
}

UniqueFd openFolderIn(int parent, const char* name) {
  return UniqueFd(::openat(parent, name, kFolderOpenFlags));
}

bool syncFolder(const std::filesystem::path& folder) {
  // Unlike openFolder(), this follows a final symbolic link, so a folder reached through one can
  // be synced.
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd.valid() && ::fsync(fd.get()) == 0;
}

bool removeFile(const std::filesystem::path& path) {
  return ::unlink(path.c_str()) == 0;
}

}  // namespace quillbay::platform
