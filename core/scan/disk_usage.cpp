#include "core/scan/disk_usage.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/platform/file_status.h"
#include "core/platform/path_text.h"
#include "core/platform/tree_walk.h"
#include "core/platform/unique_fd.h"

namespace quillbay {
namespace DiskUsage {
namespace {

constexpr std::uint64_t kCancelEvery = 1024;
// Past this many entries a measure hands the folders it meets next in its first levels out
// as pieces walked side by side. Below it the walk stays on the calling thread, and a stop
// falls where fts's would. The entries walked before the split are walked while the other
// cores wait: at 8,192 a lone measure of a 200,000-entry cache lost a tenth of its time.
constexpr std::uint64_t kSplitAfter = 4 * kCancelEvery;
// Subfolders down to this level below the measured folder become pieces of their own.
constexpr int kFanOutLevels = 3;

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

// A counted file with more than one link, kept so pieces that share it count it once.
struct Linked {
  FileKey key;
  std::int64_t allocated;
  std::int64_t logical;
};

// What a measure or a piece of one counted.
struct Tally {
  Measure measure;  // without newestModification
  time_t newestFile = 0;
  time_t newestFolder = 0;
  std::vector<Linked> linked;

  Measure result() const {
    Measure m = measure;
    const time_t newest = newestFile != 0 ? newestFile : newestFolder;
    if (newest > 0) m.newestModification = Date(std::chrono::seconds(newest));
    return m;
  }
};

// A piece adds its entries to the measure's count this many at a time (and the rest when
// it ends), so walkers on other cores don't contend for the count at every entry.
constexpr std::uint64_t kShareEvery = 64;
static_assert(kShareEvery <= kCancelEvery);

// The entry count and the stop of a measure cut into pieces, shared by its pieces. Apart on
// their own cache lines: the stop is read at every entry, the count written now and then.
struct Split {
  const IsCancelled& isCancelled;
  alignas(64) std::atomic<std::uint64_t> entries{0};
  alignas(64) std::atomic<bool> stopped{false};
};

// A folder holding this many of the measured paths is opened once, and they are looked up
// by name in it: a path from the root costs a lookup per component, and a listing's
// thousands of entries would each pay for it.
constexpr std::size_t kSharedParent = 4;
// At most this many such folders are held open during one call: calls nest as the pool's
// threads wait, and every walk holds descriptors of its own.
constexpr std::size_t kMostParents = 16;

// The folders that hold several of `paths`, opened once, and for each path where to look
// it up (StartIn{} for a path looked up whole).
struct SharedParents {
  std::vector<platform::UniqueFd> open;
  std::vector<TreeWalk::StartIn> of;
};

SharedParents sharedParents(const std::vector<std::string_view>& paths) {
  SharedParents shared;
  shared.of.resize(paths.size());
  // The parent of a path, when it has one and ends in a plain name.
  auto split = [](std::string_view path) -> std::optional<std::size_t> {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == path.size())
      return std::nullopt;
    const std::string_view name = path.substr(slash + 1);
    if (name == "." || name == "..") return std::nullopt;
    return slash;
  };
  std::unordered_map<std::string_view, std::size_t> counts;
  for (std::string_view path : paths)
    if (const auto slash = split(path)) ++counts[path.substr(0, *slash)];
  std::unordered_map<std::string_view, int> opened;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const auto slash = split(paths[i]);
    if (!slash) continue;
    const std::string_view parent = paths[i].substr(0, *slash);
    if (counts[parent] < kSharedParent) continue;
    auto it = opened.find(parent);
    if (it == opened.end()) {
      if (shared.open.size() >= kMostParents) continue;
      // Followed like the leading components of a whole path: only the last one is not.
      platform::UniqueFd fd(
          ::open(std::string(parent).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      it = opened.emplace(parent, fd.get()).first;
      if (fd.valid()) shared.open.push_back(std::move(fd));
    }
    if (it->second >= 0) shared.of[i] = {it->second, paths[i].data() + *slash + 1};
  }
  return shared;
}

// Counts the entries of a tree walk as fts would report them. Alone it numbers every
// reported entry and asks the cancellation test at every 1024th; past kSplitAfter it hands
// the folders it meets next in its first levels out as pieces. A piece hands out its direct
// subfolders while within those levels; its entries are numbered across the measure.
class Measurer final : public TreeWalk::Visitor {
 public:
  explicit Measurer(const IsCancelled& isCancelled)
      : isCancelled_(isCancelled), fan_(TreeWalk::Fan::deep(kFanOutLevels)), measured_(true) {}
  Measurer(Split& split, const TreeWalk::Fan::Piece& start)
      : isCancelled_(split.isCancelled),
        split_(&split),
        fan_(kFanOutLevels, start.depth, start.outer),
        measured_(start.depth == 0) {}

