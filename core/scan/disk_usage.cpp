#include "core/scan/disk_usage.h"

#include <dirent.h>
#include <fcntl.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <memory>
#include <unordered_set>

#include "core/platform/file_ops.h"
#include "core/platform/folder_records.h"
#include "core/platform/path_text.h"
#include "core/platform/unique_fd.h"

namespace quillbay {
namespace DiskUsage {
namespace {

constexpr std::uint64_t kCancelEvery = 1024;
// Folders at this depth and below give up their descriptor before their subfolders are
// walked (those are then opened by full path), so deep trees in parallel measures cannot
// run out of descriptors.
constexpr std::size_t kMaxOpenDepth = 32;

struct FileKey {
  dev_t dev;
  ino_t ino;
  bool operator==(const FileKey&) const = default;
};

struct FileKeyHash {
  std::size_t operator()(const FileKey& k) const {
    return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(k.ino) * 0x9E3779B97F4A7C15ULL ^
                                      static_cast<std::uint64_t>(k.dev));
  }
};

// The status fields a measure uses.
struct Status {
  mode_t mode;
  nlink_t nlink;
  dev_t dev;
  ino_t ino;
  blkcnt_t blocks;
  off_t size;
  time_t mtime;
};

Status statusOf(const struct stat& st) {
  return {st.st_mode,   st.st_nlink, st.st_dev,        st.st_ino,
          st.st_blocks, st.st_size,  st.st_mtim.tv_sec};
}

struct Child {
  std::size_t nameOffset;  // into Level::names
  int error;               // errno of the status lookup; 0 when `status` is set
  Status status;
};

// Buffers of one depth, reused by every folder at that depth.
struct Level {
  std::vector<char> names;  // getdents64 records
  std::vector<Child> children;
};

using platform::UniqueFd;

// One measure. It walks with openat/getdents64/fstatat relative to open folders instead of
// fts: the same entries in the same order as fts(FTS_PHYSICAL | FTS_NOCHDIR | FTS_XDEV)
// (children of a folder in directory order, each folder's contents right after it, a
// folder reported on the way in and again on the way out), but without resolving a full
// path and allocating a record for every entry.
class Measurer {
 public:
  explicit Measurer(const IsCancelled& isCancelled) : isCancelled_(isCancelled) {}

