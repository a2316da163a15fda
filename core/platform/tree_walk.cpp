#include "core/platform/tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <tbb/task_group.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "core/platform/file_ops.h"
#include "core/platform/folder_records.h"
#include "core/platform/unique_fd.h"

namespace quillbay::TreeWalk {
namespace {

// Folders at this depth and below give up their descriptor while a subfolder is walked and
// take it back through the subfolder's "..", so deep trees in parallel walks cannot run out
// of descriptors, and no folder is ever opened by a path longer than PATH_MAX.
constexpr std::size_t kMaxOpenDepth = 32;

struct Child {
  std::size_t nameOffset;  // into Level::names
  int error;               // errno of the status lookup; 0 when `status` is set
  struct stat status;
};

// A folder's entries have their status taken this many at a time, just before they are
// reported: a folder of many thousand files then holds a few kilobytes of status, not a
// struct stat per entry.
constexpr std::size_t kStatBatch = 256;

// Buffers of one depth, reused by every folder at that depth.
struct Level {
  std::vector<char> names;      // getdents64 records
  std::size_t used = 0;         // bytes of records read
  std::size_t next = 0;         // offset of the first record not yet in `children`
  std::vector<Child> children;  // the batch being reported
};

// Levels a finished walk left on this thread, lent to the next: a measure cut into
// thousands of small pieces would otherwise allocate and clear a listing buffer per piece.
// A level that grew for a huge folder is let go rather than kept.
class SpareLevels {
 public:
  std::unique_ptr<Level> take() {
    if (spare_.empty()) return std::make_unique<Level>();
    std::unique_ptr<Level> level = std::move(spare_.back());
    spare_.pop_back();
    return level;
  }
  void give(std::unique_ptr<Level> level) {
    if (spare_.size() >= kKept || level->names.capacity() > kLargestNames) return;
    spare_.push_back(std::move(level));
  }

 private:
  // At most about 1.7 MB stays kept on a thread, usually well under 1 MB.
  static constexpr std::size_t kKept = 16;
  static constexpr std::size_t kLargestNames = 64 * 1024;
  std::vector<std::unique_ptr<Level>> spare_;
};

SpareLevels& spareLevels() {
  thread_local SpareLevels spare;
  return spare;
}

using platform::UniqueFd;

// The folder holding the open folder `child`, when it is still the folder `expected`.
UniqueFd parentOf(const UniqueFd& child, const FolderKey& expected) {
  if (child.get() < 0) return UniqueFd();
  UniqueFd parent = platform::openFolderIn(child.get(), "..");
  struct stat st;
  if (parent.get() >= 0 &&
      (::fstat(parent.get(), &st) != 0 || st.st_dev != expected.dev || st.st_ino != expected.ino))
    parent.reset();
  return parent;
}

int kindOf(mode_t mode) {
  if (S_ISREG(mode)) return FTS_F;
  if (S_ISLNK(mode)) return FTS_SL;
  return FTS_DEFAULT;
}

class Walker {
 public:
  Walker(Visitor& visitor, std::span<const FolderKey> outer)
      : visitor_(visitor), ancestors_(outer.begin(), outer.end()) {}
  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;
  ~Walker() {
    SpareLevels& spare = spareLevels();
    for (std::unique_ptr<Level>& level : levels_) spare.give(std::move(level));
  }

