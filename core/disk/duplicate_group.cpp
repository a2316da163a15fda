#include "core/disk/duplicate_group.h"

#include <algorithm>

#include "core/platform/path_text.h"

namespace quillbay {

std::int64_t DuplicateGroup::reclaimable() const {
  const auto all = static_cast<std::int64_t>(files.size());
  const auto unshared = static_cast<std::int64_t>(std::count_if(
      files.begin(), files.end(), [](const DuplicateFile& f) { return !f.sharesBlocks; }));
  const std::int64_t freed = unshared == all ? unshared - 1 : unshared;
  return size * std::max<std::int64_t>(0, freed);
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
