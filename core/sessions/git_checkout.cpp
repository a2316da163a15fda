#include "core/sessions/git_checkout.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/platform/atomic_file.h"
#include "core/platform/file_status.h"
#include "core/platform/key_file.h"
#include "core/platform/path_text.h"
#include "core/platform/paths.h"
#include "core/platform/text.h"

namespace quillbay::GitCheckout {

namespace {

// Git's own files are tiny; anything larger (or a link into /proc that never ends) is not
// one of them and is read no further than the cap.
std::optional<std::string> readSmall(const std::string& path) {
  return platform::readFile(path, nullptr, platform::kGitFileCap);
}

// True when something is at `path` (links followed): a file there that cannot be read is
// one git would stop at, not one that is missing.
bool somethingAt(const std::string& path) {
  struct stat st {};
  return platform::fileStatus(path, st);
}

bool isFolder(const std::string& path) {
  struct stat st {};
  return platform::fileStatus(path, st) && S_ISDIR(st.st_mode);
}

// A path a git file names, relative ones taken against `base`.
std::string against(const std::string& base, std::string_view named) {
  if (named.starts_with('/')) return std::string(named);
  return platform::joined(base, named);
}

bool isObjectId(std::string_view text) {
  if (text.size() != 40 && text.size() != 64) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// HEAD as git accepts it: a link into "refs/", "ref: refs/…", or a detached object id.
bool validHead(const std::string& gitFolder) {
  const std::string head = platform::joined(gitFolder, "HEAD");
  struct stat st {};
  if (!platform::linkStatus(head, st)) return false;
  if (S_ISLNK(st.st_mode)) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(head, error).string();
    return !error && target.starts_with("refs/");
  }
  std::optional<std::string> text = readSmall(head);
  if (!text) return false;
  std::string_view value = platform::trimmedView(*text);
  if (value.starts_with("ref:")) {
    value.remove_prefix(4);
    return platform::trimmedView(value).starts_with("refs/");
  }
  return isObjectId(value);
}

// The folder "commondir" names, else the git folder itself; nothing when "commondir" is
// there but cannot be read.
std::optional<std::string> commonOf(const std::string& gitFolder) {
  const std::string file = platform::joined(gitFolder, "commondir");
  std::optional<std::string> text = readSmall(file);
  if (!text) {
    if (somethingAt(file)) return std::nullopt;
    return gitFolder;
  }
  std::string_view named = platform::trimmedView(*text);
  if (named.empty()) return gitFolder;
  return against(gitFolder, named);
}

bool isGitFolder(const std::string& folder) {
  if (!validHead(folder)) return false;
  const std::optional<std::string> common = commonOf(folder);
  return common && isFolder(platform::joined(*common, "objects")) &&
         isFolder(platform::joined(*common, "refs"));
}

// core.bare of the repository's configuration (only the plain "[core]" section is read);
// nothing when the configuration is there but cannot be read (git stops there too).
std::optional<bool> configuredBare(const std::string& commonFolder) {
  const std::string file = platform::joined(commonFolder, "config");
  std::optional<std::string> text = readSmall(file);
  if (!text) {
    if (somethingAt(file)) return std::nullopt;
    return false;
  }
  bool bare = false;
  for (const platform::KeyFileEntry& entry :
       platform::parseKeyFile(*text, platform::KeyFileSyntax::gitConfig)) {
    // Git's section and key names go in any case; "[core \"x\"]" is a subsection, not core.
    if (platform::lowercased(entry.group) != "core" || platform::lowercased(entry.key) != "bare")
      continue;
    const std::string value = platform::lowercased(entry.value);
    bare = value == "true" || value == "yes" || value == "on" || value == "1";
  }
  return bare;
}

enum class Found { none, place, refused };

// What `folder`'s ".git" says: a working tree here, nothing, or a ".git" file git refuses.
Found lookAt(const std::string& folder, Place& place) {
  const std::string dotGit = platform::joined(folder, ".git");
  struct stat st {};
  if (!platform::fileStatus(dotGit, st)) return Found::none;
  std::string gitFolder;
  if (S_ISREG(st.st_mode)) {
    std::optional<std::string> text = readSmall(dotGit);
    if (!text || !text->starts_with("gitdir:")) return Found::refused;
    std::string_view named = platform::trimmedView(std::string_view(*text).substr(7));
    if (named.empty()) return Found::refused;
    gitFolder = against(folder, named);
    if (!isGitFolder(gitFolder)) return Found::refused;
  } else if (S_ISDIR(st.st_mode) && isGitFolder(dotGit)) {
    gitFolder = dotGit;
  } else {
    return Found::none;
  }
  const std::optional<std::string> named = commonOf(gitFolder);
  std::optional<std::string> common = named ? platform::resolvedPath(*named) : std::nullopt;
  if (!common) return Found::refused;
  const std::optional<bool> bare = configuredBare(*common);
  if (!bare || *bare) return Found::refused;
  place = {folder, *common};
  return Found::place;
}

}  // namespace

std::optional<Place> locate(std::string_view folder) {
  // git -C "" stays where it is.
  std::optional<std::string> start =
      platform::resolvedPath(folder.empty() ? "." : std::string(folder));
  struct stat st {};
  if (!start || !platform::fileStatus(*start, st) || !S_ISDIR(st.st_mode)) return std::nullopt;
  const dev_t device = st.st_dev;
  for (std::string current = *start;;) {
    Place place;
    switch (lookAt(current, place)) {
      case Found::place:
        return place;
      case Found::refused:
        return std::nullopt;
      case Found::none:
        break;
    }
    // A bare repository, or a folder inside a git folder: no working tree.
    if (isGitFolder(current)) return std::nullopt;
    if (current == "/") return std::nullopt;
    const std::string parent = platform::parentOf(current);
    // Like git, the search stops at the edge of the file system it started on.
    if (!platform::fileStatus(parent, st) || st.st_dev != device) return std::nullopt;
    current = parent.empty() ? "/" : parent;
  }
}

}  // namespace quillbay::GitCheckout
