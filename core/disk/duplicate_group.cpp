/*
 * Derives a group's reclaimable bytes, clone flag and display name afresh from its list of copies
 * on each call.
 */
#include "core/disk/duplicate_group.h"

#include <algorithm>

#include "core/platform/path_text.h"

namespace quillbay {

std::int64_t DuplicateGroup::reclaimable() const {
  std::int64_t freed = 0, largest = 0;
  bool anyKeepsItsBlocks = false;
  for (const DuplicateFile& file : files) {
    if (!file.freesSpace()) {
      anyKeepsItsBlocks = true;
      continue;
    }
    // Block rounding can make a 5-byte file occupy 4096 bytes; the clamp counts 5.
    const std::int64_t bytes =
        file.allocated ? std::clamp<std::int64_t>(*file.allocated, 0, size) : size;
    freed += bytes;
    largest = std::max(largest, bytes);
  }
  // A copy that keeps its blocks can be the one that stays, so nothing is subtracted then;
  // otherwise copies of 10, 10 and 4 bytes give 24 - 10 = 14.
  if (!anyKeepsItsBlocks) freed -= largest;
  return std::max<std::int64_t>(0, freed);
}

bool DuplicateGroup::hasClones() const {
  return std::any_of(files.begin(), files.end(),
                     [](const DuplicateFile& f) { return f.sharesBlocks; });
}

std::string DuplicateGroup::displayName() const {
  if (files.empty()) return "";
  return std::string(platform::lastComponent(files.front().path));
}

}  // namespace quillbay
