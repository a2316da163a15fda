/*
 * Names the shared data folder and carries over the earlier product's folder and defaults. The two
 * halves of the migration are independent: the defaults are copied whether or not the folder was
 * moved. Running it again is harmless, since an existing new folder blocks the move and the flag
 * stops the copy.
 */
#include "core/scan/app_support.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "core/platform/anchored_path.h"
#include "core/platform/paths.h"

namespace quillbay::AppSupport {

namespace fs = std::filesystem;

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
  return platform::renameNoReplace(oldFolder, newFolder) == 0;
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
  // Set even when there was nothing to copy, so a legacy domain that appears later is not read in.
  // Setting it after the loop means an interrupted copy runs again.
  into.set(flag, true);
  return copied;
}

void migrateIfNeeded(platform::DefaultsStore into) {
  moveLegacyFolder(userApplicationSupport());
  platform::DefaultsStore legacy{std::string(legacyDefaultsDomain)};
  copyLegacyDefaults(legacy.persistentDomain(), into);
}

}  // namespace quillbay::AppSupport
