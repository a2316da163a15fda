/*
 * Runs the scanner over trees built to be awkward and compares its totals with those of du, or
 * with figures worked out by hand. Most tests go through scanOf, which fills in the arguments a
 * test does not care about, and then look at the total, the snapshot, the large files or the
 * progress. Trees that need lost privileges or mounts are scanned in a child process, whose exit
 * code or output carries the verdict back. The last tests ask the scanner directly which records
 * may be cached and which folders are split.
 */
#include "core/disk/deep_scanner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "tests/support/disk_fixtures.h"
#include "tests/support/forked_child.h"
#include "tests/support/scoped_launch_arguments.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using test::allocatedOf;
using test::allocateFile;
using test::duBytes;
using test::writeBytes;
using test::writeSparse;

constexpr std::int64_t kScanMiB = 1 << 20;

// The default stop function lives until the call is over, which is long enough because the scan
// has finished when this returns.
DeepScanResult scanOf(
    const fs::path& root, DeepScanner::Options options = {},
    const IsCancelled& stop = [] { return false; }, const DeepProgress& progress = {}) {
  return DeepScanner::scan(root.string(), options, std::nullopt, true, progress, stop);
}

class DeepScannerTest : public ::testing::Test {
 protected:
  fs::path base() const { return home_.home(); }
  test::TempHome home_;
};

// The root's size is du's for the same tree, whatever links, holes and locked folders it
// holds; the skipped folders are the difference (one met inside a unit keeps its own
// entry).
TEST_F(DeepScannerTest, RootSizeEqualsDuOnATrickyTree) {
  const fs::path t = base() / "t";
  writeBytes(t / "Projects/app/x", 20000);
  fs::create_directories(t / "Projects/app/sub");
  fs::create_hard_link(t / "Projects/app/x", t / "Projects/app/sub/x-again");  // in a unit
  writeBytes(t / "Projects/lib/y", 30000);
  fs::create_directories(t / "Docs/notes");
  fs::create_hard_link(t / "Projects/lib/y", t / "Docs/notes/y-again");  // across units
  writeBytes(t / "t1", 7000);
  fs::create_hard_link(t / "t1", t / "t2");  // top level twice
  writeBytes(t / "Projects/app/z", 9000);
  fs::create_hard_link(t / "Projects/app/z", t / "z-top");  // top level and a unit
  writeBytes(t / "Projects/shared", 5000);
  fs::create_hard_link(t / "Projects/shared", t / "Docs/shared-too");  // two top folders
  // 64 MiB long but almost without blocks, so a scan that added up lengths would come out far too
  // large.
  ASSERT_TRUE(writeSparse(t / "Projects/app/sparse", 64 << 20));
  fs::create_directory_symlink("Projects", t / "link-to-folder");
  writeBytes(t / "Library/CloudStorage/Drive/f", 40000);                // skipped at level 2
  writeBytes(t / "Library/Application Support/AddressBook/db", 50000);  // skipped in a unit
  writeBytes(t / "Library/Application Support/Other/k", 100);
  writeBytes(t / "Projects/app/locked/in/f", 10000);
  // Done after the files inside are written, since nothing could be created below the folder
  // afterwards without special rights.
  fs::permissions(t / "Projects/app/locked", fs::perms::none);
  // The child runs as another user and must be able to pass through the folders above the tree.
  for (const fs::path& p : {home_.root(), base()}) fs::permissions(p, fs::perms(0755));

  const fs::path addressBook = t / "Library/Application Support/AddressBook";
  // Root ignores permission bits, so the locked folder would be readable and the test would prove
  // nothing unless privileges are dropped first.
  const int status = test::runUnprivileged(t, [&] {
    // A code of its own, so a tree that the child cannot reach is not mistaken for a wrong total.
    if (::access(t.c_str(), R_OK | X_OK) != 0) return 90;
    test::ScopedLaunchArguments noFullDiskAccess({"--no-fda"});
    DeepScanner::Options keepAll;
    // Keeps small folders in the snapshot, where the root is looked up below.
    keepAll.minSnapshotBytes = 0;
    const DeepScanResult r = scanOf(t, keepAll);
    // CloudStorage is absent altogether, while AddressBook loses its contents but keeps its own
    // entry. With 4 KiB blocks, its 50,000-byte file takes 13 blocks: 57,344 with the folder is
    // subtracted and 4,096 added back, so 53,248 is missing.
    const std::int64_t expected = duBytes(t) - duBytes(t / "Library/CloudStorage") -
                                  duBytes(addressBook) + allocatedOf(addressBook);
    if (r.root.bytes != expected) {
      std::fprintf(stderr, "scan %lld, expected %lld\n", static_cast<long long>(r.root.bytes),
                   static_cast<long long>(expected));
      return 1;
    }
    CHILD_CHECK(r.unreadableFolders == 2);  // the locked folder and AddressBook
    CHILD_CHECK(r.snapshot.sizes.at(t.string()) == r.root.bytes);
    return 0;
  });
  if (status == test::kPrivilegesNotDropped) GTEST_SKIP() << "cannot become nobody";
  EXPECT_EQ(status, 0);
}

