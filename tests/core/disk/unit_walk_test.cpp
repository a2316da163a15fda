/*
 * Checks the folder walker in two ways: against a reference computed here from a plain fts walk,
 * and against itself when one unit is walked in pieces. Each test lays out a real tree in a
 * temporary home, describes the walk in a Walk, runs it with a FileCounter, and compares the whole
 * Partial or some of its fields. The counter moves in batches of 8192 files, and at each full
 * batch the stop test is asked and progress reported. Sizes are allocated blocks, not file
 * lengths, so expected totals come from allocatedOf.
 */
#include "core/disk/unit_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include "core/scan/disk_usage.h"
#include "tests/support/disk_fixtures.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using DeepScanner::Partial;
using test::allocatedOf;
using test::allocateFile;
using test::duBytes;
using test::writeBytes;
using test::writeSparse;

constexpr std::int64_t kMiB = 1 << 20;
// Tells the parent that the forked child could not set up its conditions, so the test is skipped
// rather than failed.
constexpr int kSkipExit = 77;

struct Walk {
  std::string root;
  int treeDepth = 4;
  // The smallest folder total entered in flat; a total equal to it is still recorded.
  std::int64_t floor = 32 * kMiB;
  // The smallest allocated size that puts a single file in large, again inclusive.
  std::int64_t threshold = 512 * kMiB;
  // Full paths compared as exact strings, so they must be spelled just as the walk spells them.
  std::unordered_set<std::string> skip;
  // Depth of the unit itself below root: root/Projects/app is at 2, so with treeDepth 4 folders up
  // to two steps inside it are recorded.
  int level = 2;
};

// The level is passed on as given, not worked out from the paths, so the unit must really lie
// w.level folders below w.root for the depth limit to hold.
Partial walkUnit(const std::string& unit, const Walk& w, FileCounter& counter,
                 const DeepProgress& progress = {}, const IsCancelled& stop = {}) {
  return DeepScanner::walk(unit, w.root, w.treeDepth, w.floor, w.threshold, counter, w.skip,
                           w.level, progress, stop);
}

// The unit record computed straight from a real fts walk, entry by entry: the reference the
// faster walker must agree with.
Partial ftsReference(const std::string& unit, const Walk& w) {
  Partial r;
  // One running total per level below the unit. The walk is depth first, so a level has only one
  // open folder at a time and a single slot is enough.
  std::vector<std::int64_t> sizes;
  // Inodes of multi-linked files already counted. The number alone identifies a file because
  // FTS_XDEV keeps the walk on one file system.
  std::set<std::uint64_t> seen;
  auto at = [&](int level) -> std::int64_t& {
    if (sizes.size() <= static_cast<std::size_t>(level)) sizes.resize(level + 1, 0);
    return sizes[level];
  };
  // st_blocks counts units of 512 bytes whatever the block size of the file system; an entry
  // without a stat result weighs nothing.
  auto own = [](const struct stat* st) {
    return st ? static_cast<std::int64_t>(st->st_blocks) * 512 : 0;
  };
  // Symbolic links are reported and not followed, the working directory of the process stays put,
  // and other file systems are not entered.
  DiskUsage::walk(unit, FTS_PHYSICAL | FTS_NOCHDIR | FTS_XDEV, [&](const DiskUsage::WalkEntry& e) {
    switch (e.kind) {
      case FTS_D:
        // Assigned, not added: the folder starts with its own blocks, and whatever an earlier
        // folder at this level left behind is dropped.
        at(e.level) = own(e.status);
        if (w.skip.count(std::string(e.path))) {
          // A skipped folder counts as unreadable. fts still makes its closing visit, so the
          // folder's own blocks reach the parent there.
          r.unreadable += 1;
          return DiskUsage::WalkAction::skip;
        }
        break;
      case FTS_DNR:
      case FTS_ERR:
        r.unreadable += 1;
        // This visit comes in place of the closing one, so the folder's own size has to be passed
        // up here or it would be lost.
        if (e.level > 0) at(e.level - 1) += own(e.status);
        break;
      case FTS_DP:
        // By the closing visit everything below has been added, so the total is final. With the
        // unit at level 2 and treeDepth 4, a folder three steps down is at 5 and is left out.
        if (w.level + e.level <= w.treeDepth && at(e.level) >= w.floor)
          r.flat[std::string(e.path)] = at(e.level);
        if (e.level == 0) {
          r.total = at(0);
        } else {
          at(e.level - 1) += at(e.level);
        }
        at(e.level) = 0;
        break;
      // An entry whose stat failed is neither a file nor unreadable; listOnly/g in the last test
      // is one.
      case FTS_NS:
        break;
      default: {
        // Counted before the link check, so each name of a hard-linked file adds to files while
        // its bytes are added once.
        r.files += 1;
        if (!e.status) break;
        const std::int64_t f = own(e.status);
        if (e.status->st_nlink >= 2) {
          // A later name of the same inode stops here and therefore cannot appear in large a
          // second time either.
          if (!seen.insert(e.status->st_ino).second) break;
          r.links[e.status->st_ino] = f;
        }
        if (e.level > 0) at(e.level - 1) += f;
        if (f >= w.threshold)
          r.large.push_back({std::string(e.path), f,
                             Date(std::chrono::seconds(e.status->st_mtim.tv_sec)),
                             DeepScanner::isAppManagedBelow(e.path, w.root)});
      }
    }
    return DiskUsage::WalkAction::next;
  });
  return r;
}

