/*
 * Tests acting on an entry by way of its folder, where links, replaced items and mounts must not
 * lead the work elsewhere. AnchoredPath reaches the folder without following links, and deleteTree
 * removes the entry through it and returns the paths it had to keep. Each test builds a tree in a
 * temporary home, then checks both what went and what had to stay. Failures are compared as codes
 * through codeOf, where an empty code means success. Permission and mount tests run in a child
 * process that answers with its exit code.
 */
#include "core/platform/anchored_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "core/platform/atomic_file.h"
#include "tests/support/file_checks.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {

namespace fs = std::filesystem;
using test::runUnprivileged;
using test::withTmpfs;

// Writes a file and its missing folders; no flush to disk, for the many-file trees.
void put(const fs::path& file, std::string_view content) {
  fs::create_directories(file.parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete when put
  // returns.
  std::ofstream(file, std::ios::binary) << content;
}

TEST(AnchoredPath, NoSymbolicLinkIsFollowedOnTheWay) {
  test::TempHome home;
  home.file("real/inner/file", "f");
  fs::create_symlink(home.path("real"), home.path("link"));
  fs::create_symlink(home.path("real/inner"), home.path("real/inner-link"));
  struct Case {
    fs::path path;
    std::error_code code;
  };
  // The folders above the last entry decide the outcome. In real/inner/file/below a file stands
  // where a folder is needed, and "/" has no entry name below a parent folder.
  for (const auto& [path, code] : std::vector<Case>{
           {home.path("real/inner/file"), {}},
           {home.path("link/inner/file"),
            std::make_error_code(std::errc::too_many_symbolic_link_levels)},
           {home.path("real/inner-link/file"),
            std::make_error_code(std::errc::too_many_symbolic_link_levels)},
           {home.path("missing/file"), std::make_error_code(std::errc::no_such_file_or_directory)},
           {home.path("real/inner/file/below"), std::make_error_code(std::errc::not_a_directory)},
           {"/", std::make_error_code(std::errc::invalid_argument)},
       }) {
    EXPECT_EQ(test::codeOf([&] { AnchoredPath{path}; }), code) << path;
  }
  // The final entry may be a link: it is looked at and acted on as itself.
  AnchoredPath link(home.path("link"));
  ASSERT_TRUE(link.status());
  EXPECT_TRUE(S_ISLNK(link.status()->st_mode));
  link.removeEntry();
  EXPECT_FALSE(fs::exists(fs::symlink_status(home.path("link"))));
  EXPECT_EQ(readFile(home.path("real/inner/file")), "f");
}

TEST(AnchoredPath, IdentityIsCheckedBeforeAnythingIsTouched) {
  test::TempHome home;
  fs::path item = home.file("cache/item", "old");
  AnchoredPath anchored(item);
  // The identity is a record of what carried the name at this moment. The AnchoredPath does not
  // hold on to the item, so later checks look at whatever has the name by then.
  const FileIdentity judged = identityOf(*anchored.status());
  EXPECT_NO_THROW(anchored.requireIdentity(judged));

  // Replaced after the check: refused, and the newcomer stays. (Made before the old one goes,
  // so it cannot reuse its inode.)
  home.file("cache/other", "new");
  fs::rename(home.path("cache/other"), item);
  EXPECT_EQ(test::codeOf([&] { anchored.requireIdentity(judged); }),
            std::error_code(ESTALE, std::generic_category()));
  // deleteTree makes the same comparison itself and refuses before removing anything.
  EXPECT_EQ(test::codeOf([&] { deleteTree(anchored, judged); }),
            std::error_code(ESTALE, std::generic_category()));
  EXPECT_EQ(readFile(item), "new");

  // Gone is not an error.
  fs::remove(item);
  EXPECT_NO_THROW(anchored.requireIdentity(judged));
  EXPECT_TRUE(deleteTree(anchored, judged).empty());
}

TEST(AnchoredPath, OpenFolderRefusesWhatIsNotAPlainFolder) {
  test::TempHome home;
  fs::path folder = home.file("folder/a", "a").parent_path();
  fs::path file = home.file("file", "f");
  fs::create_symlink(folder, home.path("link"));
  EXPECT_EQ(test::namesIn(folder), std::set<std::string>{"a"});
  UniqueFd fd = AnchoredPath(folder).openFolder();
  EXPECT_EQ(platform::namesIn(fd.get(), folder), std::vector<std::string>{"a"});
  // The constructor accepts a link as the last entry, as the first test shows; opening it as a
  // folder does not.
  EXPECT_EQ(test::codeOf([&] { AnchoredPath(home.path("link")).openFolder(); }),
            std::make_error_code(std::errc::too_many_symbolic_link_levels));
  EXPECT_EQ(test::codeOf([&] { AnchoredPath(file).openFolder(); }),
            std::make_error_code(std::errc::not_a_directory));
}

TEST(AnchoredPath, DeletesATreeWithNamesThatAreNotUtf8) {
  test::TempHome home;
  // Two steps up from the file lead to pkg\xff, the item to delete.
  fs::path item = home.file("cache/pkg\xff/deep\xfe/file\x80", "x").parent_path().parent_path();
  home.file("cache/pkg\xff/top\xc3", "y");
  // The target was never created, so this link can only be removed as itself.
  fs::create_symlink(home.path("outside"), item / "dangling\xff");
  EXPECT_TRUE(deleteTree(AnchoredPath(item)).empty());
  EXPECT_FALSE(fs::exists(fs::symlink_status(item)));
  EXPECT_TRUE(test::namesIn(home.path("cache")).empty());
}

// A sub-folder of the item keeps being swapped for a link to a folder outside home; the
// walk removes what it finds in the item (the link as itself) and never what is outside.
TEST(AnchoredPath, SwappingAFolderInsideTheTreeNeverReachesOutside) {
  test::TempHome home;
  fs::path outside = home.root() / "outside";
  fs::path item = home.folder(".cache/tree");
  // Both sides have the same layout and names, so a walk led through the link would find matching
  // files to remove, and the comparison at the end would show it. The large number gives the swaps
  // time to land during a walk.
  for (int i = 0; i < 1000; ++i) {
    std::string name = "f" + std::to_string(i);
    put(outside / "deeper" / name, "outside");
    put(item / "sub" / "deeper" / name, "inside");
  }
  fs::create_symlink(outside, item / "sub-link");
  const auto before = test::treeOf(outside);
  {
    // Swapping lasts only for this block, so both trees are at rest when they are compared.
    test::EntrySwapper swapper(item / "sub", item / "sub-link");
    // symlink_status does not follow a link, so the item counts as present whatever it has become.
    // Twenty rounds are the limit; the last check fails if the item is still there.
    for (int round = 0; round < 20 && fs::exists(fs::symlink_status(item)); ++round) {
      try {
        deleteTree(AnchoredPath(item));
      } catch (const fs::filesystem_error&) {
        // The walk may lose a race and stop; the next round goes on.
      }
    }
  }
  EXPECT_EQ(test::treeOf(outside), before);
  EXPECT_FALSE(fs::exists(fs::symlink_status(item)));
}

// Two walks over one tree at once: each sees entries vanish under it, and neither fails.
TEST(AnchoredPath, EntriesVanishingPartWayAreFine) {
  test::TempHome home;
  fs::path item = home.folder("cache/tree");
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 40; ++j)
      put(item / ("d" + std::to_string(i)) / ("e" + std::to_string(j)) / "f", "x");
  std::error_code first, second;
  {
    // The jthread joins at the end of the block, which makes second ready to be read after it.
    std::jthread other([&] { second = test::codeOf([&] { deleteTree(AnchoredPath(item)); }); });
    first = test::codeOf([&] { deleteTree(AnchoredPath(item)); });
  }
  // An entry already taken by the other walk counts as removed, so both report success.
  EXPECT_EQ(first, std::error_code());
  EXPECT_EQ(second, std::error_code());
  EXPECT_FALSE(fs::exists(item));
}

