// Turning what a deep scan gathered (the top levels it listed and the records of its
// units, walked or taken from the cache) into its result: the flat folder sizes, the size
// tree, the snapshot's sizes and the largest files. Pure functions over values.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/disk/deep_scan_types.h"
#include "core/platform/volume_status.h"

namespace quillbay::DeepScanner {

struct TopFolder {
  std::string path;
  std::int64_t ownBytes = 0;  // its own entry plus the files directly in it
};

struct SplitFolder {
  std::string path;
  std::int64_t ownBytes = 0;  // its own entry plus the files directly in it
  std::string top;            // the top folder holding it
};

// A file identity for counting hard links once per scan.
using FileID = std::pair<dev_t, std::uint64_t>;

// What the scan gathered at the top levels.
struct TopLevels {
  std::int64_t rootOwnBytes = 0;
  std::int64_t rootFilesBytes = 0;
  std::vector<TopFolder> tops;
  std::vector<SplitFolder> splits;
  std::vector<LargeFile> large;  // the root's files first, then the top and split folders'
  std::int64_t files = 0;
  // Files with two or more links counted at the top levels: a unit meeting one of them
  // again does not count it.
  std::set<FileID> linkedFiles;
};

// A unit's record with the unit it measured.
struct UnitResult {
  Unit unit;
  Partial record;
};

// The result of a scan of `root` (standardized) that started at `start` and finished at
// `finished`. Units are taken in ascending order of path; a hard-linked file met in several
// of them (same device and inode) counts in the first only. Sizes never go below 0.
DeepScanResult assemble(const std::string& root, const Options& options,
                        const std::optional<VolumeStatus>& volume, Date start, Date finished,
                        const TopLevels& topLevels, std::vector<UnitResult> units);

// The size tree of `sizes` below `root`: each node's children are its subfolders of at
// least `minBytes`, largest first, down to `maxDepth` (the root is depth 0 and always kept).
SpaceNode buildTree(const std::string& root, const std::map<std::string, std::int64_t>& sizes,
                    int maxDepth, std::int64_t minBytes);

}  // namespace quillbay::DeepScanner
