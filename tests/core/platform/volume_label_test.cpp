/*
 * Builds a small imitation of the root file system in a temporary folder and asks homeVolumeLabel
 * what the volume holding a home folder is called. The mount table says which device and mount
 * point hold the home, and the links in dev/disk/by-label say whether that device has a label.
 * FakeRoot writes both, so a case can leave either out. One test reads the real machine, and the
 * last covers the name decoding by itself.
 */
#include "core/platform/volume_label.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {

namespace fs = std::filesystem;

// A fake root: a mountinfo table, device nodes as plain files and udev's label links.
struct FakeRoot {
  test::TempHome home;
  // Initialised from home, so it must stay declared after it.
  fs::path root = home.folder("root");

  void mounts(const std::vector<std::string>& lines) {
    std::string table;
    for (const auto& line : lines) table += line + "\n";
    home.file("root/proc/self/mountinfo", table);
  }
  void device(const std::string& name) { home.file("root/dev/" + name); }
  // The target is relative to by-label: ../../sda2 climbs to dev and so names the fake node, not
  // the machine's own.
  void label(const std::string& name, const std::string& target) {
    fs::create_directories(root / "dev/disk/by-label");
    fs::create_symlink(target, root / "dev/disk/by-label" / name);
  }
};

// In a mountinfo line the mount point is the fifth field, and the device follows the file system
// type after the lone hyphen.
std::string mount(const std::string& point, const std::string& source) {
  return "29 1 8:2 / " + point + " rw,relatime shared:1 - ext4 " + source + " rw";
}

TEST(HomeVolumeLabel, LabelElseMountPointNameElseHome) {
  struct Case {
    const char* what;
    std::vector<std::string> mounts;
    std::vector<std::pair<std::string, std::string>> labels;  // name, link target
    std::string home;
    // For /home/ann with mounts at / and /home, the deeper /home decides: its sda3 has no link, so
    // Orchard on sda2 is passed over and the folder name home is used.
    std::string label;
  } cases[] = {
      {"labelled root",
       {mount("/", "/dev/sda2")},
       {{"Orchard", "../../sda2"}},
       "/home/ann",
       "Orchard"},
      {"escaped label",
       {mount("/", "/dev/sda2")},
       {{"My\\x20Disk", "../../sda2"}},
       "/home/ann",
       "My Disk"},
      {"label of another device",
       {mount("/", "/dev/sda2")},
       {{"Backup", "../../sdb1"}},
       "/home/ann",
       "Home"},
      {"home on its own mount",
       {mount("/", "/dev/sda2"), mount("/home", "/dev/sda3")},
       {{"Orchard", "../../sda2"}},
       "/home/ann",
       "home"},
      {"labelled home mount",
       {mount("/", "/dev/sda2"), mount("/home", "/dev/sda3")},
       {{"Orchard", "../../sda2"}, {"Users", "../../sda3"}},
       "/home/ann",
       "Users"},
      {"mount point with a space",
       {mount("/", "/dev/sda2"), mount("/srv/my\\040home", "tmpfs")},
       {},
       "/srv/my home/ann",
       "my home"},
      {"a like-named sibling is no parent",
       {mount("/", "overlay"), mount("/home2", "/dev/sda3")},
       {},
       "/home/ann",
       "Home"},
      {"no mount table", {}, {}, "/home/ann", "Home"},
  };
  for (const auto& c : cases) {
    FakeRoot fake;
    fake.device("sda2");
    fake.device("sda3");
    fake.device("sdb1");
    if (!c.mounts.empty()) fake.mounts(c.mounts);
    for (const auto& [name, target] : c.labels) fake.label(name, target);
    EXPECT_EQ(homeVolumeLabel(c.home, fake.root), c.label) << c.what;
  }
}

TEST(HomeVolumeLabel, MapperDevicesMatchThroughTheirLinks) {
  FakeRoot fake;
  fake.device("dm-0");
  fs::create_directories(fake.root / "dev/mapper");
  fs::create_symlink("../dm-0", fake.root / "dev/mapper/vg-root");
  // The table names vg-root and the label link names dm-0; they match only once both links are
  // followed to dev/dm-0.
  fake.mounts({mount("/", "/dev/mapper/vg-root")});
  fake.label("Orchard", "../../dm-0");
  EXPECT_EQ(homeVolumeLabel("/home/ann", fake.root), "Orchard");
}

TEST(HomeVolumeLabel, TheRealMachineGivesAName) {
  EXPECT_FALSE(homeVolumeLabel(fs::current_path()).empty());
}

TEST(UnescapeUdevName, UndoesHexEscapesOnly) {
  EXPECT_EQ(unescapeUdevName("My\\x20Disk"), "My Disk");
  EXPECT_EQ(unescapeUdevName("a\\x2fb"), "a/b");
  EXPECT_EQ(unescapeUdevName("plain"), "plain");
  EXPECT_EQ(unescapeUdevName("odd\\x2"), "odd\\x2");
  EXPECT_EQ(unescapeUdevName("odd\\xzz"), "odd\\xzz");
}

}  // namespace
}  // namespace quillbay::platform
