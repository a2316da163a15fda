/*
 * Runs both removal methods, delete and trash, against real files in a temporary home and checks
 * what is left on disk and what the log recorded. The fixture makes its own log the shared one for
 * the length of a test, so moves made through the removal code can be read back from it. Most
 * tests build a tree, call one removal entry point and compare the remaining names, contents or
 * modes. Tests that depend on permissions or mounts run the removal inside a helper that returns
 * an exit code, and 0 means every check in it held.
 */
#include "core/clean/removal.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "core/clean/trash_log.h"
#include "core/platform/atomic_file.h"
#include "core/platform/freedesktop_trash.h"
#include "tests/support/file_checks.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

using test::kNobody;
using test::runUnprivileged;

namespace fs = std::filesystem;

// Uses lstat, so a link reports its own mode and not its target's. The mask drops the file type
// but keeps the setuid, setgid and sticky bits next to the permissions. A path that cannot be
// examined yields 0, the same as a mode with no bits set.
unsigned modeOf(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// Writes a file and its missing folders; no flush to disk, for the many-file trees.
void put(const fs::path& file, std::string_view content) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

const std::error_code kLoop = std::make_error_code(std::errc::too_many_symbolic_link_levels);
// std::errc has no member for ESTALE, so the code is built from the number. Error codes are equal
// only if both value and category match, hence the explicit generic category.
const std::error_code kStale(ESTALE, std::generic_category());

class RemovalTest : public ::testing::Test {
 protected:
  // The earlier shared log is saved before it is replaced, and the destructor puts it back so that
  // later tests do not inherit a log whose home is gone.
  RemovalTest() : log_(std::make_shared<TrashLog>(home_.path("data"))) {
    previous_ = TrashLog::shared();
    TrashLog::setShared(log_);
  }
  ~RemovalTest() override { TrashLog::setShared(previous_); }

  // A set hides duplicates, so tests that care how many records were written also check the size
  // of records().
  std::set<std::string> labels() {
    std::set<std::string> out;
    for (const auto& r : log_->records()) out.insert(r.label);
    return out;
  }

  // Must stay the first member: log_ is built from a path inside it, and members are destroyed in
  // reverse order, so the home outlives the fixture's own hold on the log.
  test::TempHome home_;
  std::shared_ptr<TrashLog> log_;
  std::shared_ptr<TrashLog> previous_;
};

TEST_F(RemovalTest, KeptEntryInsideTheItemSurvivesEitherMethod) {
  for (RemovalMethod method : {RemovalMethod::delete_, RemovalMethod::trash}) {
    SCOPED_TRACE(std::string(toString(method)));
    // Each method gets a folder of its own, so the second round does not start from what the first
    // left behind.
    std::string name = "cache-" + std::string(toString(method));
    fs::path item = home_.folder(name);
    home_.file(name + "/a", "a");
    home_.file(name + "/b/inner", "b");
    home_.file(name + "/.hidden", "h");
    home_.file(name + "/c/kept", "c");
    Removal::remove(item, method, {(item / "c").string()});
    EXPECT_EQ(test::namesIn(item), std::set<std::string>{"c"});
    EXPECT_EQ(platform::readFile(item / "c/kept"), "c");
  }
  // Under trash each entry went on its own, with a record of its own.
  EXPECT_EQ(log_->records().size(), 3u);
  // The folder b counts as one entry, with no record for b/inner. The delete round adds nothing,
  // so the three records all come from the trash round.
  EXPECT_EQ(labels(), (std::set<std::string>{"a", "b", ".hidden"}));
}

TEST_F(RemovalTest, FolderOnTheWayToAKeptPathIsEmptiedTheSameWay) {
  fs::path item = home_.folder("item");
  home_.file("item/c/d", "keep");
  home_.file("item/c/e", "e");
  home_.file("item/c/f/g", "g");
  home_.file("item/h", "h");
  // item/c cannot go as a whole because it leads to the kept c/d, so the removal descends into it:
  // e and the folder f go, d stays. h is on no kept path and goes at the top level.
  Removal::remove(item, RemovalMethod::delete_, {(item / "c/d").string()});
  EXPECT_EQ(test::namesIn(item), std::set<std::string>{"c"});
  EXPECT_EQ(test::namesIn(item / "c"), std::set<std::string>{"d"});
}

TEST_F(RemovalTest, KeptPathsThatAreNotStrictlyInsideProtectNothing) {
  // The cases are the item itself, two paths that share only its leading characters, and one that
  // has its name further along. Comparing plain string prefixes would wrongly match item-sibling/x
  // and itemx.
  for (std::string kept : {"item", "item-sibling/x", "itemx", "elsewhere/item/x"}) {
    SCOPED_TRACE(kept);
    // Built again in each round, since the round before removed the whole item.
    fs::path item = home_.file("item/a", "a").parent_path();
    home_.file("item-sibling/x", "s");
    Removal::remove(item, RemovalMethod::delete_, {home_.path(kept).string()});
    EXPECT_FALSE(fs::exists(item));
    EXPECT_TRUE(fs::exists(home_.path("item-sibling/x")));
  }
}

TEST_F(RemovalTest, ItemThatCannotBeListedFailsBeforeAnythingGoes) {
  fs::path file = home_.file("file", "f");
  // The kept path lies below a regular file, so the item has to be listed and that fails. With no
  // kept path a plain file is simply deleted, as other tests here show.
  EXPECT_THROW(Removal::remove(file, RemovalMethod::delete_, {(file / "x").string()}),
               fs::filesystem_error);
  EXPECT_EQ(platform::readFile(file), "f");

  // A symbolic link to a folder is never listed through: that would empty a folder outside
  // the item.
  fs::path target = home_.folder("target");
  home_.file("target/x", "x");
  home_.file("target/y", "y");
  fs::path link = home_.path("link");
  fs::create_symlink(target, link);
  // The kept path is spelled through the link, so by its text it is inside the item and leads to
  // the same listing step.
  EXPECT_THROW(Removal::remove(link, RemovalMethod::delete_, {(link / "x").string()}),
               fs::filesystem_error);
  EXPECT_EQ(test::namesIn(target), (std::set<std::string>{"x", "y"}));
  EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(RemovalTest, RemoveItemByMethod) {
  fs::path deleted = home_.file("deleted/x", "x").parent_path();
  Removal::removeItem(deleted, RemovalMethod::delete_);
  EXPECT_FALSE(fs::exists(deleted));
  EXPECT_TRUE(log_->records().empty());

  fs::path trashed = home_.file("trashed/x", "x").parent_path();
  Removal::removeItem(trashed, RemovalMethod::trash);
  EXPECT_FALSE(fs::exists(trashed));
  auto records = log_->records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].original, trashed.string());
  EXPECT_EQ(records[0].label, "trashed");
  // The folder moved as one piece: a single record, whose inTrash path is the folder itself.
  EXPECT_TRUE(fs::is_directory(records[0].inTrash));
}