std::string describe(const Partial& p) {
  std::ostringstream out;
  out << "total " << p.total << " files " << p.files << " unreadable " << p.unreadable << " links "
      << p.links.size() << " large " << p.large.size() << " flat {";
  for (const auto& [path, bytes] : p.flat) out << path << '=' << bytes << ' ';
  out << '}';
  return out.str();
}

class UnitWalkTest : public ::testing::Test {
 protected:
  fs::path base() const { return home_.home(); }
  test::TempHome home_;
};

// Hard links, a skipped folder, sizes at several levels and large files: the record equals
// the one computed from fts, and its particulars are the ones asked for.
TEST_F(UnitWalkTest, RecordEqualsTheFtsReference) {
  const fs::path root = base() / "r";
  const fs::path unit = root / "Projects/app";
  ASSERT_TRUE(allocateFile(unit / "mid/big", 40 * kMiB));  // level-3 folder of 40 MiB: recorded
  ASSERT_TRUE(allocateFile(unit / "small/f", 30 * kMiB));  // level-3 folder of 30 MiB: not recorded
  ASSERT_TRUE(
      allocateFile(unit / "a/b/c/deep", 100 * kMiB));  // "a/b/c" is at level 5: not recorded
  writeBytes(unit / "linked", 10000);
  // Which of the two names carries the bytes depends on directory order, but 10000 bytes are too
  // few to move any of these folders across the 32 MiB floor.
  fs::create_hard_link(unit / "linked", unit / "a/linked-again");
  writeBytes(unit / "node_modules/x", 3000);
  // Followed, this link would lead back to the unit's parent and round again. It is counted as one
  // file with its own blocks.
  fs::create_directory_symlink("..", unit / "up");

  Walk w;
  w.root = root.string();
  // Lies between small/f at 30 MiB and mid/big at 40 MiB, so exactly mid/big and the 100 MiB file
  // are large.
  w.threshold = 35 * kMiB;
  w.skip = {(unit / "node_modules").string()};
  FileCounter counter;
  const Partial record = walkUnit(unit.string(), w, counter);
  EXPECT_EQ(record, ftsReference(unit.string(), w)) << describe(record);

  EXPECT_EQ(record.files, 6) << "both names of the linked file count as files";
  EXPECT_EQ(record.unreadable, 1) << "the skipped node_modules";
  ASSERT_EQ(record.links.size(), 1u);
  EXPECT_EQ(record.links.begin()->second, allocatedOf(unit / "linked"));
  EXPECT_TRUE(record.flat.count((unit / "mid").string()));
  EXPECT_FALSE(record.flat.count((unit / "small").string()));
  EXPECT_FALSE(record.flat.count((unit / "a/b/c").string()));
  EXPECT_TRUE(record.flat.count((unit / "a").string())) << "level 3 holds the 100 MiB";
  EXPECT_EQ(record.flat.at(unit.string()), record.total);
  // The linked file is summed under one name only, and node_modules/x not at all.
  const std::int64_t expected =
      allocatedOf(unit) + allocatedOf(unit / "mid") + allocatedOf(unit / "mid/big") +
      allocatedOf(unit / "small") + allocatedOf(unit / "small/f") + allocatedOf(unit / "a") +
      allocatedOf(unit / "a/b") + allocatedOf(unit / "a/b/c") + allocatedOf(unit / "a/b/c/deep") +
      allocatedOf(unit / "linked") + allocatedOf(unit / "node_modules") + allocatedOf(unit / "up");
  EXPECT_EQ(record.total, expected) << "node_modules adds only its own entry";
  EXPECT_EQ(record.large.size(), 2u);
  EXPECT_EQ(counter.n(), 0) << "fewer than 8192 files never reach the counter";
}

