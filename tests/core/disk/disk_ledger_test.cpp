/*
 * Checks how a volume's used space is divided into parts and how the readings behind that division
 * are taken. Ledger tests pass sizes straight to the constructor and expect the parts to add up to
 * the used space, even when single sizes are too large. Reading tests follow two sources: the
 * volume manager's commands, answered by a fake runner, and a file tree whose sizes are compared
 * with du. Both sources end in the same reading type, which the constructor takes. Tests that need
 * du install no fake runner, since it would answer for du as well.
 */
#include "core/disk/disk_ledger.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/platform/kernel_stats.h"
#include "core/platform/seam.h"
#include "core/platform/system_space.h"
#include "tests/support/fake_runner.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using Slice = DiskLedger::Kind;
using test::FakeRunner;
using test::TempHome;

constexpr std::int64_t GB = 1'000'000'000;

// Gives important the same value as free unless told otherwise, which makes purgeable 0. Used
// space is total less free, so volume(500 * GB, 400 * GB) is the 100 GB volume of the tests below.
VolumeStatus volume(std::int64_t total, std::int64_t free, std::int64_t important = -1) {
  return VolumeStatus{total, free, important < 0 ? free : important, {}};
}

std::vector<Slice> kindsOf(const DiskLedger& ledger) {
  std::vector<Slice> kinds;
  for (const auto& part : ledger.parts) kinds.push_back(part.kind);
  return kinds;
}

std::int64_t sumOf(const DiskLedger& ledger) {
  std::int64_t sum = 0;
  for (const auto& part : ledger.parts) sum += part.bytes;
  return sum;
}

// The pointer leads into the ledger's own parts, so it is valid only while that ledger lives
// unchanged. Parts that come to 0 bytes are left out of a ledger and show up here as nullptr.
const DiskLedger::Part* partOf(const DiskLedger& ledger, Slice kind) {
  for (const auto& part : ledger.parts)
    if (part.kind == kind) return &part;
  return nullptr;
}

const std::string kHiddenStart =
    "Other users, system caches in /var and folders the system keeps private";
const std::string kHiddenEnd = ".";

TEST(DiskLedger, KindsReadAndWriteTheirCaseNames) {
  const std::vector<std::string> names = {"home", "apps",   "shared",     "macOS",
                                          "swap", "hidden", "unmeasured", "reserved"};
  for (const auto& name : names) {
    auto kind = parseDiskLedgerKind(name);
    ASSERT_TRUE(kind.has_value()) << name;
    EXPECT_EQ(toString(*kind), name);
  }
  EXPECT_EQ(parseDiskLedgerKind("Home"), std::nullopt);
  EXPECT_EQ(parseDiskLedgerKind(""), std::nullopt);
}

