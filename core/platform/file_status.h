// Reading a file's status (lstat/stat) as a value, for the many places that only ask
// "what is there now?". Thread-safe.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quillbay::platform {

// The status of whatever is at `path`, a final symbolic link itself (lstat). Nothing when
// nothing is there or it cannot be read; errno then says why.
std::optional<struct stat> linkStatus(const std::filesystem::path& path);

// The status of what `path` leads to, symbolic links followed (stat). Nothing when it leads
// nowhere or cannot be read; errno then says why.
std::optional<struct stat> fileStatus(const std::filesystem::path& path);

// As above, into `status`: true when it was read, false (errno set) when not.
bool linkStatus(const std::filesystem::path& path, struct stat& status);
bool fileStatus(const std::filesystem::path& path, struct stat& status);

// The bytes a status says the file takes on disk: st_blocks counts 512-byte units whatever
// the file system's block size.
inline std::int64_t allocatedBytes(const struct stat& status) {
  return static_cast<std::int64_t>(status.st_blocks) * 512;
}

}  // namespace quillbay::platform
