/*
 * Checks which folders under a home a scan leaves out, and how the launch arguments change that.
 * The folder lists are tested first for a given home, then hasFullDiskAccess and noPrompts against
 * sets of flags, then skippedFolders and isSkipped, which combine the two. The arguments are state
 * shared by the whole process, so a test calls launchWith before it asks anything that depends on
 * them. Lists are compared in order, so moving an entry can break these tests just as dropping one
 * does.
 */
#include "core/scan/access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/platform/launch_args.h"

namespace quillbay {
namespace {

using Strings = std::vector<std::string>;

// Every test sets the launch arguments it needs and puts the process's own back after.
class AccessTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = platform::launchArguments(); }
  void TearDown() override { platform::setLaunchArguments(saved_); }
  // Takes the flags by value, so putting the program name in front changes a copy and the case
  // tables keep their rows intact for the failure messages. launchWith({}) leaves the list
  // {"quillbay"}, the shape of a start without flags.
  static void launchWith(Strings flags) {
    flags.insert(flags.begin(), "quillbay");
    platform::setLaunchArguments(std::move(flags));
  }

 private:
  Strings saved_;
};

TEST_F(AccessTest, FolderListsAppendSuffixesToTheHomeAsGiven) {
  const Strings protectedList = Access::protectedFolders("/Users/me");
  // Ends the test on a wrong size, because the indexed reads below would run past the end of a
  // shorter list.
  ASSERT_EQ(protectedList.size(), 19u);
  EXPECT_EQ(protectedList.front(), "/Users/me/Library/Containers");
  EXPECT_EQ(protectedList[10], "/Users/me/Library/Metadata/CoreSpotlight");
  EXPECT_EQ(protectedList[16], "/Users/me/Library/Application Support/com.apple.TCC");
  EXPECT_EQ(protectedList.back(), "/Users/me/Library/Autosave Information");

  // Library/Mobile Documents is in this list and in the cloud list below, which matters once
  // skippedFolders joins them.
  EXPECT_EQ(Access::promptingFolders("/Users/me"),
            (Strings{"/Users/me/Desktop", "/Users/me/Documents", "/Users/me/Downloads",
                     "/Users/me/Library/Mobile Documents",
                     "/Users/me/Pictures/Photos Library.photoslibrary"}));
  EXPECT_EQ(Access::cloudFolders("/Users/me"),
            (Strings{"/Users/me/Library/CloudStorage", "/Users/me/Library/Mobile Documents",
                     "/Users/me/Library/GroupContainersAlias"}));

  // Plain concatenation: a trailing slash on the home is kept.
  EXPECT_EQ(Access::cloudFolders("/Users/me/").front(), "/Users/me//Library/CloudStorage");
}

TEST_F(AccessTest, FullDiskAccessUnlessNoFdaIsAnExactArgument) {
  struct Case {
    Strings flags;
    bool access;
    bool noPrompts;
  };
  // The fourth row shows that position does not matter and that the two flags are read
  // independently. The last row holds near misses (a flag with a value, one in upper case, one
  // with an extra letter) and must act like no flags at all.
  const Case cases[] = {
      {{}, true, false},
      {{"--no-prompts"}, true, true},
      {{"--no-fda"}, false, false},
      {{"scan", "--no-fda", "--no-prompts"}, false, true},
      {{"--no-fda=1", "--NO-PROMPTS", "--no-fdax"}, true, false},
  };
  for (const Case& c : cases) {
    launchWith(c.flags);
    EXPECT_EQ(Access::hasFullDiskAccess(), c.access) << ::testing::PrintToString(c.flags);
    EXPECT_EQ(Access::noPrompts(), c.noPrompts) << ::testing::PrintToString(c.flags);
  }
}

