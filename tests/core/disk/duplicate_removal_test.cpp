/*
 * Exercises moving chosen duplicates to the trash, using real files below a temporary home. The
 * fixture makes its own trash log the shared one and builds groups of identical files; each test
 * passes such groups and a set of chosen paths to DuplicateRemoval::moveToTrash, then compares the
 * moved, failed, notes and freed results with what is left on disk. Some tests change the disk
 * before the call, to reach the check made up front. Others put in a mover that changes it during
 * the first move, to reach the check made just before each move.
 */
#include "core/disk/duplicate_removal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/clean/trash_log.h"
#include "core/disk/duplicate_finder.h"
#include "core/platform/freedesktop_trash.h"
#include "core/platform/paths.h"
#include "core/platform/seam.h"
#include "core/platform/sha256.h"
#include "core/platform/shell.h"
#include "core/scan/disk_usage.h"
#include "tests/support/duplicate_files.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using test::TempHome;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, so
// a comparison fails instead of throwing.
std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The real freedesktop move, after running `beforeFirst` once (to change the disk while the
// moves are under way).
class MoverWithSideEffect : public platform::TrashMover {
 public:
  explicit MoverWithSideEffect(std::function<void()> beforeFirst)
      : beforeFirst_(std::move(beforeFirst)) {}
  std::optional<fs::path> trashItem(const fs::path& item,
                                    const platform::BeforeTrashMove& before) override {
    // std::exchange empties the member before the callback runs, so the disk changes ahead of the
    // first move only and later moves go straight on.
    if (beforeFirst_) std::exchange(beforeFirst_, nullptr)();
    // The caller's hook is handed to the real move after the disk was changed, which lets a test
    // see how a check made at that point turns out.
    return platform::moveToFreedesktopTrash(item, before).inTrash;
  }
  std::optional<fs::path> recycle(const fs::path& item,
                                  const platform::BeforeTrashMove& before) override {
    // Both entry points share one body, so the side effect happens once whichever of them is
    // called.
    return trashItem(item, before);
  }

 private:
  std::function<void()> beforeFirst_;
};

class DuplicateRemovalTest : public ::testing::Test {
 protected:
  DuplicateRemovalTest() : log_(std::make_shared<TrashLog>(home_.path("data"))) {
    // The earlier log is kept before it is replaced, so the destructor can restore it and later
    // tests do not use a log in a deleted home.
    previous_ = TrashLog::shared();
    TrashLog::setShared(log_);
  }
  ~DuplicateRemovalTest() override { TrashLog::setShared(previous_); }

  // A group of identical files at the given places below home, in this order.
  DuplicateGroup group(std::uint32_t seed, std::int64_t size, const std::vector<std::string>& names,
                       const std::set<std::string>& clones = {}) {
    const std::string content = test::patterned(static_cast<std::size_t>(size), seed);
    // The id is the SHA-256 of the bytes written below, so an untouched file still matches its
    // group and a changed byte breaks the match.
    DuplicateGroup made{hexString(platform::sha256(content)), size, {}};
    // The order of `names` matters: the expected notes quote the first file of a group. A name in
    // `clones` only sets the flag on the entry; the file is written like the others.
    for (const std::string& name : names)
      made.files.push_back({home_.file(name, content).string(), {}, clones.contains(name)});
    return made;
  }
  std::string path(const std::string& name) const { return home_.path(name).string(); }

  // Declared first because the log's path is taken from it while the members are being built.
  TempHome home_;
  std::shared_ptr<TrashLog> log_, previous_;
};

TEST_F(DuplicateRemovalTest, ChosenCopiesGoToTheTrashWithRecordsAndTheRestStays) {
  constexpr std::int64_t kSize = 1'200'000;
  // Group 1 mixes a movable copy, an edited one and one in .ssh; group 2 has a clone; group 3
  // loses its verified copy midway; group 4 has every copy chosen and group 5 none.
  const std::vector<DuplicateGroup> groups = {
      group(1, kSize, {"Documents/a.bin", "Downloads/a-copy.bin", "Desktop/a2.bin", ".ssh/a3.bin"}),
      group(2, kSize, {"Pictures/c1.bin", "Pictures/c2.bin"}, {"Pictures/c2.bin"}),
      group(3, kSize, {"Music/r1.bin", "Music/r2.bin"}),
      group(4, kSize, {"Videos/v1.bin", "Videos/v2.bin"}),
      group(5, kSize, {"Documents/untouched1.bin", "Documents/untouched2.bin"}),
  };
  // The .ssh copy is chosen too, yet it is expected to stay without a word in moved, failed or
  // notes.
  const std::set<std::string> selection = {path("Downloads/a-copy.bin"), path("Desktop/a2.bin"),
                                           path(".ssh/a3.bin"),          path("Pictures/c2.bin"),
                                           path("Music/r2.bin"),         path("Videos/v1.bin"),
                                           path("Videos/v2.bin")};
  // This edit comes before the call, so it ends in a note. r2.bin changes only once the moves have
  // begun, so it ends in failed.
  test::flipByteOf(path("Desktop/a2.bin"), 1000);
  // While the first copy moves, r2.bin is replaced by an identical file: it is not the
  // copy that was verified, so it stays.
  const std::string replacement = readFile(path("Music/r2.bin"));
  // r2.new is written while r2.bin still exists, so the rename puts a different inode with the
  // same bytes at the path. Comparing content alone would not notice.
  MoverWithSideEffect mover([&] {
    std::ofstream(path("Music/r2.new"), std::ios::binary) << replacement;
    fs::rename(path("Music/r2.new"), path("Music/r2.bin"));
  });
  // Declared after `mover`, so the override is lifted before the mover it refers to is destroyed.
  platform::ScopedSeam<platform::TrashMover> seam(mover);

  DuplicateRemoval::Outcome outcome =
      DuplicateRemoval::moveToTrash(groups, selection, SafetyGuard(home_.home().string()));

  // Vectors are compared, so the moves must be reported in group order.
  EXPECT_EQ(outcome.moved,
            (std::vector<std::string>{path("Downloads/a-copy.bin"), path("Pictures/c2.bin")}));
  EXPECT_EQ(outcome.failed, (std::vector<std::string>{path("Music/r2.bin")}));
  EXPECT_EQ(outcome.notes,
            (std::vector<std::string>{
                "1 copy of “a.bin” changed since the scan and was left alone.",
                "No unchanged copy of “v1.bin” would remain — scan again to review it."}));
  EXPECT_EQ(outcome.freed, kSize);  // the clone frees nothing

  for (const char* stays :
       {"Documents/a.bin", "Desktop/a2.bin", ".ssh/a3.bin", "Pictures/c1.bin", "Music/r1.bin",
        "Music/r2.bin", "Videos/v1.bin", "Videos/v2.bin", "Documents/untouched2.bin"})
    EXPECT_TRUE(fs::exists(path(stays))) << stays;
  for (const std::string& moved : outcome.moved) EXPECT_FALSE(fs::exists(moved)) << moved;

  // Recorded for putting back, and where trash-list sees them.
  std::set<std::string> recorded;
  for (const TrashLog::Record& record : log_->records()) {
    recorded.insert(record.original);
    EXPECT_EQ(readFile(record.inTrash).size(), static_cast<std::size_t>(kSize));
    EXPECT_EQ(record.label, fs::path(record.original).filename().string());
  }
  EXPECT_EQ(recorded, std::set<std::string>(outcome.moved.begin(), outcome.moved.end()));
  // trash-list is a separate program, so it reads the trash independently of the code under test.
  // It must be installed for this test to pass.
  Shell::Output listed = Shell::run("trash-list", {}, 60);
  ASSERT_EQ(listed.status, 0) << listed.err;
  // The space before and the line break after pin the whole path at the end of a line, so a longer
  // path that merely contains it does not match.
  for (const std::string& moved : outcome.moved)
    EXPECT_NE(listed.out.find(" " + moved + "\n"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("r2.bin"), std::string::npos) << listed.out;
}

// The kept copy's folder swapped for a link to the chosen copy's folder: the "kept" copy is
// then the chosen one itself, so nothing may move.
TEST_F(DuplicateRemovalTest, AKeptCopyReachedThroughALinkDoesNotCount) {
  const std::vector<DuplicateGroup> groups = {group(6, 1'100'000, {"Keep/f.bin", "Chosen/f.bin"})};
  // The group was built while Keep was a real folder. Afterwards Keep/f.bin leads to Chosen/f.bin,
  // so its size and hash still match although only one file exists.
  fs::remove_all(path("Keep"));
  fs::create_directory_symlink(path("Chosen"), path("Keep"));

  DuplicateRemoval::Outcome outcome = DuplicateRemoval::moveToTrash(
      groups, {path("Chosen/f.bin")}, SafetyGuard(home_.home().string()));
  EXPECT_TRUE(outcome.moved.empty());
  EXPECT_EQ(outcome.notes,
            (std::vector<std::string>{
                "No unchanged copy of “f.bin” would remain — scan again to review it."}));
  EXPECT_TRUE(fs::exists(path("Chosen/f.bin")));
  // When nothing moves, the log file must not even be created.
  EXPECT_FALSE(fs::exists(log_->url()));
}

TEST_F(DuplicateRemovalTest, AKeptCopyIsCheckedAgainJustBeforeEachMove) {
  const std::vector<DuplicateGroup> groups = {
      group(7, 1'100'000, {"Keep/f.bin", "One/f.bin", "Two/f.bin"})};
  // While the first copy moves, the kept copy's folder becomes a link to the second's.
  MoverWithSideEffect mover([&] {
    // For One/f.bin the kept path still leads to another file with the same bytes, Two/f.bin, so
    // that move goes ahead. For Two/f.bin it leads to the file itself, so that one must fail.
    fs::remove_all(path("Keep"));
    fs::create_directory_symlink(path("Two"), path("Keep"));
  });
  platform::ScopedSeam<platform::TrashMover> seam(mover);

  DuplicateRemoval::Outcome outcome = DuplicateRemoval::moveToTrash(
      groups, {path("One/f.bin"), path("Two/f.bin")}, SafetyGuard(home_.home().string()));
  EXPECT_EQ(outcome.moved, (std::vector<std::string>{path("One/f.bin")}));
  EXPECT_EQ(outcome.failed, (std::vector<std::string>{path("Two/f.bin")}));
  EXPECT_TRUE(fs::exists(path("Two/f.bin")));
}

// A hard link of the chosen copy is the same file: it keeps nothing.
TEST_F(DuplicateRemovalTest, AKeptHardLinkOfTheChosenCopyDoesNotCount) {
  const std::vector<DuplicateGroup> groups = {group(8, 1'100'000, {"Keep/f.bin", "Chosen/f.bin"})};
  // The names stay different but now share one inode, so comparing paths would wrongly count two
  // files.
  fs::remove(path("Keep/f.bin"));
  fs::create_hard_link(path("Chosen/f.bin"), path("Keep/f.bin"));

  DuplicateRemoval::Outcome outcome = DuplicateRemoval::moveToTrash(
      groups, {path("Chosen/f.bin")}, SafetyGuard(home_.home().string()));
  EXPECT_TRUE(outcome.moved.empty());
  EXPECT_TRUE(fs::exists(path("Chosen/f.bin")));
}

// Freed counts only the copies whose removal gives the blocks back.
TEST_F(DuplicateRemovalTest, ACopyWithAnotherHardLinkFreesNothing) {
  constexpr std::int64_t kSize = 1'100'000;
  const std::string content = test::patterned(kSize, 10);
  for (const char* name : {"D/a.bin", "D/b.bin", "D/c.bin"}) home_.file(name, content);
  home_.folder("Elsewhere");
  // The extra link lies outside D, the only folder searched, so the search cannot list it.
  fs::create_hard_link(path("D/c.bin"), path("Elsewhere/c.bin"));
  const std::vector<DuplicateGroup> groups =
      DuplicateFinder::find({path("D")}, 1, {}, [] { return false; });
  ASSERT_EQ(groups.size(), 1u);

  DuplicateRemoval::Outcome outcome = DuplicateRemoval::moveToTrash(
      groups, {path("D/b.bin"), path("D/c.bin")}, SafetyGuard(home_.home().string()));
  // The order comes from the search here, so sets are compared.
  EXPECT_EQ(std::set<std::string>(outcome.moved.begin(), outcome.moved.end()),
            (std::set<std::string>{path("D/b.bin"), path("D/c.bin")}));
  // b.bin gives back 1,100,000 bytes. The blocks of c.bin are still held by Elsewhere/c.bin, so
  // the sum is not 2,200,000.
  EXPECT_EQ(outcome.freed, kSize);
  EXPECT_TRUE(fs::exists(path("Elsewhere/c.bin")));
}

// The selection is not empty, but its one path belongs to no group.
TEST_F(DuplicateRemovalTest, NothingTickedMovesNothingAndWritesNothing) {
  const std::vector<DuplicateGroup> groups = {group(9, 1'100'000, {"Documents/x", "Documents/y"})};
  DuplicateRemoval::Outcome outcome =
      DuplicateRemoval::moveToTrash(groups, {"/elsewhere/z"}, SafetyGuard(home_.home().string()));
  EXPECT_TRUE(outcome.moved.empty());
  EXPECT_TRUE(outcome.failed.empty());
  EXPECT_TRUE(outcome.notes.empty());
  EXPECT_EQ(outcome.freed, 0);
  EXPECT_FALSE(fs::exists(log_->url()));
}

}  // namespace
}  // namespace quillbay