// Fails the trash operation; the recycle operation moves for real or fails too.
class FailingMover : public platform::TrashMover {
 public:
  explicit FailingMover(bool recycleWorks) : recycleWorks_(recycleWorks) {}
  // Throws without calling the callback it was given, so the first attempt cannot leave a record.
  std::optional<fs::path> trashItem(const fs::path& item,
                                    const platform::BeforeTrashMove&) override {
    throw fs::filesystem_error("trash failed", item, std::make_error_code(std::errc::io_error));
  }
  std::optional<fs::path> recycle(const fs::path& item,
                                  const platform::BeforeTrashMove& before) override {
    if (!recycleWorks_)
      throw fs::filesystem_error("recycle failed", item,
                                 std::make_error_code(std::errc::permission_denied));
    // Passes the callback on to the real move; without that the log would not hear of the move and
    // the record count would be 0.
    return platform::moveToFreedesktopTrash(item, before).inTrash;
  }

 private:
  bool recycleWorks_;
};

TEST_F(RemovalTest, TrashFallsBackToRecycleWithOneRecord) {
  FailingMover mover(true);
  // Declared after the mover, so it is destroyed first and the mover is still alive for as long as
  // it is installed.
  platform::ScopedSeam<platform::TrashMover> scope(mover);
  fs::path item = home_.file("item", "i");
  Removal::removeItem(item, RemovalMethod::trash);
  EXPECT_FALSE(fs::exists(item));
  EXPECT_EQ(log_->records().size(), 1u);
}

