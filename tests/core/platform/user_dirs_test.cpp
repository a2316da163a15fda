/*
 * Puts a user-dirs.dirs file into a temporary home and checks which folder userDirectory reads out
 * of it for a given key. The table rewrites the same file for one line after another, and the
 * expected folders are built from the home path that is also passed to the lookup. The second test
 * moves the file and leads the lookup to it through XDG_CONFIG_HOME.
 */
#include "core/platform/user_dirs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {

TEST(UserDirs, NamesAFolderOnlyWhenItLiesBelowHome) {
  test::TempHome home;
  const std::string h = home.home().string();
  struct Case {
    std::string line;
    std::optional<std::string> folder;
  };
  // The path is judged after .. is resolved: $HOME/a/../b becomes h/b and counts, while
  // $HOME/../elsewhere ends up outside home and gives nullopt.
  const std::vector<Case> cases = {
      {"XDG_VIDEOS_DIR=\"$HOME/Videos\"", h + "/Videos"},
      {"  XDG_VIDEOS_DIR = \"$HOME/My Films/\"  ", h + "/My Films"},
      {"XDG_VIDEOS_DIR=\"$HOME/Film \\\"Club\\\"\"", h + "/Film \"Club\""},
      {"XDG_VIDEOS_DIR=\"" + h + "/Absolute\"", h + "/Absolute"},
      {"XDG_VIDEOS_DIR=\"$HOME/a/../b\"", h + "/b"},
      {"XDG_VIDEOS_DIR=\"$HOME/\"", std::nullopt},  // turned off
      {"XDG_VIDEOS_DIR=\"$HOME\"", std::nullopt},
      {"XDG_VIDEOS_DIR=\"$HOME/../elsewhere\"", std::nullopt},
      {"XDG_VIDEOS_DIR=\"/srv/videos\"", std::nullopt},
      {"XDG_VIDEOS_DIR=\"Videos\"", std::nullopt},
      {"XDG_VIDEOS_DIR=\"$HOME/unterminated", std::nullopt},
      {"XDG_VIDEOS_DIR=$HOME/Unquoted", std::nullopt},
      {"# XDG_VIDEOS_DIR=\"$HOME/Commented\"", std::nullopt},
      {"XDG_MUSIC_DIR=\"$HOME/Music\"", std::nullopt},  // another key
  };
  for (const Case& c : cases) {
    home.file(".config/user-dirs.dirs", c.line + "\n");
    EXPECT_EQ(userDirectory("XDG_VIDEOS_DIR", h), c.folder) << c.line;
  }
  // The last line with the key wins; without the file there is no answer.
  home.file(".config/user-dirs.dirs",
            "XDG_VIDEOS_DIR=\"$HOME/First\"\nXDG_VIDEOS_DIR=\"$HOME/Second\"\n");
  EXPECT_EQ(userDirectory("XDG_VIDEOS_DIR", h), h + "/Second");
  std::filesystem::remove(home.path(".config/user-dirs.dirs"));
  EXPECT_EQ(userDirectory("XDG_VIDEOS_DIR", h), std::nullopt);
}

TEST(UserDirs, TheFileIsReadFromTheConfigurationFolder) {
  test::TempHome home;
  const std::string h = home.home().string();
  home.file("conf/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
  // The file lies in conf, not in .config, so the lookup can find it only by following this
  // variable.
  test::ScopedEnv config("XDG_CONFIG_HOME", home.path("conf").string());
  EXPECT_EQ(userDirectory("XDG_DESKTOP_DIR", h), h + "/Schreibtisch");
}

}  // namespace
}  // namespace quillbay::platform
