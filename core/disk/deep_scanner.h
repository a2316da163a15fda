// The deep scan: measures a whole folder tree by allocated bytes into a size tree, the
// largest files and a size snapshot. The tree is cut into units (folders two or three
// levels below the root), each walked by its own task; units the deep-scan cache holds
// unchanged are taken from it. scan() is thread-safe and blocks until the walks end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/disk/deep_scan_cache.h"
#include "core/disk/deep_scan_types.h"
#include "core/platform/volume_status.h"

namespace quillbay::DeepScanner {

// A level-2 folder with at least this many files at the last scan is walked as its
// subfolders.
inline constexpr std::int64_t kSplitFiles = 40'000;

// True when the level-2 folder `folder` is walked as its subfolders: the cache's record of
// it has kSplitFiles files or more, or the cache holds a record of a direct subfolder.
bool isSplitFolder(const Cache& cache, const std::string& folder);

// True when every text of the unit's record is UTF-8, so the cache can hold it. Property
// lists hold only UTF-8: a record naming anything else stays out of the cache (its unit is
// walked next time) rather than spoil the whole file.
bool isCacheable(const std::string& unitPath, const Partial& record);

// Measures `root` (standardized first, a relative one taken from the current folder, so the
// result and the cache hold absolute paths). `volume` is only stored in the snapshot; with
// reuseCache false the cache is not read (it is still written). progress is called from
// the walking threads; isCancelled is asked every 8192 files by each walk and once at the
// end (a stopped scan still returns what it gathered, and leaves the cache as it was).
// Never fails: what cannot be read makes the numbers smaller. When the environment holds
// QUILLBAY_DEBUG_UNITS, the 12 walked units with the most files go to standard error.
DeepScanResult scan(const std::string& root, const Options& options,
                    const std::optional<VolumeStatus>& volume, bool reuseCache,
                    const DeepProgress& progress, const IsCancelled& isCancelled);

// The number of units the last scan of this process took from the cache; 0 before any.
int lastReusedUnits();

}  // namespace quillbay::DeepScanner