// The folders between root and the file decide, not the file's own name: Projects/.venv/lib/x is
// managed, Projects/app/.x is not.
TEST_F(UnitWalkTest, LargeFilesAreManagedBelowLibraryOrADotFolder) {
  const fs::path root = base() / "r";
  struct Case {
    const char* unit;
    const char* file;
    bool managed;
  } cases[] = {
      {"Projects/.venv", "Projects/.venv/lib/x", true},
      {"Projects/app", "Projects/app/x", false},
      {"Projects/app", "Projects/app/.x", false},
      {"Library/Caches", "Library/Caches/deep/x", true},
      {"Library/Caches", "Library/Caches/y", true},
  };
  Walk w;
  w.root = root.string();
  w.threshold = kMiB;
  for (const Case& c : cases) {
    ASSERT_TRUE(allocateFile(root / c.file, kMiB));
    FileCounter counter;
    const Partial record = walkUnit((root / c.unit).string(), w, counter);
    ASSERT_EQ(record.large.size(), 1u) << c.file;
    EXPECT_EQ(record.large[0].path, (root / c.file).string());
    EXPECT_EQ(record.large[0].isAppManaged, c.managed) << c.file;
    // Two units occur twice in the table; a file left behind would give the next case two large
    // files.
    fs::remove(root / c.file);
  }
}

TEST_F(UnitWalkTest, ProgressEvery8192FilesAndAStopAtTheFirstCheck) {
  const fs::path unit = base() / "r/Top/many";
  fs::create_directories(unit / "sub");
  // Odd numbers go to sub and even ones to the unit itself, so the count has to run on across
  // folders to reach each batch.
  for (int i = 0; i < 20000; ++i) writeBytes(unit / (i % 2 ? "sub" : "") / std::to_string(i), 0);
  Walk w;
  w.root = (base() / "r").string();

  struct Report {
    std::int64_t n, b;
    std::string text;
  };
  std::vector<Report> reports;
  FileCounter counter;
  int checks = 0;
  const Partial full = walkUnit(
      unit.string(), w, counter,
      [&](std::int64_t n, std::int64_t b, const std::string& text) {
        reports.push_back({n, b, text});
      },
      [&] { return ++checks, false; });
  EXPECT_EQ(full.files, 20000);
  // 20000 files hold two full batches, 8192 and 16384; the rest never fills a third, so there is
  // no third check.
  EXPECT_EQ(checks, 2);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].n, 8192);
  EXPECT_EQ(reports[1].n, 16384);
  // The text is the first folder below root, not the unit's own name, many.
  EXPECT_EQ(reports[0].text, "Top");
  EXPECT_EQ(counter.n(), 16384) << "the last 3,616 files never reach the counter";

  FileCounter second;
  int reported = 0;
  const Partial stopped = walkUnit(
      unit.string(), w, second, [&](std::int64_t, std::int64_t, const std::string&) { ++reported; },
      [] { return true; });
  EXPECT_EQ(stopped.files, 8192);
  // A stopped walk has no total, so a partial sum cannot be taken for the size of the unit.
  EXPECT_EQ(stopped.total, 0);
  EXPECT_EQ(reported, 0);
  // The batch that ends in a stop is neither reported nor added to the counter.
  EXPECT_EQ(second.n(), 0);
}

TEST_F(UnitWalkTest, PathThatCannotBeWalkedGivesAnEmptyRecord) {
  Walk w;
  w.root = base().string();
  FileCounter counter;
  // A start that does not exist throws nothing and is not even counted as unreadable: all fields
  // keep their defaults.
  EXPECT_EQ(walkUnit((base() / "missing").string(), w, counter), Partial{});
  EXPECT_EQ(walkUnit("", w, counter), Partial{});
}

