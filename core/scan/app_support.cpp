#include "core/scan/app_support.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "core/platform/paths.h"

namespace quillbay::AppSupport {

namespace fs = std::filesystem;

namespace {

// Renames without ever replacing what is at `to`: a folder created there after our check
// stays as it is. Filesystems without RENAME_NOREPLACE fall back to rename(2), which still
// refuses a non-empty folder.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

fs::path userApplicationSupport() {
  return platform::dataHome();
}

fs::path directory() {
  return userApplicationSupport() / folderName;
}

bool moveLegacyFolder(const fs::path& applicationSupport) {
  const fs::path oldFolder = applicationSupport / legacyFolderName;
  const fs::path newFolder = applicationSupport / folderName;
  std::error_code ec;
  if (!fs::exists(oldFolder, ec)) return false;
  // Anything at the new name, even a dangling link, means the data folder is taken.
  if (fs::exists(fs::symlink_status(newFolder, ec))) return false;
  return renameNoReplace(oldFolder, newFolder);
}

int copyLegacyDefaults(const std::optional<nlohmann::json>& legacy, platform::DefaultsStore& into) {
  const std::string flag(migratedFlag);
  if (into.boolValue(flag)) return 0;
  int copied = 0;
  if (legacy && legacy->is_object()) {
    for (const auto& [key, value] : legacy->items()) {
      if (into.object(key)) continue;
      if (into.set(key, value)) ++copied;
    }
  }
  into.set(flag, true);
  return copied;
}

void migrateIfNeeded(platform::DefaultsStore into) {
  moveLegacyFolder(userApplicationSupport());
  platform::DefaultsStore legacy{std::string(legacyDefaultsDomain)};
  copyLegacyDefaults(legacy.persistentDomain(), into);
}

}  // namespace quillbay::AppSupport
