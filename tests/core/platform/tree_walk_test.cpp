/*
 * Checks a folder walk against the system's own fts: both walks are written out as text, one line
 * per entry, and the texts are compared, so a wrong kind, level, inode or order shows as a
 * difference. Walks cut into pieces are compared as sorted collections instead, because pieces may
 * finish in any order. Cases that need lost rights or a private mount run both walks in a child,
 * which sends the two texts back through one pipe for the parent to split and compare.
 */
#include "core/platform/tree_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/write_all.h"
#include "core/scan/disk_usage.h"
#include "tests/support/disk_fixtures.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using test::writeBytes;

// Links are reported and not followed, the working folder stays put, and folders on other devices
// are not entered. The reference walk needs these to match what TreeWalk does without being told.
constexpr int kFtsOptions = FTS_PHYSICAL | FTS_NOCHDIR | FTS_XDEV;
// A child returns this when the machine cannot provide the conditions of the test; the parent then
// skips instead of failing.
constexpr int kSkipExit = 77;

// One line per entry: kind, level, path, inode (0 without status), errno.
std::string line(int kind, int level, std::string_view path, const struct stat* st, int error) {
  std::ostringstream out;
  out << kind << ' ' << level << ' ' << path << ' ' << (st ? st->st_ino : 0) << ' ' << error
      << '\n';
  return out.str();
}

// The walk of real fts, with `skipped` left unentered and a stop after `stopAfter` entries.
std::string ftsWalk(const std::string& path, const std::string& skipped = "", int stopAfter = -1) {
  std::string out;
  int n = 0;
  DiskUsage::walk(path, kFtsOptions, [&](const DiskUsage::WalkEntry& e) {
    // The errno of a folder's second report is written as 0 here and in ourWalk, so the two walks
    // are not compared on it.
    out += line(e.kind, e.level, e.path, e.status, e.kind == FTS_DP ? 0 : e.error);
    // The line is added before the count is checked, so the entry that stops the walk is still in
    // the text. n starts at 1 here, so the default of -1 never stops it.
    if (++n == stopAfter) return DiskUsage::WalkAction::stop;
    return e.kind == FTS_D && e.path == skipped ? DiskUsage::WalkAction::skip
                                                : DiskUsage::WalkAction::next;
  });
  return out;
}

std::string ourWalk(const std::string& path, const std::string& skipped = "", int stopAfter = -1) {
  std::string out;
  int n = 0;
  TreeWalk::walkWith(path.c_str(), [&](const TreeWalk::Entry& e) {
    // This kind is dropped before the count, so it neither appears in the text nor moves the place
    // where stopAfter cuts.
    if (e.kind == TreeWalk::kListingCut) return TreeWalk::Action::next;
    out += line(e.kind, e.level, e.fullPath(), e.status, e.kind == FTS_DP ? 0 : e.error);
    if (++n == stopAfter) return TreeWalk::Action::stop;
    return e.kind == FTS_D && e.fullPath() == skipped ? TreeWalk::Action::skip
                                                      : TreeWalk::Action::next;
  });
  return out;
}

class TreeWalkTest : public ::testing::Test {
 protected:
  fs::path base() const { return home_.home(); }
  test::TempHome home_;
};