// Walked in pieces, a unit gives the record of a single walk: which name of a hard-linked
// file counts, what falls below the floor once a duplicate is taken out, the order of the
// large files. Directory order is the file system's, so several link pairs in both
// directions are laid out and the two walks compared.
TEST_F(UnitWalkTest, WalkInPiecesGivesTheSameRecord) {
  const fs::path root = base() / "r";
  const fs::path unit = root / "Top/u";
  constexpr std::int64_t kKiB = 1024;
  const char* folders[] = {"a", "b", "c", "a/x", "a/y", "b/x/deep/er", "c/z/q", "c/z/q/w"};
  int n = 0;
  for (const char* folder : folders) {
    // n runs from 0 to 7, so the f files grow from 10 to 59 KiB and the big ones from 50 to 57
    // KiB. With the 48 KiB threshold, f6 at 52 KiB is listed among the big files, which makes the
    // order of large worth comparing.
    ASSERT_TRUE(allocateFile(unit / folder / ("f" + std::to_string(n)), (10 + 7 * n) * kKiB));
    ASSERT_TRUE(allocateFile(unit / folder / ("big" + std::to_string(n)), (50 + n) * kKiB));
    ++n;
  }
  ASSERT_TRUE(allocateFile(unit / "top", 60 * kKiB));
  ASSERT_TRUE(allocateFile(unit / "a/near", 40 * kKiB));
  const std::pair<const char*, const char*> links[] = {
      {"top", "c/z/q/top-again"},
      {"a/x/f3", "b/x/deep/er/f3-again"},
      {"c/z/q/big6", "a/big6-again"},
      {"b/x/deep/er/big5", "top-link"},
      {"a/near", "c/near-again"},
      {"a/y/f4", "a/y/f4-twice"},
      {"b/x/deep/er/f5", "c/z/q/w/f5-again"},
      {"c/z/q/f6", "b/x/deep/er/f6-again"},
  };
  for (const auto& [from, to] : links) fs::create_hard_link(unit / from, unit / to);
  writeBytes(unit / "skipped/s", 100);
  writeBytes(unit / "c/skipped-deeper/s", 100);

  Walk w;
  w.root = root.string();
  w.threshold = 48 * kKiB;
  // One skipped folder lies directly in the unit and one inside c, so skipping is tried at two
  // depths.
  w.skip = {(unit / "skipped").string(), (unit / "c/skipped-deeper").string()};
  Partial single;
  // Recorded folders ending above, inside and below the levels walked as pieces.
  for (const auto& [depth, floor] :
       {std::pair{3, 0L}, {4, 0L}, {4, 64 * kKiB}, {6, 64 * kKiB}, {6, 0L}}) {
    // With the unit at level 2, depth 3 records only its direct sub-folders, while depth 6 reaches
    // c/z/q/w and b/x/deep/er, the deepest here.
    w.treeDepth = depth;
    w.floor = floor;
    FileCounter one, pieces;
    single = walkUnit(unit.string(), w, one);
    const Partial parallel = DeepScanner::walkInPieces(
        unit.string(), w.root, w.treeDepth, w.floor, w.threshold, pieces, w.skip, w.level, {}, {});
    EXPECT_EQ(parallel, single) << "depth " << depth << " floor " << floor << "\n"
                                << describe(parallel) << "\n"
                                << describe(single);
  }
  // Taken from the last round, though neither figure depends on depth or floor: eight linked pairs
  // are eight inodes.
  EXPECT_EQ(single.links.size(), 8u);
  EXPECT_EQ(single.unreadable, 2);

  // Starts that are not folders: a missing path and a plain file. Both ways of walking must agree
  // on these too.
  for (const std::string& start : {(base() / "missing").string(), (unit / "top").string()}) {
    FileCounter a, b;
    EXPECT_EQ(DeepScanner::walkInPieces(start, w.root, 4, 0, 0, a, {}, 2, {}, {}),
              walkUnit(start, w, b))
        << start;
  }
}

TEST_F(UnitWalkTest, WalkInPiecesStoppedHasNoTotal) {
  const fs::path unit = base() / "r/Top/u";
  // 8200 is just over one batch, so the stop test is reached with eight files to go.
  for (int i = 0; i < 8200; ++i) writeBytes(unit / "deep/er" / std::to_string(i), 0);
  Walk w;
  w.root = (base() / "r").string();
  FileCounter counter;
  const Partial stopped = DeepScanner::walkInPieces(unit.string(), w.root, 4, 0, 0, counter, {}, 2,
                                                    {}, [] { return true; });
  EXPECT_EQ(stopped.total, 0);
  // Exact because all the files share one folder; with files spread over many folders the next
  // test can only give bounds.
  EXPECT_EQ(stopped.files, 8192);
}

