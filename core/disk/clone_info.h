// The one file-system question about clones: may this file share its data blocks with
// another file (a copy-on-write clone, whose removal frees nothing)? Answered by the file
// system's extent map, or by a fake a test installs with ScopedSeam<CloneInfo::Source>.
// Thread-safe.
#pragma once

#include <filesystem>

namespace quillbay::CloneInfo {

// The seam in front of the question. Implementations must be safe to call from several
// threads at once.
class Source {
 public:
  virtual ~Source() = default;
  virtual bool sharesBlocks(const std::filesystem::path& path) = 0;
};

// True when the file may share blocks with another file; false on a file system that has no
// shared extents, for a symbolic link (never followed) and on every error.
bool sharesBlocks(const std::filesystem::path& path);

}  // namespace quillbay::CloneInfo
