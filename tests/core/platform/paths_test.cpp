#include "core/platform/paths.h"

#include <gtest/gtest.h>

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
