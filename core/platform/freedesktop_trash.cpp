#include "core/platform/freedesktop_trash.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <vector>

#include "core/platform/anchored_path.h"
#include "core/platform/dates.h"
#include "core/platform/file_status.h"
#include "core/platform/paths.h"
#include "core/platform/system_error.h"
#include "core/platform/unique_fd.h"
#include "core/platform/write_all.h"

namespace quillbay::platform {
namespace fs = std::filesystem;

namespace {

// Longest name most file systems take for one component.
constexpr size_t kNameMax = 255;
constexpr std::string_view kInfoSuffix = ".trashinfo";
// Clashes beyond this many names mean something is wrong with the Trash itself.
constexpr int kMaxNameAttempts = 100000;

bool isRealFolder(const fs::path& path) {
  auto st = linkStatus(path);
  return st && S_ISDIR(st->st_mode);
}

// Creates every missing folder of an absolute path with mode 0700.
bool makeFolders(const fs::path& path) {
  fs::path partial;
  for (const auto& part : path) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool stickySharedTrash(const fs::path& shared) {
  auto st = linkStatus(shared);
  return st && S_ISDIR(st->st_mode) && (st->st_mode & S_ISVTX);
}

// A Trash opened by descriptor: the moves and the reservations act on these, so nothing on
// the way to them is looked up by path again.
struct OpenTrash {
  fs::path folder;  // the Trash folder, holding "files" and "info"
  UniqueFd files;
  UniqueFd info;
};

// The folder `name` in the open folder `parent`, made 0700 when missing and `create` is set;
// never through a symbolic link (ELOOP) and never anything but a folder (ENOTDIR). -1 with
// errno when it cannot be had.
int folderInside(int parent, const std::string& name, bool create) {
  if (create && ::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  return openInside(parent, name, O_PATH | O_DIRECTORY, false);
}

bool ownFolder(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// "files" and "info" in the open Trash folder `trash`; errno tells why when not.
std::optional<OpenTrash> filesAndInfo(const fs::path& folder, int trash, bool create) {
  OpenTrash open{folder, UniqueFd(folderInside(trash, "files", create)), UniqueFd()};
  if (!open.files.valid()) return std::nullopt;
  open.info = UniqueFd(folderInside(trash, "info", create));
  if (!open.info.valid()) return std::nullopt;
  return open;
}

// The user's data folder, opened following links (it is the user's own configuration).
UniqueFd openDataHome(bool create) {
  fs::path data = normalized(dataHome());
  UniqueFd fd(::open(data.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid() || !create) return fd;
  makeFolders(data);
  return UniqueFd(::open(data.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// The home Trash's device: that of its "files" folder, else of the nearest folder on the way
// to it that exists (links below the data folder not followed).
std::optional<dev_t> homeTrashDevice() {
  struct stat st {};
  UniqueFd data = openDataHome(false);
  if (!data.valid()) {
    for (fs::path up = normalized(dataHome()).parent_path();; up = up.parent_path()) {
      if (::stat(up.c_str(), &st) == 0) return st.st_dev;
      if (up == up.parent_path()) return std::nullopt;
    }
  }
  UniqueFd deepest = std::move(data);
  for (const char* name : {"Trash", "files"}) {
    UniqueFd next(openInside(deepest.get(), name, O_PATH | O_DIRECTORY, false));
    if (!next.valid()) break;
    deepest = std::move(next);
  }
  if (::fstat(deepest.get(), &st) != 0) return std::nullopt;
  return st.st_dev;
}

// The home Trash, its missing folders made; a part that is a file or a link fails it (errno
// set) rather than being replaced.
std::optional<OpenTrash> openHomeTrash(bool create) {
  UniqueFd data = openDataHome(create);
  if (!data.valid()) return std::nullopt;
  UniqueFd trash(folderInside(data.get(), "Trash", create));
  if (!trash.valid()) return std::nullopt;
  return filesAndInfo(homeTrash(), trash.get(), create);
}

// The Trash of the file system on `device` whose mount point is `topdir`: $topdir/.Trash/$uid
// when $topdir/.Trash is a real, sticky folder, else $topdir/.Trash-$uid; each must be ours.
std::optional<OpenTrash> openTopdirTrash(const fs::path& topdir, dev_t device) {
  UniqueFd top(openFolderNoLinks(topdir));
  struct stat st {};
  if (!top.valid() || ::fstat(top.get(), &st) != 0) return std::nullopt;
  if (st.st_dev != device) {
    errno = EXDEV;
    return std::nullopt;
  }
  const std::string uid = std::to_string(::getuid());
  UniqueFd shared(folderInside(top.get(), ".Trash", false));
  if (shared.valid() && ::fstat(shared.get(), &st) == 0 && (st.st_mode & S_ISVTX)) {
    UniqueFd mine(folderInside(shared.get(), uid, true));
    if (mine.valid() && ownFolder(mine.get())) {
      if (auto open = filesAndInfo(topdir / ".Trash" / uid, mine.get(), true)) return open;
    }
  }
  UniqueFd own(folderInside(top.get(), ".Trash-" + uid, true));
  if (!own.valid()) return std::nullopt;
  if (!ownFolder(own.get())) {
    errno = EACCES;
    return std::nullopt;
  }
  return filesAndInfo(topdir / (".Trash-" + uid), own.get(), true);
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
    return moveToFreedesktopTrash(item, before).inTrash;
  }
  std::optional<fs::path> recycle(const fs::path& item, const BeforeTrashMove& before) override {
    return moveToFreedesktopTrash(item, before).inTrash;
  }
  std::vector<TrashMoveResult> recycleAll(const std::vector<TrashRequest>& requests,
                                          const BeforeTrashMoves& before,
                                          const EachTrashMove& each) override {
    return moveAllToFreedesktopTrash(requests, before, each);
  }
};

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
  return localTimeText(std::chrono::system_clock::from_time_t(when), "%Y-%m-%dT%H:%M:%S");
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
    auto st = fileStatus(point);
    if (st && st->st_dev == device) return fs::path(point);
  }
  fs::path top = realPath;
  for (;;) {
    fs::path parent = top.parent_path();
    if (parent == top) break;
    auto st = fileStatus(parent);
    if (!st || st->st_dev != device) break;
    top = parent;
  }
  return top;
}

namespace {

const std::string kCannotMove = "cannot move to the Trash";
// A failure in the Trash itself, not in the item moved: said as such.
const std::string kTrashUnwritable = "The Trash can't be written";

// Whether an error of renaming the item into the Trash's "files" folder lies with that
// folder: a permission or read-only error while the folder does not take writes.
bool trashRefusedRename(const OpenTrash& trash, int error) {
  if (error != EACCES && error != EPERM && error != EROFS) return false;
  return ::faccessat(trash.files.get(), ".", W_OK, AT_EACCESS) != 0;
}

// A folder holding items to move, opened with no link followed on the way.
struct HoldingFolder {
  UniqueFd fd;
  dev_t device;
};

// The Trashes of one run: the home Trash's device is read once, and each Trash is found,
// made and opened once; items reach their Trash through these descriptors.
class TrashFinder {
 public:
  // The Trash for an item at `absolute` (no link on the way) with status `item`, and the
  // Path= key that names it there. Throws as moveToFreedesktopTrash does.
  const OpenTrash& trashFor(const fs::path& given, const fs::path& absolute, dev_t device,
                            std::string& pathKey) {
    if (!homeDevice_) homeDevice_ = homeTrashDevice();
    if (*homeDevice_ && **homeDevice_ == device) {
      // Everything on the home's file system goes to the home Trash or nowhere: a broken home
      // Trash fails the item rather than sending it to that file system's top-level Trash.
      if (!home_ && homeError_ == 0) {
        home_ = openHomeTrash(true);
        if (!home_) homeError_ = errno ? errno : EACCES;
      }
      if (!home_) throw NamedFileError(kTrashUnwritable, homeTrash(), homeError_);
      pathKey = percentEncodePath(absolute.string());
      return *home_;
    }
    // No link on the way to the item, so its folder's path is already the real one.
    const fs::path parent = absolute.parent_path();
    auto known = topdirOf_.find(parent);
    if (known == topdirOf_.end())
      known = topdirOf_.emplace(parent, mountPointOf(parent, device)).first;
    const fs::path& topdir = known->second;
    auto trash = trashes_.find(topdir);
    if (trash == trashes_.end() || trash->second.device != device) {
      errno = 0;
      Found found{device, openTopdirTrash(topdir, device), 0};
      if (!found.trash) found.error = errno ? errno : EACCES;
      trash = trashes_.insert_or_assign(topdir, std::move(found)).first;
    }
    if (!trash->second.trash) throwFileError(kCannotMove, given, trash->second.error);
    // Trashes below a mount point name the item relative to that mount point.
    pathKey = percentEncodePath(absolute.lexically_relative(topdir).string());
    return *trash->second.trash;
  }

  // The folder holding the item at `absolute`, opened from "/" with no link followed once
  // for all the items it holds. Throws as moveToFreedesktopTrash does.
  const HoldingFolder& holderOf(const fs::path& given, const fs::path& absolute) {
    const fs::path parent = absolute.parent_path();
    auto known = holders_.find(parent);
    if (known != holders_.end()) return known->second;
    HoldingFolder holder{UniqueFd(openFolderNoLinks(parent)), 0};
    struct stat st {};
    if (!holder.fd.valid() || ::fstat(holder.fd.get(), &st) != 0)
      throwFileError(kCannotMove, given, errno);
    holder.device = st.st_dev;
    return holders_.emplace(parent, std::move(holder)).first->second;
  }

 private:
  struct Found {
    dev_t device;
    std::optional<OpenTrash> trash;
    int error;
  };
  std::optional<std::optional<dev_t>> homeDevice_;
  std::optional<OpenTrash> home_;
  int homeError_ = 0;
  std::map<fs::path, fs::path> topdirOf_;      // item folder -> mount point
  std::map<fs::path, Found> trashes_;          // mount point -> its Trash
  std::map<fs::path, HoldingFolder> holders_;  // item folder -> opened once
};

// One item on its way to the Trash: reached, checked and given a Trash; then a name reserved.
struct Move {
  fs::path item;  // as given, for errors
  fs::path absolute;
  std::string name;
  int parent = -1;  // the holding folder's descriptor (the TrashFinder keeps it open)
  FileIdentity identity;
  std::optional<std::int64_t> bytes;  // what it holds, when it is no folder
  const OpenTrash* trash = nullptr;
  std::string info;  // the .trashinfo's text
  int attempt = 0;   // of the name reserved now; 0 for none
  std::string candidate;

  std::string infoName() const { return candidate + std::string(kInfoSuffix); }
  void unreserve() {
    if (attempt > 0) ::unlinkat(trash->info.get(), infoName().c_str(), 0);
  }
  // 0 when the entry is still the one reserved for; ENOENT when it is gone, else ESTALE.
  int stillTheItem() const {
    struct stat now {};
    if (::fstatat(parent, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT ? ENOENT : ESTALE;
    return identityOf(now) == identity ? 0 : ESTALE;
  }
  PendingTrashMove pending(std::size_t request) const {
    return PendingTrashMove{trash->folder / "files" / candidate,
                            trash->folder / "info" / infoName(),
                            identity.device,
                            identity.inode,
                            request,
                            bytes};
  }
  TrashedItem moved() const {
    return TrashedItem{trash->folder / "files" / candidate, trash->folder / "info" / infoName()};
  }
};

// Reaches the item without following links, checks it (not a mount point, `expected` when
// given) and finds its Trash. Throws filesystem_error.
Move prepare(const fs::path& item, const std::optional<FileIdentity>& expected, TrashFinder& finder,
             const std::string& date) {
  if (item.empty()) throwFileError(kCannotMove, item, ENOENT);
  Move move;
  move.item = item;
  move.absolute = normalized(item);
  move.name = move.absolute.filename().string();
  if (move.name.empty() || move.name == "." || move.name == "..")
    throwFileError(kCannotMove, item, EINVAL);
  const HoldingFolder& holder = finder.holderOf(item, move.absolute);
  move.parent = holder.fd.get();
  struct stat itemStatus {};
  if (::fstatat(move.parent, move.name.c_str(), &itemStatus, AT_SYMLINK_NOFOLLOW) != 0)
    throwFileError(kCannotMove, item, errno);
  move.identity = identityOf(itemStatus);
  if (expected && *expected != move.identity) throwFileError(kCannotMove, item, ESTALE);
  if (!S_ISDIR(itemStatus.st_mode)) move.bytes = allocatedBytes(itemStatus);
  // A mount point cannot be renamed away from its own file system (nor a bind mount).
  if (isMountPointInside(move.parent, move.name, itemStatus, holder.device))
    throwFileError(kCannotMove, item, EBUSY);
  std::string pathKey;
  move.trash = &finder.trashFor(item, move.absolute, itemStatus.st_dev, pathKey);
  move.info = "[Trash Info]\nPath=" + pathKey + "\nDeletionDate=" + date + "\n";
  return move;
}

// Reserves the first free name after the one tried last by creating its .trashinfo
// exclusively, which holds the name against every other mover. Flushed unless `deferFlush`
// (then whoever makes the move durable flushes and repairs it). Throws filesystem_error.
void reserve(Move& move, bool deferFlush) {
  const int infos = move.trash->info.get();
  while (++move.attempt <= kMaxNameAttempts) {
    move.candidate = candidateName(move.name, move.attempt);
    const std::string infoName = move.infoName();
    // A leftover in "files" without its .trashinfo is not looked for here: the rename never
    // replaces it, and its name is given up for the next one then.
    int fd = ::openat(infos, infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      const int error = errno;
      move.attempt = 0;
      throw NamedFileError(kTrashUnwritable, move.trash->folder / "info", error);
    }
    bool written = writeAll(fd, move.info);
    int writeError = errno;
    bool synced = written && (deferFlush || ::fsync(fd) == 0);
    if (written && !synced) writeError = errno;
    ::close(fd);
    if (!synced) {
      move.unreserve();
      move.attempt = 0;
      throw NamedFileError(kTrashUnwritable, move.trash->folder / "info", writeError);
    }
    return;
  }
  move.attempt = 0;
  throwFileError(kCannotMove, move.item, EEXIST);
}

// Renames the reserved item into "files"; 0 or the errno. The reservation is undone when
// the item did not move.
int renameReserved(Move& move) {
  // What moves must be what was reserved for (and what `before` was told about).
  if (int changed = move.stillTheItem()) {
    move.unreserve();
    return changed;
  }
  int error = renameNoReplace(move.parent, move.name, move.trash->files.get(), move.candidate);
  if (error != 0) move.unreserve();
  return error;
}

// Moves one prepared item, reserving names from the one after the last tried, until a
// rename succeeds. Throws filesystem_error.
TrashedItem moveReserving(Move& move, const BeforeTrashMove& before, std::size_t request) {
  for (;;) {
    reserve(move, static_cast<bool>(before));
    if (before) {
      try {
        before(move.pending(request));
      } catch (...) {
        move.unreserve();
        throw;
      }
    }
    int error = renameReserved(move);
    if (error == 0) return move.moved();
    // Someone else took that name in files/ without reserving it: try the next one.
    if (error != EEXIST && trashRefusedRename(*move.trash, error))
      throw NamedFileError(kTrashUnwritable, move.trash->folder / "files", error);
    if (error != EEXIST) throwFileError(kCannotMove, move.item, error);
  }
}

}  // namespace

TrashedItem moveToFreedesktopTrash(const fs::path& item, const BeforeTrashMove& before) {
  TrashFinder finder;
  Move move = prepare(item, std::nullopt, finder, deletionDate(std::time(nullptr)));
  return moveReserving(move, before, 0);
}

std::vector<TrashMoveResult> moveAllToFreedesktopTrash(const std::vector<TrashRequest>& requests,
                                                       const BeforeTrashMoves& before,
                                                       const EachTrashMove& each) {
  std::vector<TrashMoveResult> results(requests.size());
  TrashFinder finder;
  const std::string date = deletionDate(std::time(nullptr));
  std::vector<std::optional<Move>> moves(requests.size());
  std::vector<PendingTrashMove> pending;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    try {
      moves[i] = prepare(requests[i].item, requests[i].expected, finder, date);
      reserve(*moves[i], static_cast<bool>(before));
      pending.push_back(moves[i]->pending(i));
    } catch (...) {
      moves[i].reset();
      results[i].error = std::current_exception();
    }
  }
  if (before && !pending.empty()) {
    try {
      before(pending);
    } catch (...) {
      for (std::size_t i = 0; i < moves.size(); ++i) {
        if (!moves[i]) continue;
        moves[i]->unreserve();
        results[i].error = std::current_exception();
      }
      return results;
    }
  }
  for (std::size_t i = 0; i < moves.size(); ++i) {
    if (!moves[i]) continue;
    Move& move = *moves[i];
    try {
      if (each) each(i);
      int error = renameReserved(move);
      if (error == EEXIST) {
        // The name was taken in files/ without a reservation: this item goes on alone.
        BeforeTrashMove alone;
        if (before) alone = [&](const PendingTrashMove& one) { before({one}); };
        results[i].landed = moveReserving(move, alone, i).inTrash;
      } else if (error != 0) {
        if (trashRefusedRename(*move.trash, error))
          throw NamedFileError(kTrashUnwritable, move.trash->folder / "files", error);
        throwFileError(kCannotMove, move.item, error);
      } else {
        results[i].landed = move.moved().inTrash;
      }
    } catch (...) {
      results[i].error = std::current_exception();
    }
  }
  return results;
}

std::vector<TrashMoveResult> TrashMover::recycleAll(const std::vector<TrashRequest>& requests,
                                                    const BeforeTrashMoves& before,
                                                    const EachTrashMove& each) {
  std::vector<TrashMoveResult> results(requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    try {
      if (each) each(i);
      if (requests[i].expected)
        AnchoredPath(requests[i].item).requireIdentity(requests[i].expected);
      BeforeTrashMove alone;
      if (before)
        alone = [&](const PendingTrashMove& one) {
          PendingTrashMove numbered = one;
          numbered.request = i;
          before({numbered});
        };
      results[i].landed = recycle(requests[i].item, alone);
    } catch (...) {
      results[i].error = std::current_exception();
    }
  }
  return results;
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
  auto trashStatus = linkStatus(trash);
  if (!trashStatus || !S_ISDIR(trashStatus->st_mode) || trashStatus->st_uid != ::geteuid())
    return std::nullopt;
  auto topStatus = fileStatus(topdir);
  std::error_code ec;
  if (!topStatus || fs::canonical(topdir, ec) != topdir || ec) return std::nullopt;
  if (mountPointOf(topdir, topStatus->st_dev) != topdir) return std::nullopt;
  return trash;
}

namespace {

// The info folder of the Trash that holds `inTrash`, opened with no link followed, and the
// Path= key a move of `original` into that Trash writes; nothing when either cannot be had.
struct InfoFolder {
  UniqueFd folder;
  fs::path key;
};
std::optional<InfoFolder> infoFolderFor(const fs::path& inTrash, const fs::path& original) {
  auto trash = trashFolderOf(inTrash);
  if (!trash || !isNormalAbsolutePath(original.string())) return std::nullopt;
  InfoFolder info{UniqueFd{}, original};
  if (*trash == homeTrash()) {
    if (auto home = openHomeTrash(false)) info.folder = std::move(home->info);
  } else {
    // $topdir/.Trash-$uid or $topdir/.Trash/$uid: names are relative to $topdir.
    fs::path topdir = trash->filename().string().starts_with(".Trash-")
                          ? trash->parent_path()
                          : trash->parent_path().parent_path();
    info.key = original.lexically_relative(topdir);
    if (info.key.empty() || info.key.string().starts_with("..")) return std::nullopt;
    info.folder = UniqueFd(openFolderNoLinks(*trash / "info"));
  }
  if (!info.folder.valid()) return std::nullopt;
  return info;
}

}  // namespace

bool restoreTrashInfo(const fs::path& inTrash, const fs::path& original, std::time_t when) {
  std::optional<InfoFolder> infos = infoFolderFor(inTrash, original);
  if (!infos) return false;
  const std::string infoName = inTrash.filename().string() + std::string(kInfoSuffix);
  UniqueFd fd(::openat(infos->folder.get(), infoName.c_str(),
                       O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0)
    return false;
  const std::string info = "[Trash Info]\nPath=" + percentEncodePath(infos->key.string()) +
                           "\nDeletionDate=" + deletionDate(when) + "\n";
  return writeAll(fd.get(), info) && ::fsync(fd.get()) == 0;
}

bool removeOrphanTrashInfo(const fs::path& inTrash, const fs::path& original) {
  struct stat st {};
  if (::lstat(inTrash.c_str(), &st) == 0 || errno != ENOENT) return false;
  std::optional<InfoFolder> infos = infoFolderFor(inTrash, original);
  if (!infos) return false;
  const std::string infoName = inTrash.filename().string() + std::string(kInfoSuffix);
  UniqueFd fd(openInside(infos->folder.get(), infoName, O_RDONLY | O_NONBLOCK));
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // A .trashinfo is a few hundred bytes; one that says it is another item's is not ours.
  char buffer[8192];
  const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
  if (n <= 0) return false;
  const std::string_view text(buffer, static_cast<std::size_t>(n));
  const std::string line = "\nPath=" + percentEncodePath(infos->key.string()) + "\n";
  if (text.find(line) == std::string_view::npos) return false;
  return ::unlinkat(infos->folder.get(), infoName.c_str(), 0) == 0;
}

std::optional<fs::path> trashInfoFileFor(const fs::path& inTrash) {
  auto trash = trashFolderOf(inTrash);
  if (!trash) return std::nullopt;
  return *trash / "info" / (inTrash.filename().string() + std::string(kInfoSuffix));
}

void putBackFromFreedesktopTrash(const fs::path& inTrash, const fs::path& original) {
  const std::string what = "cannot put back from the Trash";
  auto folder = trashFolderOf(inTrash);
  if (!folder || !isNormalAbsolutePath(original.string())) throwFileError(what, inTrash, EINVAL);
  std::optional<OpenTrash> trash;
  if (*folder == homeTrash()) {
    trash = openHomeTrash(false);
  } else {
    UniqueFd top(openFolderNoLinks(*folder));
    if (top.valid()) trash = filesAndInfo(*folder, top.get(), false);
  }
  if (!trash) throwFileError(what, inTrash, errno);
  std::optional<AnchoredPath> target;
  try {
    target.emplace(original);
  } catch (const fs::filesystem_error& error) {
    throwFileError(what, original, error.code().value());
  }
  const std::string name = inTrash.filename().string();
  int error = renameNoReplace(trash->files.get(), name, target->parent(), target->name());
  if (error != 0) throwFileError(what, original, error);
  ::unlinkat(trash->info.get(), (name + std::string(kInfoSuffix)).c_str(), 0);
}

TrashMover& trashMover() {
  static FreedesktopMover freedesktop;
  if (TrashMover* mover = ScopedSeam<TrashMover>::installed()) return *mover;
  return freedesktop;
}

}  // namespace quillbay::platform