TEST(AnchoredPath, RepairsFoldersTheOwnerCannotReadOrChange) {
  test::TempHome home;
  fs::path item = home.folder("item");
  home.file("item/locked/file", "x");
  home.file("item/sealed/deeper/file", "y");
  home.file("item/readonly-file", "z");
  // Removing a file needs rights on its folder, not on the file, so this mode must be no obstacle.
  fs::permissions(home.path("item/readonly-file"), static_cast<fs::perms>(0400));
  fs::permissions(item / "locked", static_cast<fs::perms>(0500));
  fs::permissions(item / "sealed/deeper", static_cast<fs::perms>(0300));  // not listable
  // Modes are set from the inside out: once sealed has mode 0, an ordinary user can no longer
  // reach deeper through it.
  fs::permissions(item / "sealed", static_cast<fs::perms>(0));
  fs::permissions(item, static_cast<fs::perms>(0500));
  // Root would pass all these modes without any repair, so the deletion runs as an ordinary user.
  int code = runUnprivileged(home.root(), [&]() -> int {
    CHILD_CHECK(deleteTree(AnchoredPath(item)).empty());
    CHILD_CHECK(!fs::exists(item));
    return 0;
  });
  EXPECT_EQ(code, 0);
}

TEST(AnchoredPath, ALinkIsNeverRepairedAndNothingOutsideChanges) {
  test::TempHome home;
  fs::path target = home.file("target/file", "t").parent_path();
  fs::path item = home.folder("item");
  fs::create_symlink(target, item / "link");
  // A mode change through the link would land on this folder; starting at 0500, it would show any
  // such repair.
  fs::permissions(target, static_cast<fs::perms>(0500));
  // The folder holding the item is not writable: that is not the item's to repair.
  fs::path parent = home.folder("parent");
  fs::path inner = home.file("parent/inner/file", "i").parent_path();
  fs::permissions(parent, static_cast<fs::perms>(0500));
  int code = runUnprivileged(home.root(), [&]() -> int {
    CHILD_CHECK(deleteTree(AnchoredPath(item)).empty());
    CHILD_CHECK(!fs::exists(fs::symlink_status(item)));
    // Removing inner needs write permission on parent, so the error is passed on and parent keeps
    // its mode.
    CHILD_CHECK(test::codeOf([&] { deleteTree(AnchoredPath(inner)); }) ==
                std::make_error_code(std::errc::permission_denied));
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ((fs::status(target).permissions() & fs::perms::all), static_cast<fs::perms>(0500));
  EXPECT_EQ((fs::status(parent).permissions() & fs::perms::all), static_cast<fs::perms>(0500));
  EXPECT_EQ(readFile(target / "file"), "t");
  EXPECT_TRUE(fs::is_directory(inner));
}

// A tmpfs and a bind mount of a folder of the same file system sit inside the item: both
// stay with their contents and are reported, the folders above them stay, the rest goes.
TEST(AnchoredPath, MountsInsideTheTreeAreKeptAndReported) {
  test::TempHome home;
  fs::path item = home.folder(".cache/pip");
  fs::path tmpfs = home.folder(".cache/pip/wheels/mnt");
  fs::path bound = home.folder(".cache/pip/bind");
  // A file can only be bind-mounted over another file, so an empty one is put in place first.
  fs::path boundFile = home.file(".cache/pip/bound-file", "");
  fs::path outside = home.root() / "outside";
  ASSERT_TRUE(writeFileAtomically(outside / "keep/me", "outside"));
  ASSERT_TRUE(writeFileAtomically(home.root() / "outside-file", "outside file"));
  home.file(".cache/pip/http/a", "a");
  home.file(".cache/pip/wheels/b", "b");
  const auto before = test::treeOf(outside);
  int code = withTmpfs(tmpfs, [&]() -> int {
    // A bind mount from the same file system has the same device number as its surroundings, so
    // comparing devices would not reveal it.
    if (::mount(outside.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount((home.root() / "outside-file").c_str(), boundFile.c_str(), nullptr, MS_BIND,
                nullptr) != 0)
      return test::kChildNotPermitted;
    CHILD_CHECK(writeFileAtomically(tmpfs / "on-tmpfs", "t"));
    std::vector<fs::path> kept = deleteTree(AnchoredPath(item));
    // Compared as sets because the order in which kept paths are returned does not matter.
    CHILD_CHECK((std::set<fs::path>(kept.begin(), kept.end()) ==
                 std::set<fs::path>{tmpfs, bound, boundFile}));
    CHILD_CHECK(readFile(tmpfs / "on-tmpfs") == "t");
    CHILD_CHECK(readFile(bound / "keep/me") == "outside");
    // http is gone, while wheels stays only because mnt below it is a mount point; its file b
    // went.
    CHILD_CHECK(test::namesIn(item) == (std::set<std::string>{"wheels", "bind", "bound-file"}));
    CHILD_CHECK(test::namesIn(item / "wheels") == std::set<std::string>{"mnt"});

    // The item itself a mount point: refused, nothing inside touched.
    CHILD_CHECK(test::codeOf([&] { deleteTree(AnchoredPath(tmpfs)); }) ==
                std::make_error_code(std::errc::device_or_resource_busy));
    CHILD_CHECK(test::codeOf([&] { deleteTree(AnchoredPath(bound)); }) ==
                std::make_error_code(std::errc::device_or_resource_busy));
    CHILD_CHECK(test::codeOf([&] { AnchoredPath(bound).openFolder(); }) ==
                std::make_error_code(std::errc::device_or_resource_busy));
    CHILD_CHECK(readFile(tmpfs / "on-tmpfs") == "t");
    return 0;
  });
  if (code == test::kChildNotPermitted)
    GTEST_SKIP() << "cannot mount in a private mount namespace here";
  EXPECT_EQ(code, 0);
  // Checked again from the parent: the folder bound into the item has lost nothing through the
  // mount.
  EXPECT_EQ(test::treeOf(outside), before);
  EXPECT_EQ(readFile(home.root() / "outside-file"), "outside file");
}

TEST(AnchoredPath, RenameNeverReplaces) {
  test::TempHome home;
  home.file("a", "a");
  home.file("b", "b");
  UniqueFd folder(openFolderNoLinks(home.home()));
  ASSERT_TRUE(folder.valid());
  // The error number is the return value, nothing is thrown. Both names are relative to the open
  // folder.
  EXPECT_EQ(renameNoReplace(folder.get(), "a", folder.get(), "b"), EEXIST);
  // Works only because the refused attempt left a in place.
  EXPECT_EQ(renameNoReplace(folder.get(), "a", folder.get(), "c"), 0);
  EXPECT_EQ(readFile(home.path("b")), "b");
  EXPECT_EQ(readFile(home.path("c")), "a");
}

}  // namespace
}  // namespace quillbay::platform
