/*
 * Builds file trees in a temporary home and checks the ways of measuring them against independent
 * counts: du, a plain fts walk and figures worked out by hand. ftsMeasure is the reference, also
 * for the exact entry at which a cancellation cuts. Where a test needs reduced permissions or
 * private mounts, a child process measures and sends lines of text back for the parent to compare.
 * Measures cut into pieces must give the same counts as single ones. The last tests cover the
 * walker's visitor, hex text and the merging of measures.
 */
#include "core/scan/disk_usage.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "core/platform/file_status.h"
#include "core/platform/sha256.h"
#include "core/platform/write_all.h"
#include "tests/support/disk_fixtures.h"
#include "tests/support/file_dates.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using DiskUsage::Measure;
using DiskUsage::WalkAction;
using DiskUsage::WalkEntry;
using test::allocatedOf;
using test::duBytes;
using test::writeBytes;
using test::writeSparse;

// FTS_PHYSICAL reports symbolic links as themselves, FTS_XDEV keeps the walk on the file system it
// started on, and FTS_NOCHDIR leaves the working directory alone, which the whole process shares.
constexpr int kMeasureOptions = FTS_PHYSICAL | FTS_NOCHDIR | FTS_XDEV;
// Exit status with which a child says that its setup was not possible. The parent has to look for
// it before it asserts 0, or a skip would show as a failure.
constexpr int kSkipExit = 77;

Date at(std::int64_t seconds) {
  return Date(std::chrono::seconds(seconds));
}

// The measure computed straight from an fts walk, entry by entry: the oracle that the
// faster walker inside measure() must agree with, including where a cancellation cuts.
Measure ftsMeasure(const std::string& path, const IsCancelled& isCancelled = {}) {
  Measure m;
  // Keyed by device and inode together, because an inode number is unique only within one file
  // system.
  std::set<std::pair<dev_t, ino_t>> seen;
  time_t newestFile = 0, newestFolder = 0;
  std::uint64_t n = 0;
  DiskUsage::walk(path, kMeasureOptions, [&](const WalkEntry& e) {
    // Counts visits, so a folder counts again when the walk leaves it. The question comes before
    // the entry is handled: on a yes at the 1024th visit, that entry adds nothing.
    if (++n % 1024 == 0 && isCancelled && isCancelled()) return WalkAction::stop;
    // Done before the error kinds return, so a start that has a status but cannot be read is still
    // recorded. The second visit to a starting folder changes nothing.
    if (e.level == 0 && e.status && !m.entry) m.entry = platform::identityOf(*e.status);
    // A folder that cannot be opened is reported first as FTS_D and then as FTS_DNR. Its own
    // blocks are therefore added on the first visit and the failure on the second.
    if (e.kind == FTS_DNR || e.kind == FTS_ERR || e.kind == FTS_NS) {
      m.unreadable += 1;
      return WalkAction::next;
    }
    // FTS_DP is the second visit to a folder, whose blocks were added on the first.
    if (e.kind == FTS_DP || !e.status) return WalkAction::next;
    const struct stat& st = *e.status;
    const bool folder = S_ISDIR(st.st_mode);
    // Folders are exempt, as their link count can exceed one without a second name. For the rest,
    // the first name met is counted and later ones are skipped; a file whose other name lies
    // outside the tree counts normally.
    if (!folder && st.st_nlink > 1 && !seen.insert({st.st_dev, st.st_ino}).second)
      return WalkAction::next;
    // st_blocks is in units of 512 bytes, whatever block size the file system uses.
    m.allocated += static_cast<std::int64_t>(st.st_blocks) * 512;
    if (folder) {
      newestFolder = std::max(newestFolder, st.st_mtim.tv_sec);
    } else {
      // What is not a folder counts as a file, symbolic links included, and a link's size is the
      // length of its target text.
      m.logical += st.st_size;
      m.files += 1;
      newestFile = std::max(newestFile, st.st_mtim.tv_sec);
    }
    return WalkAction::next;
  });
  // Both maxima start at 0, so a time before 1970 cannot raise them. Folder times matter only when
  // no file has a time above 0.
  const time_t newest = newestFile != 0 ? newestFile : newestFolder;
  if (newest > 0) m.newestModification = at(newest);
  return m;
}

// The field order is what the readers of a child's output rely on. A missing date is written as
// -1, and the recorded entry is left out, so equal text does not prove equal entries.
std::string serialize(const Measure& m) {
  std::ostringstream out;
  out << m.allocated << ' ' << m.logical << ' ' << m.files << ' '
      << (m.newestModification ? std::chrono::duration_cast<std::chrono::seconds>(
                                     m.newestModification->time_since_epoch())
                                     .count()
                               : -1)
      << ' ' << m.unreadable;
  return out.str();
}

std::string describe(const Measure& m) {
  return "{" + serialize(m) + "}";
}

// What a child that measured `tree` hands back: `ours`, then the fts walk's measure and du's
// allocated bytes (du given `duFlags`), one a line, for comparedWithFtsAndDu() to read.
std::string threeWay(const Measure& ours, const fs::path& tree,
                     const std::vector<std::string>& duFlags = {}) {
  // The reference walk and du run here, in the child, because the permissions or mounts under test
  // apply only there.
  return serialize(ours) + "\n" + serialize(ftsMeasure(tree)) + "\n" +
         std::to_string(duBytes(tree, duFlags)) + "\n";
}

