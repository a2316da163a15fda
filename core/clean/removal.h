// How a clean takes one item off the disk: emptying an item around the paths that must be
// kept, removing one item by a removal method (to the Trash through the shared trash log, or
// outright), and deleting outright with a repair of folder permissions. No state of its own:
// every function is thread-safe as far as the file system and the trash log are. The safety
// guard is asked by the callers, before they call in here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/scan/recipe.h"

namespace quillbay::Removal {

// Device and inode of an entry, read without following a final symbolic link.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What a removal left in place on purpose: mount points found inside a deleted tree, each
// kept with its contents (a removal never crosses into another file system).
struct Outcome {
  std::vector<std::filesystem::path> keptMounts;
};

// Removes `item` by `method`, sparing the entries of `keep` (absolute paths) that lie
// strictly inside it: with none inside, the whole item goes (removeItem). Otherwise the item
// is emptied around them, one entry at a time in name order: a kept entry stays, an entry on
// the way to a kept path is emptied the same way, every other entry goes by removeItem; the
// item itself stays. Throws the first error (std::filesystem::filesystem_error); entries
// removed before it stay removed. A failed listing (also of an item that is not a folder, or
// that is a symbolic link, which is never listed through) throws before anything is removed.
// A kept path equal to the item's own path protects nothing.
// `expected`, when given, is the identity the caller judged: an item that is no longer that
// entry is not touched and fails.
Outcome remove(const std::filesystem::path& item, RemovalMethod method,
               const std::set<std::string>& keep,
               std::optional<FileIdentity> expected = std::nullopt);

// Removes one item by `method`. trash: TrashLog::shared()->trash(item); when that throws,
// its error is dropped and TrashLog::shared()->moveToTrash({item}) is tried, whose error is
// thrown. delete_: deleteItem(item). Every move to the Trash is recorded in the trash log.
Outcome removeItem(const std::filesystem::path& item, RemovalMethod method);

// Removes a file or a folder tree outright (a symbolic link as itself). When that fails and
// the item is not a symbolic link, gives the item and every folder below it owner read,
// write and search permission (links are not followed) and removes it once more, throwing
// that second error (std::filesystem::filesystem_error). A symbolic link whose removal fails
// throws the first error and nothing is changed. An item that is already gone, or that
// disappears between the attempts, is not an error.
Outcome deleteItem(const std::filesystem::path& item);

// Adds owner read, write and search permission to the folder at `path` (a final link is
// not followed), keeping its other mode bits. Anything that is not a folder, or cannot be
// read, is left alone. Never fails.
void makeWritable(const std::string& path);

}  // namespace quillbay::Removal
