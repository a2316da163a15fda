#include "core/platform/anchored_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/platform/file_status.h"
#include "core/platform/paths.h"
#include "core/platform/system_error.h"

namespace quillbay::platform {
namespace fs = std::filesystem;

namespace {

// openat2 answers EAGAIN when a rename or mount raced its resolution; it is worth a few tries.
constexpr int kOpenTries = 8;
// How often one entry is looked at again when it changes kind under the walk.
constexpr int kLooks = 4;
// remove() result: the entry stays because it is, or holds, a mount point.
constexpr int kKept = -1;

long openat2(int folder, const char* path, int flags, std::uint64_t resolve) {
  struct open_how how {};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.resolve = resolve;
  long fd = -1;
  for (int attempt = 0; attempt < kOpenTries; ++attempt) {
    fd = ::syscall(SYS_openat2, folder, path, &how, sizeof how);
    if (fd >= 0 || (errno != EAGAIN && errno != EINTR)) break;
  }
  return fd;
}

bool permissionError(int error) {
  return error == EACCES || error == EPERM;
}

// Adds owner read, write and search to the folder open as `fd` (any mode, O_PATH too).
// False when nothing could be added: not a folder, already open to its owner, not ours.
bool openUp(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if ((st.st_mode & S_IRWXU) == S_IRWXU) return false;
  const mode_t mode = (st.st_mode & 07777) | S_IRWXU;
  if (::fchmod(fd, mode) == 0) return true;
  if (errno != EBADF) return false;
  // An O_PATH descriptor cannot be changed itself; its /proc link names exactly this folder.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::chmod(self.c_str(), mode) == 0;
}

// Reads the names of the open folder; 0 or the errno.
int readNames(int folder, std::vector<std::string>& names) {
  names.clear();
  // A descriptor of its own, so the listing never shares an offset with `folder`.
  int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    int error = errno;
    ::close(fd);
    return error;
  }
  int error = 0;
  for (;;) {
    errno = 0;
    struct dirent* entry = ::readdir(dir);
    if (!entry) {
      error = errno;
      break;
    }
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return error;
}

// One deletion of a tree; collects the mount points it leaves in place.
class Walk {
 public:
  Walk(std::optional<std::int64_t> newestSecond, TreeDeletion& done)
      : newestSecond_(newestSecond), done_(done) {}

  // Removes `name` of `folder` (at `path`) with everything below it. Returns 0 when it is
  // gone, kKept when it stays for a mount point, or an errno that `folder` itself caused
  // (EACCES, EPERM: not searchable or writable) for the caller to repair. `top` marks the
  // item itself: the folder holding it is not ours to repair, a mount point there is an
  // error, and `expected` is checked at every look.
  int remove(int folder, const fs::path& path, const std::string& name, bool top,
             const std::optional<FileIdentity>& expected) {
    int last = ESTALE;
    for (int look = 0; look < kLooks; ++look) {
      struct stat st {};
      if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return 0;
        return folderError(errno, path, top);
      }
      if (expected && identityOf(st) != *expected)
        throwFileError("not the item that was checked", path, ESTALE);
      if (!S_ISDIR(st.st_mode)) {
        if (newestSecond_ && st.st_mtim.tv_sec > *newestSecond_) {
          done_.keptChanged.push_back(path);
          return kKept;
        }
        if (::unlinkat(folder, name.c_str(), 0) == 0) {
          if (st.st_nlink <= 1) done_.freedBytes += allocatedBytes(st);
          return 0;
        }
        if (errno == ENOENT) return 0;
        last = errno;
        if (last == EISDIR) continue;  // became a folder since the look
        // A file cannot be busy for unlink unless something is mounted on it.
        if (last == EBUSY) return mountPoint(path, top);
        return folderError(last, path, top);
      }
      UniqueFd child(openChild(folder, name, st, path));
      if (!child.valid()) {
        last = errno;
        if (last == ENOENT) return 0;
        if (last == EXDEV) return mountPoint(path, top);
        // Swapped for a link, a file or another folder since the look: look again.
        if (last == ELOOP || last == ENOTDIR || last == ESTALE) continue;
        return folderError(last, path, top);
      }
      if (!empty(child.get(), path)) return kKept;
      child.reset();
      if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0) {
        done_.freedBytes += allocatedBytes(st);
        return 0;
      }
      if (errno == ENOENT) return 0;
      last = errno;
      if (last == EBUSY) return mountPoint(path, top);
      if (last == ENOTEMPTY || last == EEXIST || last == ENOTDIR) continue;  // filled again
      return folderError(last, path, top);
    }
    throwFileError("cannot remove", path, last);
  }

