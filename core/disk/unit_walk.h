// The walk of one deep-scan unit: one folder subtree measured into one record (its
// allocated size, its bigger folders, large files, counts and hard-linked files). Many
// walks run at once; they share only the scan's FileCounter, whose lock each takes once
// per 8192 files.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/disk/deep_scan_types.h"
#include "core/platform/file_status.h"
#include "core/platform/tree_walk.h"

namespace quillbay::DeepScanner {

// Files a walk counts between two progress reports (and two updates of the shared counter).
inline constexpr std::int64_t kReportEvery = 8192;

// The space a walked entry takes on disk; 0 when it could not be examined.
inline std::int64_t allocatedOf(const struct stat* status) {
  return status ? platform::allocatedBytes(*status) : 0;
}

// Walks `unitPath` (the root followed by "/" and names; at `unitLevel`, 2 or 3) without
// following symbolic links or leaving its device. Records folders up to level `treeDepth`
// of at least `sizeFloor` bytes and files of at least `largeFileThreshold`; folders in
// `skipSet` are not entered and count as unreadable. Every 8192 files it asks isCancelled
// (true ends the walk with what it has, `total` 0), adds to `counter` and reports progress.
// Never fails: a path that cannot be walked gives an empty record.
Partial walk(const std::string& unitPath, const std::string& root, int treeDepth,
             std::int64_t sizeFloor, std::int64_t largeFileThreshold, FileCounter& counter,
             const std::unordered_set<std::string>& skipSet, int unitLevel,
             const DeepProgress& progress, const IsCancelled& isCancelled);

// The same record as walk(), with the unit's first levels of subfolders walked as tasks
// of their own (run inside a oneTBB arena), so that one big unit does not hold up a scan.
// Progress is reported per piece, every 8192 of its files; a stop makes `total` 0.
Partial walkInPieces(const std::string& unitPath, const std::string& root, int treeDepth,
                     std::int64_t sizeFloor, std::int64_t largeFileThreshold, FileCounter& counter,
                     const std::unordered_set<std::string>& skipSet, int unitLevel,
                     const DeepProgress& progress, const IsCancelled& isCancelled);

// The folders from `root` down to the parent of `unitPath` (below it), for the walk's
// `outer`: a bind mount in the unit back to one of them is then met as a cycle, as a single
// walk of the whole tree meets it. Stops at the first that cannot be examined.
std::vector<TreeWalk::FolderKey> foldersAbove(const std::string& unitPath, const std::string& root);

// True when a file at `path` lies where applications keep their own data: below
// root/Library/, or with a folder whose name begins with "." between the root and it.
bool isAppManagedBelow(std::string_view path, std::string_view root);

}  // namespace quillbay::DeepScanner
