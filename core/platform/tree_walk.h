// A fast folder-tree walk with the semantics of fts(FTS_PHYSICAL | FTS_NOCHDIR | FTS_XDEV)
// and no sort: the same entries, kinds and levels in the same order, but through
// openat/getdents64/fstatat relative to open folders, without a full path or a record
// allocated per entry. Each walk keeps its state to itself; any number may run at once.
#pragma once

#include <fts.h>
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay::TreeWalk {

// A folder whose listing failed part-way: its entries read so far are still walked.
// fts(3) does not notice this; the walk reports it right after the folder's FTS_D.
inline constexpr int kListingCut = -1;

// One entry, valid only during the visit. `kind` is an fts_info value: FTS_D (a folder on
// the way in), FTS_DP (on the way out), FTS_DNR (a folder that cannot be read, reported
// after its FTS_D instead of FTS_DP), FTS_DC (a folder that is its own ancestor), FTS_NS
// (no status), FTS_F, FTS_SL, FTS_DEFAULT; or kListingCut.
struct Entry {
  int kind = 0;
  int level = 0;                        // 0 for the starting path, 1 for its direct entries, …
  int error = 0;                        // errno for FTS_DNR, FTS_NS and kListingCut
  const struct stat* status = nullptr;  // null for FTS_NS
  std::string_view parent;              // path of the folder holding the entry; empty at level 0
  std::string_view name;                // the entry's name; the starting path itself at level 0
  // The entry's full path for FTS_D, FTS_DP, FTS_DNR, kListingCut and at level 0; empty
  // otherwise (fullPath() builds it).
  std::string_view folderPath;

  std::string fullPath() const;
};

enum class Action { next, skip, stop };

// What a walk calls per entry. skip on an FTS_D leaves the folder unentered (it is then
// reported once more, as FTS_DP); stop ends the walk at once.
class Visitor {
 public:
  virtual ~Visitor() = default;
  virtual Action visit(const Entry& entry) = 0;
};

// A folder's identity, for telling a folder met again through a bind mount.
struct FolderKey {
  dev_t dev;
  ino_t ino;
};

// Walks `path` without following symbolic links (the starting one included) and without
// entering folders of another device than the start's. An empty path is not walked (no
// visit); a path whose status cannot be taken is one FTS_NS entry at level 0. A walk that
// carries on an outer walk below `path` passes as `outer` the folders from the outer start
// down to path's parent, so a cycle back into them is still reported as FTS_DC, and may
// pass as `known` the status that walk took of `path`: it is not taken again, and the
// folder opened must still be the one it describes (else it counts as unreadable).
void walk(const char* path, Visitor& visitor, std::span<const FolderKey> outer = {},
          const struct stat* known = nullptr);

// Where a walk's start is looked up: by its name in an open folder (`folder`, a descriptor
// that may be O_PATH) instead of by its whole path, which costs a lookup per component.
// The path is still what the walk reports, and must name the same entry.
struct StartIn {
  int folder = -1;
  const char* name = nullptr;
};

// The same walk, its start looked up (or, when its status is `known`, opened) as `in` says.
void walk(const char* path, StartIn in, Visitor& visitor, std::span<const FolderKey> outer = {},
          const struct stat* known = nullptr);

// The same with a callable taking const Entry& and returning Action.
template <class F>
void walkWith(const char* path, F&& visit, std::span<const FolderKey> outer = {},
              const struct stat* known = nullptr) {
  struct Adapter final : Visitor {
    explicit Adapter(F& f) : f_(f) {}
    Action visit(const Entry& entry) override { return f_(entry); }
    F& f_;
  } adapter(visit);
  walk(path, adapter, outer, known);
}

// Cuts a walk into pieces: the direct subfolders of a piece's start (on its device, down to
// `maxDepth` levels below the whole walk's start) are handed out as pieces of their own,
// walked as tasks of the oneTBB pool. Per piece walk: the visitor asks take() at every FTS_D
// and answers skip when it says yes (the folder then comes once more as FTS_DP, to be
// ignored: its piece reports it); after the walk, runPieces() walks them.
// A deep fan hands out folders at any level within maxDepth, and only while it is taking
// (from startTaking() on); its visitor tells it of every FTS_DP and FTS_DNR with leave().
class Fan {
 public:
  // A folder handed out: its path, its depth below the whole walk's start, and the folders
  // above it for walk()'s `outer`.
  struct Piece {
    std::string path;
    int depth = 0;
    std::vector<FolderKey> outer;
    std::optional<struct stat> status{};  // as the walk that handed it out took it

    const struct stat* known() const { return status ? &*status : nullptr; }
  };

  // `depth`: of this piece's start below the whole walk's; `outer`: the folders above it.
  Fan(int maxDepth, int depth = 0, std::vector<FolderKey> outer = {})
      : maxDepth_(maxDepth), depth_(depth), outer_(std::move(outer)) {}

  static Fan deep(int maxDepth) {
    Fan fan(maxDepth);
    fan.deep_ = true;
    fan.taking_ = false;
    return fan;
  }

  // True when the FTS_D entry becomes a piece of its own (appended to pieces()).
  bool take(const Entry& entry);
  void leave(const Entry& entry);
  void startTaking() { taking_ = true; }

  const std::vector<Piece>& pieces() const { return pieces_; }

  // Runs run(i) for every piece i at once on the pool and waits for all of them.
  void runPieces(const std::function<void(std::size_t)>& run) const;

 private:
  int maxDepth_;
  int depth_;
  bool deep_ = false;
  bool taking_ = true;
  // The folders above the one being walked (a deep fan keeps those within maxDepth).
  std::vector<FolderKey> outer_;
  dev_t device_ = 0;
  std::vector<Piece> pieces_;
};

}  // namespace quillbay::TreeWalk
