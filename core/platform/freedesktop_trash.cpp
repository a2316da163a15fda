#include "core/platform/freedesktop_trash.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "core/platform/paths.h"

namespace quillbay::platform {
namespace fs = std::filesystem;

namespace {

// Longest name most file systems take for one component.
constexpr size_t kNameMax = 255;
constexpr std::string_view kInfoSuffix = ".trashinfo";
// Clashes beyond this many names mean something is wrong with the Trash itself.
constexpr int kMaxNameAttempts = 100000;

[[noreturn]] void fail(const std::string& what, const fs::path& path, int error) {
  throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

std::optional<struct stat> lstatOf(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

std::optional<struct stat> statOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

bool isRealFolder(const fs::path& path) {
  auto st = lstatOf(path);
  return st && S_ISDIR(st->st_mode);
}

// mkdir that counts an existing entry as success; the caller checks what it is.
bool makeFolder(const fs::path& path, mode_t mode) {
  return ::mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

// Creates every missing folder of an absolute path with mode 0700.
bool makeFolders(const fs::path& path) {
  fs::path partial;
  for (const auto& part : path) {
    partial /= part;
    if (!makeFolder(partial, 0700)) return false;
  }
  return true;
}

// A Trash folder of the current user: created 0700 when missing, then it (and the "files"
// and "info" folders in it) must be real folders, and it must be ours.
bool ownTrashFolder(const fs::path& trash) {
  if (!makeFolder(trash, 0700)) return false;
  auto st = lstatOf(trash);
  if (!st || !S_ISDIR(st->st_mode) || st->st_uid != ::geteuid()) {
    errno = EACCES;
    return false;
  }
  for (const char* sub : {"files", "info"}) {
    if (!makeFolder(trash / sub, 0700)) return false;
    if (!isRealFolder(trash / sub)) {
      errno = ENOTDIR;
      return false;
    }
  }
  return true;
}

bool stickySharedTrash(const fs::path& shared) {
  auto st = lstatOf(shared);
  return st && S_ISDIR(st->st_mode) && (st->st_mode & S_ISVTX);
}

// The Trash of the file system whose mount point is `topdir`; errno tells why when none.
std::optional<fs::path> topdirTrash(const fs::path& topdir) {
  std::string uid = std::to_string(::getuid());
  fs::path shared = topdir / ".Trash";
  if (stickySharedTrash(shared) && ownTrashFolder(shared / uid)) return shared / uid;
  fs::path own = topdir / (".Trash-" + uid);
  if (ownTrashFolder(own)) return own;
  return std::nullopt;
}

// Cuts a name to at most `limit` bytes without splitting a UTF-8 sequence.
std::string cutName(const std::string& name, size_t limit) {
  if (name.size() <= limit) return name;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

std::string candidateName(const std::string& base, int attempt) {
  std::string suffix = attempt == 1 ? "" : "." + std::to_string(attempt);
  return cutName(base, kNameMax - kInfoSuffix.size() - suffix.size()) + suffix;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// rename(2) that never replaces an existing entry; 0 or an errno value.
int renameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  int error = errno;
  if (error != EINVAL && error != ENOSYS) return error;
  // A file system without RENAME_NOREPLACE (EINVAL also means "into itself", which the plain
  // rename reports again).
  if (lstatOf(to)) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string unescapeMountField(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    bool octal = field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
                 field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
                 field[i + 3] >= '0' && field[i + 3] <= '7';
    if (octal) {
      int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
      out += static_cast<char>(value);
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

bool isUnder(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  return path == folder || (path.starts_with(folder) && path[folder.size()] == '/');
}

class FreedesktopMover : public TrashMover {
 public:
  std::optional<fs::path> trashItem(const fs::path& item, const BeforeTrashMove& before) override {
    return moveToTrash(item, before).inTrash;
  }
  std::optional<fs::path> recycle(const fs::path& item, const BeforeTrashMove& before) override {
    return moveToTrash(item, before).inTrash;
  }
};

std::atomic<TrashMover*> installedMover{nullptr};

}  // namespace

fs::path homeTrash() {
  return normalized(dataHome() / "Trash");
}

bool isNormalAbsolutePath(std::string_view path) {
  if (path.size() < 2 || path.front() != '/' || path.back() == '/') return false;
  if (path.find('\0') != std::string_view::npos) return false;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string percentEncodePath(std::string_view path) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (char c : path) {
    unsigned char byte = static_cast<unsigned char>(c);
    bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                 (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' ||
                 byte == '~' || byte == '/';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += digits[byte >> 4];
      out += digits[byte & 0x0F];
    }
  }
  return out;
}

std::string deletionDate(std::time_t when) {
  // localtime_r need not look at TZ again; tzset makes a changed TZ count.
  ::tzset();
  struct tm local {};
  ::localtime_r(&when, &local);
  char text[32];
  size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return std::string(text, n);
}

fs::path mountPointOf(const fs::path& realPath, dev_t device) {
  std::string path = realPath.string();
  // Candidates from the mount table, longest first; a later line wins at equal length,
  // since it is mounted over the earlier one.
  std::vector<std::string> candidates;
  std::ifstream table("/proc/self/mountinfo");
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string id, parent, numbers, root, point;
    if (!(fields >> id >> parent >> numbers >> root >> point)) continue;
    point = unescapeMountField(point);
    if (isUnder(path, point)) candidates.push_back(point);
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.size() > b.size(); });
  // Equal lengths are the same mount point; any of them with our device will do.
  for (const auto& point : candidates) {
    auto st = statOf(point);
    if (st && st->st_dev == device) return fs::path(point);
  }
  fs::path top = realPath;
  for (;;) {
    fs::path parent = top.parent_path();
    if (parent == top) break;
    auto st = statOf(parent);
    if (!st || st->st_dev != device) break;
    top = parent;
  }
  return top;
}

TrashedItem moveToTrash(const fs::path& item, const BeforeTrashMove& before) {
  const std::string what = "cannot move to the Trash";
  if (item.empty()) fail(what, item, ENOENT);
  fs::path absolute = normalized(item);
  std::string name = absolute.filename().string();
  if (name.empty() || name == "." || name == "..") fail(what, item, EINVAL);
  auto itemStatus = lstatOf(absolute);
  if (!itemStatus) fail(what, item, errno);

  std::error_code ec;
  fs::path realParent = fs::canonical(absolute.parent_path(), ec);
  if (ec) fail(what, item, ec.value());
  auto parentStatus = statOf(realParent);
  if (!parentStatus) fail(what, item, errno);
  // A mount point cannot be renamed away from its own file system.
  if (parentStatus->st_dev != itemStatus->st_dev) fail(what, item, EBUSY);

  fs::path trash;
  std::string pathKey;
  fs::path home = homeTrash();
  bool homeReady = makeFolders(home / "files") && makeFolders(home / "info") &&
                   isRealFolder(home / "files") && isRealFolder(home / "info");
  auto homeStatus = homeReady ? statOf(home / "files") : std::nullopt;
  if (homeStatus && homeStatus->st_dev == itemStatus->st_dev) {
    trash = home;
    pathKey = percentEncodePath(absolute.string());
  } else {
    fs::path topdir = mountPointOf(realParent, itemStatus->st_dev);
    auto found = topdirTrash(topdir);
    if (!found) fail(what, item, errno ? errno : EACCES);
    trash = *found;
    // Trashes below a mount point name the item relative to that mount point.
    pathKey = percentEncodePath((realParent / name).lexically_relative(topdir).string());
  }

  std::string info =
      "[Trash Info]\nPath=" + pathKey + "\nDeletionDate=" + deletionDate(std::time(nullptr)) + "\n";
  for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
    std::string candidate = candidateName(name, attempt);
    fs::path target = trash / "files" / candidate;
    fs::path infoFile = trash / "info" / (candidate + std::string(kInfoSuffix));
    if (lstatOf(target)) continue;  // a leftover without its .trashinfo
    // The exclusive .trashinfo reserves the name against every other mover.
    int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      fail(what, item, errno);
    }
    bool written = writeAll(fd, info);
    int writeError = errno;
    // Flushed before the move, so a crash never leaves an item without readable info.
    bool synced = written && ::fsync(fd) == 0;
    if (written && !synced) writeError = errno;
    ::close(fd);
    if (!synced) {
      ::unlink(infoFile.c_str());
      fail(what, item, writeError);
    }
    if (before) {
      try {
        before(PendingTrashMove{target, infoFile, static_cast<std::uint64_t>(itemStatus->st_dev),
                                static_cast<std::uint64_t>(itemStatus->st_ino)});
      } catch (...) {
        ::unlink(infoFile.c_str());
        throw;
      }
    }
    int error = renameNoReplace(absolute, target);
    if (error == 0) return TrashedItem{target, infoFile};
    ::unlink(infoFile.c_str());
    // Someone else took that name in files/ without reserving it: try the next one.
    if (error != EEXIST) fail(what, item, error);
  }
  fail(what, item, EEXIST);
}

std::optional<fs::path> trashFolderOf(const fs::path& inTrash) {
  if (!isNormalAbsolutePath(inTrash.string())) return std::nullopt;
  fs::path files = inTrash.parent_path();
  if (files.filename() != "files") return std::nullopt;
  fs::path trash = files.parent_path();
  if (!isRealFolder(files)) return std::nullopt;
  if (trash == homeTrash()) return trash;

  std::string uid = std::to_string(::getuid());
  fs::path topdir;
  if (trash.filename() == ".Trash-" + uid) {
    topdir = trash.parent_path();
  } else if (trash.filename() == uid && trash.parent_path().filename() == ".Trash") {
    if (!stickySharedTrash(trash.parent_path())) return std::nullopt;
    topdir = trash.parent_path().parent_path();
  } else {
    return std::nullopt;
  }
  auto trashStatus = lstatOf(trash);
  if (!trashStatus || !S_ISDIR(trashStatus->st_mode) || trashStatus->st_uid != ::geteuid())
    return std::nullopt;
  auto topStatus = statOf(topdir);
  std::error_code ec;
  if (!topStatus || fs::canonical(topdir, ec) != topdir || ec) return std::nullopt;
  if (mountPointOf(topdir, topStatus->st_dev) != topdir) return std::nullopt;
  return trash;
}

std::optional<fs::path> trashInfoFileFor(const fs::path& inTrash) {
  auto trash = trashFolderOf(inTrash);
  if (!trash) return std::nullopt;
  return *trash / "info" / (inTrash.filename().string() + std::string(kInfoSuffix));
}

void putBack(const fs::path& inTrash, const fs::path& original) {
  const std::string what = "cannot put back from the Trash";
  auto info = trashInfoFileFor(inTrash);
  if (!info || !isNormalAbsolutePath(original.string())) fail(what, inTrash, EINVAL);
  int error = renameNoReplace(inTrash, original);
  if (error != 0) fail(what, original, error);
  ::unlink(info->c_str());
}

TrashMover& trashMover() {
  static FreedesktopMover freedesktop;
  if (TrashMover* mover = installedMover.load(std::memory_order_acquire)) return *mover;
  return freedesktop;
}

ScopedTrashMover::ScopedTrashMover(TrashMover& mover)
    : previous_(installedMover.exchange(&mover, std::memory_order_acq_rel)) {}

ScopedTrashMover::~ScopedTrashMover() {
  installedMover.store(previous_, std::memory_order_release);
}

}  // namespace quillbay::platform