 private:
  // Empties the open folder; false when something below it stays.
  bool empty(int folder, const fs::path& path) {
    bool repaired = false;
    auto repairOnce = [&](int error) {
      if (repaired || !permissionError(error) || !openUp(folder)) return false;
      repaired = true;
      return true;
    };
    std::vector<std::string> names;
    for (int error; (error = readNames(folder, names)) != 0;) {
      if (error == ENOENT) return true;  // removed under the walk meanwhile
      if (!repairOnce(error)) throwFileError("cannot list the folder", path, error);
    }
    bool emptied = true;
    for (const std::string& name : names) {
      const fs::path child = path / name;
      for (;;) {
        int result = remove(folder, child, name, false, std::nullopt);
        if (result == 0) break;
        if (result == kKept) {
          emptied = false;
          break;
        }
        if (!repairOnce(result)) throwFileError("cannot remove", child, result);
      }
    }
    return emptied;
  }

  // Opens the folder `name` for reading and checks it is the entry `st` just looked at
  // (ESTALE otherwise). A folder its owner may not read is opened up once. -1 with errno.
  int openChild(int folder, const std::string& name, const struct stat& st, const fs::path& path) {
    int fd = openInside(folder, name, O_RDONLY | O_DIRECTORY);
    if (fd < 0 && permissionError(errno)) {
      const int denied = errno;
      UniqueFd handle(openInside(folder, name, O_PATH | O_DIRECTORY));
      if (!handle.valid()) return -1;
      struct stat now {};
      if (::fstat(handle.get(), &now) != 0 || identityOf(now) != identityOf(st)) {
        errno = ESTALE;
        return -1;
      }
      if (!openUp(handle.get())) throwFileError("cannot open the folder", path, denied);
      fd = openInside(folder, name, O_RDONLY | O_DIRECTORY);
    }
    if (fd < 0) return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || identityOf(opened) != identityOf(st)) {
      ::close(fd);
      errno = ESTALE;
      return -1;
    }
    return fd;
  }

  int folderError(int error, const fs::path& path, bool top) {
    if (top || !permissionError(error)) throwFileError("cannot remove", path, error);
    return error;
  }

  int mountPoint(const fs::path& path, bool top) {
    if (top) throwFileError("cannot remove a mount point", path, EBUSY);
    done_.keptMounts.push_back(path);
    return kKept;
  }

  const std::optional<std::int64_t> newestSecond_;
  TreeDeletion& done_;
};

}  // namespace

