/*
 * Checks that snapshots, virtual-machine images, device backups and message attachments are read
 * correctly from fixed text and throwaway folders. Parsing tests pass listings as strings, walking
 * tests build a small tree under a temporary home, and the last test joins both through gather.
 * Expected sizes come from the real du, so they follow the block size of the file system the tests
 * run on. Since du runs through the same seam that the fake runner replaces, those sizes must be
 * taken before the runner is installed. Time zone, launch arguments and runner are swapped by
 * scoped objects, so where these are declared matters.
 */
#include "core/disk/disk_insights.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/plist.h"
#include "core/platform/seam.h"
#include "tests/support/disk_fixtures.h"
#include "tests/support/fake_runner.h"
#include "tests/support/forked_child.h"
#include "tests/support/scoped_launch_arguments.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using Kind = DiskInsights::LocalSnapshot::Kind;
using test::ScopedEnv;
using test::ScopedLaunchArguments;
using test::TempHome;

constexpr std::int64_t MB = 1'000'000;

// Allocated bytes of a whole tree, its folders' own blocks included. The output starts with the
// number, so stoll stops at the tab before the path. A failed run gives -1 instead of throwing on
// empty output.
std::int64_t du(const fs::path& path) {
  Shell::Output output = Shell::run("du", {"-s", "-B1", path.string()}, 60);
  return output.status == 0 ? std::stoll(output.out) : -1;
}

// Dereferences the parse result without a check, so the argument has to be a well-formed ISO 8601
// literal.
Date utc(const char* iso) {
  return *parseIso8601(iso);
}

TEST(DiskInsights, SnapshotKindsReadAndWriteTheirCaseNames) {
  for (const char* name : {"timeMachine", "osUpdate", "other"}) {
    auto kind = parseLocalSnapshotKind(name);
    ASSERT_TRUE(kind.has_value()) << name;
    EXPECT_EQ(toString(*kind), name);
  }
  EXPECT_EQ(parseLocalSnapshotKind("TimeMachine"), std::nullopt);
}

TEST(DiskInsights, TheSnapshotListingIsClassifiedLineByLine) {
  // Pins local time to UTC, because the timestamp in a name is read as local time; 10:15:30 in the
  // name then equals 10:15:30Z whatever the host's zone.
  ScopedEnv zone("TZ", "UTC");
  // Nine lines yield seven snapshots: the heading and the blank line drop out. The first entry has
  // spaces and a tab around it that must be trimmed from the stored name.
  const std::string listing =
      "Snapshots for disk /:\n"
      "  com.apple.TimeMachine.2025-03-01-101530.local \t\n"
      "com.apple.TimeMachine.garbage\n"
      "\n"
      "com.apple.os.update-ABC\n"
      "com.apple.something.else\n"
      "com.apple.TimeMachine.2025-02-30-101530.local\n"
      "com.apple.TimeMachine.2025-3-1-1015\n"
      "com.apple.TimeMachine.\xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa5-03-01-101530.local\n";
  auto snapshots = DiskInsights::localSnapshots(listing);
  ASSERT_EQ(snapshots.size(), 7u);
  EXPECT_EQ(snapshots[0].name, "com.apple.TimeMachine.2025-03-01-101530.local");
  EXPECT_EQ(snapshots[0].kind, Kind::timeMachine);
  EXPECT_EQ(snapshots[0].date, utc("2025-03-01T10:15:30Z"));
  EXPECT_EQ(snapshots[1].kind, Kind::timeMachine);
  // The prefix alone decides the kind and the date is parsed separately, so an unreadable
  // timestamp costs the date but not the classification.
  EXPECT_EQ(snapshots[1].date, std::nullopt);
  EXPECT_EQ(snapshots[2].kind, Kind::osUpdate);
  EXPECT_EQ(snapshots[2].date, std::nullopt);
  EXPECT_EQ(snapshots[3].kind, Kind::other);
  // A day the calendar lacks, a short date and Arabic-Indic digits give no date.
  for (std::size_t i = 4; i < 7; ++i) {
    EXPECT_EQ(snapshots[i].kind, Kind::timeMachine) << snapshots[i].name;
    EXPECT_EQ(snapshots[i].date, std::nullopt) << snapshots[i].name;
  }

  // The date is local time.
  ScopedEnv tokyo("TZ", "JST-9");
  // POSIX zone strings count hours west of Greenwich, so JST-9 is nine hours ahead: 10:15:30 less
  // 9 hours is 01:15:30Z. A new snapshot is built because the earlier ones hold dates worked out
  // under UTC.
  EXPECT_EQ(DiskInsights::LocalSnapshot("com.apple.TimeMachine.2025-03-01-101530.local").date,
            utc("2025-03-01T01:15:30Z"));
}