// The counts of our measure in threeWay()'s `output`, once it has been checked to equal the
// fts walk's and its allocated bytes du's.
struct Counts {
  long long allocated = 0, logical = 0, files = 0, newest = 0, unreadable = 0;
};

// Call it only once the child's exit status has been checked: std::stoll throws if the third line
// is missing.
Counts comparedWithFtsAndDu(const std::string& output) {
  std::istringstream lines(output);
  std::string ours, reference, du;
  std::getline(lines, ours);
  std::getline(lines, reference);
  std::getline(lines, du);
  EXPECT_EQ(ours, reference);
  Counts counts;
  // Reads the fields in the order serialize() writes them.
  std::istringstream(ours) >> counts.allocated >> counts.logical >> counts.files >>
      counts.newest >> counts.unreadable;
  EXPECT_EQ(counts.allocated, std::stoll(du)) << "du counts what we count";
  return counts;
}

// GoogleTest creates a new fixture object for each test, so no test works in the TempHome object
// of another.
class DiskUsageTest : public ::testing::Test {
 protected:
  fs::path base() const { return home_.home(); }
  test::TempHome home_;
};

// ---- Measures against du ---------------------------------------------------------------

struct TreeCase {
  const char* name;
  std::function<fs::path(const fs::path&)> build;  // returns the path to measure
  // Entries that are not folders, with symbolic links included and a file with several hard links
  // counted once.
  std::int64_t files;
  // Sum of those entries' sizes; folders add nothing to it.
  std::int64_t logical;
};

// Used for the single and for the split measure, so a tree added here is checked both ways. The
// two numbers that end a case are files and logical bytes: in the first, 100 + 5000 + 1 = 5101 in
// three files.
const TreeCase kTrees[] = {
    {"nested folders and an empty one",
     [](const fs::path& b) {
       writeBytes(b / "t/a/b/c/one", 100);
       writeBytes(b / "t/a/two", 5000);
       writeBytes(b / "t/d/three", 1);
       fs::create_directories(b / "t/e/empty");
       return b / "t";
     },
     3, 5101},
    {"hard links inside the tree counted once",
     [](const fs::path& b) {
       writeBytes(b / "t/x", 10000);
       fs::create_directories(b / "t/sub");
       // Three names for one file of 10000 bytes; with the 3 bytes of z that makes 10003 in two
       // files.
       fs::create_hard_link(b / "t/x", b / "t/sub/x-again");
       fs::create_hard_link(b / "t/x", b / "t/x-third");
       writeBytes(b / "t/z", 3);
       fs::create_hard_link(b / "t/z", b / "outside-link");  // its other link is elsewhere
       return b / "t";
     },
     2, 10003},
    {"sparse file counts its blocks only",
     [](const fs::path& b) {
       fs::create_directories(b / "t");
       // EXPECT_TRUE rather than ASSERT_TRUE, which returns no value and so cannot be used in a
       // lambda that returns a path.
       EXPECT_TRUE(writeSparse(b / "t/sparse", 64 << 20));
       return b / "t";
     },
     1, 64 << 20},
    {"symbolic links are not followed",
     [](const fs::path& b) {
       // The megabyte lies outside t and would show in the logical size if the link were followed;
       // 6 + 14 = 20 are the two target texts.
       writeBytes(b / "big/blob", 1 << 20);
       fs::create_directories(b / "t");
       fs::create_directory_symlink("../big", b / "t/to-big");  // 6 bytes
       fs::create_symlink("missing-target", b / "t/dangling");  // 14 bytes
       return b / "t";
     },
     2, 20},
    {"empty folder",
     [](const fs::path& b) {
       fs::create_directories(b / "t");
       return b / "t";
     },
     0, 0},
    {"a single file",
     [](const fs::path& b) {
       writeBytes(b / "f.txt", 777);
       return b / "f.txt";
     },
     1, 777},
    {"a symbolic link itself",
     [](const fs::path& b) {
       writeBytes(b / "big/blob", 1 << 20);
       // The three logical bytes are the target text "big", since the starting path is not
       // followed either.
       fs::create_directory_symlink("big", b / "link");
       return b / "link";
     },
     1, 3},
    {"a folder too large for one directory read",
     [](const fs::path& b) {
       // Each name has at least 61 characters, so the 3000 names alone take over 180,000 bytes in
       // the directory.
       const std::string longName(60, 'n');
       for (int i = 0; i < 3000; ++i) writeBytes(b / "t" / (longName + std::to_string(i)), 2);
       return b / "t";
     },
     3000, 6000},
    {"a tree deeper than the folders kept open",
     [](const fs::path& b) {
       fs::path p = b / "t";
       // p moves one level down on each turn, which puts one file of 10 bytes at each of 45
       // depths.
       for (int i = 0; i < 45; ++i) {
         p /= "d" + std::to_string(i);
         writeBytes(p / "f", 10);
       }
       return b / "t";
     },
     45, 450},
};

TEST_F(DiskUsageTest, MeasureEqualsDuAndTheFtsWalk) {
  for (const TreeCase& c : kTrees) {
    SCOPED_TRACE(c.name);
    // The position of the case in kTrees names its folder, so c must be a reference into the array
    // and not a copy. Separate folders are needed because the builders reuse names such as t and
    // big.
    const fs::path caseBase = base() / std::to_string(&c - kTrees);
    fs::create_directories(caseBase);
    const fs::path root = c.build(caseBase);
    const Measure m = DiskUsage::measure(root);
    EXPECT_EQ(m.allocated, duBytes(root));
    EXPECT_EQ(m.files, c.files);
    EXPECT_EQ(m.logical, c.logical);
    EXPECT_EQ(m.unreadable, 0);
    // Holds for the empty folder as well, where the date is that of the folder itself.
    EXPECT_TRUE(m.newestModification.has_value());
    EXPECT_EQ(m, ftsMeasure(root.string())) << describe(m) << " vs " << describe(ftsMeasure(root));
  }
}

