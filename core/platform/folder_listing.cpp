/*
 * Reads a folder through one directory stream in tryListNames; listNames turns its failure into an
 * empty list, and sortedListNames orders that result.
 */
#include "core/platform/folder_listing.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace quillbay::platform {

std::optional<std::vector<std::string>> tryListNames(const std::filesystem::path& folder,
                                                     int* error) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) {
    if (error) *error = errno;
    return std::nullopt;
  }
  std::vector<std::string> names;
  bool failed = false;
  for (;;) {
    // readdir returns null both at the end and on failure, and leaves errno unchanged at the end,
    // so only a value cleared beforehand tells them apart.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      failed = errno != 0;
      // Copied before closedir, which may overwrite errno.
      if (failed && error) *error = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  if (failed) return std::nullopt;
  return names;
}

std::vector<std::string> listNames(const std::filesystem::path& folder) {
  // From here on a failure looks the same as an empty folder.
  return tryListNames(folder).value_or(std::vector<std::string>{});
}

std::vector<std::string> sortedListNames(const std::filesystem::path& folder) {
  std::vector<std::string> names = listNames(folder);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quillbay::platform
