// The unit walk cut into pieces: the first levels' subfolders are walked as tasks of their
// own and merged back in walk order, so the record equals the one a single walk makes.
// What a single walk gets from its order (which name of a hard-linked file is counted, the
// order of large files) is restored at the merge: each piece keeps its counted linked
// files in walk order, and a file an earlier piece already counted is taken out again.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/disk/unit_walk.h"
#include "core/platform/path_text.h"
#include "core/platform/tree_walk.h"

namespace quillbay::DeepScanner {
namespace {

// Subfolders down to this level below the unit are walked as pieces of their own.
constexpr int kFanOutLevels = 3;

// A counted file with several links. It is placed by its deepest folder that may be
// recorded (shared by the files in it), and by its path only when it is a large file.
struct Linked {
  std::uint64_t inode = 0;
  std::int64_t bytes = 0;
  std::shared_ptr<const std::string> folder;  // null when no folder of the piece is recorded
  std::unique_ptr<std::string> largePath;
};

// A folder walked on its own, as its parent takes it in.
struct Piece {
  std::int64_t size = 0;  // its bytes, its own entry included
  std::map<std::string, std::int64_t> flat;
  std::vector<LargeFile> large;  // walk order
  std::vector<Linked> linked;    // counted files with several links, walk order
  std::int64_t files = 0;
  std::int64_t unreadable = 0;
  bool stopped = false;
  bool unentered = false;  // could not be read: `size` is its own entry only
};

struct Shared {
  const std::string& root;
  int treeDepth;
  std::int64_t sizeFloor;
  std::int64_t threshold;
  FileCounter& counter;
  const std::unordered_set<std::string>& skipSet;
  int unitLevel;
  const DeepProgress& progress;
  const IsCancelled& isCancelled;
  std::string text;
  // The unit's files and bytes across its pieces, so progress and the stop test come every
  // 8192 files of the unit however it is cut.
  mutable std::atomic<std::int64_t> files{0};
  mutable std::atomic<std::int64_t> unreported{0};
  mutable std::atomic<bool> stopped{false};
};

Piece walkPiece(const TreeWalk::Fan::Piece& start, const Shared& shared,
                std::shared_ptr<const std::string> outer);

// Takes a file that an earlier part of the walk counted out of `piece` again.
void uncount(Piece& piece, const Linked& file, std::int64_t floor) {
  piece.size = std::max<std::int64_t>(0, piece.size - file.bytes);
  for (auto it = piece.flat.begin(); file.folder && it != piece.flat.end();) {
    const std::string& folder = it->first;
    const std::string& in = *file.folder;
    if (in == folder ||
        (in.size() > folder.size() && in.starts_with(folder) && in[folder.size()] == '/')) {
      it->second -= file.bytes;
      if (it->second < floor) {
        it = piece.flat.erase(it);
        continue;
      }
    }
    ++it;
  }
  if (!file.largePath) return;
  const auto large = std::find_if(piece.large.begin(), piece.large.end(),
                                  [&](const LargeFile& f) { return f.path == *file.largePath; });
  if (large != piece.large.end()) piece.large.erase(large);
}

// Walks one folder (at `level` below the unit), leaving its direct subfolders to pieces of
// their own while it is within the fan-out levels.
class PieceWalker final : public TreeWalk::Visitor {
 public:
  // `outer` is the deepest recordable folder holding this one, for when it is not itself.
  PieceWalker(const TreeWalk::Fan::Piece& start, const Shared& shared,
              std::shared_ptr<const std::string> outer)
      : level_(start.depth),
        shared_(shared),
        outer_(std::move(outer)),
        fan_(kFanOutLevels, start.depth, start.outer) {}

