// A checked path acted on without being redirected: the folder holding the entry is opened
// from "/" with no symbolic link followed anywhere on the way, and every look at or change of
// the entry is made relative to that descriptor, so a folder swapped for a link after the
// check cannot send the action elsewhere. Trees are deleted through descriptors and never
// across a mount point. An AnchoredPath has one owner (not thread-safe); the free functions
// are thread-safe. Names are bytes: nothing here converts them.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/unique_fd.h"

namespace quillbay::platform {

// Device and inode of an entry, read without following a final symbolic link.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const struct stat& status);

// Failures throw std::filesystem::filesystem_error carrying the errno: ELOOP for a symbolic
// link on the way, ESTALE for an entry that is no longer the one expected, EBUSY for an item
// that is itself a mount point.
class AnchoredPath {
 public:
  // Opens the folder holding `path` (made absolute and lexically normalised). Throws ELOOP
  // when a folder on the way is a symbolic link, ENOENT or ENOTDIR when one is missing or not
  // a folder, EINVAL for "/" itself, ENOSYS on a kernel without openat2.
  explicit AnchoredPath(const std::filesystem::path& path);

  const std::filesystem::path& path() const { return path_; }
  const std::string& name() const { return name_; }
  // The holding folder's descriptor (O_PATH: good for the *at calls, not for reading).
  int parent() const { return parent_.get(); }

  // The entry's status, no link followed; nothing when it is gone. Throws for any other
  // failure.
  std::optional<struct stat> status() const;

  // Throws ESTALE when `expected` is given and the entry exists but is another one. A gone
  // entry passes (already gone is not an error).
  void requireIdentity(const std::optional<FileIdentity>& expected) const;

  // Opens the entry as a folder for reading: ELOOP for a link, ENOTDIR for anything else that
  // is not a folder, EBUSY when it is a mount point, ESTALE when it is not `expected`.
  UniqueFd openFolder(const std::optional<FileIdentity>& expected = std::nullopt) const;

  // Removes the entry itself as remove(3) does (a file, a link as itself, an empty folder).
  // A gone entry is fine; anything else that fails throws.
  void removeEntry() const;
  // Removes the entry only when it is an empty folder; gone is fine, else throws.
  void removeEmptyFolder() const;

 private:
  std::filesystem::path path_;
  std::string name_;
  UniqueFd parent_;
};

// Deletes the item with everything below it, on the item's own mount only: a mount point met
// below (another file system, or a bind mount of the same one) is left with its contents and
// returned, and the folders above it stay as they cannot be emptied; that is not an error.
// A folder the walk cannot read or change gets owner read, write and search added once and
// the step is tried again; a symbolic link is removed as itself and never repaired. Returns
// the mount points kept. A gone item, or entries vanishing part-way, are fine. Throws the
// first failure that a repair did not cure; ESTALE when the item is not `expected`; EBUSY
// when the item itself is a mount point. Entries removed before a failure stay removed.
std::vector<std::filesystem::path> deleteTree(
    const AnchoredPath& item, const std::optional<FileIdentity>& expected = std::nullopt);

// What a deletion got done, filled in as it goes so it still tells after a failure.
struct TreeDeletion {
  std::vector<std::filesystem::path> keptMounts;   // mount points left with their contents
  std::vector<std::filesystem::path> keptChanged;  // entries modified after the cut-off, left
  // Allocated bytes that left the disk: a file counts when its last link goes, a folder
  // when it is removed.
  std::int64_t freedBytes = 0;
};

// deleteTree as above, adding to `done` as it goes. With `newestSecond`, a file or link
// modified later than that second (seconds since 1970) is left in place and listed in
// `done.keptChanged`, and the folders above it stay as they cannot be emptied.
void deleteTree(const AnchoredPath& item, const std::optional<FileIdentity>& expected,
                std::optional<std::int64_t> newestSecond, TreeDeletion& done);

// Opens the folder at the absolute `path` for the *at calls (O_PATH) with no symbolic link
// followed anywhere on the way (ELOOP). Returns the descriptor, or -1 with errno set.
int openFolderNoLinks(const std::filesystem::path& path);

// Creates the folder at the absolute `path` and its missing parents (mode 0777 less the
// umask, as mkdir -p), each made and then entered relative to its checked parent, with no
// symbolic link followed anywhere on the way: a link met on the way throws ELOOP before
// anything is made through it. Folders already there are fine. Throws
// std::filesystem::filesystem_error with the errno (EINVAL for a relative path).
void createFoldersNoLinks(const std::filesystem::path& path);

// Opens `name`, one entry of the open folder `folder`, with `flags` (O_CLOEXEC added), never
// through a symbolic link (ELOOP) and, with `sameMount`, never onto another mount (EXDEV).
// Returns the descriptor, or -1 with errno set.
int openInside(int folder, const std::string& name, int flags, bool sameMount = true);

// True when `name`, one entry of the open folder `folder` on device `folderDevice` whose
// lstat is `status`, is a mount point: on another device, or a folder (a bind mount of the
// same file system) that cannot be opened without crossing a mount.
bool isMountPointInside(int folder, const std::string& name, const struct stat& status,
                        dev_t folderDevice);

// The names in the open folder `folder` (hidden ones included, "." and ".." left out) in the
// file system's order. Throws the listing's error with `where` as its path.
std::vector<std::string> namesIn(int folder, const std::filesystem::path& where);

// Renames `fromName` in `fromFolder` to `toName` in `toFolder`, never replacing an entry.
// Returns 0, or the errno (EEXIST when something is there).
int renameNoReplace(int fromFolder, const std::string& fromName, int toFolder,
                    const std::string& toName);

// As above for two paths (relative ones taken against the working folder).
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace quillbay::platform
