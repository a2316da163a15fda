// The values a deep scan passes around: its options, the units it cuts the tree into, the
// record one unit walk yields, the shared progress counter, the large files and the size
// tree it returns. Plain values except FileCounter, whose add() is thread-safe.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/disk/size_snapshot.h"
#include "core/platform/dates.h"
#include "core/vocabulary/cancellation.h"

namespace quillbay {

// One file of at least the large-file threshold.
struct LargeFile {
  std::string path;           // absolute
  std::int64_t bytes = 0;     // allocated bytes (st_blocks × 512)
  Date modified{};            // modification time, whole seconds
  bool isAppManaged = false;  // lies where applications keep their own data

  std::string name() const;  // last component of path
  bool operator==(const LargeFile&) const = default;
};

// One folder of the size tree; children are its kept subfolders, largest first.
struct SpaceNode {
  std::string path;
  std::int64_t bytes = 0;
  std::vector<SpaceNode> children;

  std::string name() const;  // last component of path
  bool operator==(const SpaceNode&) const = default;
};

struct DeepScanResult {
  SpaceNode root;
  std::vector<LargeFile> largeFiles;  // largest first, at most maxLargeFiles
  SizeSnapshot snapshot;
  std::int64_t unreadableFolders = 0;
  std::int64_t files = 0;
  double duration = 0;  // seconds
};

// Progress reports: files, bytes, a short text. Called from worker threads.
using DeepProgress = std::function<void(std::int64_t, std::int64_t, const std::string&)>;

// Files and bytes reported so far by all walks of one scan.
class FileCounter {
 public:
  // Adds to both counts under the lock and returns the new pair.
  std::pair<std::int64_t, std::int64_t> add(std::int64_t files, std::int64_t bytes) {
    std::lock_guard<std::mutex> hold(lock_);
    n_ += files;
    b_ += bytes;
    return {n_, b_};
  }
  std::int64_t n() const {
    std::lock_guard<std::mutex> hold(lock_);
    return n_;
  }
  std::int64_t b() const {
    std::lock_guard<std::mutex> hold(lock_);
    return b_;
  }

 private:
  mutable std::mutex lock_;
  std::int64_t n_ = 0;  // guarded by lock_
  std::int64_t b_ = 0;  // guarded by lock_
};

namespace DeepScanner {

// What a scan keeps; the defaults are what both callers pass.
struct Options {
  int treeDepth = 4;                              // deepest level of the tree and of flat sizes
  int snapshotDepth = 3;                          // deepest level kept in the snapshot
  std::int64_t minNodeBytes = 67'108'864;         // smallest folder in the tree (the root always)
  std::int64_t minSnapshotBytes = 33'554'432;     // smallest folder a walk records / snapshot keeps
  std::int64_t largeFileThreshold = 536'870'912;  // smallest large file
  int maxLargeFiles = 400;

  bool operator==(const Options&) const = default;
};

// One folder walked by one task: level 2 inside a top folder, 3 inside a split folder.
// `device` is the folder's own st_dev, taken when the scan listed it: hard links recorded
// for the unit are keyed by it.
struct Unit {
  std::string path;
  int level = 2;
  dev_t device = 0;

  bool operator==(const Unit&) const = default;
};

// What the walk of one unit found; the record the cache keeps per unit.
struct Partial {
  std::map<std::uint64_t, std::int64_t> links;  // inode -> allocated bytes, files with ≥ 2 links
  std::int64_t total = 0;                       // the unit's allocated bytes; 0 when stopped
  std::map<std::string, std::int64_t> flat;     // recorded folders -> allocated bytes
  std::vector<LargeFile> large;                 // in walk order
  std::int64_t files = 0;
  std::int64_t unreadable = 0;

  bool operator==(const Partial&) const = default;
};

// A unit's record under its path, as the scan and the cache pass them around.
using UnitRecord = std::pair<std::string, Partial>;

}  // namespace DeepScanner
}  // namespace quillbay