  // Walks the folder (or a piece) and the pieces it hands out; their counts merged, each
  // hard-linked file once.
  Tally run(const TreeWalk::Fan::Piece& start, TreeWalk::StartIn in = {}) {
    TreeWalk::walk(start.path.c_str(), in, *this, start.outer, start.known());
    if (split_ && unshared_ > 0) share();
    if (fan_.pieces().empty()) return std::move(tally_);
    std::vector<Tally> parts(fan_.pieces().size());
    fan_.runPieces([&](std::size_t i) {
      parts[i] = Measurer(*split_, fan_.pieces()[i]).run(fan_.pieces()[i]);
    });
    for (Tally& part : parts) {
      Measure& m = tally_.measure;
      m.allocated += part.measure.allocated;
      m.logical += part.measure.logical;
      m.files += part.measure.files;
      m.unreadable += part.measure.unreadable;
      tally_.newestFile = std::max(tally_.newestFile, part.newestFile);
      tally_.newestFolder = std::max(tally_.newestFolder, part.newestFolder);
      for (const Linked& file : part.linked) {
        if (seen_.insert(file.key).second) {
          tally_.linked.push_back(file);
        } else {
          m.allocated -= file.allocated;
          m.logical -= file.logical;
          m.files -= 1;
        }
      }
    }
    return std::move(tally_);
  }

