/*
 * Checks two path functions against exact expected strings: one tidies a path as text, the other
 * also follows links on disk. The link cases build real folders and links in a temporary home, so
 * that object has to exist before a link is made or "~" is expanded. The expected results also
 * settle what happens to a part that can't be resolved: it keeps its own name.
 */
#include "core/scan/path_standardize.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "tests/support/temp_home.h"

namespace quillbay {
namespace {
namespace fs = std::filesystem;

TEST(PathStandardize, LexicalForms) {
  test::TempHome env;
  const std::string home = env.home().string();
  // In an absolute path ".." cancels the name before it and stays once nothing is left to cancel:
  // "/a/b/../../.." drops b, then a, and ends as "/..". A relative path keeps its "..".
  const std::pair<const char*, std::string> cases[] = {
      {"", ""},
      {"/", "/"},
      {"///", "/"},
      {"/a//b/./c/", "/a/b/c"},
      {"/a/b/../c", "/a/c"},
      {"/a/b/../../..", "/.."},
      {"/../a", "/../a"},
      {"/a/../../b/../c", "/../c"},
      {"a/./b/../c/", "a/b/../c"},
      {"./", "."},
      {"~", home},
      {"~/x/../y", home + "/y"},
      {"~ann/x", "~ann/x"},
      {"/a/~/b", "/a/~/b"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(standardizePath(in), out) << in;
}

TEST(PathStandardize, ResolvesLinksAsFarAsThePathExists) {
  test::TempHome env;
  const fs::path real = env.folder("real/sub");
  fs::create_symlink(env.home() / "real", env.home() / "link");
  fs::create_symlink(env.home() / "nowhere", env.home() / "real/dead");
  const std::string home = env.home().string();

  EXPECT_EQ(resolvingSymlinksInPath(home + "/link/sub"), real.string());
  // The part that exists is resolved through the link, and the rest is appended as it stands.
  EXPECT_EQ(resolvingSymlinksInPath(home + "/link/missing/x"), home + "/real/missing/x");
  EXPECT_EQ(resolvingSymlinksInPath(home + "/link/sub/../.."), home);
  // The link dead exists but its target doesn't, so its own name stays in the result.
  EXPECT_EQ(resolvingSymlinksInPath(home + "/link/dead"), home + "/real/dead");
  EXPECT_EQ(resolvingSymlinksInPath(home + "/link//./sub/"), real.string());
  EXPECT_EQ(resolvingSymlinksInPath("/"), "/");
  EXPECT_EQ(resolvingSymlinksInPath("rel/../x"), "rel/../x");
}

TEST(PathStandardize, AHomeOfTheRootGivesNoDoubledSlash) {
  test::TempHome env;
  test::ScopedEnv root("HOME", "/");
  EXPECT_EQ(standardizePath("~"), "/");
  // Joining a home of "/" and "/x" as plain text would give "//x".
  EXPECT_EQ(standardizePath("~/x"), "/x");
  EXPECT_EQ(resolvingSymlinksInPath("~/missing-below-root"), "/missing-below-root");
}

TEST(PathStandardize, ResolvesChainsTheHomeAndLoops) {
  test::TempHome env;
  const fs::path real = env.folder("real/sub");
  fs::create_symlink(env.home() / "real", env.home() / "link");
  fs::create_symlink("link", env.home() / "again");  // relative, to another link
  fs::create_symlink(env.home() / "loop", env.home() / "loop");
  const std::string home = env.home().string();

  // Two hops: again leads to link, which leads to real.
  EXPECT_EQ(resolvingSymlinksInPath(home + "/again/sub"), real.string());
  EXPECT_EQ(resolvingSymlinksInPath("~/link/sub"), real.string());
  EXPECT_EQ(resolvingSymlinksInPath("~"), home);
  // A link that never ends cannot be resolved, so it counts as missing.
  EXPECT_EQ(resolvingSymlinksInPath(home + "/loop/x"), home + "/loop/x");
  EXPECT_EQ(resolvingSymlinksInPath(""), "");
}

}  // namespace
}  // namespace quillbay
