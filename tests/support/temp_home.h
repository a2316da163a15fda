// A temporary home folder for one test: sets HOME and TMPDIR to fresh folders, clears
// the XDG_* folders, the agents' CLAUDE_CONFIG_DIR and CODEX_HOME and FLATPAK_USER_DIR, points
// FLATPAK_SYSTEM_DIR at systemFlatpak() (not created), and restores all of them (and
// removes the tree) on destruction. Not thread-safe: it changes the process environment.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay::test {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  // The home folder (HOME) and the temporary folder (TMPDIR); both exist.
  const std::filesystem::path& home() const { return home_; }
  const std::filesystem::path& tmp() const { return tmp_; }
  // The folder holding both, removed at the end.
  const std::filesystem::path& root() const { return root_; }
  // The system Flatpak installation the test sees (FLATPAK_SYSTEM_DIR); absent at first.
  std::filesystem::path systemFlatpak() const { return root_ / "flatpak-system"; }

  // Creates a file (and its parent folders) below home with the given contents;
  // returns its absolute path. `relative` may start with "~/".
  std::filesystem::path file(std::string_view relative, std::string_view contents = "");
  // Creates a folder (and parents) below home; returns its absolute path.
  std::filesystem::path folder(std::string_view relative);
  // Absolute path below home without creating anything.
  std::filesystem::path path(std::string_view relative) const;

 private:
  std::filesystem::path root_, home_, tmp_;
  std::map<std::string, std::optional<std::string>> saved_;  // variable -> old value
};

// Sets an environment variable for the lifetime of the object, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The temporary folder most Linux users have: TMPDIR unset, so it is /tmp, shared with every
// other user and program. Entries made here sit directly in /tmp under unique names; they are
// removed, and TMPDIR restored, on destruction. Make it after the TempHome it goes with. Not
// thread-safe: it changes the process environment.
class SystemTmp {
 public:
  SystemTmp();
  ~SystemTmp();
  SystemTmp(const SystemTmp&) = delete;
  SystemTmp& operator=(const SystemTmp&) = delete;

  // A new folder "/tmp/<prefix><six unique characters>"; returns its path.
  std::filesystem::path folder(std::string_view prefix);
  // A new file "/tmp/<prefix><six unique characters>" holding `contents`; returns its path.
  std::filesystem::path file(std::string_view prefix, std::string_view contents = "");

 private:
  ScopedEnv tmpdir_;
  std::vector<std::filesystem::path> made_;
};

}  // namespace quillbay::test
