// The duplicate finder: searches folders for files of identical content in four stages, a
// physical walk that buckets eligible files by exact size, a quick digest of the first and
// last 4 KiB within each size, a byte-for-byte comparison within each partial match (the
// content's SHA-256 naming each group), and one DuplicateGroup per content. It never changes
// a file. Stateless; every function is thread-safe. A file
// is only ever hashed while it is a regular file with the device and inode the walk saw, so
// a FIFO or a link swapped in after the walk can neither hang the search nor get another
// file hashed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/disk/duplicate_group.h"
#include "core/platform/anchored_path.h"
#include "core/platform/dates.h"
#include "core/vocabulary/cancellation.h"

namespace quillbay::DuplicateFinder {

// Called with the path of each folder directly below a root as the walk enters it.
using Progress = std::function<void(const std::string&)>;

// One file of a size bucket: as the walk met it.
struct Entry {
  std::string path;
  Date modified{};                          // whole seconds
  platform::FileIdentity identity;          // device and inode the walk saw
  std::optional<std::int64_t> allocated{};  // st_blocks × 512 the walk saw, when it saw them
  std::uint64_t hardLinks = 1;              // st_nlink the walk saw

  bool operator==(const Entry&) const = default;
};

// Folder names skipped whole below a root ("node_modules", ".git", "Library", …; 14 names,
// exact and case-sensitive). Built once, never changes.
const std::set<std::string, std::less<>>& skippedFolderNames();

// True when the folder name, lower-cased, is a package, a media library or a backup folder:
// it ends with one of 22 suffixes (".app", ".photoslibrary", …, ".framework"), contains
// "catalog", "library", "lightroom" or "capture one", or ends with " backups".
bool isLibraryBundle(std::string_view name);

// The personal folders to search below `home`, in this order: the desktop, documents,
// downloads, videos, music and pictures folders. Each is the folder user-dirs.dirs names
// when that lies below home, else home + "/Desktop", "/Documents", "/Downloads", "/Movies"
// ("/Videos" when there is no "Movies"), "/Music", "/Pictures". A folder is kept when
// something exists there and Access::isSkipped does not exclude it.
std::vector<std::string> defaultRoots(std::string_view home);

// The groups of identical files of at least `minSize` bytes below the roots (searched in
// order), largest reclaimable first. Symbolic links are never followed, no walk leaves its
// root's device, a file with several hard links counts once (by device and inode), names
// starting with "." are not considered, and skipped, package and library folders below a
// root are not entered. At most six size buckets are hashed at once; isCancelled is asked
// per folder during the walk and per file while hashing, from up to six threads. A stop
// during the walk gives no groups; a stop while hashing keeps the buckets already done.
// Never fails: what cannot be read drops out silently; no duplicates is an empty list.
std::vector<DuplicateGroup> find(const std::vector<std::string>& roots, std::int64_t minSize,
                                 const Progress& progress, const IsCancelled& isCancelled);

// The groups of one size bucket (entries in the order met), files oldest first: files whose
// bytes are equal, or (past 32 compared with one file at once) whose full hashes are. Each
// file's clone flag is asked now. Returns what was completed when isCancelled answers true.
std::vector<DuplicateGroup> confirm(const std::vector<Entry>& bucket, std::int64_t size,
                                    const IsCancelled& isCancelled);

// The SHA-256 of the first 64 KiB and, for a file above 128 KiB, the last 64 KiB, as 64
// lowercase hexadecimal digits; for a file of at most 128 KiB only the head counts. `size`
// is the length the walk saw: a file that became shorter gives nothing. With `identity`,
// only that file (a regular file with that device and inode) is read. Nothing when the file
// cannot be opened or read.
std::optional<std::string> partialHash(const std::string& path, std::int64_t size,
                                       std::optional<platform::FileIdentity> identity = {});

// The SHA-256 of the whole content as 64 lowercase hexadecimal digits, read in 4 MiB pieces
// into one buffer per thread. Nothing when the file cannot be opened or read, when it is not
// a regular file (or not `identity`, when given), when its length differs from
// `expectedSize` (when given), or when isCancelled answers true before or between reads.
std::optional<std::string> fullHash(const std::string& path,
                                    std::optional<std::int64_t> expectedSize,
                                    const IsCancelled& isCancelled,
                                    std::optional<platform::FileIdentity> identity = {});

}  // namespace quillbay::DuplicateFinder