  void run(const char* path, const struct stat* known, StartIn in = {}) {
    if (*path == '\0') return;
    path_ = path;
    const bool inFolder = in.folder >= 0 && in.name != nullptr;
    struct stat st;
    Entry root;
    root.name = path_;
    root.folderPath = path_;
    if (known != nullptr) {
      st = *known;
    } else if (::fstatat(inFolder ? in.folder : AT_FDCWD, inFolder ? in.name : path, &st,
                         AT_SYMLINK_NOFOLLOW) != 0) {
      root.kind = FTS_NS;
      root.error = errno;
      emit(root);
      return;
    }
    root.status = &st;
    if (!S_ISDIR(st.st_mode)) {
      root.kind = kindOf(st.st_mode);
      emit(root);
      return;
    }
    if (isAncestor(st)) {  // a piece that is itself a cycle back into the outer walk
      root.kind = FTS_DC;
      emit(root);
      return;
    }
    root.kind = FTS_D;
    const Action action = emit(root);
    if (stopped_) return;
    if (action == Action::skip) {
      root.kind = FTS_DP;
      emit(root);
      return;
    }
    rootDev_ = st.st_dev;
    UniqueFd fd = inFolder ? platform::openFolderIn(in.folder, in.name) : platform::openFolder(path);
    struct stat opened;
    // The folder may have been swapped since its status was taken.
    if (fd.get() >= 0 && (::fstat(fd.get(), &opened) != 0 || opened.st_dev != st.st_dev ||
                          opened.st_ino != st.st_ino)) {
      fd.reset();
      errno = ENOENT;
    }
    if (fd.get() < 0) {
      root.kind = FTS_DNR;
      root.error = errno;
      emit(root);
      return;
    }
    ancestors_.push_back({st.st_dev, st.st_ino});
    walkFolder(fd, 0);
    if (stopped_) return;
    path_ = path;
    root.kind = FTS_DP;
    root.name = path_;
    root.folderPath = path_;
    emit(root);
  }

 private:
  Action emit(const Entry& entry) {
    const Action action = visitor_.visit(entry);
    if (action == Action::stop) stopped_ = true;
    return action;
  }

  bool isAncestor(const struct stat& s) const {
    for (const FolderKey& k : ancestors_)
      if (k.dev == s.st_dev && k.ino == s.st_ino) return true;
    return false;
  }

  // The names in the open folder `fd`. A listing cut part-way is reported; false when the
  // visitor stopped the walk there.
  bool readNames(const UniqueFd& fd, std::size_t depth, Level& level) {
    level.next = 0;
    level.children.clear();
    if (!platform::readFolderRecords(fd.get(), level.names, level.used)) {
      Entry cut;
      cut.kind = kListingCut;
      cut.level = static_cast<int>(depth);
      cut.error = errno;
      cut.folderPath = path_;
      cut.name = path_;
      emit(cut);
      if (stopped_) return false;
    }
    return true;
  }