TEST_F(DiskUsageTest, OneByteFileCountsItsBlocksAndTheFolders) {
  const fs::path file = base() / "t/one";
  writeBytes(file, 1);
  // The folder's own date is later, having just been written to, but a file's date takes
  // precedence, so this one is expected.
  ASSERT_TRUE(test::setModificationDate(file, at(1700000000)));
  const Measure m = DiskUsage::measure(base() / "t");
  const auto folder = platform::identityOf(*platform::linkStatus(base() / "t"));
  // The fields are allocated, logical, files, newest date, unreadable and entry; the folder adds
  // its blocks and nothing to the logical size.
  const Measure expected{
      allocatedOf(file) + allocatedOf(base() / "t"), 1, 1, at(1700000000), 0, folder};
  EXPECT_EQ(m, expected) << describe(m);
}

TEST_F(DiskUsageTest, MissingPathIsOneUnreadableEntry) {
  // A missing path is still visited once, as an entry without a status, and counts as unreadable.
  // For an empty path the walk does not open, so the measure stays at its defaults.
  EXPECT_EQ(DiskUsage::measure(base() / "nope"), (Measure{0, 0, 0, std::nullopt, 1}));
  EXPECT_EQ(DiskUsage::measure(""), Measure());
}

// Each way of measuring records the measured entry as its walk saw it: a link as itself,
// nothing for a missing path, and never a piece handed out below the start.
TEST_F(DiskUsageTest, TheMeasureRecordsTheEntryItWalked) {
  // 9000 files in 30 folders go past the 8,192 entries after which measure() hands out pieces, so
  // the recorded entry is also checked for that route.
  for (int i = 0; i < 9000; ++i)
    writeBytes(base() / "large" / std::to_string(i % 30) / std::to_string(i), 1);
  writeBytes(base() / "file", 5);
  fs::create_directories(base() / "folder/sub");
  fs::create_directory_symlink(base() / "folder", base() / "link");
  fs::create_symlink(base() / "nowhere", base() / "dangling");
  using Way = std::function<Measure(const fs::path&)>;
  const std::vector<std::pair<const char*, Way>> ways = {
      {"measure", [](const fs::path& p) { return DiskUsage::measure(p); }},
      {"measureSplit", [](const fs::path& p) { return DiskUsage::measureSplit(p); }},
      {"measureEach", [](const fs::path& p) { return DiskUsage::measureEach({p.string()})[0]; }},
  };
  for (const auto& [way, measureOf] : ways) {
    for (const char* name : {"large", "file", "folder", "link", "dangling"}) {
      SCOPED_TRACE(std::string(way) + " of " + name);
      const fs::path path = base() / name;
      const Measure m = measureOf(path);
      EXPECT_EQ(m.entry, platform::identityOf(*platform::linkStatus(path)));
    }
    EXPECT_EQ(measureOf(base() / "nope").entry, std::nullopt) << way;
  }
  // A combined measure has no single starting entry, so none is recorded even when it is made from
  // just one.
  EXPECT_EQ(DiskUsage::combined({DiskUsage::measure(base() / "file")}).entry, std::nullopt);
}

TEST_F(DiskUsageTest, NewestModificationFallsBackToFolders) {
  const fs::path t = base() / "t";
  // The folders are made before any date is set, because creating an entry updates the
  // modification time of its parent.
  fs::create_directories(t / "a");
  fs::create_directories(t / "b/c");
  ASSERT_TRUE(test::setModificationDate(t / "b/c", at(1600000000)));
  ASSERT_TRUE(test::setModificationDate(t / "b", at(1550000000)));
  ASSERT_TRUE(test::setModificationDate(t / "a", at(1650000000)));
  ASSERT_TRUE(test::setModificationDate(t, at(1700000000)));
  EXPECT_EQ(DiskUsage::measure(t).newestModification, at(1700000000)) << "starting folder";

  ASSERT_TRUE(test::setModificationDate(t, at(1500000000)));
  // With the start moved back, a at 1650000000 is the newest, ahead of b/c at 1600000000.
  EXPECT_EQ(DiskUsage::measure(t).newestModification, at(1650000000));

  // Any file wins over folders, even an older one.
  writeBytes(t / "b/c/old", 5);
  // Writing the file has just given b/c a current date, which makes the folders newer still, yet
  // the file's date is the one expected.
  ASSERT_TRUE(test::setModificationDate(t / "b/c/old", at(1000000000)));
  EXPECT_EQ(DiskUsage::measure(t).newestModification, at(1000000000));

  // Times at or before 1970 count as none.
  for (const char* p : {"b/c/old", "b/c", "b", "a", ""})
    ASSERT_TRUE(test::setModificationDate(t / p, at(0)));
  // The empty name in the list is t itself; had it kept its date of 1500000000, that would be the
  // answer.
  EXPECT_EQ(DiskUsage::measure(t).newestModification, std::nullopt);
}