// Every kind a readable tree holds, walked by both: same entries, kinds, levels and order.
TEST_F(TreeWalkTest, ReportsWhatFtsReportsInTheSameOrder) {
  const fs::path t = base() / "t";
  writeBytes(t / "a/b/c/one", 100);
  writeBytes(t / "a/two", 5000);
  fs::create_directories(t / "empty");
  fs::create_hard_link(t / "a/two", t / "two-again");
  fs::create_directory_symlink("a", t / "to-a");
  fs::create_symlink("missing", t / "dangling");
  ASSERT_EQ(::mkfifo((t / "fifo").c_str(), 0644), 0);
  fs::path deep = t / "deep";
  // The chain runs from d0 to d39 inside deep, which puts d39 at level 41 and its file f at level
  // 42.
  for (int i = 0; i < 40; ++i) deep /= "d" + std::to_string(i);
  writeBytes(deep / "f", 1);
  // More entries than the walk takes the status of at once, subfolders among them, also
  // below the depth where folders are let go of while a subfolder is walked.
  for (const fs::path& many : {t / "many", deep / "many"}) {
    for (int i = 0; i < 600; ++i) {
      const fs::path entry = many / (std::string(50, 'n') + std::to_string(i));
      // Every seventh name, from 0 to 595, becomes a folder with one file: 86 folders among 514
      // plain files in each of the two places.
      writeBytes(i % 7 == 0 ? entry / "inside" : entry, 1);
    }
  }

  const std::string reference = ftsWalk(t.string());
  EXPECT_EQ(ourWalk(t.string()), reference);
  // Equality alone would also hold if both walks left the FIFO out, so its line is looked for by
  // kind and level.
  EXPECT_NE(reference.find(std::to_string(FTS_DEFAULT) + " 1 " + (t / "fifo").string()),
            std::string::npos);

  // Starting points that are not folders, or missing.
  for (const fs::path& start : {t / "a/two", t / "to-a", base() / "nope"})
    EXPECT_EQ(ourWalk(start.string()), ftsWalk(start.string())) << start;
  EXPECT_EQ(ourWalk(""), "") << "an empty path is not walked";
}

TEST_F(TreeWalkTest, SkipAndStopCutWhereFtsCuts) {
  const fs::path t = base() / "t";
  writeBytes(t / "a/x", 1);
  writeBytes(t / "a/y/z", 1);
  writeBytes(t / "b/w", 1);
  for (const fs::path& skipped : {t / "a", t / "a/y", t})
    EXPECT_EQ(ourWalk(t.string(), skipped.string()), ftsWalk(t.string(), skipped.string()))
        << skipped;
  // The whole walk has 11 entries, folders counted on the way in and out, so even 9 stops it
  // before the end.
  for (int stopAfter : {1, 2, 5, 9})
    EXPECT_EQ(ourWalk(t.string(), "", stopAfter), ftsWalk(t.string(), "", stopAfter)) << stopAfter;
}

// A walk cut into pieces: every piece walked on its own, a piece's start reported by the
// piece (the handing-out walk's FTS_DP of it dropped). Sorted lines, since pieces run at once.
void collectPieces(const TreeWalk::Fan::Piece& start, int maxDepth, std::mutex& mutex,
                   std::multiset<std::string>& lines) {
  // The new fan continues from the depth and outer folders of this piece, so maxDepth is measured
  // from the top of the whole tree and not from each piece.
  TreeWalk::Fan fan(maxDepth, start.depth, start.outer);
  std::vector<std::string> handedOut;
  std::vector<std::string> mine;
  TreeWalk::walkWith(
      start.path.c_str(),
      [&](const TreeWalk::Entry& e) {
        // A folder that is taken is not recorded here and is skipped, so its contents and both of
        // its own reports come from the piece alone.
        if (e.kind == FTS_D && fan.take(e)) {
          handedOut.push_back(e.fullPath());
          return TreeWalk::Action::skip;
        }
        if (e.kind == FTS_DP && e.level == 1 &&
            std::find(handedOut.begin(), handedOut.end(), e.fullPath()) != handedOut.end())
          return TreeWalk::Action::next;
        // Each walk counts its own start as level 0, so the depth of the piece is added back: for
        // a piece at depth 2, a child at level 1 is written as level 3, as in the uncut walk.
        mine.push_back(line(e.kind, e.level + start.depth, e.fullPath(), e.status, 0));
        return TreeWalk::Action::next;
      },
      start.outer, start.known());
  {
    // The lock must end with this block. The pieces run below take the same mutex, and holding it
    // while waiting for them would deadlock.
    std::lock_guard lock(mutex);
    lines.insert(mine.begin(), mine.end());
  }
  // The pieces refer to this fan and to the caller's mutex and lines, so they have to be finished
  // before this call returns. The recursion ends at a walk that hands nothing out.
  fan.runPieces([&](std::size_t i) { collectPieces(fan.pieces()[i], maxDepth, mutex, lines); });
}