// Folders are opened relative to their parent at any depth: a tree whose paths run far
// past PATH_MAX is measured whole.
TEST_F(DeepScannerTest, ATreeDeeperThanPathMaxIsMeasuredWhole) {
  const fs::path t = base() / "t";
  // Each level adds 41 bytes to the path with its slash, so 200 levels come to 8,200, about twice
  // the usual PATH_MAX of 4,096.
  const std::string name(40, 'd');
  fs::path folder = t / "Top/unit";
  fs::create_directories(folder);
  // Made step by step from inside, as no single path may name the deepest folder.
  const int start = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(start, 0);
  int fd = start;
  for (int level = 0; level < 200; ++level) {
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0) << level;
    // The next folder is opened before the current one is closed, as it can be reached only
    // through its parent. Few descriptors are open at a time, however deep the tree gets.
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(next, 0) << level;
    // Files land at levels 0, 50, 100 and 150. The last two already lie beyond 4,096 bytes, so a
    // scan that stops at the path limit loses their blocks.
    if (level % 50 == 0) {
      const int file = ::openat(next, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(file, 0);
      ASSERT_EQ(::write(file, name.data(), name.size()), static_cast<ssize_t>(name.size()));
      ::close(file);
    }
    ::close(fd);
    fd = next;
  }
  ::close(fd);

  const DeepScanResult r = scanOf(t);
  EXPECT_EQ(r.unreadableFolders, 0);
  EXPECT_EQ(r.root.bytes, duBytes(t));
}