TEST_F(DiskUsageTest, HardLinkSharedByTwoMeasuredFoldersCountsInBoth) {
  writeBytes(base() / "one/f", 8192);
  fs::create_directories(base() / "two");
  fs::create_hard_link(base() / "one/f", base() / "two/g");
  // Each folder is measured with its own memory of hard links, so the shared file is not skipped
  // in the second one.
  const auto both = DiskUsage::measureAll({base() / "one", base() / "two"});
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].files, 1);
  EXPECT_EQ(both[1].files, 1);
  EXPECT_EQ(both[1].allocated, allocatedOf(base() / "two") + allocatedOf(base() / "one/f"));
  // Measured as one tree, the two names belong to one walk and the 8192 bytes count once.
  const Measure whole = DiskUsage::measure(base());
  EXPECT_EQ(whole.files, 1);
  EXPECT_EQ(whole.logical, 8192);
}

// ---- Cancellation ----------------------------------------------------------------------

TEST_F(DiskUsageTest, CancellationFromTheStartCutsAtThe1024thEntry) {
  for (int i = 0; i < 1500; ++i) writeBytes(base() / "big" / std::to_string(i), 1);
  for (int i = 0; i < 1000; ++i) writeBytes(base() / "small" / std::to_string(i), 1);
  const auto always = [] { return true; };

  // Entry 1 is the folder, entries 2…1023 are files; the 1024th is never handled.
  const Measure cut = DiskUsage::measure(base() / "big", always);
  EXPECT_EQ(cut.files, 1022);
  EXPECT_EQ(cut.logical, 1022);
  EXPECT_EQ(cut, ftsMeasure((base() / "big").string(), always));

  // 1000 files and the folder twice make 1002 entries: never asked.
  const Measure small = DiskUsage::measure(base() / "small", always);
  EXPECT_EQ(small, DiskUsage::measure(base() / "small"));
  EXPECT_EQ(small.files, 1000);
}

TEST_F(DiskUsageTest, IsCancelledIsAskedOncePer1024Entries) {
  for (int d = 0; d < 10; ++d)
    for (int i = 0; i < 500; ++i)
      writeBytes(base() / "t" / std::to_string(d) / std::to_string(i), 1);
  int calls = 0;
  // The comma expression counts the question and answers no, so the walk runs to its end. The
  // questions fall at entries 1024, 2048, 3072 and 4096.
  const Measure m = DiskUsage::measure(base() / "t", [&] { return ++calls, false; });
  // 5000 files and 11 folders, each folder seen twice: 5022 entries.
  EXPECT_EQ(calls, 5022 / 1024);
  EXPECT_EQ(m.files, 5000);
}

TEST_F(DiskUsageTest, CancellationInANestedTreeStopsWhereTheFtsWalkStops) {
  for (int d = 0; d < 12; ++d)
    for (int i = 0; i < 300; ++i)
      writeBytes(base() / "t" / std::to_string(d) / std::to_string(i), 1);
  // The tree gives 3600 files and 13 folders seen twice, 3626 entries, so even the third question,
  // at entry 3072, falls inside it. Each walker has its own counter and is stopped at the same
  // question.
  for (int stopAt : {1, 2, 3}) {
    SCOPED_TRACE(stopAt);
    int ours = 0, theirs = 0;
    const Measure m = DiskUsage::measure(base() / "t", [&] { return ++ours == stopAt; });
    const Measure reference =
        ftsMeasure((base() / "t").string(), [&] { return ++theirs == stopAt; });
    EXPECT_EQ(m, reference) << describe(m) << " vs " << describe(reference);
    EXPECT_LT(m.files, 3600);
  }
}

// ---- Many folders ----------------------------------------------------------------------

TEST_F(DiskUsageTest, MeasureAllKeepsInputOrderAndEqualsSingleMeasures) {
  // The first folder is by far the largest, so the later ones finish first.
  for (int i = 0; i < 6000; ++i)
    writeBytes(base() / "large" / std::to_string(i % 30) / std::to_string(i), 3);
  writeBytes(base() / "medium/a/b", 4000);
  writeBytes(base() / "lone-file", 12);
  fs::create_directories(base() / "tiny");
  const std::vector<fs::path> folders = {base() / "large", base() / "medium", base() / "missing",
                                         base() / "lone-file", base() / "tiny"};
  // Atomic because folders are measured side by side and the callback may run on several threads.
  std::atomic<int> calls = 0;
  const auto all = DiskUsage::measureAll(folders, [&] { return ++calls, false; });
  ASSERT_EQ(all.size(), folders.size());
  for (std::size_t i = 0; i < folders.size(); ++i) {
    SCOPED_TRACE(folders[i]);
    EXPECT_EQ(all[i], DiskUsage::measure(folders[i]));
  }
  EXPECT_EQ(all[0].files, 6000);
  EXPECT_EQ(all[2].unreadable, 1);
  // The 6000 files of the first folder alone are enough for at least one question.
  EXPECT_GT(calls.load(), 0);
  EXPECT_TRUE(DiskUsage::measureAll({}).empty());
}