TEST_F(RemovalTest, TrashThrowsTheSecondAttemptsError) {
  FailingMover mover(false);
  platform::ScopedSeam<platform::TrashMover> scope(mover);
  fs::path item = home_.file("item", "i");
  try {
    Removal::removeItem(item, RemovalMethod::trash);
    ADD_FAILURE() << "no error";
  } catch (const fs::filesystem_error& error) {
    // The first attempt fails with io_error and the second with permission_denied, so the code
    // tells which error was passed on.
    EXPECT_EQ(error.code(), std::errc::permission_denied);
  }
  EXPECT_TRUE(fs::exists(item));
  // Not even an empty log file is created when both attempts fail.
  EXPECT_FALSE(fs::exists(log_->url()));
}

TEST_F(RemovalTest, DeleteRemovesFilesFoldersAndLinksAsThemselves) {
  fs::path target = home_.file("target/keep", "k").parent_path();
  fs::path link = home_.path("link");
  fs::create_symlink(target, link);
  // Three steps up from tree/a/b/c: tree/a/b, then tree/a, then tree.
  fs::path tree = home_.file("tree/a/b/c", "c").parent_path().parent_path().parent_path();
  fs::path file = home_.file("file", "f");
  for (const fs::path& item : {link, tree, file}) {
    Removal::deleteItem(item);
    // symlink_status does not follow links, so a link left behind would be noticed even if its
    // target were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(item))) << item;
  }
  EXPECT_EQ(platform::readFile(target / "keep"), "k");
  EXPECT_NO_THROW(Removal::deleteItem(home_.path("never-there")));
}

TEST_F(RemovalTest, DeleteRepairsFolderPermissions) {
  // Root removes anything, so the removal runs as an unprivileged user.
  fs::path item = home_.folder("item");
  home_.file("item/locked/file", "x");
  home_.file("item/sealed/deeper/file", "y");
  fs::permissions(item / "locked", static_cast<fs::perms>(0500));
  // Set before its parent sealed loses all its bits; afterwards a user other than root could no
  // longer reach this folder. 0500 allows listing and entering but not unlinking what is inside.
  fs::permissions(item / "sealed/deeper", static_cast<fs::perms>(0500));
  fs::permissions(item / "sealed", static_cast<fs::perms>(0));  // not even readable
  int code = runUnprivileged(home_.root(), [&]() -> int {
    std::error_code ec;
    fs::remove_all(item, ec);
    CHILD_CHECK(ec);  // without the repair the removal fails
    Removal::deleteItem(item);
    CHILD_CHECK(!fs::exists(item));
    return 0;
  });
  EXPECT_EQ(code, 0);
}

