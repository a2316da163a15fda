#include "core/scan/safety_guard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

#include "core/platform/file_status.h"
#include "core/platform/linux_locations.h"
#include "core/platform/path_text.h"
#include "core/platform/paths.h"
#include "core/platform/text.h"
#include "core/scan/path_standardize.h"

namespace quillbay {

namespace {

constexpr std::array<const char*, 19> kTooCloseAbsolute = {"/",
                                                           "/System",
                                                           "/Library",
                                                           "/Applications",
                                                           "/Users",
                                                           "/private",
                                                           "/usr",
                                                           "/bin",
                                                           "/sbin",
                                                           "/etc",
                                                           "/var",
                                                           "/opt",
                                                           "/Volumes",
                                                           "/cores",
                                                           "/tmp",
                                                           "/private/var",
                                                           "/private/var/folders",
                                                           "/opt/homebrew",
                                                           "/private/tmp"};

constexpr std::array<const char*, 32> kTooCloseInHome = {"",
                                                         "/Desktop",
                                                         "/Documents",
                                                         "/Downloads",
                                                         "/Library",
                                                         "/Movies",
                                                         "/Music",
                                                         "/Pictures",
                                                         "/Public",
                                                         "/Applications",
                                                         "/Developer",
                                                         "/.Trash",
                                                         "/Library/Caches",
                                                         "/Library/Application Support",
                                                         "/Library/Containers",
                                                         "/Library/Group Containers",
                                                         "/Library/Developer",
                                                         "/Library/Developer/Xcode",
                                                         "/Library/Mobile Documents",
                                                         "/Library/CloudStorage",
                                                         "/Library/Keychains",
                                                         "/.ssh",
                                                         "/.config",
                                                         "/.local",
                                                         "/.cache",
                                                         "/.claude",
                                                         "/.claude/projects",
                                                         "/.codex",
                                                         "/.codex/sessions",
                                                         "/.cursor",
                                                         "/.gemini",
                                                         "/.ollama"};

constexpr std::array<const char*, 7> kProtectedAbsolute = {
    "/System/", "/usr/", "/bin/", "/sbin/", "/private/etc/", "/etc/", "/Library/Apple/"};

constexpr std::array<const char*, 23> kProtectedInHome = {
    "/Library/Keychains/", "/.ssh/", "/.gnupg/", "/Library/Mobile Documents/",
    "/Library/CloudStorage/", "/.secrets/", "/Library/Mail/", "/Library/Messages/",
    "/Library/Photos/", "/Pictures/Photos Library.photoslibrary/",
    // The configuration of coding agents; files end in "/" too, see verdict().
    "/.claude/skills/", "/.claude/agents/", "/.claude/commands/", "/.claude/plugins/",
    "/.claude/settings.json/", "/.claude/CLAUDE.md/", "/.claude/.credentials.json/",
    "/.codex/auth.json/", "/.codex/config.toml/", "/.codex/AGENTS.md/", "/.codex/skills/",
    "/.gemini/settings.json/", "/.cursor/mcp.json/"};

constexpr std::array<const char*, 5> kAllowedAbsolute = {"/Applications/", "/private/var/folders/",
                                                         "/var/folders/", "/private/tmp/", "/tmp/"};

// The system-wide LaunchAgents and LaunchDaemons folders, already in lower case.
constexpr std::array<std::string_view, 2> kStartupFolders = {"/library/launchagents/",
                                                             "/library/launchdaemons/"};

constexpr std::string_view kApplications = "/applications/";

std::vector<std::string> lowerAll(const std::vector<std::string>& list) {
  std::vector<std::string> out;
  out.reserve(list.size());
  for (const std::string& entry : list) out.push_back(platform::lowercased(entry));
  return out;
}

bool hasComponent(std::string_view path, std::string_view name) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == name) return true;
    start = end + 1;
  }
  return false;
}

// The path of a "~/.claude…" or "~/.codex…" entry (given as its suffix after home) in the
// tool's folder when its variable moved that elsewhere; nothing otherwise.
std::optional<std::string> inMovedAgentFolder(std::string_view suffix, const std::string& home) {
  for (std::string_view usual : {std::string_view("/.claude"), std::string_view("/.codex")}) {
    if (!suffix.starts_with(usual)) continue;
    const std::string_view rest = suffix.substr(usual.size());
    if (!rest.empty() && rest.front() != '/') continue;
    const std::string folder =
        usual == "/.claude" ? platform::claudeFolder(home) : platform::codexFolder(home);
    if (folder == home + std::string(usual)) return std::nullopt;
    return standardizePath(folder) + std::string(rest);
  }
  return std::nullopt;
}