// Paths that share a folder are looked up by name in it, opened once; each still measures
// what the whole path names: leading links followed, the last one not, a missing name one
// unreadable entry, the same entry recorded.
TEST_F(DiskUsageTest, PathsSharingAFolderMeasureAsTheirWholePaths) {
  writeBytes(base() / "real/file", 5000);
  for (int i = 0; i < 40; ++i) writeBytes(base() / "real/folder" / std::to_string(i), 100);
  fs::create_directories(base() / "real/empty");
  fs::create_directory_symlink(base() / "real/folder", base() / "real/link");
  fs::create_symlink(base() / "real/nowhere", base() / "real/dangling");
  writeBytes(base() / "elsewhere/file", 70);
  fs::create_directory_symlink(base() / "real", base() / "through");
  std::vector<std::string> paths;
  // Six names for each parent fix the indices used at the end: 1 is real/folder, 3 real/link, 5
  // real/missing and 7 through/folder.
  for (const char* parent : {"real", "through"}) {
    for (const char* name : {"file", "folder", "empty", "link", "dangling", "missing"})
      paths.push_back((base() / parent / name).string());
  }
  paths.push_back((base() / "elsewhere/file").string());
  paths.push_back((base() / "real/folder/").string());  // a trailing slash: the whole path
  // More shared folders than are held open at once: the rest are looked up whole.
  for (int folder = 0; folder < 24; ++folder) {
    for (int file = 0; file < 4; ++file) {
      const fs::path path = base() / "many" / std::to_string(folder) / std::to_string(file);
      // The size depends on the folder, so a name looked up in the wrong one would change the
      // logical size.
      writeBytes(path, 10 + folder);
      paths.push_back(path.string());
    }
  }
  const std::vector<Measure> each = DiskUsage::measureEach(paths);
  ASSERT_EQ(each.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    EXPECT_EQ(each[i], DiskUsage::measure(paths[i]));
  }
  EXPECT_EQ(each[1].files, 40);
  EXPECT_EQ(each[3].files, 1);  // the link itself, not the folder it leads to
  EXPECT_EQ(each[5].unreadable, 1);
  EXPECT_EQ(each[7], each[1]);  // through the linked folder: the same entries
  EXPECT_EQ(each[7].entry, platform::identityOf(*platform::linkStatus(base() / "real/folder")));
}

// ---- Unreadable entries and other file systems (child processes) -----------------------

// A folder without read permission and a folder that can be listed but not entered. As
// root, permissions do not apply, so the measure runs in a child that has become nobody.
TEST_F(DiskUsageTest, UnreadableFoldersAndEntriesAreCounted) {
  const fs::path t = base() / "t";
  writeBytes(t / "ok/h", 10);
  writeBytes(t / "locked/in/f", 10);
  writeBytes(t / "listOnly/g", 10);
  // The fixture must be reachable by nobody when the test runs as root.
  for (const fs::path& p : {home_.root(), base(), t, t / "ok"}) fs::permissions(p, fs::perms(0755));
  // Set after the files exist, since a user other than root could not create anything inside
  // afterwards.
  fs::permissions(t / "locked", fs::perms::none);
  // Reading without the execute bit lets the names be listed, but the status of g cannot be taken.
  fs::permissions(t / "listOnly", fs::perms(0644));

  const test::ChildOutput child = test::runCapturing([&](int out) {
    if (!test::dropToNobody()) return kSkipExit;
    // A folder above the fixture may still shut nobody out, and the measure would then see one
    // unreadable entry instead of the tree.
    if (::access(t.c_str(), R_OK | X_OK) != 0) return kSkipExit;
    platform::writeAll(out, threeWay(DiskUsage::measure(t), t));
    return 0;
  });
  if (child.exitCode == kSkipExit) GTEST_SKIP() << "cannot become nobody or reach the fixture";
  ASSERT_EQ(child.exitCode, 0);
  // du also counts the locked folder's own blocks.
  const Counts counts = comparedWithFtsAndDu(child.output);
  EXPECT_EQ(counts.unreadable, 2) << "the locked folder, and g whose status cannot be taken";
  // Only ok/h can be reached, hence one file and 10 bytes.
  EXPECT_EQ(counts.files, 1);
  EXPECT_EQ(counts.logical, 10);
}

// A file system mounted inside the tree: its folder counts, nothing inside it does. The
// mount happens in a private mount namespace of a child; skipped where that is refused.
TEST_F(DiskUsageTest, AnotherFileSystemInsideTheTreeIsNotEntered) {
  const fs::path t = base() / "t";
  writeBytes(t / "a", 100);
  fs::create_directories(t / "mnt");
  const test::ChildOutput child = test::runCapturing([&](int out) {
    return test::withTmpfs(t / "mnt", [&] {
      // Written once the mount is in place, so that the file lands on the mounted file system. Had
      // it been entered, the logical size would show 50000 more.
      writeBytes(t / "mnt/inside/f", 50000);
      // With -x du stays on one file system, as FTS_XDEV makes the walk do; without it the two
      // would count different trees.
      platform::writeAll(out, threeWay(DiskUsage::measure(t), t, {"-x"}));
      return 0;
    });
  });
  if (child.exitCode == test::kChildNotPermitted) GTEST_SKIP() << "no private mount namespace here";
  ASSERT_EQ(child.exitCode, 0);
  const Counts counts = comparedWithFtsAndDu(child.output);
  EXPECT_EQ(counts.files, 1);
  EXPECT_EQ(counts.logical, 100);
}

// ---- Measures cut into pieces ----------------------------------------------------------

