#include "core/protection/configuration_profiles.h"

#include <sys/stat.h>

#include <optional>

#include "core/platform/file_status.h"
#include "core/platform/folder_listing.h"

namespace quillbay::ProtectionScanner {
namespace fs = std::filesystem;

namespace {

bool isRegularFile(const fs::path& path) {
  const std::optional<struct stat> status = platform::fileStatus(path);
  return status && S_ISREG(status->st_mode);
}

// Adds the file when it is there and no package installed it; `relative` is its path below
// the root, which is how the package database names it.
void addUnowned(const fs::path& root, const std::string& relative,
                const platform::PackageDatabase& packages, std::vector<std::string>& out) {
  const fs::path file = root / relative;
  if (!isRegularFile(file) || packages.owner("/" + relative)) return;
  out.push_back(file.string());
}

}  // namespace

std::vector<std::string> configurationProfiles() {
  return configurationProfiles("/", platform::PackageDatabase("/"));
}

std::vector<std::string> configurationProfiles(const fs::path& systemRoot,
                                               const platform::PackageDatabase& packages) {
  std::vector<std::string> profiles;
  for (std::string_view folder : kManagedPolicyFolders) {
    for (const std::string& name : platform::sortedListNames(systemRoot / folder)) {
      // Editors and package tools leave hidden files beside the real ones.
      if (name.starts_with(".")) continue;
      addUnowned(systemRoot, std::string(folder) + "/" + name, packages, profiles);
    }
  }
  for (std::string_view file : kFirefoxPolicyFiles)
    addUnowned(systemRoot, std::string(file), packages, profiles);
  return profiles;
}

}  // namespace quillbay::ProtectionScanner