TEST_F(TreeWalkTest, AWalkCutIntoPiecesReportsEveryEntryOnce) {
  const fs::path t = base() / "t";
  for (int i = 0; i < 6; ++i) writeBytes(t / std::to_string(i) / "a/b/c/d/f", 10);
  writeBytes(t / "top", 1);
  fs::create_directories(t / "empty/deeper");
  fs::create_directory_symlink("0", t / "link");
  // A multiset keeps repeats, so an entry reported by both a piece and the walk that handed it out
  // makes the comparison fail.
  std::multiset<std::string> full;
  TreeWalk::walkWith(t.c_str(), [&](const TreeWalk::Entry& e) {
    full.insert(line(e.kind, e.level, e.fullPath(), e.status, 0));
    return TreeWalk::Action::next;
  });
  for (int maxDepth : {0, 1, 3, 10}) {
    SCOPED_TRACE(maxDepth);
    std::mutex mutex;
    std::multiset<std::string> pieces;
    collectPieces({t.string(), 0, {}}, maxDepth, mutex, pieces);
    EXPECT_EQ(pieces, full);
  }

  // A deep fan that starts taking part-way hands out folders of any level within its depth.
  for (int startAfter : {0, 5, 20, 1000}) {
    SCOPED_TRACE(startAfter);
    TreeWalk::Fan fan = TreeWalk::Fan::deep(3);
    std::mutex mutex;
    std::multiset<std::string> pieces;
    bool handedOut = false;
    int seen = 0;
    TreeWalk::walkWith(t.c_str(), [&](const TreeWalk::Entry& e) {
      // The call right after a skip is the way out of the folder just handed out. It is dropped
      // here, before it is counted or passed to leave, because the piece reports it.
      if (std::exchange(handedOut, false)) return TreeWalk::Action::next;
      if (++seen == startAfter) fan.startTaking();
      if (e.kind == FTS_D && fan.take(e)) return handedOut = true, TreeWalk::Action::skip;
      // A folder that take refused is walked here and ends in one of these two kinds, so leave
      // hears of each such folder once, as the walk comes out of it.
      if (e.kind == FTS_DP || e.kind == FTS_DNR) fan.leave(e);
      pieces.insert(line(e.kind, e.level, e.fullPath(), e.status, 0));
      return TreeWalk::Action::next;
    });
    if (startAfter == 5 || startAfter == 20) {
      EXPECT_FALSE(fan.pieces().empty());
    }
    for (const TreeWalk::Fan::Piece& piece : fan.pieces()) {
      EXPECT_LE(piece.depth, 3);
      // There is one outer entry for each level above the piece: t/0/a/b has depth 3 and so needs
      // three.
      EXPECT_EQ(piece.outer.size(), static_cast<std::size_t>(piece.depth)) << piece.path;
    }
    fan.runPieces([&](std::size_t i) { collectPieces(fan.pieces()[i], 3, mutex, pieces); });
    EXPECT_EQ(pieces, full);
  }
}

// A piece is walked after the walk that handed it out has moved on: if its folder was
// swapped meanwhile, for another folder or for a link, nothing of what is there now is
// walked; the piece reports its folder as unreadable.
TEST_F(TreeWalkTest, AHandedOutFolderSwappedBeforeItsWalkIsUnreadable) {
  const fs::path t = base() / "t";
  const fs::path elsewhere = base() / "elsewhere";
  writeBytes(elsewhere / "secret", 10);
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> swap;
  };
  const std::vector<Case> cases = {
      {"unchanged", [](const fs::path&) {}},
      {"another folder",
       [](const fs::path& a) {
         // The old folder is renamed and not deleted, so its inode stays in use and the new folder
         // cannot be given the same number.
         fs::rename(a, a.string() + "-old");
         writeBytes(a / "new", 10);
       }},
      {"a link to a folder",
       [&](const fs::path& a) {
         fs::rename(a, a.string() + "-old");
         fs::create_directory_symlink(elsewhere, a);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left, the renamed folder included. A link is removed without
    // touching what it leads to, so elsewhere survives.
    fs::remove_all(t);
    writeBytes(t / "a/inside", 10);
    struct stat known {};
    // The status is taken before the swap and handed to the walk as the known one, in place of
    // what a handing-out walk would have seen.
    ASSERT_EQ(::lstat((t / "a").c_str(), &known), 0);
    c.swap(t / "a");
    std::vector<std::pair<int, std::string>> seen;
    TreeWalk::walkWith((t / "a").c_str(),
                       [&](const TreeWalk::Entry& e) {
                         seen.emplace_back(e.kind, e.fullPath());
                         return TreeWalk::Action::next;
                       },
                       {}, &known);
    const std::string a = (t / "a").string();
    if (std::string(c.name) == "unchanged") {
      EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{
                          {FTS_D, a}, {FTS_F, a + "/inside"}, {FTS_DP, a}}));
    } else {
      EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{FTS_D, a}, {FTS_DNR, a}}));
    }
  }
}