// Hard links between files that land in different pieces (levels 1 to 3 are cut off as
// pieces, deeper ones stay in their piece), and links to files outside the tree.
fs::path linkedAcrossPieces(const fs::path& b) {
  // Creates the parent folders first, because create_hard_link does not.
  const auto link = [](const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::create_hard_link(from, to);
  };
  const fs::path t = b / "t";
  writeBytes(t / "top", 7000);
  writeBytes(t / "a/one", 9000);
  writeBytes(t / "a/deep/er/still/two", 3000);
  writeBytes(b / "outside", 500);
  for (int i = 0; i < 8; ++i) writeBytes(t / "w" / std::to_string(i) / "x/y/z/f", 100 + i);
  link(t / "a/one", t / "b/one-again");
  // The three names of one lie at levels 2, 2 and 4 below t, so different pieces can meet the same
  // inode and must still count it once between them.
  link(t / "a/one", t / "w/3/x/one-third");
  link(t / "a/deep/er/still/two", t / "w/5/x/y/z/two-again");
  link(t / "a/deep/er/still/two", t / "top-two");
  link(t / "top", t / "w/7/x/y/top-again");
  // The original lies outside t and both of its other names inside, so its 500 bytes count exactly
  // once.
  link(b / "outside", t / "w/1/x/y/z/out-link");
  link(b / "outside", t / "w/2/out-link");
  return t;
}

TEST_F(DiskUsageTest, SplitMeasureEqualsTheSingleOne) {
  std::vector<std::pair<std::string, fs::path>> roots;
  for (const TreeCase& c : kTrees) {
    const fs::path caseBase = base() / std::to_string(&c - kTrees);
    fs::create_directories(caseBase);
    roots.emplace_back(c.name, c.build(caseBase));
  }
  fs::create_directories(base() / "links");
  roots.emplace_back("hard links across pieces", linkedAcrossPieces(base() / "links"));
  roots.emplace_back("missing path", base() / "nope");
  for (const auto& [name, root] : roots) {
    SCOPED_TRACE(name);
    const Measure split = DiskUsage::measureSplit(root);
    // Compared with the single measure and with the fts walk, so a mistake shared by both ways of
    // measuring would still show.
    EXPECT_EQ(split, DiskUsage::measure(root)) << describe(split);
    EXPECT_EQ(split, ftsMeasure(root.string())) << describe(split);
  }
  const Measure links = DiskUsage::measureSplit(base() / "links/t");
  EXPECT_EQ(links.files, 12) << "top, one, two, eight f and the outside file once";
  // du, too, counts a file with several hard links once per run.
  EXPECT_EQ(links.allocated, duBytes(base() / "links/t"));
}

// Past 8,192 entries measure() hands the rest out in pieces: the same counts, and the
// stop is still asked about once per 1024 entries.
TEST_F(DiskUsageTest, ALargeTreeIsMeasuredInPiecesWithTheSameCounts) {
  for (int i = 0; i < 17000; ++i)
    writeBytes(base() / "t" / std::to_string(i % 40) / std::to_string(i % 7) / std::to_string(i),
               i % 5);
  // The two names lie in different top-level folders, and the file count must remain 17000.
  fs::create_hard_link(base() / "t/0/0/0", base() / "t/39/6/link");
  int ftsEntries = 0;
  // Counts visits the way ftsMeasure does, with folders twice, to give the number of questions
  // expected of the pieces together.
  DiskUsage::walk((base() / "t").string(), kMeasureOptions,
                  [&](const WalkEntry&) { return ++ftsEntries, WalkAction::next; });
  std::atomic<int> calls = 0;
  const Measure m = DiskUsage::measure(base() / "t", [&] { return ++calls, false; });
  EXPECT_EQ(m, ftsMeasure((base() / "t").string())) << describe(m);
  EXPECT_EQ(m.files, 17000);
  EXPECT_EQ(m.allocated, duBytes(base() / "t"));
  EXPECT_EQ(calls.load(), ftsEntries / 1024);

  std::atomic<int> asks = 0;
  // The twelfth question comes around entry 12 * 1024 = 12288, well past the 8,192 at which pieces
  // are handed out. The bounds are wide because other pieces can still be running when the stop is
  // given.
  const Measure cut = DiskUsage::measure(base() / "t", [&] { return ++asks == 12; });
  EXPECT_GT(cut.files, 8000) << "stopped after the pieces were handed out";
  EXPECT_LT(cut.files, 14000);
}

TEST_F(DiskUsageTest, AStopEndsEveryPieceOfASplitMeasure) {
  for (int i = 0; i < 6000; ++i)
    writeBytes(base() / "t" / std::to_string(i % 20) / std::to_string(i % 3) / std::to_string(i),
               1);
  std::atomic<int> calls = 0;
  const Measure cut = DiskUsage::measureSplit(base() / "t", [&] { return ++calls, true; });
  // A lower bound only, since several pieces may ask before the stop reaches them.
  EXPECT_GE(calls.load(), 1);
  EXPECT_GT(cut.files, 0);
  EXPECT_LT(cut.files, 3000) << "asked at the 1024th entry, then every piece stops";
  EXPECT_EQ(cut.unreadable, 0);

  std::atomic<int> later = 0;
  // Just the fourth question gets a yes and later ones get a no, so the stop must hold for pieces
  // that did not receive it themselves.
  const Measure late = DiskUsage::measureSplit(base() / "t", [&] { return ++later == 4; });
  EXPECT_GE(later.load(), 4);
  EXPECT_GT(late.files, cut.files);
  EXPECT_LT(late.files, 6000);
}

