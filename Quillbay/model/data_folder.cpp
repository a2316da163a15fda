#include "Quillbay/model/data_folder.h"

#include <cstdlib>

#include "core/platform/launch_args.h"
#include "core/scan/app_support.h"

namespace quillbay::DataFolder {

std::optional<std::filesystem::path> chosen() {
  if (auto folder = platform::launchValue("--snapshots")) {
    return std::filesystem::absolute(*folder) / "appdata";
  }
  if (platform::hasLaunchFlag("--demo")) return demoFolder();
  return std::nullopt;
}

std::filesystem::path effective() {
  if (auto folder = chosen()) return *folder;
  return AppSupport::directory();
}

std::filesystem::path demoFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::filesystem::path base = tmp && *tmp ? tmp : "/tmp";
  return base / "quillbay-demo";
}

}  // namespace quillbay::DataFolder
