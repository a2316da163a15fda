// ProviderCache: the last answer of a slow tool (a package manager's dry run) kept on disk,
// one small JSON file per key, with a fingerprint of the folders the tool manages. Entries
// are reused while that fingerprint is unchanged and they are less than a day old.
// Thread-safe without locks: every write replaces its file whole, so readers in this or the
// other executable see the old entry or the new one, never a mix.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dates.h"
#include "core/platform/sha256.h"
#include "core/vocabulary/recipe.h"

namespace quillbay::ProviderCache {

// An entry older than this many seconds is never used.
inline constexpr double kMaxAgeSeconds = 86'400;

// One stored item: a FindingItem without its location and date.
struct Item {
  std::string id;
  std::string label;
  std::optional<std::string> detail;
  std::int64_t bytes = 0;
  std::optional<std::string> token;

  bool operator==(const Item&) const = default;
};

// The content of one cache file.
struct Entry {
  std::string fingerprint;  // of the tool's folders when the items were computed
  Date date{};              // when the entry was written
  std::vector<Item> items;  // in the order they were saved

  bool operator==(const Entry&) const = default;
};

// The folder of the cache files: AppSupport::directory()/"provider-cache". Only names it.
std::filesystem::path directory();

// The file of `key` in directory(): the key with every "/" written "_", then ".json".
// Nothing when the rewritten key is not one plain file-name component (empty, "." or "..",
// control characters), so no key can name a file outside the folder.
std::optional<std::filesystem::path> fileFor(std::string_view key);

// The lowercase hexadecimal SHA-256 (64 digits) over the listings of `paths`, taken in
// sorted order, down to `depth` levels. Reads only folder listings and entry metadata;
// never fails (a folder that cannot be listed still contributes a line of its own).
std::string fingerprint(const std::vector<std::string>& paths, int depth);

// Feeds the listing of `folder` (at `level`, 1 for a given path) into `hasher`: one line
// per entry, "path|size|mtime seconds|file type bits", descending into sub-folders while
// level < depth. A folder that cannot be listed feeds "∅" followed by its path.
void hashListing(const std::string& folder, int level, int depth, platform::Sha256& hasher);

// The stored items of `key` as FindingItems (no url, no date), when the entry's fingerprint
// equals `fingerprint` and it was written less than kMaxAgeSeconds before `now` (an entry
// dated after `now` counts as fresh). An entry with no items is a hit with no items.
// Nothing on a miss: no file, an unreadable or undecodable one, another fingerprint, too
// old. A miss leaves the file as it is.
std::optional<std::vector<FindingItem>> load(std::string_view key, const std::string& fingerprint,
                                             Date now);

// Stores `items` (id, label, detail, bytes, token) under `key` with `fingerprint` and `now`,
// creating the folder when needed, replacing the file atomically. Failures are ignored.
void save(std::string_view key, const std::string& fingerprint,
          const std::vector<FindingItem>& items, Date now);

// Deletes the file of `key`. A missing file or a failure is ignored.
void invalidate(std::string_view key);

// The compact JSON text of an entry: {"date","fingerprint","items"}, date as seconds since
// 2001, "detail" and "token" left out when absent, every "/" written "\/" like the other
// stores. Nothing when a text is not valid UTF-8 (it could not be read back unchanged).
std::optional<std::string> encode(const Entry& entry);

// An entry from its JSON text; nothing when the text is not JSON, a required key is
// missing or a value has the wrong type. Unknown keys are ignored; a null optional is absent;
// "/" and "\/" read alike.
std::optional<Entry> decode(std::string_view text);

}  // namespace quillbay::ProviderCache