// However the unit is cut, progress and the stop test come every 8192 files of the unit.
TEST_F(UnitWalkTest, WalkInPiecesReportsPerUnitAndStopsAllPieces) {
  const fs::path unit = base() / "r/Top/u";
  // 50 and 3 share no factor, so the files spread over 150 folders of about 133 each. No folder
  // fills a batch by itself, which means the count must be shared by the pieces.
  for (int i = 0; i < 20000; ++i)
    writeBytes(
        unit / ("p" + std::to_string(i % 50)) / ("q" + std::to_string(i % 3)) / std::to_string(i),
        0);
  const std::string root = (base() / "r").string();
  // Pieces may report from different threads, so the list is guarded, and sorted before it is
  // compared.
  std::mutex lock;
  std::vector<std::int64_t> reported;
  FileCounter counter;
  const Partial full = DeepScanner::walkInPieces(
      unit.string(), root, 4, 0, 0, counter, {}, 2,
      [&](std::int64_t n, std::int64_t, const std::string& text) {
        std::lock_guard<std::mutex> hold(lock);
        reported.push_back(n);
        EXPECT_EQ(text, "Top");
      },
      [] { return false; });
  EXPECT_EQ(full.files, 20000);
  std::sort(reported.begin(), reported.end());
  EXPECT_EQ(reported, (std::vector<std::int64_t>{8192, 16384}));
  EXPECT_EQ(counter.n(), 16384);

  FileCounter second;
  const Partial stopped = DeepScanner::walkInPieces(unit.string(), root, 4, 0, 0, second, {}, 2, {},
                                                    [] { return true; });
  EXPECT_EQ(stopped.total, 0);
  EXPECT_LT(stopped.files, 20000) << "every piece ends at the stop";
  // The stop is first asked once 8192 files have been counted, whichever pieces found them.
  EXPECT_GE(stopped.files, 8192);
  EXPECT_EQ(second.n(), 0);
}

// A folder that cannot be read: one unreadable entry adding its own size, as fts counts it.
TEST_F(UnitWalkTest, UnreadableFolderAddsItsOwnEntryOnly) {
  const fs::path root = base() / "r";
  const fs::path unit = root / "Top/u";
  writeBytes(unit / "ok/h", 10);
  writeBytes(unit / "locked/in/f", 10);
  writeBytes(unit / "listOnly/g", 10);
  // The child runs as another user and must be able to pass every folder on the way to the
  // fixture.
  for (const fs::path& p : {home_.root(), base(), root, root / "Top", unit, unit / "ok"})
    fs::permissions(p, fs::perms(0755));
  fs::permissions(unit / "locked", fs::perms::none);
  // Can be listed but not entered: the name g is seen, its stat fails, and it adds nothing to the
  // record.
  fs::permissions(unit / "listOnly", fs::perms(0644));

  // Root ignores permission bits, so the walk has to run as nobody. That change of user is made in
  // a child to leave the test process as it was.
  const test::ChildOutput child = test::runCapturing([&](int) {
    if (!test::dropToNobody()) return kSkipExit;
    if (::access(unit.c_str(), R_OK | X_OK) != 0) return kSkipExit;
    Walk w;
    w.root = root.string();
    // With no floor, each folder down to treeDepth that is closed normally enters flat and is
    // compared as well.
    w.floor = 0;
    FileCounter counter;
    const Partial ours = walkUnit(unit.string(), w, counter);
    const Partial reference = ftsReference(unit.string(), w);
    CHILD_CHECK(ours == reference);
    FileCounter again;
    CHILD_CHECK(DeepScanner::walkInPieces(unit.string(), w.root, w.treeDepth, w.floor, w.threshold,
                                          again, w.skip, w.level, {}, {}) == ours);
    CHILD_CHECK(ours.unreadable == 1);
    CHILD_CHECK(ours.files == 1);
    CHILD_CHECK(ours.total == allocatedOf(unit) + allocatedOf(unit / "ok") +
                                  allocatedOf(unit / "ok/h") + allocatedOf(unit / "locked") +
                                  allocatedOf(unit / "listOnly"));
    return 0;
  });
  if (child.exitCode == kSkipExit) GTEST_SKIP() << "cannot become nobody or reach the fixture";
  EXPECT_EQ(child.exitCode, 0);
}

}  // namespace
}  // namespace quillbay