  // The next batch of at most `most` of the folder's entries with the status of each, taken
  // relative to the open folder `fd`. False when none are left.
  bool statBatch(const UniqueFd& fd, Level& level, std::size_t most) {
    level.children.clear();
    while (level.next < level.used && level.children.size() < most) {
      const auto* record =
          reinterpret_cast<const struct dirent64*>(level.names.data() + level.next);
      level.next += record->d_reclen;
      const char* name = record->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      level.children.emplace_back();
      Child& child = level.children.back();
      child.nameOffset = static_cast<std::size_t>(name - level.names.data());
      // Raw fstatat: once per entry of the walk, relative to the open folder.
      child.error = ::fstatat(fd.get(), name, &child.status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    }
    return !level.children.empty();
  }

  // Walks the entries of the open folder `fd` (at `depth`, its path in path_). Leaves `fd`
  // open on that folder when it can, for its parent to find its way back. Unlike fts, which
  // takes the status of all children before reporting any, it takes them a batch at a time;
  // a deep folder, which lets go of `fd` while a subfolder is walked, takes all at once.
  void walkFolder(UniqueFd& fd, std::size_t depth) {
    while (levels_.size() <= depth) levels_.push_back(spareLevels().take());
    Level& level = *levels_[depth];
    if (!readNames(fd, depth, level)) return;
    const bool deep = depth + 1 >= kMaxOpenDepth;
    while (statBatch(fd, level, deep ? level.used : kStatBatch)) {
      walkBatch(fd, depth, level);
      if (stopped_) return;
    }
  }

  // Reports the batch of entries in `level` and walks its subfolders.
  void walkBatch(UniqueFd& fd, std::size_t depth, const Level& level) {
    const bool deep = depth + 1 >= kMaxOpenDepth;
    const std::size_t parentLength = path_.size();
    const bool slashEnded = parentLength > 0 && path_.back() == '/';
    const int childLevel = static_cast<int>(depth) + 1;
    for (const Child& child : level.children) {
      const char* name = level.names.data() + child.nameOffset;
      Entry entry;
      entry.level = childLevel;
      entry.parent = std::string_view(path_.data(), parentLength);
      entry.name = name;
      if (child.error != 0) {
        entry.kind = FTS_NS;
        entry.error = child.error;
        emit(entry);
        if (stopped_) return;
        continue;
      }
      const struct stat& s = child.status;
      entry.status = &s;
      if (!S_ISDIR(s.st_mode)) {
        entry.kind = kindOf(s.st_mode);
        emit(entry);
        if (stopped_) return;
        continue;
      }
      if (isAncestor(s)) {  // a cycle through a bind mount: reported once
        entry.kind = FTS_DC;
        emit(entry);
        if (stopped_) return;
        continue;
      }
      if (!slashEnded) path_ += '/';
      path_ += name;
      // path_ may have moved: the views are taken afresh.
      entry.parent = std::string_view(path_.data(), parentLength);
      entry.name = std::string_view(path_).substr(path_.size() - entry.name.size());
      entry.folderPath = path_;
      entry.kind = FTS_D;
      const Action action = emit(entry);
      if (stopped_) return;
      if (action == Action::skip || s.st_dev != rootDev_) {
        entry.kind = FTS_DP;
        emit(entry);
        path_.resize(parentLength);
        if (stopped_) return;
        continue;
      }
      UniqueFd sub =
          fd.get() >= 0 ? platform::openFolderIn(fd.get(), name) : platform::openFolder(path_);
      if (sub.get() < 0) {
        entry.kind = FTS_DNR;
        entry.error = errno;
        emit(entry);
        path_.resize(parentLength);
        if (stopped_) return;
        continue;
      }
      if (deep) fd.reset();
      ancestors_.push_back({s.st_dev, s.st_ino});
      walkFolder(sub, depth + 1);
      ancestors_.pop_back();
      if (stopped_) return;
      if (deep) {
        fd = parentOf(sub, ancestors_.back());
        // Only when the way back is lost: by path, which works while it is short enough.
        if (fd.get() < 0) fd = platform::openFolder(path_.substr(0, parentLength));
      }
      path_.resize(parentLength + (slashEnded ? 0 : 1) + entry.name.size());
      entry.parent = std::string_view(path_.data(), parentLength);
      entry.name = std::string_view(path_).substr(path_.size() - entry.name.size());
      entry.folderPath = path_;
      entry.kind = FTS_DP;
      emit(entry);
      path_.resize(parentLength);
      if (stopped_) return;
    }
  }

  Visitor& visitor_;
  bool stopped_ = false;
  dev_t rootDev_ = 0;
  std::string path_;                  // the folder being walked
  std::vector<FolderKey> ancestors_;  // folders from the (outer) start down to the current one
  std::vector<std::unique_ptr<Level>> levels_;  // by pointer: references stay while it grows
};

}  // namespace

std::string Entry::fullPath() const {
  if (!folderPath.empty()) return std::string(folderPath);
  std::string path(parent);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

void walk(const char* path, Visitor& visitor, std::span<const FolderKey> outer,
          const struct stat* known) {
  Walker(visitor, outer).run(path, known);
}

void walk(const char* path, StartIn in, Visitor& visitor, std::span<const FolderKey> outer,
          const struct stat* known) {
  Walker(visitor, outer).run(path, known, in);
}

bool Fan::take(const Entry& entry) {
  if (entry.level == 0) {
    device_ = entry.status->st_dev;
    outer_.push_back({entry.status->st_dev, entry.status->st_ino});
    return false;
  }
  const int depth = depth_ + entry.level;
  if (depth > maxDepth_ || (!deep_ && entry.level != 1)) return false;
  if (taking_ && entry.status->st_dev == device_) {
    pieces_.push_back({std::string(entry.folderPath), depth, outer_, *entry.status});
    return true;
  }
  if (deep_ && depth < maxDepth_) outer_.push_back({entry.status->st_dev, entry.status->st_ino});
  return false;
}

void Fan::leave(const Entry& entry) {
  if (deep_ && entry.level > 0 && depth_ + entry.level < maxDepth_) outer_.pop_back();
}

void Fan::runPieces(const std::function<void(std::size_t)>& run) const {
  tbb::task_group group;
  for (std::size_t i = 0; i < pieces_.size(); ++i) group.run([&run, i] { run(i); });
  group.wait();
}

}  // namespace quillbay::TreeWalk