// A folder bind-mounted inside itself (in a unit, as a unit, as a top folder) is met as a
// cycle and counted once, as du counts it.
TEST_F(DeepScannerTest, ABindMountBackToAFolderAboveCountsOnce) {
  const fs::path t = base() / "t";
  writeBytes(t / "A/a/x", 5000);
  writeBytes(t / "B/b/y", 7000);
  // A bind mount needs an existing folder to cover.
  for (const char* folder : {"A/a/m", "B/loop", "Top"}) fs::create_directories(t / folder);
  fs::create_directories(base() / "unused");
  const test::ChildOutput child = test::runCapturing([&](int out) {
    return test::withTmpfs(base() / "unused", [&] {
      // MS_BIND without MS_REC attaches only the source itself and not the mounts already made
      // below it, so the loops do not multiply.
      for (const auto& [from, to] :
           {std::pair{t / "A", t / "A/a/m"}, std::pair{t, t / "B/loop"}, std::pair{t, t / "Top"}})
        if (::mount(from.c_str(), to.c_str(), nullptr, MS_BIND, nullptr) != 0)
          return test::kChildNotPermitted;
      // Both totals are taken inside the child, where the mounts can be seen, and travel back as
      // one line of text.
      const std::string text =
          std::to_string(scanOf(t).root.bytes) + " " + std::to_string(duBytes(t)) + "\n";
      return ::write(out, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1;
    });
  });
  if (child.exitCode == test::kChildNotPermitted) GTEST_SKIP() << "no private mount namespace here";
  ASSERT_EQ(child.exitCode, 0);
  // If the text cannot be read, du stays 0 and the check below fails; two zeros alone would have
  // passed as equal.
  long long deep = 0, du = 0;
  std::istringstream(child.output) >> deep >> du;
  EXPECT_GT(du, 0);
  EXPECT_EQ(deep, du);
}

// On the first two levels the file's own name decides: .docker/disk.raw is not managed although
// its folder is hidden, while Projects/.big is. One level deeper a hidden folder is enough, as
// .docker/vms/disk.raw shows. Below Library a file counts as managed whatever its name.
TEST_F(DeepScannerTest, LargeFilesAtTheTopLevelsLookAtTheirOwnNameAndLibrary) {
  const fs::path t = base() / "t";
  struct Case {
    const char* path;
    bool managed;
  } cases[] = {
      {".hidden-big", true},          {"visible-big", false},        {".docker/disk.raw", false},
      {".docker/vms/disk.raw", true}, {"Library/Caches/blob", true}, {"Projects/.big", true},
  };
  // Allocated at the threshold itself, so a file of exactly that size must be listed.
  for (const Case& c : cases) ASSERT_TRUE(allocateFile(t / c.path, kScanMiB));
  DeepScanner::Options options;
  options.largeFileThreshold = kScanMiB;
  const DeepScanResult r = scanOf(t, options);
  ASSERT_EQ(r.largeFiles.size(), std::size(cases));
  for (const Case& c : cases) {
    const auto found =
        std::find_if(r.largeFiles.begin(), r.largeFiles.end(),
                     [&](const LargeFile& f) { return f.path == (t / c.path).string(); });
    // Must stop the test here, as the next line reads through the iterator.
    ASSERT_NE(found, r.largeFiles.end()) << c.path;
    EXPECT_EQ(found->isAppManaged, c.managed) << c.path;
  }
}

TEST_F(DeepScannerTest, SymbolicLinkToAFolderIsATinyFileAndAMissingRootIsEmpty) {
  const fs::path t = base() / "t";
  writeBytes(t / "big/blob", 100000);
  fs::create_directory_symlink("big", t / "link");
  const DeepScanResult r = scanOf(t);
  // The blob and the link. Following the link would count the blob a second time.
  EXPECT_EQ(r.files, 2);
  EXPECT_EQ(r.root.bytes, duBytes(t));

  const DeepScanResult missing = scanOf(base() / "nope");
  EXPECT_EQ(missing.files, 0);
  // The result keeps the requested path, with no bytes and no children.
  EXPECT_EQ(missing.root, (SpaceNode{(base() / "nope").string(), 0, {}}));
  EXPECT_EQ(DeepScanner::lastReusedUnits(), 0);
}

// The dot, the step into A and back, and the trailing slash all vanish, so one folder has one
// spelling in the tree and in the snapshot.
TEST_F(DeepScannerTest, RootIsStandardized) {
  writeBytes(base() / "t/A/u/f", 10);
  const DeepScanResult r = scanOf(base().string() + "/t/./A/../");
  EXPECT_EQ(r.root.path, (base() / "t").string());
  EXPECT_EQ(r.snapshot.root, (base() / "t").string());
}

TEST_F(DeepScannerTest, StoppedScanStillAssemblesWhatItGathered) {
  const fs::path t = base() / "t";
  // Just over 8,192, the number of files the walk takes before it first asks whether to stop. With
  // fewer files the unit would be walked to its end.
  for (int i = 0; i < 8200; ++i) writeBytes(t / "A/many" / std::to_string(i), 0);
  writeBytes(t / "top-file", 10);
  std::mutex lock;
  std::vector<std::int64_t> reported;
  const DeepScanResult r = scanOf(
      t, {}, [] { return true; },
      [&](std::int64_t n, std::int64_t, const std::string&) {
        std::lock_guard<std::mutex> hold(lock);
        reported.push_back(n);
      });
  // 8,192 files from the stopped unit and one at the top. The file count keeps what was seen, but
  // the bytes below leave the unit out.
  EXPECT_EQ(r.files, 8193) << "the walk stopped at its first check";
  EXPECT_EQ(r.root.bytes, allocatedOf(t) + allocatedOf(t / "top-file") + allocatedOf(t / "A"))
      << "the stopped unit adds nothing";
  EXPECT_TRUE(reported.empty());
}

TEST_F(DeepScannerTest, DebugLinesNameTheTwelveBiggestWalkedUnits) {
  const fs::path t = base() / "t";
  // Unit u gets u + 1 files, so no two units tie and the order of the lines is fixed.
  for (int u = 0; u < 14; ++u)
    for (int i = 0; i <= u; ++i)
      writeBytes(t / "Top" / ("u" + std::to_string(u)) / std::to_string(i), 1);
  test::ScopedEnv debug("QUILLBAY_DEBUG_UNITS", "");
  ::testing::internal::CaptureStderr();
  scanOf(t);
  const std::string lines = ::testing::internal::GetCapturedStderr();
  std::string expected;
  // From u13 with 14 files down to u2 with 3: twelve lines. The smallest two, u1 and u0, are left
  // out.
  for (int u = 13; u >= 2; --u)
    expected += "walked " + std::to_string(u + 1) + " files  " + (t / "Top").string() + "/u" +
                std::to_string(u) + "\n";
  EXPECT_EQ(lines, expected);

  // Declared inside the life of the first setting, so the two are undone in reverse order.
  test::ScopedEnv quiet("QUILLBAY_DEBUG_UNITS", std::nullopt);
  ::testing::internal::CaptureStderr();
  scanOf(t);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(DeepScannerTest, NameThatIsNotUtf8StaysOutOfTheSnapshotAndTheCacheOnly) {
  const fs::path t = base() / "t";
  const std::string odd = "\xff\xfeodd";
  // Both folders have the same size, so only the name can explain why one is missing from the
  // snapshot.
  ASSERT_TRUE(allocateFile(t / "Top" / odd / "f", 40 * kScanMiB));
  ASSERT_TRUE(allocateFile(t / "Top/fine/f", 40 * kScanMiB));
  const DeepScanResult r = scanOf(t);
  EXPECT_EQ(r.snapshot.sizes.count((t / "Top" / odd).string()), 0u);
  EXPECT_EQ(r.snapshot.sizes.count((t / "Top/fine").string()), 1u);
  EXPECT_GE(r.root.bytes, 80 * kScanMiB) << "its bytes still count";

  // The bad name is tried in the unit's path, in its flat sizes and among its large files, one
  // place at a time.
  DeepScanner::Partial record;
  EXPECT_TRUE(DeepScanner::isCacheable("/h/Top/fine", record));
  EXPECT_FALSE(DeepScanner::isCacheable("/h/Top/" + odd, record));
  record.flat["/h/Top/fine/" + odd] = 1;
  EXPECT_FALSE(DeepScanner::isCacheable("/h/Top/fine", record));
  // Cleared so that the large file alone causes the next refusal.
  record.flat.clear();
  record.large.push_back({"/h/Top/fine/" + odd, 1, {}, false});
  EXPECT_FALSE(DeepScanner::isCacheable("/h/Top/fine", record));
}

// A folder is split if its cached record counts at least 40,000 files, or if the cache already
// holds one of its direct subfolders as a unit. 39,999 files are not enough.
TEST(DeepScannerSplit, LargeOrAlreadySplitFoldersAreWalkedAsTheirSubfolders) {
  DeepScanner::Cache cache;
  cache.units["/h/Library/Containers"].files = 40000;
  cache.units["/h/Library/Caches"].files = 39999;
  // An empty record is enough here, because only its path matters for the parent.
  cache.units["/h/Projects/app/src"] = {};
  cache.units["/h/Documents/a/b/c"] = {};
  EXPECT_TRUE(DeepScanner::isSplitFolder(cache, "/h/Library/Containers"));
  EXPECT_FALSE(DeepScanner::isSplitFolder(cache, "/h/Library/Caches"));
  EXPECT_TRUE(DeepScanner::isSplitFolder(cache, "/h/Projects/app"));
  // The comparison goes by whole path parts: /h/Projects/ap is merely the beginning of a cached
  // name.
  EXPECT_FALSE(DeepScanner::isSplitFolder(cache, "/h/Projects/ap"));
  EXPECT_FALSE(DeepScanner::isSplitFolder(cache, "/h/Documents/a")) << "not a direct subfolder";
}

}  // namespace
}  // namespace quillbay
