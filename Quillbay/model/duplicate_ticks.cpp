/*
 * Works out ticks and their bytes on copies of the selection, which the caller stores back.
 */
#include "Quillbay/model/duplicate_ticks.h"

#include <algorithm>
#include <utility>

namespace quillbay {

std::int64_t selectedDuplicateBytes(const std::vector<DuplicateGroup>& groups,
                                    const std::set<std::string>& selection) {
  std::int64_t bytes = 0;
  for (const DuplicateGroup& group : groups) {
    // In a group of 10 MB files with three ticked, one of them a clone, two count and the group
    // adds 20 MB.
    const auto ticked = std::count_if(
        group.files.begin(), group.files.end(),
        [&](const auto& file) { return file.freesSpace() && selection.contains(file.path); });
    bytes += group.size * static_cast<std::int64_t>(ticked);
  }
  return bytes;
}

std::set<std::string> keepOldest(const std::vector<DuplicateFile>& files,
                                 std::set<std::string> selection) {
  if (files.empty()) return selection;
  for (std::size_t i = 1; i < files.size(); ++i) selection.insert(files[i].path);
  // Unticked last, so the first copy stays even if it was ticked before. Ticks on paths outside
  // these files are kept.
  selection.erase(files.front().path);
  return selection;
}

std::set<std::string> keepOldestOfEveryGroup(const std::vector<DuplicateGroup>& groups,
                                             std::set<std::string> selection) {
  for (const DuplicateGroup& group : groups)
    selection = keepOldest(group.files, std::move(selection));
  return selection;
}

std::set<std::string> toggledCopy(const std::string& path, std::set<std::string> selection) {
  // erase() returns 0 when the path wasn't ticked, and only then is it added.
  if (!selection.erase(path)) selection.insert(path);
  return selection;
}

}  // namespace quillbay