// Unreadable folders at the cut and inside pieces, as nobody (permissions do not bind root).
TEST_F(DiskUsageTest, SplitMeasureCountsUnreadableFoldersAsTheSingleOne) {
  const fs::path t = base() / "t";
  writeBytes(t / "ok/h", 10);
  writeBytes(t / "locked/in/f", 10);
  writeBytes(t / "ok/deeper/locked/f", 10);
  // This locked folder is at level 6, inside a piece, while t/locked and ok/deeper/locked are at
  // levels 1 and 3, where pieces are cut off.
  writeBytes(t / "ok/deeper/x/y/z/locked/f", 10);
  writeBytes(t / "listOnly/g", 10);
  writeBytes(t / "ok/deeper/listOnly/g", 10);
  for (const fs::path& p : {home_.root(), base(), t, t / "ok", t / "ok/deeper", t / "ok/deeper/x",
                            t / "ok/deeper/x/y", t / "ok/deeper/x/y/z"})
    fs::permissions(p, fs::perms(0755));
  // The folders above were opened first and these are closed last, when nothing below them needs
  // changing any more.
  for (const fs::path& p : {t / "locked", t / "ok/deeper/locked", t / "ok/deeper/x/y/z/locked"})
    fs::permissions(p, fs::perms::none);
  for (const fs::path& p : {t / "listOnly", t / "ok/deeper/listOnly"})
    fs::permissions(p, fs::perms(0644));

  const test::ChildOutput child = test::runCapturing([&](int out) {
    if (!test::dropToNobody()) return kSkipExit;
    if (::access(t.c_str(), R_OK | X_OK) != 0) return kSkipExit;
    // Both measures are taken in the same child, so they meet the same permissions; du is not
    // consulted here.
    platform::writeAll(out, serialize(DiskUsage::measureSplit(t)) + "\n" +
                                serialize(DiskUsage::measure(t)) + "\n");
    return 0;
  });
  if (child.exitCode == kSkipExit) GTEST_SKIP() << "cannot become nobody or reach the fixture";
  ASSERT_EQ(child.exitCode, 0);
  std::istringstream lines(child.output);
  std::string split, single;
  std::getline(lines, split);
  std::getline(lines, single);
  EXPECT_EQ(split, single);
  long long allocated = 0, logical = 0, files = 0, newest = 0, unreadable = 0;
  std::istringstream(split) >> allocated >> logical >> files >> newest >> unreadable;
  EXPECT_EQ(unreadable, 5) << "three locked folders, and two g whose status cannot be taken";
  EXPECT_EQ(files, 1);
}

// Other file systems mounted at a cut level and inside a piece are not entered either.
TEST_F(DiskUsageTest, SplitMeasureDoesNotEnterOtherFileSystems) {
  const fs::path t = base() / "t";
  writeBytes(t / "a", 100);
  writeBytes(t / "p/q/b", 200);
  fs::create_directories(t / "mnt");
  // At level 5 this mount point lies inside a piece, whereas t/mnt is at level 1, where pieces are
  // cut off.
  fs::create_directories(t / "p/q/r/s/mnt");
  const test::ChildOutput child = test::runCapturing([&](int out) {
    return test::withTmpfs(t / "mnt", [&] {
      // Runs inside withTmpfs, so this second mount stays in the child's private namespace as
      // well. A refusal is reported like a refused namespace and leads to a skip.
      if (::mount("quillbay-test-2", (t / "p/q/r/s/mnt").c_str(), "tmpfs", 0, "size=1m") != 0)
        return test::kChildNotPermitted;
      writeBytes(t / "mnt/inside/f", 50000);
      writeBytes(t / "p/q/r/s/mnt/f", 30000);
      platform::writeAll(out, threeWay(DiskUsage::measureSplit(t), t, {"-x"}));
      return 0;
    });
  });
  if (child.exitCode == test::kChildNotPermitted) GTEST_SKIP() << "no private mount namespace here";
  ASSERT_EQ(child.exitCode, 0);
  const Counts counts = comparedWithFtsAndDu(child.output);
  // Just a and p/q/b count, 100 + 200 bytes; the files on the two mounts would add 80000.
  EXPECT_EQ(counts.files, 2);
  EXPECT_EQ(counts.logical, 300);
}

// A bind mount of the tree inside one of its pieces: the piece still knows the folders
// above it, so the loop is met where a single walk meets it.
TEST_F(DiskUsageTest, SplitMeasureMeetsABindMountLoopWhereTheSingleOneDoes) {
  const fs::path t = base() / "t";
  writeBytes(t / "a", 100);
  fs::create_directories(t / "p/q/loop");
  // Only a place for withTmpfs to mount on, outside t, so that the bind mount can be made in its
  // private namespace.
  fs::create_directories(base() / "unused");
  const test::ChildOutput child = test::runCapturing([&](int out) {
    return test::withTmpfs(base() / "unused", [&] {
      // A bind mount keeps the device number of its source, so FTS_XDEV does not stop the walk
      // here. The loop shows only because the folder is the same device and inode as one above it.
      if (::mount(t.c_str(), (t / "p/q/loop").c_str(), nullptr, MS_BIND, nullptr) != 0)
        return test::kChildNotPermitted;
      platform::writeAll(out, serialize(DiskUsage::measureSplit(t)) + "\n" +
                                  serialize(DiskUsage::measure(t)) + "\n");
      return 0;
    });
  });
  if (child.exitCode == test::kChildNotPermitted) GTEST_SKIP() << "no private mount namespace here";
  ASSERT_EQ(child.exitCode, 0);
  std::istringstream lines(child.output);
  std::string split, single;
  std::getline(lines, split);
  std::getline(lines, single);
  EXPECT_EQ(split, single);
  long long allocated = 0, logical = 0, files = 0;
  std::istringstream(split) >> allocated >> logical >> files;
  // The file a has a single hard link, so a second pass through the loop would count it again and
  // give 2.
  EXPECT_EQ(files, 1);
}

