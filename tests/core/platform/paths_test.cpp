#include "core/platform/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {

TEST(Paths, FollowHomeAndXdgVariables) {
  test::TempHome home;
  EXPECT_EQ(homeFolder(), home.home());
  EXPECT_EQ(dataHome(), home.home() / ".local/share");
  EXPECT_EQ(configHome(), home.home() / ".config");
  EXPECT_EQ(tempFolder(), home.tmp());

  test::ScopedEnv data("XDG_DATA_HOME", "/srv/data/");
  test::ScopedEnv config("XDG_CONFIG_HOME", "relative/config");  // ignored: not absolute
  EXPECT_EQ(dataHome(), "/srv/data");
  EXPECT_EQ(configHome(), home.home() / ".config");
}

// A home reached through symbolic links is answered by its real folder, so every path
// built from it passes the guard's symbolic-link test; a home that does not exist (yet)
// comes back as given.
TEST(Paths, HomeIsThePhysicalFolder) {
  test::TempHome home;
  std::filesystem::create_directory_symlink(home.home(), home.root() / "link");
  std::filesystem::create_directory_symlink(home.root() / "link", home.root() / "chain");
  struct Case {
    std::string home;
    std::filesystem::path expected;
  };
  const std::vector<Case> cases = {
      {(home.root() / "link").string(), home.home()},
      {(home.root() / "chain").string() + "/", home.home()},
      {(home.root() / "link/../home").string(), home.home()},
      {(home.root() / "missing").string() + "//", home.root() / "missing"},
  };
  for (const Case& c : cases) {
    test::ScopedEnv variable("HOME", c.home);
    EXPECT_EQ(homeFolder(), c.expected) << c.home;
  }
  test::ScopedEnv variable("HOME", (home.root() / "link").string());
  EXPECT_EQ(dataHome(), home.home() / ".local/share");
  EXPECT_EQ(configHome(), home.home() / ".config");
}

TEST(Paths, HomeFallsBackToPasswordDatabase) {
  test::TempHome home;
  test::ScopedEnv unset("HOME", std::nullopt);
  EXPECT_FALSE(homeFolder().empty());
  EXPECT_TRUE(homeFolder().is_absolute());
}

TEST(Paths, NormalizedDropsDotsAndTrailingSlash) {
  EXPECT_EQ(normalized("/a/b/../c/"), "/a/c");
  EXPECT_EQ(normalized("/"), "/");
  EXPECT_EQ(normalized("/a//b/./"), "/a/b");
}

}  // namespace
}  // namespace quillbay::platform