size_t countComponents(std::string_view path) {
  size_t count = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '/' && (i == 0 || path[i - 1] == '/')) ++count;
  }
  return count;
}

// The first `count` components of an absolute standardized path, as a path.
std::string leadingComponents(std::string_view path, size_t count) {
  size_t seen = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '/' && (i == 0 || path[i - 1] == '/') && ++seen > count)
      return std::string(path.substr(0, i - 1));
  }
  return std::string(path);
}

}  // namespace

SafetyGuard::SafetyGuard(std::string_view home) : home_(standardizePath(home)) {
  // The home freedesktop Trash stands for "~/.Trash": its "files" folder and the Trash
  // folder itself are as close to the user's data as "~/.Trash" is. The XDG data folder
  // plays the part of "~/Library/Application Support".
  const std::string dataHome = standardizePath(platform::dataHome().string());
  const std::string trash = standardizePath((platform::dataHome() / "Trash").string());

  for (const char* path : kTooCloseAbsolute) tooClose_.emplace_back(path);
  for (const char* suffix : kTooCloseInHome) {
    tooClose_.push_back(home_ + suffix);
    if (std::string_view(suffix) == "/.Trash") {
      tooClose_.push_back(trash);
      tooClose_.push_back(trash + "/files");
    }
    if (std::string_view(suffix) == "/Library/Application Support") tooClose_.push_back(dataHome);
    // Claude Code's and Codex's folders are as close where their variables moved them.
    if (auto moved = inMovedAgentFolder(suffix, home_)) tooClose_.push_back(std::move(*moved));
  }
  for (const char* prefix : kProtectedAbsolute) protected_.emplace_back(prefix);
  for (const char* suffix : kProtectedInHome) {
    protected_.push_back(home_ + suffix);
    if (auto moved = inMovedAgentFolder(suffix, home_)) protected_.push_back(std::move(*moved));
  }
  if (auto moved = inMovedAgentFolder("/.claude/projects/", home_))
    claudeProjectsLower_ = platform::lowercased(*moved);
  // An empty home would make "/" an allowed root and open the whole disk.
  if (!home_.empty()) allowed_.push_back(home_ + "/");
  for (const char* root : kAllowedAbsolute) allowed_.emplace_back(root);

  // $TMPDIR is the user's too, unless it names a folder whose insides are not the user's
  // scratch space (the root, the system's folders, the home folder or one above it).
  const std::string tmp = standardizePath(platform::tempFolder().string());
  const bool holdsHome = home_.empty() || platform::isAtOrInside(home_, tmp);
  if (tmp.starts_with('/') && tmp != "/tmp" && !holdsHome &&
      std::find(tooClose_.begin(), tooClose_.end(), tmp) == tooClose_.end())
    temporary_.push_back(tmp);
  temporary_.emplace_back("/tmp");

  tooCloseLower_ = lowerAll(tooClose_);
  protectedLower_ = lowerAll(protected_);
  allowedLower_ = lowerAll(allowed_);
  temporaryLower_ = lowerAll(temporary_);
}

bool SafetyGuard::inTemporaryFolder(std::string_view lowerPath) const {
  return std::any_of(
      temporaryLower_.begin(), temporaryLower_.end(),
      [&](const std::string& folder) { return platform::isInside(lowerPath, folder); });
}