TEST(DiskLedger, TheDemoLedgerAddsUpToTheUsedSpace) {
  const VolumeStatus demo{994'662'584'320, 420'660'000'000, 426'500'000'000, {}};
  // The reading is data, memory on disk and snapshot count; home, apps and shared follow. Used
  // space is 994,662,584,320 - 420,660,000,000 = 574,002,584,320. The system gets what data and
  // swap leave, 26,002,584,320, and System data gets 543 - 412 - 61 - 38 = 32 GB.
  DiskLedger ledger(demo, {543 * GB, 5 * GB, 2}, 412 * GB, 61 * GB, 38 * GB);
  EXPECT_EQ(ledger.total, 994'662'584'320);
  EXPECT_EQ(ledger.free, 420'660'000'000);
  EXPECT_EQ(ledger.purgeable, 5'840'000'000);
  EXPECT_EQ(ledger.localSnapshots, 2);
  // Compared as a sequence, so order and wording count too. The order goes by kind, not by size:
  // the next test has 5 GB of apps before 15 GB of hidden data.
  const std::vector<DiskLedger::Part> expected = {
      {Slice::home, "Your files", 412 * GB,
       "Everything in your home folder — documents, projects, app data, caches."},
      {Slice::apps, "Apps", 61 * GB, "Installed applications."},
      {Slice::shared, "Shared", 38 * GB,
       "/opt and /usr/local (Homebrew among them) — tools and data every user shares."},
      {Slice::hidden, "System data", 32 * GB,
       kHiddenStart + ", plus 2 local Time Machine snapshots holding deleted files" + kHiddenEnd},
      {Slice::macOS, "System", 26'002'584'320,
       "The system itself, boot files and update downloads. Read-only — nothing to clean here."},
      {Slice::swap, "Memory on disk", 5 * GB,
       "Swap files. The system moves memory here when RAM runs short; they keep their size on "
       "disk."},
  };
  EXPECT_EQ(ledger.parts, expected);
  EXPECT_EQ(sumOf(ledger), 574'002'584'320);
}

TEST(DiskLedger, PartsFollowWhatHasBeenMeasured) {
  // 100 GB used: 60 GB data, 10 GB memory on disk, 30 GB system.
  const VolumeStatus used100 = volume(500 * GB, 400 * GB);
  struct Case {
    const char* name;
    DiskLedger::APFSReading reading;
    // Nothing means not measured yet, which differs from 0: without a home size the data stays one
    // unmeasured part, even when apps and shared are known.
    std::optional<std::int64_t> home, apps, shared;
    std::vector<Slice> kinds;
    std::vector<std::int64_t> bytes;
  };
  // Sizes are cut to what is left, in the order home, apps, shared. With 60 GB of data and a home
  // of 40, 20 GB remain; apps take 15, and shared, asking for 15, gets 5. A home of 90 is held at
  // 60 and leaves nothing for the others. Memory on disk comes out of the used space before the
  // data, so 300 GB of it is held at 100 and is the sole part. Parts that come to 0 are absent
  // from the expected lists.
  const std::vector<Case> cases = {
      {"no home size",
       {60 * GB, 10 * GB, 1},
       std::nullopt,
       5 * GB,
       5 * GB,
       {Slice::unmeasured, Slice::macOS, Slice::swap},
       {60 * GB, 30 * GB, 10 * GB}},
      {"home larger than the data",
       {60 * GB, 10 * GB, 0},
       90 * GB,
       5 * GB,
       5 * GB,
       {Slice::home, Slice::macOS, Slice::swap},
       {60 * GB, 30 * GB, 10 * GB}},
      {"home only",
       {60 * GB, 10 * GB, 3},
       40 * GB,
       std::nullopt,
       std::nullopt,
       {Slice::home, Slice::hidden, Slice::macOS, Slice::swap},
       {40 * GB, 20 * GB, 30 * GB, 10 * GB}},
      {"apps without shared",
       {60 * GB, 10 * GB, 0},
       40 * GB,
       5 * GB,
       std::nullopt,
       {Slice::home, Slice::apps, Slice::hidden, Slice::macOS, Slice::swap},
       {40 * GB, 5 * GB, 15 * GB, 30 * GB, 10 * GB}},
      {"shared without apps",
       {60 * GB, 10 * GB, 0},
       40 * GB,
       std::nullopt,
       8 * GB,
       {Slice::home, Slice::shared, Slice::hidden, Slice::macOS, Slice::swap},
       {40 * GB, 8 * GB, 12 * GB, 30 * GB, 10 * GB}},
      {"apps and shared larger than the rest",
       {60 * GB, 10 * GB, 0},
       40 * GB,
       15 * GB,
       15 * GB,
       {Slice::home, Slice::apps, Slice::shared, Slice::macOS, Slice::swap},
       {40 * GB, 15 * GB, 5 * GB, 30 * GB, 10 * GB}},
      {"memory larger than the used space",
       {60 * GB, 300 * GB, 0},
       40 * GB,
       5 * GB,
       5 * GB,
       {Slice::swap},
       {100 * GB}},
      {"negative readings count as 0",
       {-5, -5, 0},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {Slice::macOS},
       {100 * GB}},
  };
  for (const auto& c : cases) {
    DiskLedger ledger(used100, c.reading, c.home, c.apps, c.shared);
    EXPECT_EQ(kindsOf(ledger), c.kinds) << c.name;
    std::vector<std::int64_t> bytes;
    for (const auto& part : ledger.parts) bytes.push_back(part.bytes);
    EXPECT_EQ(bytes, c.bytes) << c.name;
    EXPECT_EQ(sumOf(ledger), 100 * GB) << c.name;
    EXPECT_EQ(ledger.localSnapshots, c.reading.localSnapshots) << c.name;
  }
}

// The file system's reserved blocks count as used (total less what users may write) but are
// nobody's data: their own part, never System data or the system.
TEST(DiskLedger, ReservedBlocksAreTheirOwnPart) {
  const VolumeStatus used100 = volume(500 * GB, 400 * GB);
  // The fourth value is the reserved space. The system gets the remainder, 100 - 40 - 10 - 25 = 25
  // GB, and hidden data is 40 - 30 - 5 = 5 GB. Without a part of its own, the reserve would raise
  // the system to 50 GB.
  DiskLedger::APFSReading reading{40 * GB, 10 * GB, 0, 25 * GB};
  DiskLedger ledger(used100, reading, 30 * GB, 5 * GB, std::nullopt);
  EXPECT_EQ(kindsOf(ledger), (std::vector<Slice>{Slice::home, Slice::apps, Slice::hidden,
                                                 Slice::macOS, Slice::swap, Slice::reserved}));
  EXPECT_EQ(partOf(ledger, Slice::hidden)->bytes, 5 * GB);
  EXPECT_EQ(partOf(ledger, Slice::macOS)->bytes, 25 * GB);
  const DiskLedger::Part* reserved = partOf(ledger, Slice::reserved);
  ASSERT_NE(reserved, nullptr);
  EXPECT_EQ(reserved->bytes, 25 * GB);
  EXPECT_EQ(reserved->title, "Reserved for the system");
  EXPECT_EQ(sumOf(ledger), 100 * GB);

  // More reserved than used is held at the used space.
  reading.reserved = 300 * GB;
  // The reserve is taken out first: it uses up the 100 GB, so the swap and data of the same
  // reading leave no parts.
  DiskLedger all(used100, reading, 30 * GB, 5 * GB, std::nullopt);
  EXPECT_EQ(kindsOf(all), std::vector<Slice>{Slice::reserved});
  EXPECT_EQ(sumOf(all), 100 * GB);
}

// What statvfs tells apart: free blocks less those available to ordinary users.
TEST(DiskLedger, ReservedBytesAreTheFreeBlocksUsersCannotHave) {
  TempHome home;
  // With -f, stat prints free blocks, blocks open to ordinary users and the block size these
  // counts are in, which gives the same figures from outside the tested code.
  const Shell::Output stat = Shell::run("stat", {"-f", "-c", "%f %a %S", home.home().string()}, 10);
  ASSERT_EQ(stat.status, 0) << stat.err;
  std::int64_t free = 0, available = 0, blockSize = 0;
  std::istringstream(stat.out) >> free >> available >> blockSize;
  EXPECT_EQ(VolumeStatus::reservedBytes(home.home()), (free - available) * blockSize);
  EXPECT_EQ(VolumeStatus::reservedBytes(home.path("missing")), 0);
}

TEST(DiskLedger, TheHiddenPartsDetailCarriesTheSnapshotClause) {
  const VolumeStatus used100 = volume(500 * GB, 400 * GB);
  struct Case {
    int snapshots;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {0, kHiddenStart + kHiddenEnd},
      {1, kHiddenStart + ", plus 1 local Time Machine snapshot holding deleted files" + kHiddenEnd},
      {2,
       kHiddenStart + ", plus 2 local Time Machine snapshots holding deleted files" + kHiddenEnd},
  };
  for (const auto& c : cases) {
    // Apps are measured and shared is not, which is already enough for the System data title and
    // the clause. Hidden is 60 - 10 - 1 = 49 GB here, so the part exists.
    DiskLedger ledger(used100, {60 * GB, 0, c.snapshots}, 10 * GB, 1 * GB, std::nullopt);
    const auto* hidden = partOf(ledger, Slice::hidden);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->title, "System data");
    EXPECT_EQ(hidden->detail, c.detail);
  }
  // Before apps and shared folders are measured there is no clause, snapshots or not.
  DiskLedger early(used100, {60 * GB, 0, 4}, 10 * GB, std::nullopt, std::nullopt);
  // With neither apps nor shared known, the remaining 50 GB may still contain them, so the part
  // gets another title and text. The four snapshots passed in go unmentioned there but still
  // belong to the reading.
  const auto* outside = partOf(early, Slice::hidden);
  ASSERT_NE(outside, nullptr);
  EXPECT_EQ(outside->title, "Outside your home");
  EXPECT_EQ(outside->detail, "Apps, shared folders and system data — still being measured.");
}

TEST(DiskLedger, AVolumeWithMoreFreeThanTotalHasNoParts) {
  // Used space comes to 100 - 120 = -20 GB, so no part can be cut from it although sizes are
  // given. Important use is 110 GB, 10 below free, and that negative difference is raised to 0 for
  // purgeable.
  DiskLedger ledger(volume(100 * GB, 120 * GB, 110 * GB), {50 * GB, 5 * GB, 1}, 10 * GB, 1, 1);
  EXPECT_TRUE(ledger.parts.empty());
  EXPECT_EQ(ledger.purgeable, 0);
  // Purgeable is what important use adds to free, never below 0.
  EXPECT_EQ(DiskLedger(volume(100 * GB, 20 * GB, 25 * GB), {}, {}, {}, {}).purgeable, 5 * GB);
  EXPECT_EQ(DiskLedger(volume(100 * GB, 20 * GB, 20 * GB), {}, {}, {}, {}).purgeable, 0);
}

// `diskutil info -plist /System/Volumes/Data`, shortened.
const char* kDiskutilData = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>APFSContainerReference</key>
	<string>disk3</string>
	<key>CapacityInUse</key>
	<integer>412345678848</integer>
	<key>MountPoint</key>
	<string>/System/Volumes/Data</string>
	<key>VolumeName</key>
	<string>Data</string>
</dict>
</plist>
)";

TEST(DiskLedger, CapacityInUseComesFromTheVolumeManagersPropertyList) {
  struct Case {
    const char* name;
    Shell::Output output;
    std::optional<std::int64_t> bytes;
  };
  // A number is accepted only when the command exited with 0 and the dictionary holds
  // CapacityInUse as an integer. A good list with status 1 gives nothing, and so does a 5 stored
  // as a string.
  const std::vector<Case> cases = {
      {"captured output", {0, kDiskutilData, ""}, 412'345'678'848},
      {"non-zero status", {1, kDiskutilData, "Could not find disk"}, std::nullopt},
      {"missing tool", {127, "", "/usr/sbin/diskutil: not found"}, std::nullopt},
      {"no such key",
       {0, "<plist><dict><key>Size</key><integer>5</integer></dict></plist>", ""},
       std::nullopt},
      {"not a number",
       {0, "<plist><dict><key>CapacityInUse</key><string>5</string></dict></plist>", ""},
       std::nullopt},
      {"not a dictionary",
       {0, "<plist><array><integer>5</integer></array></plist>", ""},
       std::nullopt},
      {"not a property list", {0, "CapacityInUse: 5", ""}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DiskLedger::capacityInUse(c.output), c.bytes) << c.name;

  FakeRunner runner;
  platform::ScopedSeam<CommandRunner> seam(runner);
  // The script answers for these exact arguments. The later call for / finds no reply and gives
  // nothing, yet it is still recorded, hence two calls.
  runner.script("/usr/sbin/diskutil", {"info", "-plist", "/System/Volumes/Data"},
                {0, kDiskutilData, ""});
  EXPECT_EQ(DiskLedger::capacityInUse("/System/Volumes/Data"), 412'345'678'848);
  EXPECT_EQ(DiskLedger::capacityInUse("/"), std::nullopt);
  ASSERT_EQ(runner.calls().size(), 2u);
  EXPECT_EQ(runner.calls()[0].timeout, 10);
}

// `tmutil listlocalsnapshots /`.
const char* kSnapshotListing =
    "Snapshots for disk /:\n"
    "com.apple.TimeMachine.2025-03-01-101530.local\n"
    "\n"
    "com.apple.TimeMachine.2025-03-02-101530.local\n"
    "com.apple.os.update-8E3F12A0B\n";

TEST(DiskLedger, SnapshotsAreCountedFromTheListing) {
  EXPECT_EQ(DiskLedger::localSnapshotCount(kSnapshotListing), 2);
  EXPECT_EQ(DiskLedger::localSnapshotCount(""), 0);

  FakeRunner runner;
  platform::ScopedSeam<CommandRunner> seam(runner);
  // The exit status is not looked at.
  runner.script("/usr/bin/tmutil", {"listlocalsnapshots", "/"}, {1, kSnapshotListing, "denied"});
  EXPECT_EQ(DiskLedger::localSnapshotCount(), 2);
}

TEST(DiskLedger, TheVolumeManagerReadingFallsBackToUsedLessTheSystem) {
  FakeRunner runner;
  platform::ScopedSeam<CommandRunner> seam(runner);
  auto capacity = [](std::int64_t bytes) {
    return Shell::Output{0,
                         "<plist><dict><key>CapacityInUse</key><integer>" + std::to_string(bytes) +
                             "</integer></dict></plist>",
                         ""};
  };
  // At first just / has a size. With no figure for the data volume, data is used space less the
  // system, 100 - 12 = 88 GB, and memory on disk is 0 because the VM volume gives no figure
  // either.
  runner.script("/usr/sbin/diskutil", {"info", "-plist", "/"}, capacity(12 * GB));
  runner.script("/usr/bin/tmutil", {"listlocalsnapshots", "/"}, {0, kSnapshotListing, ""});
  const VolumeStatus used100 = volume(500 * GB, 400 * GB);
  EXPECT_EQ(DiskLedger::APFSReading::readVolumeManager(used100),
            (DiskLedger::APFSReading{88 * GB, 0, 2}));

  // Once the data volume answers, its 70 GB is taken as it is and the 12 GB of / no longer matters
  // to the result. The fallback has to be checked before these scripts are added to the shared
  // runner.
  runner.script("/usr/sbin/diskutil", {"info", "-plist", "/System/Volumes/Data"},
                capacity(70 * GB));
  runner.script("/usr/sbin/diskutil", {"info", "-plist", "/System/Volumes/VM"}, capacity(3 * GB));
  EXPECT_EQ(DiskLedger::APFSReading::readVolumeManager(used100),
            (DiskLedger::APFSReading{70 * GB, 3 * GB, 2}));
}

// A fake system tree: files with real blocks, so allocated sizes can be checked with du.
class FakeTree {
 public:
  explicit FakeTree(const fs::path& root) : root_(root) {}
  void file(const std::string& relative, std::size_t bytes) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << std::string(bytes, 'x');
  }
  void text(const std::string& relative, const std::string& contents) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << contents;
  }

 private:
  fs::path root_;
};

std::int64_t ledgerDu(const fs::path& path) {
  Shell::Output output = Shell::run("du", {"-s", "-B1", path.string()}, 60);
  return output.status == 0 ? std::stoll(output.out) : -1;
}

// A folder on another file system than the temporary home, or nothing when there is none.
std::optional<fs::path> otherFileSystemFolder(const fs::path& than) {
  // The device numbers tell file systems apart. Nothing is returned when /dev/shm is missing,
  // shares the temporary home's device or cannot be written, and the calling test then skips
  // itself.
  struct stat here {
  }, there{};
  if (stat(than.c_str(), &here) != 0 || stat("/dev/shm", &there) != 0) return std::nullopt;
  if (here.st_dev == there.st_dev || access("/dev/shm", W_OK) != 0) return std::nullopt;
  // mkdtemp writes the chosen letters over the X's, so this must be a writable array and not a
  // pointer to a literal. The folder lies outside the temporary home, so the caller has to remove
  // it.
  char pattern[] = "/dev/shm/quillbay-ledger-XXXXXX";
  if (!mkdtemp(pattern)) return std::nullopt;
  return fs::path(pattern);
}

TEST(DiskLedger, TheLinuxReadingSplitsTheHomeVolumeFromAFileTree) {
  TempHome home;
  const fs::path root = home.root() / "system";
  FakeTree tree(root);
  tree.file("usr/bin/tool", 300'000);
  tree.file("usr/share/doc/readme", 40'000);
  tree.file("usr/local/bin/own", 200'000);
  tree.file("boot/vmlinuz", 90'000);
  tree.file("var/cache/apt/archives/pkg.deb", 70'000);
  tree.file("var/cache/other/big", 500'000);  // not a system part
  tree.file("swapfile", 120'000);
  // The table gives /swapfile 2,097,148 kB, but the tree's file holds 120,000 bytes; the reading
  // must use the blocks the file really takes. The partition is listed too and must add nothing,
  // as it is not a file in the home's file system.
  tree.text("proc/swaps",
            "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
            "/swapfile                               file\t\t2097148\t\t0\t\t-2\n"
            "/dev/dm-1                               partition\t999424\t\t0\t\t-3\n");
  // What lies in usr/local is not counted as system, so its size comes off usr. If du failed for
  // both folders the difference would be -1 - -1 = 0, which the assertion below catches.
  const std::int64_t systemTree = ledgerDu(root / "usr") - ledgerDu(root / "usr/local");
  const std::int64_t boot = ledgerDu(root / "boot") + ledgerDu(root / "var/cache/apt/archives");
  const std::int64_t swap = ledgerDu(root / "swapfile");
  ASSERT_GT(systemTree, 0);

  EXPECT_EQ(DiskLedger::SystemSpace::measure(root), (DiskLedger::SystemSpace{systemTree, boot}));

  const VolumeStatus used100 = volume(500 * GB, 400 * GB);
  // Unlike the volume manager's reading, data is not measured here: it is what remains of the used
  // space after swap file, system tree and boot files. The tree reading reports 0 snapshots.
  EXPECT_EQ(DiskLedger::APFSReading::readTree(used100, home.home(), root),
            (DiskLedger::APFSReading{100 * GB - swap - systemTree - boot, swap, 0}));

  // Without the swap table no memory is on disk.
  fs::remove(root / "proc/swaps");
  // The swap file is still in the tree, but no table names it, so its blocks fall to the data.
  EXPECT_EQ(DiskLedger::APFSReading::readTree(used100, home.home(), root),
            (DiskLedger::APFSReading{100 * GB - systemTree - boot, 0, 0}));
  // A home that cannot be examined leaves the whole used space as data.
  EXPECT_EQ(DiskLedger::APFSReading::readTree(used100, home.path("missing"), root),
            (DiskLedger::APFSReading{100 * GB, 0, 0}));
  // The reserved blocks are taken off the data.
  EXPECT_EQ(DiskLedger::APFSReading::readTree(used100, home.home(), root, 20 * GB),
            (DiskLedger::APFSReading{80 * GB - systemTree - boot, 0, 0, 20 * GB}));
}

TEST(DiskLedger, SystemPartsOnAnotherFileSystemThanHomeAreNotTakenOff) {
  TempHome home;
  auto other = otherFileSystemFolder(home.root());
  if (!other) GTEST_SKIP() << "needs /dev/shm on a file system of its own";
  const fs::path root = home.root() / "system";
  FakeTree tree(root);
  tree.file("usr/bin/tool", 300'000);
  tree.file("boot/vmlinuz", 90'000);
  tree.file("swapfile", 120'000);
  tree.text("proc/swaps", "Filename Type Size Used Priority\n/swapfile file 2097148 0 -2\n");
  const VolumeStatus used100 = volume(500 * GB, 400 * GB);
  // The home on another file system than the tree: neither the system nor the swap file
  // is part of the home volume's use.
  EXPECT_EQ(DiskLedger::APFSReading::readTree(used100, *other, root),
            (DiskLedger::APFSReading{100 * GB, 0, 0}));
  // Measured for the insights, the tree counts wherever it lies.
  EXPECT_EQ(DiskLedger::SystemSpace::measure(root).systemTree, ledgerDu(root / "usr"));
  // Shared folders count only on the home's file system.
  fs::create_directories(*other / "opt");
  std::ofstream(*other / "opt/file") << std::string(100'000, 'y');
  tree.file("opt/file", 50'000);
  // Three folders are passed and one counts, the tree's opt with its 50,000-byte file. The 100,000
  // bytes on the other file system take nothing from the home's volume, and the missing folder
  // adds 0.
  EXPECT_EQ(DiskLedger::measureShared(
                {(root / "opt").string(), (*other / "opt").string(), (root / "none").string()},
                home.home()),
            ledgerDu(root / "opt"));
  EXPECT_EQ(DiskLedger::measureShared({(root / "none").string()}, home.home()), 0);
  fs::remove_all(*other);
}

TEST(SystemSpace, KernelTablesAreParsed) {
  // The kernel writes a space in a path as the octal escape \040, which has to be decoded for the
  // path to name the file. The heading and the line with too few fields are skipped.
  const std::string swaps =
      "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
      "/swap\\040file                         file\t\t1024\t\t512\t\t-2\n"
      "/dev/sda3                               partition\t2048\t\t0\t\t-3\n"
      "broken line\n";
  const std::vector<platform::SwapArea> expected = {
      {"/swap file", "file", 1024 * 1024, 512 * 1024},
      {"/dev/sda3", "partition", 2048 * 1024, 0},
  };
  EXPECT_EQ(platform::parseSwaps(swaps), expected);

  const std::string meminfo =
      "MemTotal:       16318480 kB\nSwapCached:        1024 kB\n"
      "SwapTotal:       2097148 kB\nSwapFree:        1048572 kB\n";
  // 2,097,148 - 1,048,572 = 1,048,576 kB, which is 1 GiB. SwapCached stands before the two fields
  // and must not be taken for either.
  EXPECT_EQ(platform::swapUsedFromMeminfo(meminfo), std::int64_t{1048576} * 1024);
  EXPECT_EQ(platform::swapUsedFromMeminfo("SwapTotal: 0 kB\nSwapFree: 0 kB\n"), 0);
  EXPECT_EQ(platform::swapUsedFromMeminfo("MemTotal: 5 kB\n"), 0);

  TempHome home;
  FakeTree tree(home.root());
  tree.text("proc/meminfo", meminfo);
  EXPECT_EQ(platform::swapInUse(home.root()), std::int64_t{1048576} * 1024);
  // A missing table gives 0 as well, so a caller cannot tell it from swap that is not in use.
  EXPECT_EQ(platform::swapInUse(home.root() / "nowhere"), 0);
}

}  // namespace
}  // namespace quillbay