TEST_F(RemovalTest, DeleteNeverRepairsASymbolicLink) {
  fs::path parent = home_.folder("parent");
  fs::path target = home_.file("target/file", "t").parent_path();
  fs::path link = parent / "link";
  fs::create_symlink(target, link);
  fs::permissions(parent, static_cast<fs::perms>(0500));
  // A repair that followed the link would turn this 0500 into 0700, which the mode check at the
  // end would show.
  fs::permissions(target, static_cast<fs::perms>(0500));
  int code = runUnprivileged(home_.root(), [&]() -> int {
    try {
      Removal::deleteItem(link);
      // Reached only if the delete succeeded; the nonzero code then fails the test in the parent
      // process.
      return 2;
    } catch (const fs::filesystem_error& error) {
      CHILD_CHECK(error.code() == std::errc::permission_denied);
    }
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(modeOf(parent), 0500u);
  EXPECT_EQ(modeOf(target), 0500u);
}

TEST_F(RemovalTest, DeleteThrowsWhenTheRepairDoesNotHelp) {
  // The folder holding the item is not writable, and the repair only touches the item.
  fs::path parent = home_.folder("parent");
  fs::path item = home_.file("parent/item/file", "f").parent_path();
  // Removing an entry needs write permission on the folder that holds it, so making the item
  // itself writable cannot help.
  fs::permissions(parent, static_cast<fs::perms>(0500));
  int code = runUnprivileged(home_.root(), [&]() -> int {
    try {
      Removal::deleteItem(item);
      return 2;
    } catch (const fs::filesystem_error& error) {
      CHILD_CHECK(error.code() == std::errc::permission_denied);
    }
    return 0;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(modeOf(parent), 0500u);
  EXPECT_TRUE(fs::exists(item));
}

TEST_F(RemovalTest, MakeWritableAddsOwnerBitsToFoldersOnly) {
  fs::path locked = home_.folder("locked");
  fs::path sticky = home_.folder("sticky");
  fs::path file = home_.file("file", "f");
  fs::path target = home_.folder("target");
  fs::path link = home_.path("link");
  fs::create_symlink(target, link);
  fs::permissions(locked, static_cast<fs::perms>(0500));
  fs::permissions(sticky, static_cast<fs::perms>(01055));
  fs::permissions(file, static_cast<fs::perms>(0400));
  fs::permissions(target, static_cast<fs::perms>(0500));
  // The link and the missing path are included because neither may throw or change anything.
  for (const fs::path& path : {locked, sticky, file, link, home_.path("missing")})
    Removal::makeWritable(path.string());
  EXPECT_EQ(modeOf(locked), 0700u);
  // 01055 gives the owner nothing; adding 0700 makes 01755, with the sticky, group and other bits
  // kept.
  EXPECT_EQ(modeOf(sticky), 01755u);
  EXPECT_EQ(modeOf(file), 0400u);
  // Still 0500, so the link that points here was not followed.
  EXPECT_EQ(modeOf(target), 0500u);
}

// The folder holding the items keeps being swapped for a link to a folder outside home whose
// files have the same names. Deleting and trashing reach the real items or fail; nothing
// outside ever changes, and the Trash holds only what came from inside.
TEST_F(RemovalTest, ASwappedParentFolderNeverRedirectsTheRemoval) {
  fs::path outside = home_.root() / "outside";
  fs::path folder = home_.folder(".cache/app");
  constexpr int kFiles = 3000;
  for (int i = 0; i < kFiles; ++i) {
    std::string name = "f" + std::to_string(i);
    put(outside / name, "outside");
    put(folder / name, "inside");
  }
  fs::path link = home_.path(".cache/app-link");
  fs::create_symlink(outside, link);
  const auto before = test::treeOf(outside);
  std::map<std::string, int> failures;
  {
    // Lives in its own block, so it is destroyed before the trees are compared.
    test::EntrySwapper swapper(folder, link);
    for (int i = 0; i < kFiles; ++i) {
      fs::path item = folder / ("f" + std::to_string(i));
      std::error_code code = test::codeOf([&] {
        // Multiples of 3 move directly, without the log. Of the rest, those that leave 1 when
        // divided by 50 are trashed with a record, and the others are deleted: 1 and 101 are
        // recorded, but 51 is a multiple of 3 and moves directly. That makes 1000 direct moves, 40
        // recorded ones and 1960 deletions.
        if (i % 3 == 0)
          platform::moveToFreedesktopTrash(item);
        else if (i % 50 == 1)
          Removal::removeItem(item, RemovalMethod::trash);
        else
          Removal::deleteItem(item);
      });
      if (code) ++failures[code.message()];
    }
  }
  EXPECT_EQ(test::treeOf(outside), before);
  // The only way to fail is to find a link on the way.
  for (const auto& [message, count] : failures) EXPECT_EQ(message, kLoop.message()) << count;
  for (const auto& entry : fs::directory_iterator(home_.path(".local/share/Trash/files")))
    EXPECT_EQ(platform::readFile(entry.path()), "inside") << entry.path();
  // The trailing slash matters: without it a path through .cache/app-link would also pass as
  // starting with .cache/app.
  for (const auto& record : log_->records())
    EXPECT_TRUE(record.original.starts_with(folder.string() + "/")) << record.original;
}

TEST_F(RemovalTest, AnItemThatIsNoLongerTheJudgedOneIsNotTouched) {
  fs::path item = home_.file("cache/item/a", "a").parent_path();
  home_.file("cache/item/kept", "k");
  struct stat st {};
  ASSERT_EQ(::lstat(item.c_str(), &st), 0);
  const Removal::FileIdentity judged = platform::identityOf(st);
  // Replaced by another folder after the judgement.
  home_.file("cache/other/a", "new");
  // A rename keeps the inode, so the judged folder stays recognisable under its new name while
  // another folder takes its path.
  fs::rename(item, home_.path("cache/old"));
  fs::rename(home_.path("cache/other"), item);
  for (RemovalMethod method : {RemovalMethod::delete_, RemovalMethod::trash}) {
    SCOPED_TRACE(std::string(toString(method)));
    EXPECT_EQ(test::codeOf([&] { Removal::remove(item, method, {}, judged); }), kStale);
    // Repeated with a kept path because the item is then emptied entry by entry instead of going
    // whole, and the identity has to be checked there too.
    EXPECT_EQ(
        test::codeOf([&] { Removal::remove(item, method, {(item / "kept").string()}, judged); }),
        kStale);
    EXPECT_EQ(platform::readFile(item / "a"), "new");
  }
  EXPECT_TRUE(log_->records().empty());
  // The judged one itself goes.
  fs::remove_all(item);
  fs::rename(home_.path("cache/old"), item);
  Removal::remove(item, RemovalMethod::delete_, {(item / "kept").string()}, judged);
  EXPECT_EQ(test::namesIn(item), std::set<std::string>{"kept"});
}

TEST_F(RemovalTest, DeletingFromTheTrashDropsTheTrashInfoOnceTheItemIsGone) {
  platform::TrashedItem file = platform::moveToFreedesktopTrash(home_.file("doc.txt", "d"));
  platform::TrashedItem tree =
      platform::moveToFreedesktopTrash(home_.file("tree/x", "x").parent_path());
  for (const platform::TrashedItem& moved : {file, tree}) {
    Removal::deleteItem(moved.inTrash);
    EXPECT_FALSE(fs::exists(moved.inTrash));
    EXPECT_FALSE(fs::exists(moved.infoFile));
  }
  // Outside a Trash no .trashinfo is looked for.
  fs::path info = home_.file("files/y.trashinfo", "keep");
  // The neighbour has a matching .trashinfo name and the folder is called files, yet that alone
  // does not make it a Trash.
  Removal::deleteItem(home_.file("files/y", "y"));
  EXPECT_EQ(platform::readFile(info), "keep");
}

// A tmpfs mounted inside a deleted cache stays with its contents and is reported; everything
// else in the cache goes.
TEST_F(RemovalTest, DeleteKeepsAMountInsideTheItemAndReportsIt) {
  fs::path item = home_.folder(".cache/pip");
  fs::path mount = home_.folder(".cache/pip/mnt");
  home_.file(".cache/pip/http/a", "a");
  home_.file(".cache/pip/b", "b");
  int code = test::withTmpfs(mount, [&]() -> int {
    CHILD_CHECK(platform::writeFileAtomically(mount / "inside-mount", "m"));
    Removal::Outcome outcome = Removal::deleteItem(item);
    // The item folder has to stay as well, since it holds the mount point; the outcome names the
    // mount and not the folder around it.
    CHILD_CHECK(outcome.keptMounts == std::vector<fs::path>{mount});
    CHILD_CHECK(platform::readFile(mount / "inside-mount") == "m");
    CHILD_CHECK(test::namesIn(item) == std::set<std::string>{"mnt"});
    // Emptied around a kept path, the mount is reported the same way.
    home_.file(".cache/pip/c", "c");
    outcome = Removal::remove(item, RemovalMethod::delete_, {(item / "c").string()});
    CHILD_CHECK(outcome.keptMounts == std::vector<fs::path>{mount});
    return 0;
  });
  // Checked before the comparison with 0, so a system that forbids mounting skips the test instead
  // of failing it.
  if (code == test::kChildNotPermitted)
    GTEST_SKIP() << "cannot mount a tmpfs in a private mount namespace here";
  EXPECT_EQ(code, 0);
}

// Deleting needs no record, so such a name goes as bytes. A move to the Trash must be
// recorded for put-back, and the log cannot hold the name without changing it: the item
// stays, with the log's reason, and nothing reaches the Trash.
TEST_F(RemovalTest, NamesThatAreNotUtf8AreDeletedAsBytesButNotTrashedUnrecorded) {
  // The bytes 0xff and 0xfe occur in no valid UTF-8 text; one is in the folder's name and one in
  // the name of the file inside it.
  fs::path deleted = home_.file("cache/del\xff/in\xfe", "x").parent_path();
  Removal::deleteItem(deleted);
  EXPECT_FALSE(fs::exists(deleted));

  fs::path trashed = home_.file("cache/tr\xff sh", "t");
  EXPECT_THROW(Removal::removeItem(trashed, RemovalMethod::trash), TrashLog::NotRecorded);
  EXPECT_EQ(platform::readFile(trashed), "t");
  EXPECT_FALSE(fs::exists(home_.path(".local/share/Trash/files/tr\xff sh")));
  // The .trashinfo is checked as well as the moved file, so a refused move must not leave a
  // reserved name behind.
  EXPECT_FALSE(fs::exists(home_.path(".local/share/Trash/info/tr\xff sh.trashinfo")));
  EXPECT_TRUE(log_->records().empty());
}

}  // namespace
}  // namespace quillbay