  TreeWalk::Action visit(const TreeWalk::Entry& e) override {
    const int level = level_ + e.level;
    switch (e.kind) {
      case FTS_D:
        if (e.level == 0) fan_.take(e);
        if (shared_.unitLevel + level <= shared_.treeDepth)
          anchors_.push_back({e.level, std::string(e.folderPath), nullptr});
        sizeAt(e.level) = allocatedOf(e.status);
        if (!shared_.skipSet.empty() && shared_.skipSet.count(std::string(e.folderPath)) != 0) {
          piece_.unreadable += 1;
          return TreeWalk::Action::skip;
        }
        if (e.level > 0 && fan_.take(e)) {
          order_.push_back({Item::child, children_.size()});
          children_.push_back(deepestAnchor());
          skipNextDone_ = true;
          return TreeWalk::Action::skip;
        }
        return TreeWalk::Action::next;
      case FTS_DNR:
      case FTS_ERR:
        leave(e.level);
        piece_.unreadable += 1;
        sizeAt(e.level - 1) += allocatedOf(e.status);
        if (e.level == 0) unentered_ = true;
        return TreeWalk::Action::next;
      case FTS_DP: {
        leave(e.level);
        if (e.level == 1 && skipNextDone_) {
          skipNextDone_ = false;
          return TreeWalk::Action::next;  // its piece brings its size
        }
        if (e.level == 0) {
          ownPath_ = e.folderPath;
          done_ = true;
          return TreeWalk::Action::next;  // finished after the merge
        }
        const std::int64_t bytes = sizeAt(e.level);
        if (shared_.unitLevel + level <= shared_.treeDepth && bytes >= shared_.sizeFloor)
          piece_.flat[std::string(e.folderPath)] = bytes;
        sizeAt(e.level - 1) += bytes;
        sizeAt(e.level) = 0;
        return TreeWalk::Action::next;
      }
      case FTS_NS:
      case FTS_DC:  // a bind mount back to a folder above: du counts it nowhere either
        return TreeWalk::Action::next;
      case TreeWalk::kListingCut:
        piece_.unreadable += 1;
        return TreeWalk::Action::next;
      default:
        return countFile(e);
    }
  }

  // Walks the pieces, merges them in walk order and gives the folder's piece.
  Piece finish(const std::string& path) {
    if (unentered_) {
      piece_.unentered = true;
      piece_.size = sizeAt(-1);
      return std::move(piece_);
    }
    if (piece_.stopped) return std::move(piece_);
    std::vector<Piece> pieces(children_.size());
    fan_.runPieces(
        [&](std::size_t i) { pieces[i] = walkPiece(fan_.pieces()[i], shared_, children_[i]); });

    Piece merged;
    merged.files = piece_.files;
    merged.unreadable = piece_.unreadable;
    std::int64_t size = sizeAt(0);  // what this walk counted, without the pieces
    std::unordered_set<std::uint64_t> seen;
    std::size_t nextLarge = 0;
    auto takeLargeUpTo = [&](std::size_t end) {
      for (; nextLarge < end; ++nextLarge)
        if (!piece_.large[nextLarge].path.empty())
          merged.large.push_back(std::move(piece_.large[nextLarge]));
    };
    for (const Item& item : order_) {
      if (item.kind == Item::large) {
        takeLargeUpTo(item.index + 1);
      } else if (item.kind == Item::linked) {
        Linked& file = piece_.linked[item.index];
        if (seen.insert(file.inode).second) {
          merged.linked.push_back(std::move(file));
          continue;
        }
        size -= file.bytes;
        Piece own;
        own.flat.swap(piece_.flat);
        uncount(own, file, shared_.sizeFloor);
        own.flat.swap(piece_.flat);
        for (std::size_t i = nextLarge; file.largePath && i < piece_.large.size(); ++i)
          if (piece_.large[i].path == *file.largePath) piece_.large[i].path.clear();
      } else {
        Piece& child = pieces[item.index];
        merged.stopped = merged.stopped || child.stopped;
        for (Linked& file : child.linked) {
          if (seen.insert(file.inode).second) {
            merged.linked.push_back(std::move(file));
          } else {
            uncount(child, file, shared_.sizeFloor);
          }
        }
        for (LargeFile& file : child.large) merged.large.push_back(std::move(file));
        merged.flat.merge(child.flat);
        merged.files += child.files;
        merged.unreadable += child.unreadable;
        size += child.size;
      }
    }
    takeLargeUpTo(piece_.large.size());
    merged.flat.merge(piece_.flat);
    if (merged.stopped || !done_) {
      merged.stopped = true;
      return merged;
    }
    merged.size = std::max<std::int64_t>(0, size);
    if (shared_.unitLevel + level_ <= shared_.treeDepth && merged.size >= shared_.sizeFloor)
      merged.flat[ownPath_.empty() ? path : ownPath_] = merged.size;
    return merged;
  }

 private:
  struct Item {
    enum Kind { large, linked, child } kind;
    std::size_t index;
  };

  // An open folder that may be recorded; the deepest one places the linked files in it.
  struct Anchor {
    int level;
    std::string path;
    std::shared_ptr<const std::string> shared;
  };

  std::shared_ptr<const std::string> deepestAnchor() {
    if (anchors_.empty()) return outer_;
    Anchor& anchor = anchors_.back();
    if (!anchor.shared) anchor.shared = std::make_shared<const std::string>(anchor.path);
    return anchor.shared;
  }

  void leave(int level) {
    if (!anchors_.empty() && anchors_.back().level == level) anchors_.pop_back();
  }