  Measure run(const char* path) {
    if (*path == '\0') return {};  // fts cannot open an empty path either
    tick();
    struct stat st;
    if (::fstatat(AT_FDCWD, path, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      measure_.unreadable += 1;
      return finish();
    }
    const Status root = statusOf(st);
    rootDev_ = root.dev;
    if (!S_ISDIR(root.mode)) {
      countOther(root);
      return finish();
    }
    countFolder(root);
    UniqueFd fd = platform::openFolder(path);
    // The folder may have been swapped since its status was taken.
    if (fd.get() >= 0 &&
        (::fstat(fd.get(), &st) != 0 || st.st_dev != root.dev || st.st_ino != root.ino)) {
      fd.reset();
    }
    if (fd.get() < 0) {
      if (tick()) measure_.unreadable += 1;
      return finish();
    }
    path_ = path;
    ancestors_.push_back({root.dev, root.ino});
    walkFolder(fd, 0);
    tick();  // the starting folder on the way out
    return finish();
  }

 private:
  // Numbers the next entry; false (and the walk stops) when it is cancelled.
  bool tick() {
    if (stopped_) return false;
    ++entries_;
    if (entries_ % kCancelEvery == 0 && isCancelled_ && isCancelled_()) stopped_ = true;
    return !stopped_;
  }

  void countFolder(const Status& s) {
    measure_.allocated += static_cast<std::int64_t>(s.blocks) * 512;
    if (s.mtime > newestFolder_) newestFolder_ = s.mtime;
  }

  void countOther(const Status& s) {
    if (s.nlink > 1 && !seen_.insert({s.dev, s.ino}).second) return;
    measure_.allocated += static_cast<std::int64_t>(s.blocks) * 512;
    measure_.logical += s.size;
    measure_.files += 1;
    if (s.mtime > newestFile_) newestFile_ = s.mtime;
  }

  bool isAncestor(const Status& s) const {
    for (const FileKey& k : ancestors_)
      if (k.dev == s.dev && k.ino == s.ino) return true;
    return false;
  }

  Measure finish() {
    const time_t newest = newestFile_ != 0 ? newestFile_ : newestFolder_;
    if (newest > 0) measure_.newestModification = Date(std::chrono::seconds(newest));
    return measure_;
  }

  // Counts everything below the open folder `fd` (at `depth`, path in path_); takes the
  // descriptor over. Like fts, it looks up the status of all children before handling them.
  void walkFolder(UniqueFd& fd, std::size_t depth) {
    if (levels_.size() <= depth) levels_.emplace_back();
    Level& level = levels_[depth];
    std::size_t used = 0;
    if (!platform::readFolderRecords(fd.get(), level.names, used)) measure_.unreadable += 1;

    level.children.clear();
    struct stat st;
    for (std::size_t offset = 0; offset < used;) {
      const auto* record = reinterpret_cast<const struct dirent64*>(level.names.data() + offset);
      offset += record->d_reclen;
      const char* name = record->d_name;
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      Child child{static_cast<std::size_t>(name - level.names.data()), 0, {}};
      if (::fstatat(fd.get(), name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        child.status = statusOf(st);
      } else {
        child.error = errno;
      }
      level.children.push_back(child);
    }
    if (depth + 1 >= kMaxOpenDepth) fd.reset();

    for (const Child& child : level.children) {
      if (!tick()) return;
      if (child.error != 0) {
        measure_.unreadable += 1;
        continue;
      }
      const Status& s = child.status;
      if (!S_ISDIR(s.mode)) {
        countOther(s);
        continue;
      }
      countFolder(s);
      if (isAncestor(s)) continue;  // a cycle through a bind mount: reported once
      if (s.dev != rootDev_) {
        if (!tick()) return;  // another file system: on the way out at once
        continue;
      }
      const char* name = level.names.data() + child.nameOffset;
      const std::size_t pathLength = path_.size();
      path_ += '/';
      path_ += name;
      UniqueFd sub =
          fd.get() >= 0 ? platform::openFolderIn(fd.get(), name) : platform::openFolder(path_);
      if (sub.get() < 0) {
        path_.resize(pathLength);
        if (!tick()) return;
        measure_.unreadable += 1;
        continue;
      }
      ancestors_.push_back({s.dev, s.ino});
      walkFolder(sub, depth + 1);
      ancestors_.pop_back();
      path_.resize(pathLength);
      if (!tick()) return;  // the folder on the way out
    }
  }

  const IsCancelled& isCancelled_;
  Measure measure_;
  time_t newestFile_ = 0;
  time_t newestFolder_ = 0;
  dev_t rootDev_ = 0;
  std::uint64_t entries_ = 0;
  bool stopped_ = false;
  std::string path_;                               // the folder being walked
  std::vector<FileKey> ancestors_;                 // folders from the start down to the current one
  std::deque<Level> levels_;                       // a deque keeps references stable while it grows
  std::unordered_set<FileKey, FileKeyHash> seen_;  // files with more than one link
};

struct FtsCloser {
  void operator()(FTS* fts) const { ::fts_close(fts); }
};

}  // namespace

Measure measure(const std::filesystem::path& folder, const IsCancelled& isCancelled) {
  return Measurer(isCancelled).run(folder.c_str());
}

Measure combined(const std::vector<Measure>& measures) {
  Measure total;
  for (const Measure& measure : measures) {
    total.allocated += measure.allocated;
    total.logical += measure.logical;
    total.files += measure.files;
    total.unreadable += measure.unreadable;
    if (measure.newestModification &&
        (!total.newestModification || *measure.newestModification > *total.newestModification))
      total.newestModification = measure.newestModification;
  }
  return total;
}

std::vector<Measure> measureAll(const std::vector<std::filesystem::path>& folders,
                                const IsCancelled& isCancelled) {
  std::vector<Measure> results(folders.size());
  // One task per folder: the sizes are unknown up front, so no folder waits behind another.
  tbb::parallel_for(
      tbb::blocked_range<std::size_t>(0, folders.size(), 1),
      [&](const tbb::blocked_range<std::size_t>& range) {
        for (std::size_t i = range.begin(); i != range.end(); ++i)
          results[i] = measure(folders[i], isCancelled);
      },
      tbb::simple_partitioner());
  return results;
}

void walk(const std::string& path, int options, const Visitor& visit) {
  char* paths[] = {const_cast<char*>(path.c_str()), nullptr};
  std::unique_ptr<FTS, FtsCloser> fts(::fts_open(paths, options, nullptr));
  if (!fts) return;
  while (FTSENT* e = ::fts_read(fts.get())) {
    WalkEntry entry;
    entry.kind = e->fts_info;
    entry.level = e->fts_level;
    entry.error = e->fts_errno;
    entry.path = std::string_view(e->fts_path, e->fts_pathlen);
    entry.name = e->fts_level == FTS_ROOTLEVEL ? platform::lastComponent(entry.path)
                                               : std::string_view(e->fts_name, e->fts_namelen);
    const bool hasStatus = e->fts_info != FTS_NS && e->fts_info != FTS_NSOK && e->fts_statp;
    entry.status = hasStatus ? e->fts_statp : nullptr;
    switch (visit(entry)) {
      case WalkAction::next:
        break;
      case WalkAction::skip:
        ::fts_set(fts.get(), e, FTS_SKIP);
        break;
      case WalkAction::stop:
        return;
    }
  }
}

std::string entryPath(const WalkEntry& entry) {
  return std::string(entry.path);
}

std::string entryName(const WalkEntry& entry) {
  return std::string(platform::lastComponent(entry.path));
}

}  // namespace DiskUsage

std::string hexString(std::span<const std::uint8_t> digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(digest.size() * 2, '\0');
  for (std::size_t i = 0; i < digest.size(); ++i) {
    text[2 * i] = kDigits[digest[i] >> 4];
    text[2 * i + 1] = kDigits[digest[i] & 0x0f];
  }
  return text;
}

}  // namespace quillbay