SafetyGuard::Verdict SafetyGuard::verdict(std::string_view path) const {
  // A NUL byte would cut the path short where the system takes it, so the string the
  // guard judges would not be the path that gets removed.
  if (!path.starts_with('/') || path.find('\0') != std::string_view::npos)
    return Verdict::refused("Not an absolute path");

  const std::string s = standardizePath(path);
  if (s.find("/../") != std::string::npos || s.ends_with("/.."))
    return Verdict::refused("Path escapes its folder");

  const std::string l = platform::lowercased(s);
  if (std::find(tooCloseLower_.begin(), tooCloseLower_.end(), l) != tooCloseLower_.end())
    return Verdict::refused("Protected folder");
  // Removing a temporary folder, or a folder that holds one, takes every program's scratch.
  if (std::any_of(temporaryLower_.begin(), temporaryLower_.end(),
                  [&](const std::string& folder) { return platform::isAtOrInside(folder, l); }))
    return Verdict::refused("Protected folder");

  // With "/" appended, an entry such as ".claude/settings.json/" covers the file itself
  // and anything below a folder of that name.
  const std::string ls = l + "/";
  for (const std::string& prefix : protectedLower_) {
    if (ls.starts_with(prefix)) return Verdict::refused("Inside a protected area");
  }

  const bool inClaudeProjects =
      l.find("/.claude/projects/") != std::string::npos ||
      (!claudeProjectsLower_.empty() && ls.starts_with(claudeProjectsLower_));
  if (inClaudeProjects && hasComponent(l, "memory"))
    return Verdict::refused("Agent memory is never removed");

  const auto startup =
      std::find_if(kStartupFolders.begin(), kStartupFolders.end(),
                   [&](std::string_view folder) { return ls.starts_with(folder); });
  const bool temporary = inTemporaryFolder(l);
  const bool inside =
      startup != kStartupFolders.end() || temporary ||
      std::any_of(allowedLower_.begin(), allowedLower_.end(),
                  [&](const std::string& root) { return ls.starts_with(root) && ls != root; });
  if (!inside) return Verdict::refused("Outside the areas Quillbay may change");

  if (startup != kStartupFolders.end()) {
    // The folder itself ("/Library/LaunchAgents") leaves nothing after the prefix.
    const std::string_view rest =
        l.size() > startup->size() ? std::string_view(l).substr(startup->size()) : "";
    if (rest.ends_with(".plist") && rest.find('/') == std::string_view::npos) return Verdict();
    return Verdict::refused("Only startup .plist files may be removed here");
  }

  if (l.starts_with(kApplications)) {
    const std::string_view rest = std::string_view(l).substr(kApplications.size());
    if (rest.ends_with(".app") && std::count(rest.begin(), rest.end(), '/') <= 1) return Verdict();
    return Verdict::refused("Only whole app bundles may be removed from /Applications");
  }

  // An entry of the temporary folder is as deep as the user's own files get there.
  if (!temporary && countComponents(s) < 3) return Verdict::refused("Too close to the root");
  return Verdict();
}

SafetyGuard::Verdict SafetyGuard::check(const std::filesystem::path& item) const {
  ResolvedFolders once;
  return check(item, once);
}

SafetyGuard::Verdict SafetyGuard::check(const std::filesystem::path& item,
                                        ResolvedFolders& folders) const {
  const std::string path = item.string();
  Verdict pathVerdict = verdict(path);
  if (!pathVerdict.allowed()) return pathVerdict;

  // An allowed path is absolute and not "/", so it has a parent and a last component.
  const std::string_view trimmed = platform::withoutTrailingSlashes(path);
  const std::string parent = platform::parentOf(trimmed);
  const std::string_view last = platform::lastComponent(trimmed);

  std::string real;
  if (last == "." || last == "..") {
    // Such an item is the folder it leads to, so the whole path is resolved.
    real = resolvingSymlinksInPath(trimmed);
  } else {
    auto known = folders.find(parent);
    if (known == folders.end())
      known = folders.emplace(parent, resolvingSymlinksInPath(parent)).first;
    real = known->second;
    if (real != "/") real += '/';
    real += last;
  }
  const std::string resolved = canonical(real);
  const std::string expected = canonical(standardizePath(path));
  if (resolved != expected) {
    return Verdict::refused("Reached through a symbolic link (really " + resolved +
                            ") — skipped to be safe");
  }
  return ownerVerdict(expected);
}

SafetyGuard::Verdict SafetyGuard::verdictAndOwner(std::string_view path) const {
  Verdict pathVerdict = verdict(path);
  if (!pathVerdict.allowed()) return pathVerdict;
  return ownerVerdict(canonical(standardizePath(path)));
}

SafetyGuard::Verdict SafetyGuard::ownerVerdict(const std::string& expected) const {
  // The temporary folder is shared: only the user's own entries there are the user's to
  // remove, whatever lies inside them. A home folder inside it stays the user's.
  if (!home_.empty() && platform::isInside(expected, home_)) return Verdict();
  const std::string lower = platform::lowercased(expected);
  for (std::size_t i = 0; i < temporary_.size(); ++i) {
    if (!platform::isInside(lower, temporaryLower_[i])) continue;
    const std::string entry = leadingComponents(expected, countComponents(temporary_[i]) + 1);
    struct stat status {};
    if (platform::linkStatus(entry, status)) {
      if (status.st_uid != ::geteuid()) return Verdict::refused("Belongs to another user");
    } else if (errno != ENOENT) {
      return Verdict::refused("Belongs to another user");
    }
  }
  return Verdict();
}

std::string SafetyGuard::canonical(std::string_view path) {
  return std::string(path);
}

}  // namespace quillbay
