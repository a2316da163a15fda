/*
 * Checks how paths are sorted onto removable drives and how mount points are found. The first test
 * and the last use made-up paths and table text; the tests in between ask the live system, so they
 * rely on paths that are mounted on Linux or that do not exist.
 */
#include "core/platform/volumes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {

struct DriveCase {
  std::string path;
  bool onDrive;
  // Depth decides where the drive starts: one level below /Volumes and /mnt, but two below /media
  // and /run/media, where a user's folder comes first. A path that stops short has no folder,
  // though it still counts as on a drive.
  std::optional<std::string> folder;
};

TEST(Volumes, DriveRootsAndTheirFolders) {
  const DriveCase cases[] = {
      {"/Volumes", true, std::nullopt},
      {"/Volumes/Backup", true, "/Volumes/Backup"},
      {"/Volumes/Backup/src/app", true, "/Volumes/Backup"},
      {"/media", true, std::nullopt},
      {"/media/ann", true, std::nullopt},
      {"/media/ann/USB STICK/src", true, "/media/ann/USB STICK"},
      {"/run/media/ann", true, std::nullopt},
      {"/run/media/ann/Disk/x/y", true, "/run/media/ann/Disk"},
      {"/mnt", true, std::nullopt},
      {"/mnt/data/projects", true, "/mnt/data"},
      {"/run/user/1000/x", false, std::nullopt},
      {"/home/ann/Volumes/Backup/x", false, std::nullopt},
      {"/Volumesx/Backup", false, std::nullopt},
      {"/mediax/ann/USB", false, std::nullopt},
      {"Volumes/Backup/x", false, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const DriveCase& c : cases) {
    EXPECT_EQ(isOnRemovableVolume(c.path), c.onDrive) << c.path;
    EXPECT_EQ(volumeFolder(c.path), c.folder) << c.path;
  }
}

TEST(Volumes, AFolderOnAnUnpluggedDriveIsOnAnUnmountedVolume) {
  // The process id makes it unlikely that a real drive has this name.
  const std::string drive = "quillbay-absent-drive-" + std::to_string(::getpid());
  EXPECT_TRUE(isOnUnmountedVolume("/media/ann/" + drive + "/src/app"));
  EXPECT_TRUE(isOnUnmountedVolume("/run/media/ann/" + drive + "/src/app"));
  EXPECT_TRUE(isOnUnmountedVolume("/mnt/" + drive + "/src"));
  EXPECT_TRUE(isOnUnmountedVolume("/Volumes/" + drive + "/src"));
  // Naming only a drive root or a user's folder names no drive at all.
  EXPECT_TRUE(isOnUnmountedVolume("/Volumes"));
  EXPECT_TRUE(isOnUnmountedVolume("/media/ann"));
}

TEST(Volumes, PathsOffTheDriveRootsAreNeverOnAnUnmountedVolume) {
  test::TempHome home;
  EXPECT_FALSE(isOnUnmountedVolume(home.home().string()));
  // Being absent is not enough: the path must also lie under a drive root.
  EXPECT_FALSE(isOnUnmountedVolume(home.path("gone/for/good").string()));
  EXPECT_FALSE(isOnUnmountedVolume("/"));
}

TEST(Volumes, MountPointsComeFromTheMountTable) {
  EXPECT_TRUE(isMountPoint("/"));
  EXPECT_TRUE(isMountPoint("/proc"));
  test::TempHome home;
  EXPECT_FALSE(isMountPoint(home.home().string()));
  EXPECT_FALSE(isMountPoint("/quillbay-no-such-folder"));
}

TEST(Volumes, MountTableTextIsReadWithItsEscapesUndone) {
  const std::string table =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "40 22 8:17 / /media/ann/USB\\040STICK rw,nosuid - vfat /dev/sdb1 rw\n"
      "41 22 0:5\n"
      "42 22 0:44 /sub /mnt/back\\134slash rw - ext4 /dev/sdc1 rw\n";
  // The third line is dropped as too short. In the others the fifth field counts, not the fourth
  // (/sub), and the octal escapes are undone: \040 is a space, \134 a backslash.
  const std::vector<std::string> expected = {"/", "/media/ann/USB STICK", "/mnt/back\\slash"};
  EXPECT_EQ(mountPoints(table), expected);
  EXPECT_TRUE(mountPoints("").empty());
}

}  // namespace
}  // namespace quillbay::platform