FileIdentity identityOf(const struct stat& status) {
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

AnchoredPath::AnchoredPath(const fs::path& path) : path_(normalized(path)) {
  name_ = path_.filename().string();
  if (name_.empty() || path_ == path_.root_path()) throwFileError("cannot open", path, EINVAL);
  parent_ = UniqueFd(openFolderNoLinks(path_.parent_path()));
  if (!parent_.valid()) throwFileError("cannot open the folder holding", path_, errno);
}

std::optional<struct stat> AnchoredPath::status() const {
  struct stat st {};
  if (::fstatat(parent(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return st;
  if (errno == ENOENT) return std::nullopt;
  throwFileError("cannot read the status of", path_, errno);
}

void AnchoredPath::requireIdentity(const std::optional<FileIdentity>& expected) const {
  if (!expected) return;
  auto st = status();
  if (st && identityOf(*st) != *expected)
    throwFileError("not the item that was checked", path_, ESTALE);
}

UniqueFd AnchoredPath::openFolder(const std::optional<FileIdentity>& expected) const {
  UniqueFd fd(openInside(parent(), name_, O_RDONLY | O_DIRECTORY));
  if (!fd.valid()) throwFileError("cannot open the folder", path_, errno == EXDEV ? EBUSY : errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throwFileError("cannot open the folder", path_, errno);
  if (expected && identityOf(st) != *expected)
    throwFileError("not the item that was checked", path_, ESTALE);
  return fd;
}

void AnchoredPath::removeEntry() const {
  auto st = status();
  if (!st) return;
  if (::unlinkat(parent(), name_.c_str(), S_ISDIR(st->st_mode) ? AT_REMOVEDIR : 0) == 0) return;
  if (errno != ENOENT) throwFileError("cannot remove", path_, errno);
}

void AnchoredPath::removeEmptyFolder() const {
  if (::unlinkat(parent(), name_.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return;
  throwFileError("cannot remove the folder", path_, errno);
}

std::vector<fs::path> deleteTree(const AnchoredPath& item,
                                 const std::optional<FileIdentity>& expected) {
  TreeDeletion done;
  deleteTree(item, expected, std::nullopt, done);
  return std::move(done.keptMounts);
}

void deleteTree(const AnchoredPath& item, const std::optional<FileIdentity>& expected,
                std::optional<std::int64_t> newestSecond, TreeDeletion& done) {
  Walk walk(newestSecond, done);
  walk.remove(item.parent(), item.path(), item.name(), true, expected);
}

int openFolderNoLinks(const fs::path& path) {
  return static_cast<int>(
      openat2(AT_FDCWD, path.c_str(), O_PATH | O_DIRECTORY, RESOLVE_NO_SYMLINKS));
}

int openInside(int folder, const std::string& name, int flags, bool sameMount) {
  std::uint64_t resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
  if (sameMount) resolve |= RESOLVE_NO_XDEV;
  return static_cast<int>(openat2(folder, name.c_str(), flags, resolve));
}

void createFoldersNoLinks(const fs::path& path) {
  const std::string what = "cannot create the folder";
  if (!path.is_absolute()) throwFileError(what, path, EINVAL);
  UniqueFd at(static_cast<int>(openat2(AT_FDCWD, "/", O_PATH | O_DIRECTORY, RESOLVE_NO_SYMLINKS)));
  if (!at.valid()) throwFileError(what, "/", errno);
  fs::path reached = "/";
  for (const fs::path& part : path.lexically_normal().relative_path()) {
    const std::string name = part.string();
    if (name.empty()) continue;  // the end of a trailing "/"
    reached /= part;
    // Mount points on the way are fine (a home folder on a disk of its own).
    UniqueFd next(openInside(at.get(), name, O_PATH | O_DIRECTORY, false));
    if (!next.valid() && errno == ENOENT) {
      if (::mkdirat(at.get(), name.c_str(), 0777) != 0 && errno != EEXIST)
        throwFileError(what, reached, errno);
      next = UniqueFd(openInside(at.get(), name, O_PATH | O_DIRECTORY, false));
    }
    if (!next.valid()) throwFileError(what, reached, errno);
    at = std::move(next);
  }
}

std::vector<std::string> namesIn(int folder, const fs::path& where) {
  std::vector<std::string> names;
  if (int error = readNames(folder, names)) throwFileError("cannot list the folder", where, error);
  return names;
}

bool isMountPointInside(int folder, const std::string& name, const struct stat& status,
                        dev_t folderDevice) {
  if (status.st_dev != folderDevice) return true;
  if (!S_ISDIR(status.st_mode)) return false;
  const UniqueFd probe(openInside(folder, name, O_PATH | O_DIRECTORY));
  return !probe.valid() && errno == EXDEV;
}

int renameNoReplace(int fromFolder, const std::string& fromName, int toFolder,
                    const std::string& toName) {
  if (::renameat2(fromFolder, fromName.c_str(), toFolder, toName.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  int error = errno;
  if (error != EINVAL && error != ENOSYS) return error;
  // A file system without RENAME_NOREPLACE (EINVAL also means "into itself", which the plain
  // rename reports again). The look and the rename are not atomic there.
  struct stat st {};
  if (::fstatat(toFolder, toName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(fromFolder, fromName.c_str(), toFolder, toName.c_str()) == 0 ? 0 : errno;
}

int renameNoReplace(const fs::path& from, const fs::path& to) {
  return renameNoReplace(AT_FDCWD, from.native(), AT_FDCWD, to.native());
}

}  // namespace quillbay::platform
