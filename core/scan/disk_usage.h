// Folder measuring: how much disk space a file tree really takes (allocated blocks, hard
// links counted once, symbolic links never followed, never leaving the starting file system),
// a tree walk with a visitor for callers that look at each entry, and the hexadecimal text of
// a digest. All functions are thread-safe; each call keeps its state on its own.
#pragma once

#include <fts.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/anchored_path.h"
#include "core/platform/dates.h"
#include "core/vocabulary/cancellation.h"

namespace quillbay {

namespace DiskUsage {

// What one measure counted. Sizes are bytes; allocated is st_blocks × 512.
struct Measure {
  std::int64_t allocated = 0;  // disk blocks of every counted entry, folders included
  std::int64_t logical = 0;    // lengths of the counted non-folder entries
  std::int64_t files = 0;      // counted non-folder entries (files, links, anything else)
  // Newest modification of the counted non-folder entries, else of the folders.
  std::optional<Date> newestModification;
  std::int64_t unreadable = 0;  // entries that could not be read or examined
  // The measured path's own entry as the walk found it (a final link not followed), so a
  // caller need not look again; none when it was missing, and for combined measures.
  std::optional<platform::FileIdentity> entry{};

  bool operator==(const Measure&) const = default;
};

// A visitor's answer for one entry of walk().
enum class WalkAction { next, skip, stop };

// One entry of walk(), valid only during the visit (copy what you keep).
struct WalkEntry {
  int kind = 0;           // fts_info: FTS_D, FTS_DP, FTS_F, FTS_SL, FTS_DNR, FTS_ERR, FTS_NS, …
  int level = 0;          // 0 for the starting path, 1 for its direct entries, …
  int error = 0;          // fts_errno: why the entry is FTS_DNR, FTS_ERR or FTS_NS
  std::string_view path;  // the starting path joined with the entry's names
  std::string_view name;  // last component of path
  const struct stat* status = nullptr;  // null when the walk has no status for the entry
};

using Visitor = std::function<WalkAction(const WalkEntry&)>;

// Measures the tree at `folder` without following symbolic links (a link, also the
// starting one, counts as itself) and without entering other file systems. isCancelled is
// asked at most once per 1024 entries; an empty function never cancels. A cancelled
// measure returns what was counted so far. Never fails: a missing path gives unreadable 1
// and nothing else; an empty path gives the empty measure; unreadable folders and entries
// only raise `unreadable`. A single file is measured as itself. Past 8,192 entries the
// folders it meets next in its first three levels are measured side by side on the oneTBB
// pool, so isCancelled must be safe to call from several threads at once.
Measure measure(const std::filesystem::path& folder, const IsCancelled& isCancelled = {});

// The same measure with the folder's first levels of subfolders walked side by side on the
// oneTBB pool; isCancelled may be asked from any of its threads. A cancelled measure returns
// what its pieces had counted.
Measure measureSplit(const std::filesystem::path& folder, const IsCancelled& isCancelled = {});

// Measures every folder side by side (each on its own, so a file that two folders share is
// counted in both) and returns one measure per folder in input order; an empty input gives
// an empty result. isCancelled must be safe to call from several threads at once.
std::vector<Measure> measureAll(const std::vector<std::filesystem::path>& folders,
                                const IsCancelled& isCancelled = {});
// measureAll for folders given as text: a long list of them takes less memory so. (Its own
// name keeps a braced list of either kind unambiguous.)
std::vector<Measure> measureEach(const std::vector<std::string>& folders,
                                 const IsCancelled& isCancelled = {});

// The measures of several folders taken together: counts added up, the newest of the
// modification dates, no entry. The empty measure for no measures.
Measure combined(const std::vector<Measure>& measures);

// Walks `path` with fts(3) and the given fts options, passed through unchanged (for example
// FTS_PHYSICAL | FTS_NOCHDIR | FTS_XDEV), calling `visit` for every entry in the walk's
// order: WalkAction::skip leaves a folder (reported on the way in) unvisited, stop ends the
// walk at once. When the walk cannot be opened (empty path, bad options) visit is never
// called; that is not reported otherwise.
void walk(const std::string& path, int options, const Visitor& visit);

// The entry's path, and the last component of it ("b" for "/a/b/", "/" for "/").
std::string entryPath(const WalkEntry& entry);
std::string entryName(const WalkEntry& entry);

}  // namespace DiskUsage

// Each byte as two lowercase hexadecimal digits, in order, without separators: 64
// characters for a SHA-256 digest. An empty span gives an empty string.
std::string hexString(std::span<const std::uint8_t> digest);

}  // namespace quillbay