  // Sizes per walk level, shifted by one: slot 0 collects what the folder adds to its
  // parent when it cannot be entered.
  std::int64_t& sizeAt(int level) {
    const auto slot = static_cast<std::size_t>(level + 1);
    if (sizes_.size() <= slot) sizes_.resize(slot + 1, 0);
    return sizes_[slot];
  }

  TreeWalk::Action countFile(const TreeWalk::Entry& e) {
    piece_.files += 1;
    if (shared_.stopped.load(std::memory_order_relaxed)) {
      piece_.stopped = true;
      return TreeWalk::Action::stop;
    }
    if ((shared_.files.fetch_add(1, std::memory_order_relaxed) + 1) % kReportEvery == 0) {
      if (shared_.isCancelled && shared_.isCancelled()) {
        shared_.stopped.store(true, std::memory_order_relaxed);
        piece_.stopped = true;
        return TreeWalk::Action::stop;
      }
      const auto [n, b] = shared_.counter.add(kReportEvery, shared_.unreported.exchange(0));
      if (shared_.progress) shared_.progress(n, b, shared_.text);
    }
    if (!e.status) return TreeWalk::Action::next;
    const struct stat& s = *e.status;
    const std::int64_t bytes = allocatedOf(&s);
    Linked* linked = nullptr;
    if (s.st_nlink >= 2) {
      const auto inode = static_cast<std::uint64_t>(s.st_ino);
      if (!seen_.insert(inode).second) return TreeWalk::Action::next;
      order_.push_back({Item::linked, piece_.linked.size()});
      linked = &piece_.linked.emplace_back();
      linked->inode = inode;
      linked->bytes = bytes;
      linked->folder = deepestAnchor();
    }
    shared_.unreported.fetch_add(bytes, std::memory_order_relaxed);
    if (e.level > 0) sizeAt(e.level - 1) += bytes;
    if (bytes >= shared_.threshold) {
      const std::string path = e.fullPath();
      if (linked) linked->largePath = std::make_unique<std::string>(path);
      order_.push_back({Item::large, piece_.large.size()});
      piece_.large.push_back({path, bytes, Date(std::chrono::seconds(s.st_mtim.tv_sec)),
                              isAppManagedBelow(path, shared_.root)});
    }
    return TreeWalk::Action::next;
  }

  const int level_;
  const Shared& shared_;
  bool skipNextDone_ = false;
  bool done_ = false;       // the folder itself was finished (not unreadable, not stopped)
  bool unentered_ = false;  // the folder itself could not be read
  std::string ownPath_;
  std::vector<std::int64_t> sizes_;
  std::unordered_set<std::uint64_t> seen_;
  const std::shared_ptr<const std::string> outer_;
  TreeWalk::Fan fan_;
  std::vector<std::shared_ptr<const std::string>> children_;  // the pieces' outer anchors
  std::vector<Anchor> anchors_;
  std::vector<Item> order_;
  Piece piece_;
};

Piece walkPiece(const TreeWalk::Fan::Piece& start, const Shared& shared,
                std::shared_ptr<const std::string> outer) {
  PieceWalker walker(start, shared, std::move(outer));
  TreeWalk::walk(start.path.c_str(), walker, start.outer, start.known());
  return walker.finish(start.path);
}

}  // namespace

Partial walkInPieces(const std::string& unitPath, const std::string& root, int treeDepth,
                     std::int64_t sizeFloor, std::int64_t largeFileThreshold, FileCounter& counter,
                     const std::unordered_set<std::string>& skipSet, int unitLevel,
                     const DeepProgress& progress, const IsCancelled& isCancelled) {
  std::string text;
  {
    std::string_view rest;
    if (unitPath.size() > root.size() + 1 && unitPath.compare(0, root.size(), root) == 0)
      rest = std::string_view(unitPath).substr(root.size() + 1);
    const std::string_view first = rest.substr(0, rest.find('/'));
    text = first.empty() ? std::string(platform::lastComponent(unitPath)) : std::string(first);
  }
  const Shared shared{root,    treeDepth, sizeFloor, largeFileThreshold, counter,
                      skipSet, unitLevel, progress,  isCancelled,        text};
  Piece piece = walkPiece({unitPath, 0, foldersAbove(unitPath, root)}, shared, nullptr);
  Partial record;
  // Like a single walk, an unfinished unit has no size of its own.
  record.total = piece.stopped || piece.unentered ? 0 : piece.size;
  record.flat = std::move(piece.flat);
  record.large = std::move(piece.large);
  for (const Linked& file : piece.linked) record.links[file.inode] = file.bytes;
  record.files = piece.files;
  record.unreadable = piece.unreadable;
  return record;
}

}  // namespace quillbay::DeepScanner