// Unreadable folders (FTS_D then FTS_DNR) and entries without status (FTS_NS), as a user
// who is really denied.
TEST_F(TreeWalkTest, UnreadableFoldersAndEntriesAsFtsReportsThem) {
  const fs::path t = base() / "t";
  writeBytes(t / "ok/h", 10);
  writeBytes(t / "locked/in/f", 10);
  writeBytes(t / "listOnly/g", 10);
  // The child runs as another user, who needs search permission on every folder down to the
  // fixture.
  for (const fs::path& p : {home_.root(), base(), t, t / "ok"}) fs::permissions(p, fs::perms(0755));
  fs::permissions(t / "locked", fs::perms::none);
  // Read without search permission lets the names be listed but not their status, which gives
  // FTS_NS for g. With no permission at all, locked cannot be opened and gives FTS_DNR.
  fs::permissions(t / "listOnly", fs::perms(0644));

  const test::ChildOutput child = test::runCapturing([&](int out) {
    if (!test::dropToNobody()) return kSkipExit;
    if (::access(t.c_str(), R_OK | X_OK) != 0) return kSkipExit;
    // Every line of a walk ends in a number, so the first "--" before a line break is the
    // separator, and its three characters are left out when the output is cut.
    platform::writeAll(out, ourWalk(t.string()) + "--\n" + ftsWalk(t.string()));
    return 0;
  });
  if (child.exitCode == kSkipExit) GTEST_SKIP() << "cannot become nobody or reach the fixture";
  ASSERT_EQ(child.exitCode, 0);
  const std::size_t cut = child.output.find("--\n");
  ASSERT_NE(cut, std::string::npos);
  const std::string ours = child.output.substr(0, cut), reference = child.output.substr(cut + 3);
  EXPECT_EQ(ours, reference);
  // Makes sure the denials really took place; two walks that both read everything would be equal
  // as well.
  EXPECT_NE(ours.find(std::to_string(FTS_DNR) + " 1 " + (t / "locked").string()),
            std::string::npos);
  EXPECT_NE(ours.find(std::to_string(FTS_NS) + " 2 " + (t / "listOnly/g").string()),
            std::string::npos);
}

// A folder of another file system: reported on the way in and out, never entered.
TEST_F(TreeWalkTest, AnotherFileSystemIsReportedButNotEntered) {
  const fs::path t = base() / "t";
  writeBytes(t / "a", 100);
  fs::create_directories(t / "mnt");
  const test::ChildOutput child = test::runCapturing([&](int out) {
    // Both walks run while the mount is in place, and the file is written after mounting, so it
    // lies on the other file system.
    return test::withTmpfs(t / "mnt", [&] {
      writeBytes(t / "mnt/inside/f", 50);
      platform::writeAll(out, ourWalk(t.string()) + "--\n" + ftsWalk(t.string()));
      return 0;
    });
  });
  if (child.exitCode == test::kChildNotPermitted) GTEST_SKIP() << "no private mount namespace here";
  ASSERT_EQ(child.exitCode, 0);
  const std::size_t cut = child.output.find("--\n");
  ASSERT_NE(cut, std::string::npos);
  EXPECT_EQ(child.output.substr(0, cut), child.output.substr(cut + 3));
  EXPECT_EQ(child.output.find("inside"), std::string::npos);
}

}  // namespace
}  // namespace quillbay
