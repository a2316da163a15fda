/*
 * Walks a file's extent map in batches through FS_IOC_FIEMAP and stops at the first extent flagged
 * shared. Each batch starts where the previous one ended, until the last extent, an empty batch or
 * an error ends the walk with false.
 */
#include "core/platform/shared_extents.h"

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/platform/unique_fd.h"

namespace quillbay::platform {

namespace {

constexpr unsigned kExtentsPerCall = 64;

}  // namespace

bool hasSharedExtents(const std::filesystem::path& path) {
  // O_NONBLOCK: a FIFO put in the file's place must not hang the question.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return false;
  struct stat st {};
  // The type is checked on the open descriptor, so it describes the very file the ioctl asks
  // about.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

  // struct fiemap ends in a flexible array, so room for the extents is added to its size.
  std::vector<std::uint8_t> buffer(sizeof(struct fiemap) +
                                   kExtentsPerCall * sizeof(struct fiemap_extent));
  auto* map = reinterpret_cast<struct fiemap*>(buffer.data());
  std::uint64_t start = 0;
  for (;;) {
    // The buffer is reused, so the previous batch's results and flags are cleared before each
    // request.
    std::memset(buffer.data(), 0, buffer.size());
    map->fm_start = start;
    map->fm_length = FIEMAP_MAX_OFFSET - start;
    map->fm_extent_count = kExtentsPerCall;
    if (::ioctl(fd.get(), FS_IOC_FIEMAP, map) != 0) return false;
    if (map->fm_mapped_extents == 0) return false;
    for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
      const struct fiemap_extent& extent = map->fm_extents[i];
      if (extent.fe_flags & FIEMAP_EXTENT_SHARED) return true;
      if (extent.fe_flags & FIEMAP_EXTENT_LAST) return false;
    }
    const struct fiemap_extent& last = map->fm_extents[map->fm_mapped_extents - 1];
    // An extent at 1048576 with length 4096 makes the next batch start at 1052672.
    const std::uint64_t next = last.fe_logical + last.fe_length;
    if (next <= start) return false;  // no progress: never loop forever
    start = next;
  }
}

}  // namespace quillbay::platform
