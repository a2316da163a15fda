/*
 * Checks the two ways to list the names in a folder: one tells a failure from an empty folder, the
 * other gives an empty list for both. The cases cover hidden names, links, names that are not
 * UTF-8, paths that cannot be listed and a folder without read permission.
 */
#include "core/platform/folder_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/forked_child.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// A folder is read in no fixed order, so both sides are sorted before they are compared.
Names sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FolderListingTest, ListsEveryNameOnceHiddenOnesAndLinksIncluded) {
  test::TempHome env;
  env.file("f/plain", "x");
  env.file("f/.hidden", "x");
  env.folder("f/sub/deeper");
  // The dangling link must be listed too, which shows that entries are not dropped for lacking a
  // target.
  fs::create_symlink(env.home() / "nowhere", env.home() / "f/dangling");
  fs::create_symlink(env.home() / "f/sub", env.home() / "f/to-sub");
  env.file("f/naïve \xff name", "x");  // a name need not be UTF-8

  const auto names = platform::tryListNames(env.home() / "f");
  ASSERT_TRUE(names.has_value());
  // Only the folder's own entries, never what lies below them.
  EXPECT_EQ(sorted(*names),
            (Names{".hidden", "dangling", "naïve \xff name", "plain", "sub", "to-sub"}));
  // On success both functions must give the same names.
  EXPECT_EQ(sorted(platform::listNames(env.home() / "f")), sorted(*names));
}

TEST(FolderListingTest, AnEmptyFolderIsAnEmptyList) {
  test::TempHome env;
  const auto names = platform::tryListNames(env.folder("empty"));
  ASSERT_TRUE(names.has_value());
  EXPECT_TRUE(names->empty());
}

TEST(FolderListingTest, WhatCannotBeListedIsNothingOrAnEmptyList) {
  test::TempHome env;
  const fs::path file = env.file("plain", "x");
  const fs::path missing = env.path("missing");
  fs::create_symlink(env.home() / "nowhere", env.home() / "dangling");
  // A plain file, a missing path, a link to nowhere and a path below a plain file fail for
  // different reasons but look the same to the caller.
  for (const fs::path& path : {file, missing, env.path("dangling"), env.path("plain/below")}) {
    EXPECT_FALSE(platform::tryListNames(path).has_value()) << path;
    EXPECT_TRUE(platform::listNames(path).empty()) << path;
  }
}

TEST(FolderListingTest, ALinkToAFolderListsTheFolder) {
  test::TempHome env;
  env.file("real/one", "1");
  fs::create_symlink(env.home() / "real", env.home() / "link");
  EXPECT_EQ(platform::tryListNames(env.home() / "link"), Names{"one"});
}

// Root lists every folder, so the unreadable folder is read by a child that became nobody.
TEST(FolderListingTest, AnUnreadableFolderIsNothing) {
  test::TempHome env;
  const fs::path locked = env.folder("locked");
  env.file("locked/inside", "x");
  const int code = test::runUnprivileged(env.root(), [&]() -> int {
    // Execute permission without read lets a process pass through the folder but not list it.
    fs::permissions(locked, fs::perms::owner_exec);
    CHILD_CHECK(!platform::tryListNames(locked).has_value());
    CHILD_CHECK(platform::listNames(locked).empty());
    return 0;
  });
  fs::permissions(locked, fs::perms::owner_all);  // so the tree can be removed
  if (code == test::kPrivilegesNotDropped) GTEST_SKIP() << "could not drop privileges here";
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace quillbay
