#include "core/platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "core/platform/anchored_path.h"
#include "core/platform/write_all.h"

namespace quillbay::platform {
namespace fs = std::filesystem;

std::optional<std::string> readFile(const fs::path& path, int* error, size_t maxBytes) {
  auto failed = [error](int code) -> std::optional<std::string> {
    if (error) *error = code;
    return std::nullopt;
  };
  // O_NONBLOCK so that a FIFO in the file's place cannot hang the reader.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return failed(errno);
  struct stat info {};
  const bool statted = ::fstat(fd, &info) == 0;
  if (!statted || !S_ISREG(info.st_mode)) {
    const int code = !statted ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return failed(code);
  }
  if (info.st_size > 0 && static_cast<uintmax_t>(info.st_size) > maxBytes) {
    ::close(fd);
    return failed(EFBIG);
  }
  std::string bytes;
  // /proc files report size 0 and a file may grow, so the size is only a hint.
  if (info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    // One byte past the cap is enough to tell a file that is too long.
    const size_t room = maxBytes - bytes.size();
    const size_t want = room < sizeof buffer ? room + 1 : sizeof buffer;
    ssize_t n = ::read(fd, buffer, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return failed(code);
    }
    if (n == 0) break;
    if (static_cast<size_t>(n) > maxBytes - bytes.size()) {
      ::close(fd);
      return failed(EFBIG);
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

namespace {

std::string randomSuffix() {
  thread_local std::mt19937_64 rng{std::random_device{}()};
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 12; ++i) s += digits[rng() % 16];
  return s;
}

bool fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

constexpr size_t kSuffixLength = 12;

std::string temporaryPrefix(const fs::path& path) {
  return "." + path.filename().string() + ".tmp-";
}

bool isTemporaryOf(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + kSuffixLength || !name.starts_with(prefix)) return false;
  for (char c : name.substr(prefix.size()))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Creates the temporary file exclusively and locks it. A clean-up by another writer may
// lock and unlink the file in the moment before our lock; then the file has no name any
// more and we start again with another one.
int createLockedTemporary(const fs::path& folder, const fs::path& path, unsigned mode,
                          fs::path& temp) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    temp = folder / (temporaryPrefix(path) + randomSuffix());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

int removeDeadTemporaries(const fs::path& path) {
  fs::path folder = path.parent_path();
  const std::string prefix = temporaryPrefix(path);
  std::vector<std::string> candidates;
  // Read name by name, keeping only the candidates: a store folder may hold thousands of
  // files, and a session hook writes into one at every event.
  if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
    while (const dirent* entry = ::readdir(dir))
      if (isTemporaryOf(entry->d_name, prefix)) candidates.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  int removed = 0;
  for (const auto& name : candidates) {
    fs::path candidate = folder / name;
    int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {
    }, named{};
    // Only a file whose writer is gone: its lock is free.
    bool dead =
        ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Unlinked by name, so make sure the name still means the file we hold.
    if (dead && ::lstat(candidate.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino && ::unlink(candidate.c_str()) == 0)
      ++removed;
    ::close(fd);
  }
  return removed;
}

namespace {

// `exactMode` sets the permission bits with fchmod before the rename, so the umask that
// trimmed them at creation does not count.
bool writeAtomically(const fs::path& path, std::string_view bytes, std::string* error,
                     unsigned mode, bool exactMode) {
  std::error_code ec;
  fs::path folder = path.parent_path();
  if (!folder.empty()) fs::create_directories(folder, ec);
  removeDeadTemporaries(path);
  fs::path temp;
  int fd = createLockedTemporary(folder, path, mode, temp);
  if (fd < 0)
    return fail(error, std::string("cannot create a file in ") + folder.string() + ": " +
                           std::strerror(errno));
  if (!writeAll(fd, bytes) || (exactMode && ::fchmod(fd, mode & 07777) != 0)) {
    std::string why = std::strerror(errno);
    ::unlink(temp.c_str());
    ::close(fd);
    return fail(error, "cannot write " + path.string() + ": " + why);
  }
  // The descriptor (and with it the lock that marks the file as live) is kept until the
  // rename is done; fsync has reported any write error by then.
  if (::fsync(fd) != 0) {
    std::string why = std::strerror(errno);
    ::unlink(temp.c_str());
    ::close(fd);
    return fail(error, "cannot write " + path.string() + ": " + why);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    std::string why = std::strerror(errno);
    ::unlink(temp.c_str());
    ::close(fd);
    return fail(error, "cannot replace " + path.string() + ": " + why);
  }
  ::close(fd);
  return true;
}

}  // namespace

bool writeFileAtomically(const fs::path& path, std::string_view bytes, std::string* error,
                         unsigned mode) {
  return writeAtomically(path, bytes, error, mode, false);
}

bool writeFileAtomicallyWithMode(const fs::path& path, std::string_view bytes, unsigned mode,
                                 std::string* error) {
  return writeAtomically(path, bytes, error, mode, true);
}

std::optional<fs::path> moveAsideCorrupt(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return std::nullopt;
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  std::string stamp = "corrupt-" + std::to_string(seconds) + "-";
  // Never replace an earlier corrupt copy (two failures within one second): the second
  // one gets "corrupt-<seconds>-<n>-<name>".
  for (int attempt = 1; attempt <= 100; ++attempt) {
    std::string prefix = attempt == 1 ? stamp : stamp + std::to_string(attempt) + "-";
    fs::path target = path.parent_path() / (prefix + path.filename().string());
    const int error = renameNoReplace(path, target);
    if (error == 0) return target;
    if (error != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace quillbay::platform