TEST(DiskInsights, AnUpdateSnapshotIsNoTimeMachineSnapshot) {
  DiskInsights insights;
  insights.snapshots = DiskInsights::localSnapshots(
      "com.apple.TimeMachine.2025-03-01-101530.local\ncom.apple.os.update-ABC\n"
      "com.apple.TimeMachine.2025-03-02-101530.local\n");
  EXPECT_TRUE(insights.hasOSUpdateSnapshot());
  auto timeMachine = insights.timeMachineSnapshots();
  ASSERT_EQ(timeMachine.size(), 2u);
  EXPECT_EQ(timeMachine[0].name, "com.apple.TimeMachine.2025-03-01-101530.local");
  EXPECT_EQ(timeMachine[1].name, "com.apple.TimeMachine.2025-03-02-101530.local");
  insights.snapshots.erase(insights.snapshots.begin() + 1);
  EXPECT_FALSE(insights.hasOSUpdateSnapshot());
}

TEST(DiskInsights, TheImageTableHoldsDockerDesktopsLinuxPlaceAndTheLinuxTools) {
  auto rows = DiskInsights::vmDiskTable("/home/ann");
  // Rows are addressed by index below, so adding or moving a table row means updating those
  // numbers along with this count.
  ASSERT_EQ(rows.size(), 17u);
  EXPECT_EQ(rows[16].tool, "Multipass");
  EXPECT_EQ(rows[16].pattern, "/var/snap/multipass/common/data/multipassd/vault/instances/*/*.img");
  EXPECT_EQ(rows[0].tool, "Docker Desktop");
  EXPECT_EQ(rows[3].pattern, "/home/ann/.colima/_lima/*/diffdisk");
  EXPECT_EQ(rows[3].howToShrink, "`colima prune` or delete the profile with `colima delete`.");
  EXPECT_EQ(rows[2].howToShrink, rows[1].howToShrink);
  EXPECT_EQ(rows[10].tool, "Docker Desktop");
  EXPECT_EQ(rows[10].pattern, "/home/ann/.docker/desktop/vms/0/data/Docker.raw");
  EXPECT_EQ(rows[10].howToShrink, rows[0].howToShrink);
  // The home's own glob characters match only themselves.
  EXPECT_EQ(DiskInsights::vmDiskTable("/home/a*[b]")[2].pattern,
            "/home/a\\*\\[b\\]/.orbstack/data/data.img");
}

