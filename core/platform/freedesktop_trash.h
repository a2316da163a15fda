// The freedesktop.org Trash: moving an item into the Trash of its own file system (the home
// Trash, or $topdir/.Trash/$uid and $topdir/.Trash-$uid elsewhere) together with its
// .trashinfo, putting an item back, and the TrashMover seam every move goes through. Items
// and Trash folders are reached by descriptor without following symbolic links.
// All functions are thread-safe, and safe between processes: a Trash name is reserved by
// creating its .trashinfo exclusively before anything moves.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/anchored_path.h"
#include "core/platform/seam.h"

namespace quillbay::platform {

// Where a moved item now sits.
struct TrashedItem {
  std::filesystem::path inTrash;   // <trash>/files/<name>
  std::filesystem::path infoFile;  // <trash>/info/<name>.trashinfo

  bool operator==(const TrashedItem&) const = default;
};

// A move to the Trash about to happen: the name in the Trash is reserved (its .trashinfo is
// written and flushed) and the item is about to be renamed there.
struct PendingTrashMove {
  std::filesystem::path inTrash;   // <trash>/files/<name>, not yet present
  std::filesystem::path infoFile;  // <trash>/info/<name>.trashinfo, already written
  std::uint64_t device = 0;        // the item's device and inode as opened, no link followed
  std::uint64_t inode = 0;
  std::size_t request = 0;  // in a list of moves, the index of the item it moves
  // The item's allocated bytes from the same look, when it is not a folder (a folder's are
  // its whole tree's, which the mover does not measure).
  std::optional<std::int64_t> bytes;
};

// Called between the reservation and the rename (the trash log makes the move durable
// there). When it throws, nothing moves: the reservation is undone and the error passes on.
// A mover given one leaves flushing to it: the .trashinfo is written but not flushed on its
// own, and whoever makes the move durable repairs a .trashinfo a power cut emptied
// (restoreTrashInfo). One flush a move instead of two.
using BeforeTrashMove = std::function<void(const PendingTrashMove&)>;

// The same for a list of moves: told every reserved move of the list at once, before any of
// them renames. When it throws, nothing of the list moves and every item fails with its error.
using BeforeTrashMoves = std::function<void(const std::vector<PendingTrashMove>&)>;

// Told the index of a list's item just before that item is renamed (a caller's progress).
using EachTrashMove = std::function<void(std::size_t request)>;

// One item of a list to move: `expected`, when given, is the entry the caller judged; an item
// that is no longer that entry fails with ESTALE and does not move.
struct TrashRequest {
  std::filesystem::path item;
  std::optional<FileIdentity> expected;
};

// What became of one item of a list: where it landed (nothing when it moved without a known
// location), or the error that kept it in place.
struct TrashMoveResult {
  std::optional<std::filesystem::path> landed;
  std::exception_ptr error;
};

// The home Trash: dataHome()/"Trash", lexically normalised. Only names the folder.
std::filesystem::path homeTrash();

// Moves `item` (a final symbolic link is moved as itself) into the Trash of its file system.
// The item is reached without following any symbolic link on the way (ELOOP otherwise) and
// renamed relative to its folder's descriptor into the Trash's "files" folder, opened by
// descriptor too. Everything on the home Trash's file system goes to the home Trash (its
// missing folders are made; a part that is a file or a link fails the item, and no other
// Trash is used instead); anything else goes to $topdir/.Trash/$uid (only when $topdir/.Trash
// is a real, sticky folder) or $topdir/.Trash-$uid, $topdir being the mount point of the
// item's file system. The name in the Trash is the item's own bytes, else "name.2",
// "name.3"… Returns where the item and its .trashinfo now are. Throws
// std::filesystem::filesystem_error when the item did not move (missing, a mount point, a
// link on the way, replaced after `before` was told about it (ESTALE), no usable Trash,
// rename failed); then no .trashinfo is left behind. Never copies.
// `before`, when given, runs after the reservation and before the rename.
TrashedItem moveToFreedesktopTrash(const std::filesystem::path& item,
                                   const BeforeTrashMove& before = {});

// Moves a list as moveToFreedesktopTrash moves each item, with the same checks per item (no
// link followed on the way, not a mount point, still the entry reserved for, and `expected`
// when given), but each file system's Trash is found, made and opened once for the whole
// list, and `before` is told every reservation at once: all names are reserved first, then
// `before` runs, then the renames, `each` told before every one. An item whose name is taken
// in "files" meanwhile is retried alone with the next name (`before` told of it alone). One
// result per request, in order; never throws.
std::vector<TrashMoveResult> moveAllToFreedesktopTrash(const std::vector<TrashRequest>& requests,
                                                       const BeforeTrashMoves& before = {},
                                                       const EachTrashMove& each = {});

// The Trash folder (the one holding "files" and "info") when `inTrash` is an absolute,
// normalised path naming an entry directly inside a Trash's real "files" folder: the home
// Trash's, or $topdir/.Trash-$uid/files or $topdir/.Trash/$uid/files of the current user
// where $topdir is a mount point. Nothing for any other path. Reads the file system.
std::optional<std::filesystem::path> trashFolderOf(const std::filesystem::path& inTrash);

// Writes the .trashinfo of `inTrash` again when it is missing or empty (a power cut after a
// move whose .trashinfo was never flushed): Path= names `original` as a move of it into that
// Trash would, DeletionDate= is `when`. A complete .trashinfo is left as it is. Returns true
// when one was written; false when none was needed or `inTrash` is not in a Trash. Never
// throws.
bool restoreTrashInfo(const std::filesystem::path& inTrash, const std::filesystem::path& original,
                      std::time_t when);

// Removes the .trashinfo of `inTrash` when nothing is at `inTrash` any more and the
// .trashinfo's Path= names `original` as a move of it into that Trash writes it: what a put
// back stopped between its rename and its removal of the .trashinfo leaves. Any other
// .trashinfo stays. Returns true when one was removed. Never throws.
bool removeOrphanTrashInfo(const std::filesystem::path& inTrash,
                           const std::filesystem::path& original);

// The .trashinfo that belongs to `inTrash` (<trash>/info/<name>.trashinfo), or nothing when
// trashFolderOf(inTrash) gives nothing. Does not check that the file exists.
std::optional<std::filesystem::path> trashInfoFileFor(const std::filesystem::path& inTrash);

// Renames `inTrash` back to `original` and removes its .trashinfo (a .trashinfo that is
// already gone is fine). Both ends are reached by descriptor: the Trash as moveToFreedesktopTrash
// opens it, the folder holding `original` with no symbolic link followed on the way. Throws
// std::filesystem::filesystem_error: "invalid argument" when `inTrash` does not lie in a
// Trash "files" folder or `original` fails isNormalAbsolutePath, ELOOP for a link on the way
// to `original`, "file exists" when anything (a dangling link too) sits at `original`, else
// the rename's own error; nothing moved in those cases. Does not create the folder that
// holds `original`.
void putBackFromFreedesktopTrash(const std::filesystem::path& inTrash,
                                 const std::filesystem::path& original);

// True for an absolute path in plain form: starts with "/", has at least one component, no
// empty ("//"), "." or ".." component, no trailing "/" and no NUL byte. Pure.
bool isNormalAbsolutePath(std::string_view path);

// A path as the Path= key holds it: every byte other than ASCII letters, digits, "-", "_",
// ".", "~" and "/" written as "%XX" (upper-case hexadecimal).
std::string percentEncodePath(std::string_view path);

// The DeletionDate= value for `when`: local time as "YYYY-MM-DDThh:mm:ss", the current TZ.
std::string deletionDate(std::time_t when);

// The mount point of the file system on device `device` that holds `realPath` (an absolute
// path without symbolic links): the longest matching mount point of /proc/self/mountinfo
// whose device is `device`, else the highest ancestor of `realPath` still on that device.
std::filesystem::path mountPointOf(const std::filesystem::path& realPath, dev_t device);

// The seam in front of the Trash: the trash log moves items through it, tests install a fake.
// Implementations must be safe to call from several threads at once.
class TrashMover {
 public:
  virtual ~TrashMover() = default;
  // The synchronous trash operation: where the item now sits, or nothing when it moved
  // without a known location. Throws std::filesystem::filesystem_error when it did not move.
  // `before` runs once the destination is known and before anything moves (see
  // BeforeTrashMove); a mover that cannot tell the destination in advance must not move.
  virtual std::optional<std::filesystem::path> trashItem(const std::filesystem::path& item,
                                                         const BeforeTrashMove& before) = 0;
  // The recycle operation for the items of a list, one at a time; same contract.
  virtual std::optional<std::filesystem::path> recycle(const std::filesystem::path& item,
                                                       const BeforeTrashMove& before) = 0;
  // The recycle operation for a whole list, one result per request in order (see
  // moveAllToFreedesktopTrash); never throws. By default each item is checked against its
  // `expected` entry and recycled alone, `each` told first and `before` of its move alone.
  virtual std::vector<TrashMoveResult> recycleAll(const std::vector<TrashRequest>& requests,
                                                  const BeforeTrashMoves& before,
                                                  const EachTrashMove& each = {});
};

// The mover a test installed with ScopedSeam<TrashMover>, else the freedesktop mover (its
// operations call moveToFreedesktopTrash, the list one moveAllToFreedesktopTrash).
TrashMover& trashMover();

}  // namespace quillbay::platform
