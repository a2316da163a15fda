/*
 * Picks the folder that holds the app's data and settings for a launch. A snapshots folder wins
 * over the demo, and a launch with neither falls back to the app support directory. The demo
 * folder is made on first request and remembered for the process, so data and settings paths built
 * on it agree while the environment stays the same.
 */
#include "Quillbay/model/data_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "Quillbay/base/launch_options.h"
#include "core/platform/defaults.h"
#include "core/scan/app_support.h"

namespace quillbay::DataFolder {

namespace {

std::string environmentText(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Whether `folder` is (or now is, made 0700) a real folder of this user's that nobody else
// can enter. Checked as itself, never through a link.
bool privateFolder(const std::filesystem::path& folder) {
  ::mkdir(folder.c_str(), 0700);
  struct stat status {};
  // The chmod comes last, so only a real directory owned by this user is changed: 0755 is
  // tightened to 0700, while 0700 is left alone.
  return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == ::getuid() &&
         ((status.st_mode & 077) == 0 || ::chmod(folder.c_str(), 0700) == 0);
}

// A new folder of our own, made 0700 by mkdtemp in `base`; nothing when it cannot be made.
std::optional<std::filesystem::path> freshFolder(const std::filesystem::path& base) {
  std::string name = (base / "quillbay-demo-XXXXXX").string();
  // mkdtemp replaces the X's inside `name` itself, so afterwards it holds the real path.
  if (!::mkdtemp(name.data())) return std::nullopt;
  return std::filesystem::path(name);
}

std::filesystem::path makeDemoFolder(const std::string& runtime, const std::string& tmp) {
  // The name here is fixed, so later runs find the same folder; the temporary bases below give a
  // new one per call.
  if (!runtime.empty() && std::filesystem::path(runtime).is_absolute()) {
    const auto folder = std::filesystem::path(runtime) / "quillbay-demo";
    if (privateFolder(folder)) return folder;
  }
  for (const std::string& base : {tmp, std::string("/tmp")}) {
    if (base.empty()) continue;
    if (auto folder = freshFolder(base)) return *folder;
  }
  return AppSupport::directory() / "demo";
}

}  // namespace

std::optional<std::filesystem::path> chosen(const LaunchOptions& launch) {
  if (launch.snapshots) return std::filesystem::absolute(*launch.snapshots) / "appdata";
  if (launch.demo) return demoFolder();
  return std::nullopt;
}

std::filesystem::path effective(const LaunchOptions& launch) {
  if (auto folder = chosen(launch)) return *folder;
  return AppSupport::directory();
}

std::filesystem::path demoFolder() {
  static std::mutex lock;
  static std::map<std::pair<std::string, std::string>, std::filesystem::path> made;
  const std::string runtime = environmentText("XDG_RUNTIME_DIR");
  const std::string tmp = environmentText("TMPDIR");
  std::lock_guard guard(lock);
  // The lock is held while the folder is made, otherwise two first callers could each get a
  // different mkdtemp folder.
  auto [entry, added] = made.try_emplace({runtime, tmp});
  if (added) entry->second = makeDemoFolder(runtime, tmp);
  return entry->second;
}

std::filesystem::path demoSettingsFolder() {
  return demoFolder() / "config";
}

std::optional<std::filesystem::path> settingsFolder(const LaunchOptions& launch) {
  // Snapshots alone do not move the settings, only the data.
  if (!launch.demo) return std::nullopt;
  return demoSettingsFolder();
}

bool keepSettingsApart(const LaunchOptions& launch) {
  auto folder = settingsFolder(launch);
  if (!folder) return false;
  platform::DefaultsStore::keepOwnDomainIn(std::move(folder));
  return true;
}

}  // namespace quillbay::DataFolder
