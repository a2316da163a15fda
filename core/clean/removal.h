// How a clean takes one item off the disk: emptying an item around the paths that must be
// kept, removing one item by a removal method (to the Trash through the shared trash log, or
// outright), and deleting outright with a repair of folder permissions. No state of its own:
// every function is thread-safe as far as the file system and the trash log are. The safety
// guard is asked by the callers, before they call in here; what they judged is then reached
// without following any symbolic link (platform::AnchoredPath), so it cannot be redirected.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/platform/anchored_path.h"
#include "core/vocabulary/recipe.h"

namespace quillbay::Removal {

// Device and inode of an entry, read without following a final symbolic link.
using FileIdentity = platform::FileIdentity;

// What a removal did: the mount points found inside a deleted tree, each kept with its
// contents (a removal never crosses into another file system), the entries left because they
// changed after they were judged, and the bytes deleting freed (moves to the Trash free none).
using Outcome = platform::TreeDeletion;

// What the caller judged of an item: the entry (device and inode) and the newest
// modification it saw in it (whole seconds since 1970). Either may be unknown.
struct Judged {
  std::optional<FileIdentity> entry;
  std::optional<std::int64_t> newestSecond;
};

// remove() held to what was judged, adding to `done` as it goes, so that a removal that
// fails part-way still tells what it removed. Deleting leaves in place every file or link
// modified after judged.newestSecond (Outcome::keptChanged); a move to the Trash takes the
// item whole once it is still judged.entry. Throws as remove() does.
void removeJudged(const std::filesystem::path& item, RemovalMethod method,
                  const std::set<std::string>& keep, const Judged& judged, Outcome& done);

// Removes `item` by `method`, sparing the entries of `keep` (absolute paths) that lie
// strictly inside it: with none inside, the whole item goes (removeItem). Otherwise the item
// is emptied around them, one entry at a time in name order: a kept entry stays, an entry on
// the way to a kept path is emptied the same way, every other entry goes by removeItem; the
// item itself stays. The item is opened and listed without following any symbolic link
// (platform::AnchoredPath), and each entry is removed only while it is still the entry that
// was listed. Throws the first error (std::filesystem::filesystem_error); entries removed
// before it stay removed. A failed listing (also of an item that is not a folder, that is a
// symbolic link, or that sits below one) throws before anything is removed. A kept path
// equal to the item's own path protects nothing.
// `expected`, when given, is the identity the caller judged: an item that is no longer that
// entry is not touched and fails (ESTALE). Returns the mount points kept inside.
Outcome remove(const std::filesystem::path& item, RemovalMethod method,
               const std::set<std::string>& keep,
               std::optional<FileIdentity> expected = std::nullopt);

// Whether `keep` holds a path strictly inside `item`, so that remove() empties the item
// around it instead of removing it whole. Pure.
bool keepsInside(const std::filesystem::path& item, const std::set<std::string>& keep);

// Removes one item by `method`. trash: TrashLog::shared()->trash(item); when that throws,
// its error is dropped and TrashLog::shared()->moveToTrash({item}) is tried, whose error is
// thrown. delete_: deleteItem(item). Every move to the Trash is recorded in the trash log.
// `expected` as for remove.
Outcome removeItem(const std::filesystem::path& item, RemovalMethod method,
                   std::optional<FileIdentity> expected = std::nullopt);

// Removes a file or a folder tree outright (a symbolic link as itself) through
// platform::deleteTree: nothing on the way to the item is followed when it is a symbolic link
// (ELOOP), the walk stays on the item's mount, and folders it cannot read or change get
// owner read, write and search once (links are never repaired). Mount points inside are kept
// with their contents and returned. When the item sat directly in a Trash "files" folder and
// is now gone, its .trashinfo goes too. Throws std::filesystem::filesystem_error: the first
// failure a repair did not cure, ESTALE when the item is not `expected`, EBUSY when the item
// is itself a mount point. An item that is already gone, or that disappears part-way, is not
// an error.
Outcome deleteItem(const std::filesystem::path& item,
                   std::optional<FileIdentity> expected = std::nullopt);

// Adds owner read, write and search permission to the folder at `path` (a final link is
// not followed), keeping its other mode bits. Anything that is not a folder, or cannot be
// read, is left alone. Never fails.
void makeWritable(const std::string& path);

}  // namespace quillbay::Removal
