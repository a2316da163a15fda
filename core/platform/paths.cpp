/*
 * Each folder comes from an environment variable first; dataHome and configHome fall back on
 * homeFolder, which expandTilde uses too. Links are followed by homeFolder and resolvedPath, while
 * normalized folds ".." in the text alone.
 */
#include "core/platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace quillbay::platform {
namespace fs = std::filesystem;

namespace {

// An unset variable and one set to nothing both come back as "", so callers test only for empty.
std::string envOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Stops at one character: "///" ends as "/", and "" stays empty.
fs::path stripTrailingSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return fs::path(s);
}

// The folder with its symbolic links resolved; unchanged when it cannot be resolved.
fs::path physical(const std::string& folder) {
  char* real = ::realpath(folder.c_str(), nullptr);
  if (!real) return stripTrailingSlash(folder);
  std::string resolved(real);
  std::free(real);
  return stripTrailingSlash(resolved);
}

}  // namespace

fs::path homeFolder() {
  std::string home = envOrEmpty("HOME");
  if (!home.empty()) return physical(home);
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it knows no limit. The buffer holds the strings `entry` points to, so it
  // must outlive the use of pw_dir.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  // getpwuid_r also returns 0 when the user has no entry; only a null `result` tells that apart.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
      result->pw_dir && *result->pw_dir) {
    return physical(result->pw_dir);
  }
  return fs::path("/");
}

fs::path dataHome() {
  std::string v = envOrEmpty("XDG_DATA_HOME");
  if (!v.empty() && v.front() == '/') return stripTrailingSlash(v);
  return homeFolder() / ".local" / "share";
}

fs::path configHome() {
  std::string v = envOrEmpty("XDG_CONFIG_HOME");
  if (!v.empty() && v.front() == '/') return stripTrailingSlash(v);
  return homeFolder() / ".config";
}

fs::path tempFolder() {
  std::string v = envOrEmpty("TMPDIR");
  if (!v.empty()) return stripTrailingSlash(v);
  return fs::path("/tmp");
}

std::string expandTilde(std::string_view path) {
  if (path == "~") return homeFolder().string();
  if (path.starts_with("~/")) {
    std::string home = homeFolder().string();
    if (home == "/") home.clear();  // "/" + "/x" would double the slash
    return home + std::string(path.substr(1));
  }
  return std::string(path);
}

std::optional<std::string> resolvedPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string result(resolved);
  ::free(resolved);
  return result;
}

fs::path normalized(const fs::path& p) {
  fs::path abs = p.is_absolute() ? p : fs::current_path() / p;
  // lexically_normal keeps a final slash: "/a/./b/../c/" becomes "/a/c/", which the next step cuts
  // to "/a/c".
  std::string s = abs.lexically_normal().string();
  return stripTrailingSlash(s);
}

}  // namespace quillbay::platform
