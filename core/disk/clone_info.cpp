/*
 * Puts the question to an installed fake first and to the platform's extent check only without
 * one.
 */
#include "core/disk/clone_info.h"

#include "core/platform/seam.h"
#include "core/platform/shared_extents.h"

namespace quillbay::CloneInfo {

bool sharesBlocks(const std::filesystem::path& path) {
  if (Source* fake = platform::ScopedSeam<Source>::installed()) return fake->sharesBlocks(path);
  return platform::hasSharedExtents(path);
}

}  // namespace quillbay::CloneInfo