TEST_F(AccessTest, SkippedFoldersGrowWithoutFullDiskAccess) {
  const std::string home = "/Users/me";
  const Strings cloud = Access::cloudFolders(home);
  const Strings protectedList = Access::protectedFolders(home);
  const Strings prompting = Access::promptingFolders(home);

  launchWith({});
  EXPECT_EQ(Access::skippedFolders(home), cloud);
  // While full disk access is held, --no-prompts adds nothing; the prompting folders come in
  // together with --no-fda.
  launchWith({"--no-prompts"});
  EXPECT_EQ(Access::skippedFolders(home), cloud);

  launchWith({"--no-fda"});
  // Built in the order the result must have: 3 cloud folders, then 19 protected ones, 22 in all.
  Strings expected = cloud;
  expected.insert(expected.end(), protectedList.begin(), protectedList.end());
  EXPECT_EQ(Access::skippedFolders(home).size(), 22u);
  EXPECT_EQ(Access::skippedFolders(home), expected);

  launchWith({"--no-fda", "--no-prompts"});
  // The 5 prompting folders go last, 22 + 5 = 27.
  expected.insert(expected.end(), prompting.begin(), prompting.end());
  const Strings all = Access::skippedFolders(home);
  EXPECT_EQ(all.size(), 27u);
  EXPECT_EQ(all, expected);
  // Joining the lists does not remove duplicates: this folder comes once from the cloud list and
  // once from the prompting list.
  EXPECT_EQ(std::count(all.begin(), all.end(), "/Users/me/Library/Mobile Documents"), 2);
}

TEST_F(AccessTest, IsSkippedMatchesFoldersAndWhatLiesBelowThem) {
  struct Case {
    Strings flags;
    const char* path;
    bool skipped;
  };
  // A path matches when it is a listed folder or continues one after a slash:
  // CloudStorage/Dropbox/a.txt is skipped, while CloudStorageArchive merely shares the letters and
  // is not. Case counts, and a parent such as Library stays in the scan even though folders below
  // it are skipped.
  const Case cases[] = {
      {{}, "/Users/me/Library/CloudStorage", true},
      {{}, "/Users/me/Library/CloudStorage/Dropbox/a.txt", true},
      {{}, "/Users/me/Library/CloudStorageArchive", false},
      {{}, "/users/me/Library/CloudStorage", false},
      {{}, "/Users/me/Library/CloudStorage/", true},
      {{}, "/Users/me/Library", false},
      {{}, "/Users/me/Library/Mail/V10", false},
      {{}, "/Users/me/Library/Mobile Documents/x", true},
      {{"--no-prompts"}, "/Users/me/Desktop", false},
      {{"--no-fda"}, "/Users/me/Library/Mail/V10", true},
      {{"--no-fda"}, "/Users/me/Library/Application Support/AddressBook", true},
      {{"--no-fda"}, "/Users/me/Library/Application Support", false},
      {{"--no-fda"}, "/Users/me/Desktop/notes", false},
      {{"--no-fda", "--no-prompts"}, "/Users/me/Desktop/notes", true},
      {{"--no-fda", "--no-prompts"}, "/Users/me/Pictures/Photos Library.photoslibrary", true},
      {{"--no-fda", "--no-prompts"}, "/Users/me/Pictures", false},
      {{"--no-fda", "--no-prompts"}, "/Users/me/Library/Mobile Documents/x", true},
  };
  for (const Case& c : cases) {
    launchWith(c.flags);
    EXPECT_EQ(Access::isSkipped(c.path, "/Users/me"), c.skipped)
        << c.path << " with " << ::testing::PrintToString(c.flags);
  }
}

TEST_F(AccessTest, IsProtectedIgnoresThePermission) {
  // The answers must be the same with and without the flag: isProtected tells whether a path is on
  // the protected list, not whether it can be read now.
  for (const Strings& flags : {Strings{}, Strings{"--no-fda"}}) {
    launchWith(flags);
    EXPECT_TRUE(Access::isProtected("/Users/me/Library/Safari", "/Users/me"));
    EXPECT_TRUE(Access::isProtected("/Users/me/Library/Safari/History.db", "/Users/me"));
    EXPECT_FALSE(Access::isProtected("/Users/me/Library/SafariX", "/Users/me"));
    // Cloud and prompting folders are on other lists, so they are not protected even where
    // isSkipped would leave them out.
    EXPECT_FALSE(Access::isProtected("/Users/me/Library/CloudStorage", "/Users/me"));
    EXPECT_FALSE(Access::isProtected("/Users/me/Desktop", "/Users/me"));
  }
}

TEST_F(AccessTest, SettingsLinkIsBuiltOnce) {
  EXPECT_EQ(Access::settingsURL(),
            "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles");
  // Equal addresses mean both calls hand out the same string object. A switch to returning by
  // value would not compile here.
  EXPECT_EQ(&Access::settingsURL(), &Access::settingsURL());
}

}  // namespace
}  // namespace quillbay