  TreeWalk::Action visit(const TreeWalk::Entry& e) override {
    if (e.level == 0 && measured_ && e.status && !tally_.measure.entry)
      tally_.measure.entry = platform::identityOf(*e.status);
    if (e.kind == TreeWalk::kListingCut) {
      tally_.measure.unreadable += 1;
      return TreeWalk::Action::next;
    }
    if (handedOut_) {  // the FTS_DP of a folder handed out: its piece reports it
      handedOut_ = false;
      return TreeWalk::Action::next;
    }
    if (e.kind == FTS_D && fan_.take(e)) {
      handedOut_ = true;
      return TreeWalk::Action::skip;
    }
    if (!tick()) return TreeWalk::Action::stop;
    switch (e.kind) {
      case FTS_D:
      case FTS_DC:
        countFolder(*e.status);
        break;
      case FTS_DP:
        fan_.leave(e);
        break;
      case FTS_DNR:
        fan_.leave(e);
        tally_.measure.unreadable += 1;
        break;
      case FTS_ERR:
      case FTS_NS:
        tally_.measure.unreadable += 1;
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
    if (split_) {
      if (split_->stopped.load(std::memory_order_relaxed)) return false;
      if (++unshared_ < kShareEvery) return true;
      return share();
    }
    ++entries_;
    if (entries_ % kCancelEvery != 0) return true;
    if (isCancelled_ && isCancelled_()) return false;
    if (entries_ >= kSplitAfter) {
      ownSplit_ = std::make_unique<Split>(isCancelled_);
      ownSplit_->entries = entries_;
      split_ = ownSplit_.get();
      fan_.startTaking();
    }
    return true;
  }

  // Adds the entries numbered since the last share to the measure's count and asks the
  // cancellation test when the count passes a multiple of kCancelEvery (at most once, as a
  // share is never larger); false, and the measure stopped, when it says so.
  bool share() {
    const std::uint64_t added = std::exchange(unshared_, 0);
    const std::uint64_t before = split_->entries.fetch_add(added, std::memory_order_relaxed);
    if ((before + added) / kCancelEvery == before / kCancelEvery || !isCancelled_ ||
        !isCancelled_())
      return true;
    split_->stopped.store(true, std::memory_order_relaxed);
    return false;
  }

  void countFolder(const struct stat& s) {
    tally_.measure.allocated += platform::allocatedBytes(s);
    if (s.st_mtim.tv_sec > tally_.newestFolder) tally_.newestFolder = s.st_mtim.tv_sec;
  }

  void countOther(const struct stat& s) {
    const std::int64_t allocated = platform::allocatedBytes(s);
    if (s.st_nlink > 1) {
      if (!seen_.insert({s.st_dev, s.st_ino}).second) return;
      tally_.linked.push_back({{s.st_dev, s.st_ino}, allocated, s.st_size});
    }
    tally_.measure.allocated += allocated;
    tally_.measure.logical += s.st_size;
    tally_.measure.files += 1;
    if (s.st_mtim.tv_sec > tally_.newestFile) tally_.newestFile = s.st_mtim.tv_sec;
  }

  const IsCancelled& isCancelled_;
  Split* split_ = nullptr;
  std::unique_ptr<Split> ownSplit_;  // made when a lone measure starts handing out pieces
  TreeWalk::Fan fan_;
  const bool measured_;  // walks the measured path itself, not a piece handed out below it
  bool handedOut_ = false;
  Tally tally_;
  std::uint64_t entries_ = 0;
  std::uint64_t unshared_ = 0;  // entries numbered in a split measure, not yet in its count
  std::unordered_set<FileKey, FileKeyHash> seen_;  // files with more than one link
};

struct FtsCloser {
  void operator()(FTS* fts) const { ::fts_close(fts); }
};

}  // namespace

Measure measure(const std::filesystem::path& folder, const IsCancelled& isCancelled) {
  return Measurer(isCancelled).run({folder.string(), 0, {}}).result();
}

Measure measureSplit(const std::filesystem::path& folder, const IsCancelled& isCancelled) {
  Split split{isCancelled};
  const TreeWalk::Fan::Piece start{folder.string(), 0, {}};
  return Measurer(split, start).run(start).result();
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

namespace {

std::string_view textOf(const std::string& path) {
  return path;
}
std::string_view textOf(const std::filesystem::path& path) {
  return path.native();
}

// One measure per folder, side by side, in input order.
template <typename Folder>
std::vector<Measure> measureSideBySide(const std::vector<Folder>& folders,
                                       const IsCancelled& isCancelled) {
  std::vector<std::string_view> paths;
  paths.reserve(folders.size());
  for (const Folder& folder : folders) paths.push_back(textOf(folder));
  const SharedParents shared = sharedParents(paths);
  std::vector<Measure> results(folders.size());
  // One task per folder: the sizes are unknown up front, so no folder waits behind another.
  tbb::parallel_for(
      tbb::blocked_range<std::size_t>(0, folders.size(), 1),
      [&](const tbb::blocked_range<std::size_t>& range) {
        for (std::size_t i = range.begin(); i != range.end(); ++i)
          results[i] =
              Measurer(isCancelled).run({std::string(paths[i]), 0, {}}, shared.of[i]).result();
      },
      tbb::simple_partitioner());
  return results;
}

}  // namespace

std::vector<Measure> measureAll(const std::vector<std::filesystem::path>& folders,
                                const IsCancelled& isCancelled) {
  return measureSideBySide(folders, isCancelled);
}

std::vector<Measure> measureEach(const std::vector<std::string>& folders,
                                 const IsCancelled& isCancelled) {
  return measureSideBySide(folders, isCancelled);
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
