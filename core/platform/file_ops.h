// The by-path file operations the core makes outside the descriptor-relative walks of
// removal and sizing: opening a file to read, creating a new file, opening a log to append
// to, syncing a folder and removing a file. Thread-safe.
#pragma once

#include <sys/types.h>

#include <filesystem>

#include "core/platform/unique_fd.h"

namespace quillbay::platform {

// Opens the file read-only. Non-blocking, so a FIFO in the file's place cannot hang the
// reader; never becomes the controlling terminal. Invalid (errno set) when it cannot be opened.
UniqueFd openForReading(const std::filesystem::path& path);

// Creates a new file read-write with `mode`. Invalid (errno set) when anything is already at
// the path, a symbolic link included: an existing file is never written to.
UniqueFd createNewFile(const std::filesystem::path& path, mode_t mode);

// Opens the file to append to, creating it (0644) when missing; a final symbolic link is not
// followed. `created` says whether this call made the file. Invalid (errno set) on failure.
UniqueFd openForAppending(const std::filesystem::path& path, bool& created);

// Opens the folder to walk it (read-only). A final symbolic link is not followed, nor is
// something other than a folder opened. Invalid (errno set) on failure.
UniqueFd openFolder(const std::filesystem::path& folder);

// As openFolder for the entry `name` of the open folder `parent`.
UniqueFd openFolderIn(int parent, const char* name);

// Flushes the folder's entries (a new or removed name) to the disk. False when the folder
// cannot be opened or synced.
bool syncFolder(const std::filesystem::path& folder);

// Removes the file (unlink). True when it was removed; false (errno set) otherwise, ENOENT
// when nothing was there.
bool removeFile(const std::filesystem::path& path);

}  // namespace quillbay::platform
