/*
 * Isolates a test from the real user's files by building a temporary tree and pointing environment
 * variables into it. Old values are captured before the first change and put back on destruction,
 * with an unset variable kept distinct from an empty one. Relative names are resolved below the
 * temporary home by one function that the file and folder makers share. Objects that change the
 * same variable must be destroyed in reverse order of construction, or an older value is restored
 * too early.
 */
#include "tests/support/temp_home.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace quillbay::test {
namespace fs = std::filesystem;

namespace {

std::optional<std::string> getEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

void putEnv(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    setenv(name.c_str(), value->c_str(), 1);
  else
    unsetenv(name.c_str());
}

// Makes the name relative, because joining a path with an absolute one would discard home_. "~/a",
// "/a" and "~//a" all become "a", while a lone "~" stays and names an entry called "~".
std::string_view stripTilde(std::string_view relative) {
  if (relative.starts_with("~/")) relative.remove_prefix(2);
  while (relative.starts_with("/")) relative.remove_prefix(1);
  return relative;
}

}  // namespace

TempHome::TempHome() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillbay-test-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  // Resolves symbolic links in the base folder, so these paths match ones that the tested code has
  // canonicalised.
  root_ = fs::canonical(pattern);
  home_ = root_ / "home";
  tmp_ = root_ / "tmp";
  fs::create_directories(home_);
  fs::create_directories(tmp_);
  for (const char* name :
       {"HOME", "TMPDIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_DIRS",
        "CLAUDE_CONFIG_DIR", "CODEX_HOME", "FLATPAK_USER_DIR", "FLATPAK_SYSTEM_DIR"})
    saved_[name] = getEnv(name);
  // From here on the environment differs from the saved copy, so each variable changed below must
  // also be in the list above.
  putEnv("HOME", home_.string());
  putEnv("TMPDIR", tmp_.string());
  putEnv("XDG_DATA_HOME", std::nullopt);
  putEnv("XDG_CONFIG_HOME", std::nullopt);
  putEnv("XDG_CACHE_HOME", std::nullopt);
  putEnv("XDG_CONFIG_DIRS", std::nullopt);
  putEnv("CLAUDE_CONFIG_DIR", std::nullopt);
  putEnv("CODEX_HOME", std::nullopt);
  // The machine's own Flatpak applications must not show up in a test's inventory.
  putEnv("FLATPAK_USER_DIR", std::nullopt);
  putEnv("FLATPAK_SYSTEM_DIR", (root_ / "flatpak-system").string());
}

TempHome::~TempHome() {
  // A variable saved as nullopt is unset again, not set to an empty string.
  for (const auto& [name, value] : saved_) putEnv(name, value);
  std::error_code ec;
  // Make everything removable again (tests may have taken permissions away).
  for (auto it = fs::recursive_directory_iterator(
           root_, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // is_directory follows links, so without the second test a link to a folder outside the tree
    // would have its target's permissions changed. Access is added before the iterator advances,
    // which lets it descend into a folder that was closed.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  // The walk yields the entries below root_ but not root_ itself.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root_, ec);
}

fs::path TempHome::path(std::string_view relative) const {
  return home_ / std::string(stripTilde(relative));
}

fs::path TempHome::file(std::string_view relative, std::string_view contents) {
  fs::path p = path(relative);
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << contents;
  return p;
}

fs::path TempHome::folder(std::string_view relative) {
  fs::path p = path(relative);
  fs::create_directories(p);
  return p;
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value)
    : name_(name), old_(getEnv(name)) {
  // old_ was read in the initializer list, so this write cannot overwrite the value to be
  // restored.
  putEnv(name_, value);
}

ScopedEnv::~ScopedEnv() {
  putEnv(name_, old_);
}

SystemTmp::SystemTmp() : tmpdir_("TMPDIR", std::nullopt) {}

SystemTmp::~SystemTmp() {
  std::error_code ec;
  // This body runs before the members are destroyed, so the entries are gone before tmpdir_
  // restores TMPDIR.
  for (const fs::path& made : made_) fs::remove_all(made, ec);
}

fs::path SystemTmp::folder(std::string_view prefix) {
  std::string pattern = "/tmp/" + std::string(prefix) + "XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  made_.emplace_back(pattern);
  return made_.back();
}

fs::path SystemTmp::file(std::string_view prefix, std::string_view contents) {
  std::string pattern = "/tmp/" + std::string(prefix) + "XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  ::close(fd);
  // Recorded before the contents are written, so the file is removed even if a later step throws.
  made_.emplace_back(pattern);
  // The temporary stream closes at the end of this statement, so the contents are written out
  // before the path is returned.
  std::ofstream(pattern, std::ios::binary | std::ios::trunc) << contents;
  return made_.back();
}

}  // namespace quillbay::test
