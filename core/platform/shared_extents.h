// Whether a file's data may be shared with another file: the file system's extent map
// (FS_IOC_FIEMAP) flags an extent as shared after a reflink copy (cp --reflink) or a
// snapshot on btrfs and XFS. Thread-safe.
#pragma once

#include <filesystem>

namespace quillbay::platform {

// True when `path` is a regular file (a final symbolic link is not followed) with at least
// one extent flagged shared. False on file systems without shared extents (ext4, tmpfs), for
// anything that is not a regular file, and on every error.
bool hasSharedExtents(const std::filesystem::path& path);

}  // namespace quillbay::platform