// ---- Walking with a visitor ------------------------------------------------------------

TEST_F(DiskUsageTest, WalkReportsKindNameAndStatus) {
  const fs::path t = base() / "t";
  writeBytes(t / "f", 42);
  fs::create_symlink("f", t / "l");
  std::map<std::string, std::pair<int, std::int64_t>> seen;  // name -> (kind, size)
  std::vector<int> levels;
  DiskUsage::walk(t.string() + "/", kMeasureOptions, [&](const WalkEntry& e) {
    EXPECT_EQ(DiskUsage::entryName(e), e.name);
    EXPECT_EQ(DiskUsage::entryPath(e), e.path);
    // The second visit to a folder is left out, as it would overwrite FTS_D with FTS_DP under the
    // same name.
    if (e.kind != FTS_DP) seen[std::string(e.name)] = {e.kind, e.status ? e.status->st_size : -1};
    levels.push_back(e.level);
    return WalkAction::next;
  });
  EXPECT_EQ(seen["t"].first, FTS_D) << "the starting path with a trailing slash is named t";
  EXPECT_EQ(seen["f"], std::make_pair(FTS_F, std::int64_t{42}));
  EXPECT_EQ(seen["l"], std::make_pair(FTS_SL, std::int64_t{1}));
  // The folder, its two entries and the folder again on leaving; this holds in whichever order f
  // and l are read.
  EXPECT_EQ(levels, (std::vector<int>{0, 1, 1, 0}));

  std::vector<std::pair<int, bool>> missing;  // (kind, has status)
  DiskUsage::walk((base() / "nope").string(), kMeasureOptions, [&](const WalkEntry& e) {
    missing.push_back({e.kind, e.status != nullptr});
    EXPECT_EQ(e.name, "nope");
    return WalkAction::next;
  });
  // A missing start is reported to the visitor once, without a status, so a visitor has to check
  // status before using it.
  EXPECT_EQ(missing, (std::vector<std::pair<int, bool>>{{FTS_NS, false}}));

  int calls = 0;
  DiskUsage::walk("", kMeasureOptions, [&](const WalkEntry&) { return ++calls, WalkAction::next; });
  DiskUsage::walk(t.string(), -1, [&](const WalkEntry&) { return ++calls, WalkAction::next; });
  EXPECT_EQ(calls, 0) << "a walk that cannot be opened visits nothing";
}

TEST_F(DiskUsageTest, WalkSkipLeavesAFolderUnvisitedAndStopEndsAtOnce) {
  const fs::path t = base() / "t";
  writeBytes(t / "a/x", 1);
  writeBytes(t / "a/y/z", 1);
  writeBytes(t / "b/w", 1);
  const std::string skipped = (t / "a").string();

  std::vector<std::string> paths;
  DiskUsage::walk(t.string(), kMeasureOptions, [&](const WalkEntry& e) {
    paths.emplace_back(e.path);
    return e.kind == FTS_D && e.path == skipped ? WalkAction::skip : WalkAction::next;
  });
  for (const std::string& p : paths) EXPECT_FALSE(p.starts_with(skipped + "/")) << p;
  // Guards against a skip that ends more than its own folder: b/w must still be visited, whether b
  // comes before or after a.
  EXPECT_NE(std::find(paths.begin(), paths.end(), (t / "b/w").string()), paths.end());

  int calls = 0;
  DiskUsage::walk(t.string(), kMeasureOptions, [&](const WalkEntry&) {
    return ++calls == 3 ? WalkAction::stop : WalkAction::next;
  });
  // The whole tree would give 11 visits, so a count of 3 shows that nothing is visited after the
  // stop, not even the folders being left.
  EXPECT_EQ(calls, 3);
}

// ---- Digest text -----------------------------------------------------------------------

TEST(HexStringTest, KnownSha256Digests) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
  };
  for (const auto& [input, hex] : cases) {
    const auto digest = platform::sha256(input);
    EXPECT_EQ(hexString(digest), hex);
  }
  // Includes values below 0x10, which must keep their leading zero: 0x0f gives "0f", or the text
  // would lose its two digits per byte.
  const std::uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(hexString(bytes), "000fa0ff");
  EXPECT_EQ(hexString({}), "");
}

TEST(DiskUsage, CombinedAddsCountsAndKeepsTheNewestDate) {
  EXPECT_EQ(DiskUsage::combined({}), Measure());
  const Measure a{4096, 10, 1, at(100), 0};
  const Measure b{8192, 20, 2, at(300), 1};
  const Measure c{512, 5, 1, std::nullopt, 2};
  // 4096 + 8192 + 512 = 12800 allocated, 10 + 20 + 5 = 35 logical, 4 files and 3 unreadable. The
  // measure without a date does not hide the later of the two dates, 300.
  EXPECT_EQ(DiskUsage::combined({a, b, c}), (Measure{12800, 35, 4, at(300), 3}));
  EXPECT_EQ(DiskUsage::combined({c}), c);
}

}  // namespace
}  // namespace quillbay
