#include "core/scan/project_folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "core/platform/file_head.h"
#include "core/platform/file_status.h"
#include "core/platform/folder_listing.h"
#include "core/platform/path_text.h"
#include "core/platform/text.h"
#include "core/platform/text_match.h"
#include "core/platform/volumes.h"
#include "core/scan/access.h"
#include "core/scan/path_standardize.h"

namespace quillbay {

namespace {

namespace fs = std::filesystem;

constexpr size_t kHeadBytes = 262144;
constexpr size_t kTranscriptsRead = 3;
constexpr std::string_view kCwdKey = "\"cwd\":\"";

// Outcome of a stat: exists, missing (ENOENT), or unknown (any other error).
enum class Presence { exists, missing, unknown };

Presence presence(const std::string& path) {
  struct stat status {};
  if (platform::fileStatus(path, status)) return Presence::exists;
  return errno == ENOENT ? Presence::missing : Presence::unknown;
}

}  // namespace

std::optional<std::string> projectFolder(const fs::path& folder) {
  std::vector<std::string> transcripts;
  for (const std::string& name : platform::listNames(folder.string())) {
    if (fs::path(name).extension() != ".jsonl") continue;
    transcripts.push_back(name);
    if (transcripts.size() == kTranscriptsRead) break;
  }
  for (const std::string& name : transcripts) {
    const std::optional<std::string> head =
        platform::readTextHead(platform::joined(folder.string(), name), kHeadBytes);
    if (!head) continue;
    if (auto cwd = platform::firstEnclosed(*head, kCwdKey, "\""))
      return platform::replacingAll(std::string(*cwd), "\\/", "/");
  }
  return std::nullopt;
}

bool folderIsGone(std::string_view path, std::string_view home, bool noPrompts) {
  const std::string standardized = standardizePath(path);
  if (!standardized.starts_with('/')) return false;

  if (noPrompts) {
    for (const std::string& folder : Access::promptingFolders(home)) {
      if (platform::isAtOrInside(standardized, folder)) return false;
    }
  }
  for (const std::string& folder : Access::cloudFolders(home)) {
    if (platform::isAtOrInside(standardized, folder)) return false;
  }

  if (presence(standardized) != Presence::missing) return false;

  // A drive that is not plugged in makes its folders look missing.
  if (platform::isOnUnmountedVolume(standardized)) return false;

  std::string candidate = platform::parentOf(standardized);
  while (candidate != "/") {
    const Presence found = presence(candidate);
    if (found == Presence::exists) break;
    if (found == Presence::unknown) return false;
    candidate = platform::parentOf(candidate);
  }

  // Only a parent we can read proves the folder is not merely hidden from us.
  // Raw opendir: the same test a reader of the folder would meet.
  DIR* dir = ::opendir(candidate.c_str());
  if (dir == nullptr) return false;
  ::closedir(dir);
  return true;
}
}  // namespace quillbay
