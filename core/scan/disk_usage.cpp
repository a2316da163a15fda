#include "core/scan/disk_usage.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <unordered_set>

#include "core/platform/path_text.h"
#include "core/scan/tree_walk.h"

namespace quillbay {
namespace DiskUsage {
namespace {

constexpr std::uint64_t kCancelEvery = 1024;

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

// One measure: counts the entries of a tree walk as fts would report them. Every reported
// entry is numbered, and the cancellation test is asked at every 1024th.
class Measurer final : public TreeWalk::Visitor {
 public:
  explicit Measurer(const IsCancelled& isCancelled) : isCancelled_(isCancelled) {}

  Measure run(const char* path) {
    TreeWalk::walk(path, *this);
    const time_t newest = newestFile_ != 0 ? newestFile_ : newestFolder_;
    if (newest > 0) measure_.newestModification = Date(std::chrono::seconds(newest));
    return measure_;
  }

  TreeWalk::Action visit(const TreeWalk::Entry& e) override {
    if (e.kind == TreeWalk::kListingCut) {
      measure_.unreadable += 1;
      return TreeWalk::Action::next;
    }
    if (!tick()) return TreeWalk::Action::stop;
    switch (e.kind) {
      case FTS_D:
      case FTS_DC:
        countFolder(*e.status);
        break;
      case FTS_DP:
        break;
      case FTS_DNR:
      case FTS_ERR:
      case FTS_NS:
        measure_.unreadable += 1;
        break;
      default:
        countOther(*e.status);
        break;
    }
    return TreeWalk::Action::next;
  }

 private:
  // Numbers the next entry; false (and the walk stops) when it is cancelled.
  bool tick() {
    ++entries_;
    return !(entries_ % kCancelEvery == 0 && isCancelled_ && isCancelled_());
  }

  void countFolder(const struct stat& s) {
    measure_.allocated += static_cast<std::int64_t>(s.st_blocks) * 512;
    if (s.st_mtim.tv_sec > newestFolder_) newestFolder_ = s.st_mtim.tv_sec;
  }

  void countOther(const struct stat& s) {
    if (s.st_nlink > 1 && !seen_.insert({s.st_dev, s.st_ino}).second) return;
    measure_.allocated += static_cast<std::int64_t>(s.st_blocks) * 512;
    measure_.logical += s.st_size;
    measure_.files += 1;
    if (s.st_mtim.tv_sec > newestFile_) newestFile_ = s.st_mtim.tv_sec;
  }

  const IsCancelled& isCancelled_;
  Measure measure_;
  time_t newestFile_ = 0;
  time_t newestFolder_ = 0;
  std::uint64_t entries_ = 0;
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
