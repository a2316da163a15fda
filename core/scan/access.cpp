/*
 * Turns a home path into lists of folders and tests paths against them. Each list joins the home
 * with the suffixes of one or more fixed tables, and the launch flags decide which tables go into
 * the skip list. The path tests build their list first and then look for a folder in it that holds
 * the path, so an answer depends only on the arguments and those flags.
 */
#include "core/scan/access.h"

#include <algorithm>
#include <array>

#include "core/platform/launch_args.h"
#include "core/platform/path_text.h"

namespace quillbay::Access {

namespace {

constexpr std::array<std::string_view, 19> kProtected{
    "/Library/Containers",
    "/Library/Group Containers",
    "/Library/Mail",
    "/Library/Messages",
    "/Library/Safari",
    "/Library/Calendars",
    "/Library/Reminders",
    "/Library/HomeKit",
    "/Library/Cookies",
    "/Library/Suggestions",
    "/Library/Metadata/CoreSpotlight",
    "/Library/Daemon Containers",
    "/Library/Biome",
    "/Library/IdentityServices",
    "/Library/Application Support/AddressBook",
    "/Library/Application Support/CallHistoryDB",
    "/Library/Application Support/com.apple.TCC",
    "/Library/Accounts",
    "/Library/Autosave Information",
};

constexpr std::array<std::string_view, 5> kPrompting{
    "/Desktop",
    "/Documents",
    "/Downloads",
    "/Library/Mobile Documents",
    "/Pictures/Photos Library.photoslibrary",
};

constexpr std::array<std::string_view, 3> kCloud{
    "/Library/CloudStorage",
    "/Library/Mobile Documents",
    "/Library/GroupContainersAlias",
};

// Joins by plain text, so the separating slash comes from the suffix: "/home/u" gives
// "/home/u/Desktop", while "/home/u/" would give "/home/u//Desktop". It appends without clearing,
// which lets skippedFolders stack several tables in one list.
template <std::size_t N>
void appendUnder(std::vector<std::string>& out, std::string_view home,
                 const std::array<std::string_view, N>& suffixes) {
  for (std::string_view suffix : suffixes) {
    std::string folder(home);
    folder += suffix;
    out.push_back(std::move(folder));
  }
}

bool isAtOrBelowAny(std::string_view path, const std::vector<std::string>& folders) {
  return std::any_of(folders.begin(), folders.end(), [path](const std::string& folder) {
    return platform::isAtOrInside(path, folder);
  });
}

}  // namespace

bool hasFullDiskAccess() {
  return !platform::hasLaunchFlag("--no-fda");
}

bool noPrompts() {
  return platform::hasLaunchFlag("--no-prompts");
}

const std::string& settingsURL() {
  static const std::string url =
      "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles";
  return url;
}

std::vector<std::string> protectedFolders(std::string_view home) {
  std::vector<std::string> out;
  appendUnder(out, home, kProtected);
  return out;
}

std::vector<std::string> promptingFolders(std::string_view home) {
  std::vector<std::string> out;
  appendUnder(out, home, kPrompting);
  return out;
}

std::vector<std::string> cloudFolders(std::string_view home) {
  std::vector<std::string> out;
  appendUnder(out, home, kCloud);
  return out;
}

std::vector<std::string> skippedFolders(std::string_view home) {
  std::vector<std::string> out;
  appendUnder(out, home, kCloud);
  // The list holds 3 folders with Full Disk Access, 22 without it, and 27 when prompts are off as
  // well. In that last case "/Library/Mobile Documents" is in twice, from the cloud and the
  // prompting table, which changes no match.
  if (!hasFullDiskAccess()) {
    appendUnder(out, home, kProtected);
    if (noPrompts()) appendUnder(out, home, kPrompting);
  }
  return out;
}

bool isSkipped(std::string_view path, std::string_view home) {
  return isAtOrBelowAny(path, skippedFolders(home));
}

bool isProtected(std::string_view path, std::string_view home) {
  return isAtOrBelowAny(path, protectedFolders(home));
}

}  // namespace quillbay::Access