TEST(DiskInsights, ImagesAreListedByTheirAllocatedSize) {
  TempHome home;
  const std::string h = home.home().string();
  // Sparse: 70 MB written of 60 GB.
  ASSERT_TRUE(test::writeDataThenHole(home.path(".docker/desktop/vms/0/data/Docker.raw"),
                                      60'000 * MB, 70 * MB));
  // The same 60 GB length as Docker's image but just 10 MB on disk. It stays off the list, so the
  // minimum size is held against allocated bytes; by length both images would pass.
  ASSERT_TRUE(
      test::writeDataThenHole(home.path(".colima/_lima/default/diffdisk"), 60'000 * MB, 10 * MB));
  // A bundle of an 80 MiB disk and small files holds more blocks than bytes.
  const std::string bundleName = "Library/Containers/com.utmapp.UTM/Data/Documents/Linux.utm";
  const fs::path bundle = home.path(bundleName);
  ASSERT_TRUE(test::writeDataThenHole(bundle / "disk.img", 80 << 20, 80 << 20));
  for (int i = 0; i < 20; ++i) home.file(bundleName + "/note" + std::to_string(i), "x");
  // Folders of other rows that match nothing, and a pattern match that is too small.
  home.folder(".lima/default");
  home.file("Parallels/Old.pvm/config.pvs", "small");

  // Largest first: the UTM bundle before Docker's image, although the table lists it later.
  auto disks = DiskInsights::findVMDisks(h);
  ASSERT_EQ(disks.size(), 2u);
  EXPECT_EQ(disks[0].tool, "UTM");
  EXPECT_EQ(disks[0].path, bundle.string());
  EXPECT_EQ(disks[0].allocated, du(bundle));
  // The bundle's file lengths sum to 83,886,080 + 20 bytes, less than its blocks take. The
  // apparent size is still expected to equal the allocated one and not that smaller sum.
  EXPECT_EQ(disks[0].apparent, disks[0].allocated);
  EXPECT_EQ(disks[0].howToShrink, "Delete unused virtual machines from UTM itself.");
  EXPECT_EQ(disks[1].tool, "Docker Desktop");
  EXPECT_EQ(disks[1].path, h + "/.docker/desktop/vms/0/data/Docker.raw");
  EXPECT_EQ(disks[1].allocated, du(disks[1].path));
  EXPECT_EQ(disks[1].apparent, 60'000 * MB);

  // Without Full Disk Access the walks stay out of other applications' containers.
  ScopedLaunchArguments noAccess({"quillbay", "--no-fda"});
  auto limited = DiskInsights::findVMDisks(h);
  // UTM's bundle lies under Library/Containers and drops out, while Docker's image under .docker
  // is still found. The files are the same as before; the launch argument alone makes the
  // difference.
  ASSERT_EQ(limited.size(), 1u);
  EXPECT_EQ(limited[0].tool, "Docker Desktop");
}

// The Linux virtual-machine tools' disks, each in its own place: below the home, and
// Multipass's below the system root.
TEST(DiskInsights, LinuxVirtualMachineDisksAreFoundInTheirPlaces) {
  TempHome home;
  const std::string h = home.home().string();
  const fs::path root = home.folder("root");
  // Listed from 90 MB down to 70 MB because findVMDisks returns the largest first and the loop
  // below pairs results with cases by index. A new case has to keep this falling order.
  const struct {
    std::string tool;
    fs::path disk;
    std::int64_t megabytes;
  } cases[] = {
      {"VirtualBox", home.path("VirtualBox VMs/Debian/Debian.vdi"), 90},
      {"libvirt", home.path(".local/share/libvirt/images/fedora.qcow2"), 85},
      {"GNOME Boxes", home.path(".local/share/gnome-boxes/images/boxes-unknown"), 80},
      {"GNOME Boxes", home.path(".var/app/org.gnome.Boxes/data/gnome-boxes/images/ubuntu"), 78},
      {"Vagrant", home.path(".vagrant.d/boxes/bento-VAGRANTSLASH-debian/1.0/libvirt/box.img"), 75},
      {"Multipass",
       root / "var/snap/multipass/common/data/multipassd/vault/instances/primary/ubuntu.img", 70},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(test::allocateFile(c.disk, c.megabytes * MB)) << c.disk;
  }
  // Small files beside them are no disks.
  home.file("VirtualBox VMs/Debian/Debian.vbox", "<xml/>");
  home.file(".vagrant.d/boxes/bento-VAGRANTSLASH-debian/1.0/libvirt/metadata.json", "{}");

  const auto disks = DiskInsights::findVMDisks(h, root);
  ASSERT_EQ(disks.size(), std::size(cases));
  for (std::size_t i = 0; i < disks.size(); ++i) {
    EXPECT_EQ(disks[i].tool, cases[i].tool) << i;
    EXPECT_EQ(disks[i].path, cases[i].disk.string()) << i;
    EXPECT_GE(disks[i].allocated, cases[i].megabytes * MB) << i;
  }
  // The system's own Multipass is not looked for below the home's root.
  EXPECT_EQ(DiskInsights::findVMDisks(h).size(), std::size(cases) - 1);
}

TEST(DiskInsights, MeasuringAnImage) {
  TempHome home;
  EXPECT_EQ(DiskInsights::measureImage(home.path("missing").string()), std::nullopt);
  const fs::path file = home.file("disk.raw", std::string(10'000, 'x'));
  auto measured = DiskInsights::measureImage(file.string());
  ASSERT_TRUE(measured.has_value());
  // The pair holds allocated bytes first and the length second. With 4096-byte blocks, 10,000
  // bytes take three blocks or 12,288 bytes, so swapping the two would show.
  EXPECT_EQ(measured->first, du(file));
  EXPECT_EQ(measured->second, 10'000);
}

// Info.plist of a backup folder, in the binary format.
void binaryInfo(const fs::path& folder, platform::PlistDict info) {
  // A failed ASSERT leaves just this helper, not the calling test, which runs on without the
  // property list.
  ASSERT_TRUE(platform::writeBinaryPlist(folder / "Info.plist", platform::PlistValue(info)));
}

TEST(DiskInsights, DeviceBackupsAreNamedFromTheirInfo) {
  TempHome home;
  const std::string h = home.home().string();
  EXPECT_EQ(DiskInsights::deviceBackups(h),
            (std::pair<bool, std::vector<DiskInsights::DeviceBackup>>{true, {}}));

  const fs::path root = home.folder("Library/Application Support/MobileSync/Backup");
  // Holds both names, and Device Name has to win over Display Name. The 200,000-byte file added
  // next makes this the largest visible backup, which puts it at index 0.
  binaryInfo(home.folder("Library/Application Support/MobileSync/Backup/00008130-A"),
             {{"Device Name", "Demo's iPhone"},
              {"Display Name", "Other"},
              {"Last Backup Date", utc("2025-03-01T09:30:00Z")}});
  home.file("Library/Application Support/MobileSync/Backup/00008130-A/data",
            std::string(200'000, 'b'));
  // Without a Device Name the Display Name is used, and the XML form must be read as well as the
  // binary one. The date is a string and not a plist date, so it is dropped without losing the
  // backup.
  home.file("Library/Application Support/MobileSync/Backup/00008130-B/Info.plist",
            R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Display Name</key><string>Ann's iPad</string>
<key>Last Backup Date</key><string>not a date</string></dict></plist>)");
  home.file("Library/Application Support/MobileSync/Backup/00008130-C/Manifest.db", "m");
  home.file("Library/Application Support/MobileSync/Backup/.hidden/data",
            std::string(900'000, 'h'));
  // An entry that measures to nothing is no backup.
  fs::create_symlink("/nowhere", root / "dangling");

  auto [readable, backups] = DiskInsights::deviceBackups(h);
  EXPECT_TRUE(readable);
  ASSERT_EQ(backups.size(), 3u);
  EXPECT_EQ(backups[0].deviceName, "Demo's iPhone");
  EXPECT_EQ(backups[0].lastBackup, utc("2025-03-01T09:30:00Z"));
  EXPECT_EQ(backups[0].path, (root / "00008130-A").string());
  EXPECT_EQ(backups[0].bytes, du(root / "00008130-A"));
  // B and C measure alike and keep the listing's order between them.
  const auto& b = backups[1].deviceName == "Ann's iPad" ? backups[1] : backups[2];
  const auto& c = backups[1].deviceName == "Ann's iPad" ? backups[2] : backups[1];
  EXPECT_EQ(b.lastBackup, std::nullopt);
  EXPECT_EQ(c.deviceName, "iPhone or iPad");
  EXPECT_GE(backups[1].bytes, backups[2].bytes);
  EXPECT_EQ(DiskInsights::deviceBackup("dangling", root.string()), std::nullopt);
}

TEST(DiskInsights, AnUnlistableBackupFolderIsNotReadable) {
  TempHome home;
  const fs::path root = home.folder("Library/Application Support/MobileSync/Backup");
  home.folder("Library/Application Support/MobileSync/Backup/00008130-A");
  fs::permissions(root, fs::perms::none);
  const std::string h = home.home().string();
  // Permission bits do not stop root, so the call runs in a child without privileges; as root the
  // folder would list normally. The child uses CHILD_CHECK because a gtest failure recorded there
  // would not reach this process.
  const int result = test::runUnprivileged(home.root(), [&] {
    auto [readable, backups] = DiskInsights::deviceBackups(h);
    CHILD_CHECK(!readable);
    CHILD_CHECK(backups.empty());
    return 0;
  });
  // Given back before the temporary home is removed, because an ordinary user cannot empty a
  // folder that has no permissions.
  fs::permissions(root, fs::perms::owner_all);
  EXPECT_EQ(result, 0);
}

TEST(DiskInsights, MessagesAttachmentsNeedFullDiskAccess) {
  TempHome home;
  const std::string h = home.home().string();
  EXPECT_EQ(DiskInsights::measureMessagesAttachments(h), std::nullopt);
  home.file("Library/Messages/Attachments/ab/photo.heic", std::string(50'000, 'p'));
  EXPECT_EQ(DiskInsights::measureMessagesAttachments(h),
            du(home.path("Library/Messages/Attachments")));
  ScopedLaunchArguments noAccess({"quillbay", "--no-fda"});
  EXPECT_EQ(DiskInsights::measureMessagesAttachments(h), std::nullopt);
}

TEST(DiskInsights, GatheringReadsEverySource) {
  TempHome home;
  const std::string h = home.home().string();
  const fs::path root = home.root() / "system";
  auto put = [&](const std::string& relative, const std::string& contents) {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << contents;
  };
  put("usr/bin/tool", std::string(300'000, 'u'));
  put("usr/local/bin/own", std::string(100'000, 'l'));
  put("boot/vmlinuz", std::string(80'000, 'b'));
  put("var/cache/apt/archives/a.deb", std::string(60'000, 'a'));
  put("private/var/vm/sleepimage", std::string(20'000, 's'));
  put("proc/meminfo", "SwapTotal:  2048 kB\nSwapFree:  1024 kB\n");
  ASSERT_TRUE(
      test::writeDataThenHole(home.path(".colima/_lima/default/diffdisk"), 60'000 * MB, 100 * MB));

  // Measured before the fake runner stands in for every program, du included.
  const std::int64_t system = du(root / "usr") - du(root / "usr/local");
  const std::int64_t boot = du(root / "boot") + du(root / "var/cache/apt/archives");
  const std::int64_t sleepImage = du(root / "private/var/vm/sleepimage");

  test::FakeRunner runner;
  platform::ScopedSeam<CommandRunner> seam(runner);
  runner.script("/usr/bin/tmutil", {"listlocalsnapshots", "/"},
                {0, "Snapshots for disk /:\ncom.apple.os.update-ABC\n", ""});

  DiskInsights insights = DiskInsights::gather(h, root);
  EXPECT_EQ(insights.systemVolume, system);
  EXPECT_EQ(insights.bootAndUpdates, boot);
  ASSERT_EQ(insights.snapshots.size(), 1u);
  EXPECT_TRUE(insights.hasOSUpdateSnapshot());
  ASSERT_EQ(insights.vmDisks.size(), 1u);
  EXPECT_EQ(insights.vmDisks[0].tool, "Colima");
  EXPECT_TRUE(insights.backupsReadable);
  EXPECT_TRUE(insights.backups.empty());
  // SwapTotal less SwapFree is 2048 - 1024 = 1024 kB, and the kernel's kB are 1024 bytes, giving
  // 1,048,576.
  EXPECT_EQ(insights.swapUsed, 1024 * 1024);
  EXPECT_EQ(insights.sleepImage, sleepImage);
  EXPECT_EQ(insights.messagesAttachments, std::nullopt);

  // Where the listing tool is missing there are no snapshots; an empty tree reads as 0.
  test::FakeRunner missing;
  platform::ScopedSeam<CommandRunner> noTools(missing);
  // Nothing creates this folder, so the sizes come from paths that do not exist and must read as
  // 0, not as an error value.
  DiskInsights bare = DiskInsights::gather(h, home.root() / "empty");
  EXPECT_TRUE(bare.snapshots.empty());
  EXPECT_EQ(bare.systemVolume, 0);
  EXPECT_EQ(bare.bootAndUpdates, 0);
  EXPECT_EQ(bare.swapUsed, 0);
  EXPECT_EQ(bare.sleepImage, 0);
}

}  // namespace
}  // namespace quillbay
