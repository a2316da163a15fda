/*
 * Runs the posture checks against a made-up system tree and a temporary home, so the answers
 * depend on files the tests write. Single checks such as kernelLockdownOn, firewallOn and
 * diskEncryptedBelow give an optional bool, where nullopt means that no answer was found and is
 * kept apart from off. posture() gathers such answers into an ordered list with user-facing texts,
 * and some tests pick checks from it by position. The updates check goes through a CommandRunner,
 * which a ScopedSeam swaps for a FakeRunner. Tests that reuse the tree for several cases wipe or
 * overwrite it first, because a leftover file would change the next answer.
 */
#include "core/protection/posture_checks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/platform/seam.h"
#include "core/platform/shell.h"
#include "tests/support/fake_runner.h"
#include "tests/support/file_dates.h"
#include "tests/support/temp_home.h"

namespace quillbay::ProtectionScanner {
namespace {

namespace fs = std::filesystem;
using test::FakeRunner;

// Fields are separated by colons, and the third one, 27490, is the version the tests expect to
// see. The date inside the header has no say in the age check: the same header counts as fresh or
// stale depending on the file's modification time.
constexpr const char* kDailyHeader =
    "ClamAV-VDB:16 Dec 2026 08-25 +0000:27490:2071432:90:06b1fcd5:sig:builder:1797400000";

// A fake system tree beside a temporary home, which is where the disk check starts.
class PostureTest : public ::testing::Test {
 protected:
  // Lies beside the home folder and not inside it, so a case can remove the whole tree while the
  // home stays in place for the stat calls.
  fs::path root() const { return home_.root() / "system"; }
  const fs::path& home() const { return home_.home(); }

  // Creates the parent folders and replaces any earlier contents. The stream is a temporary that
  // closes at the end of its statement, so the text is on disk before the code under test reads
  // it. The full path is returned so that a caller can set the file's date.
  fs::path write(const std::string& relative, const std::string& contents) {
    const fs::path path = root() / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << contents;
    return path;
  }
  void link(const std::string& relative, const fs::path& target) {
    const fs::path path = root() / relative;
    fs::create_directories(path.parent_path());
    fs::create_directory_symlink(target, path);
  }
  // "major:minor" of the file system holding the home folder.
  std::string homeDevice() const {
    // The number is the real one of the machine running the test. diskEncryptedBelow is given the
    // real home folder, so the fake sys tree has to be keyed by the device that folder is truly
    // on. EXPECT is used because ASSERT cannot return from a function that yields a value.
    struct stat status {};
    EXPECT_EQ(::stat(home().c_str(), &status), 0);
    return std::to_string(major(status.st_dev)) + ":" + std::to_string(minor(status.st_dev));
  }

  // GoogleTest builds a new fixture object for each test, so no test sees the tree of another.
  test::TempHome home_;
};

TEST_F(PostureTest, KernelLockdownModeDecidesIntegrityProtection) {
  struct Case {
    const char* text;
    std::optional<bool> on;
  };
  // The word in brackets is the active mode. Both integrity and confidentiality count as on, while
  // a line with no brackets or with an unknown word in them gives no answer instead of off.
  const std::vector<Case> cases = {
      {"[none] integrity confidentiality\n", false},
      {"none [integrity] confidentiality\n", true},
      {"none integrity [confidentiality]\n", true},
      {"none integrity confidentiality\n", std::nullopt},
      {"[bogus]\n", std::nullopt},
  };
  // Has to run before the loop, which creates the file and leaves it there.
  EXPECT_EQ(kernelLockdownOn(root()), std::nullopt) << "no lockdown file";
  for (const Case& c : cases) {
    write("sys/kernel/security/lockdown", c.text);
    EXPECT_EQ(kernelLockdownOn(root()), c.on) << c.text;
  }
}

TEST_F(PostureTest, FirewallIsUfwElseFirewalld) {
  struct Case {
    const char* name;
    std::optional<std::string> ufwConfig;
    bool firewalldInstalled;
    bool firewalldEnabled;
    std::optional<bool> on;
  };
  // An enabled ufw settles the answer, and otherwise firewalld decides, so ufw off with firewalld
  // on is still on. A ufw.conf that lacks the ENABLED line counts as off. The answer is unknown
  // just when there is neither a ufw.conf nor a firewalld unit.
  const std::vector<Case> cases = {
      {"ufw on", "# comment\nENABLED=yes\nLOGLEVEL=low\n", false, false, true},
      {"ufw on, quoted", "ENABLED=\"yes\"\n", false, false, true},
      {"ufw off", "ENABLED=no\n", false, false, false},
      {"ufw without a switch", "LOGLEVEL=low\n", false, false, false},
      {"ufw off, firewalld on", "ENABLED=no\n", true, true, true},
      {"firewalld installed only", std::nullopt, true, false, false},
      {"firewalld on", std::nullopt, true, true, true},
      {"neither", std::nullopt, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    // Without the wipe, the enabled firewalld of one case would turn the following "neither" case
    // into on.
    fs::remove_all(root());
    if (c.ufwConfig) write("etc/ufw/ufw.conf", *c.ufwConfig);
    if (c.firewalldInstalled) write("usr/lib/systemd/system/firewalld.service", "[Unit]\n");
    if (c.firewalldEnabled) {
      fs::create_directories(root() / "etc/systemd/system/multi-user.target.wants");
      // systemd marks a unit as enabled by a link in a wants folder. This link points to an
      // absolute path outside the fake tree, where nothing need exist, so the link itself has to
      // count and not the file behind it.
      fs::create_symlink("/usr/lib/systemd/system/firewalld.service",
                         root() / "etc/systemd/system/multi-user.target.wants/firewalld.service");
    }
    EXPECT_EQ(firewallOn(root()), c.on) << c.name;
  }
}

TEST_F(PostureTest, DiskEncryptionFollowsTheHomeDeviceDownItsSlaves) {
  // The kernel lists block devices here by major and minor number, which is how a check gets from
  // a file's st_dev to its device.
  const std::string device = "sys/dev/block/" + homeDevice();
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::optional<bool> encrypted;
  };
  // In "LVM on LUKS" the home device's uuid starts with LVM-, which settles nothing, so the search
  // goes on to slaves/dm-0. That file is empty because its name is what matters: it leads to
  // sys/class/block/dm-0/dm/uuid, which starts with CRYPT-LUKS1, and the result is true. The same
  // walk ending at the partition sda2 gives false. The verity case shows that the prefix CRYPT-
  // alone is not enough.
  const std::vector<Case> cases = {
      {"no device known", {}, std::nullopt},
      {"plain partition", {{device + "/partition", "3\n"}}, false},
      {"LUKS mapping", {{device + "/dm/uuid", "CRYPT-LUKS2-6f1e5d0c-home\n"}}, true},
      {"LVM on LUKS",
       {{device + "/dm/uuid", "LVM-abc\n"},
        {device + "/slaves/dm-0", ""},
        {"sys/class/block/dm-0/dm/uuid", "CRYPT-LUKS1-77aa-cryptroot\n"}},
       true},
      {"LVM on a plain disk",
       {{device + "/dm/uuid", "LVM-abc\n"},
        {device + "/slaves/sda2", ""},
        {"sys/class/block/sda2/partition", "2\n"}},
       false},
      {"verity is not encryption", {{device + "/dm/uuid", "CRYPT-VERITY-1234-root\n"}}, false},
  };
  for (const Case& c : cases) {
    fs::remove_all(root());
    for (const auto& [relative, contents] : c.files) write(relative, contents);
    EXPECT_EQ(diskEncryptedBelow(root(), home()), c.encrypted) << c.name;
  }
}

TEST_F(PostureTest, DiskWithoutADeviceNumberIsFoundThroughItsMountSource) {
  // btrfs reports an anonymous device number: only the mount table names the mapping.
  write("proc/self/mountinfo",
        "22 1 0:21 / /proc rw - proc proc rw\n"
        "37 1 " +
            homeDevice() + " /@home /home rw,relatime shared:1 - btrfs " +
            "/dev/mapper/luks-1b2c rw,subvol=/@home\n");
  // There is no sys/dev/block entry for the home device in this test, so the answer has to come by
  // way of the mount row: /dev/mapper/luks-1b2c leads to dm-0, and dm-0 to this uuid.
  write("sys/class/block/dm-0/dm/uuid", "CRYPT-LUKS2-1b2c-luks-1b2c\n");
  write("dev/dm-0", "");
  fs::create_directories(root() / "dev/mapper");
  // The target is relative so that it resolves to dev/dm-0 inside the fake tree. An absolute
  // /dev/dm-0 would lead out to the machine's own devices.
  fs::create_symlink("../dm-0", root() / "dev/mapper/luks-1b2c");
  EXPECT_EQ(diskEncryptedBelow(root(), home()), true);

  // Changing the uuid alone flips the result, which proves that the mapping was reached and its
  // type read.
  write("sys/class/block/dm-0/dm/uuid", "LVM-plain\n");
  EXPECT_EQ(diskEncryptedBelow(root(), home()), false);
}

TEST_F(PostureTest, ClamAvDatabaseAgeDecidesTheDefinitionsCheck) {
  // One reading of the clock serves both the file dates and the check, so the ages and the phrases
  // built from them cannot drift apart while the test runs.
  const Date now = std::chrono::system_clock::now();
  struct Case {
    const char* name;
    std::optional<Date> modified;
    std::optional<bool> ok;
  };
  // The limit lies between 44 and 46 days. A date 30 hours ahead, as a wrong clock may leave
  // behind, counts as fresh, and a missing file is unknown instead of stale.
  const std::vector<Case> cases = {
      {"44 days old", test::daysAgo(44, now), true},
      {"46 days old", test::daysAgo(46, now), false},
      {"from the future", now + std::chrono::hours(30), true},
      {"missing", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    fs::remove_all(root());
    std::string detail = "ClamAV's malware signatures";
    if (c.modified) {
      // Writing stamps the file with the current time, so the date is set afterwards. If setting
      // it failed, the 46-day case would look fresh, hence the ASSERT.
      ASSERT_TRUE(
          test::setModificationDate(write("var/lib/clamav/daily.cld", kDailyHeader), *c.modified));
      detail += " · version 27490" + updatedPhrase(*c.modified, now);
    } else {
      detail += ". Couldn't tell: ClamAV's daily database is not in /var/lib/clamav.";
    }
    // Position 3 is the signatures check in the fixed order of posture(); the id on the next line
    // guards against a change of that order.
    const PostureCheck check = posture(root(), home(), now)[3];
    EXPECT_EQ(check.id, "xprotect");
    EXPECT_EQ(check.ok, c.ok) << c.name;
    EXPECT_EQ(check.detail, detail) << c.name;
  }
}

TEST_F(PostureTest, NewerOfTheTwoDatabaseFilesIsRead) {
  const Date now = std::chrono::system_clock::now();
  // The older file carries version 27490 and the newer one 27491, so the version alone tells which
  // of the two was read.
  test::setModificationDate(write("var/lib/clamav/daily.cvd", kDailyHeader), test::daysAgo(60));
  const fs::path cld =
      write("var/lib/clamav/daily.cld", "ClamAV-VDB:17 Dec 2026 08-25 +0000:27491:20:90:x");
  test::setModificationDate(cld, test::daysAgo(1, now));
  EXPECT_EQ(virusDatabase(root()).version, "27491");

  // A header that cannot be read keeps the date but not the version.
  write("var/lib/clamav/daily.cld", "not a database");
  // Rewriting the file moved its date to now, so it is set back again. The file stays the newer of
  // the two, and its unreadable header must not make the reader fall back to the older file's
  // 27490.
  test::setModificationDate(cld, test::daysAgo(1, now));
  const VirusDatabase database = virusDatabase(root());
  EXPECT_EQ(database.version, "?");
  ASSERT_TRUE(database.modified.has_value());
  // The tile then leaves the version out rather than show "version ?".
  FakeRunner runner;
  platform::ScopedSeam<CommandRunner> seam(runner);
  EXPECT_EQ(posture(root(), home(), now)[3].detail,
            "ClamAV's malware signatures" + updatedPhrase(*database.modified, now));
}

TEST(UpdatedPhrase, ReadsHowLongAgo) {
  const Date now = std::chrono::system_clock::now();
  // The phrase brings its own leading separator, so callers append it directly to a text.
  EXPECT_EQ(updatedPhrase(test::daysAgo(2, now), now), " · updated 2 days ago");
}

TEST(UnattendedUpgrades, SettingOfAnAptConfigDump) {
  struct Case {
    const char* dump;
    std::optional<bool> on;
  };
  // The last setting of a name wins, so "1" followed by "0" is off. A number other than zero, such
  // as 7, is an interval and counts as on, as does "always". The name has to match in full, so the
  // longer one ending in -Extra is passed over, and a value such as "yes" gives no answer.
  const std::vector<Case> cases = {
      {"APT::Periodic::Update-Package-Lists \"1\";\nAPT::Periodic::Unattended-Upgrade \"1\";\n",
       true},
      {"APT::Periodic::Unattended-Upgrade \"0\";\n", false},
      {"APT::Periodic::Unattended-Upgrade \"7\";\n", true},
      {"APT::Periodic::Unattended-Upgrade \"always\";\n", true},
      {"APT::Periodic::Unattended-Upgrade \"1\";\nAPT::Periodic::Unattended-Upgrade \"0\";\n",
       false},
      {"APT::Periodic::Unattended-Upgrade-Extra \"1\";\n", std::nullopt},
      {"APT::Periodic::Unattended-Upgrade \"yes\";\n", std::nullopt},
      {"APT::Periodic::Update-Package-Lists \"1\";\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(unattendedUpgradesSetting(c.dump), c.on) << c.dump;
}

TEST_F(PostureTest, FiveChecksInOrderWithTheirTextsAndNoSettingsLinks) {
  FakeRunner runner;
  platform::ScopedSeam<CommandRunner> seam(runner);
  runner.script("apt-config", {"dump"}, {0, "APT::Periodic::Unattended-Upgrade \"1\";\n", ""});
  write("sys/kernel/security/lockdown", "none [integrity] confidentiality\n");
  write("etc/ufw/ufw.conf", "ENABLED=no\n");

  const std::vector<PostureCheck> checks =
      posture(root(), home(), std::chrono::system_clock::now());
  // The list covers all three outcomes. A check that is on shows its description alone, one that
  // is off adds "It is off" with what was read, and an unknown one adds "Couldn't tell" with what
  // was looked for.
  const std::vector<PostureCheck> expected = {
      {"sip", "Kernel lockdown", true,
       "Stops anything — even with your password — from modifying the running kernel.",
       std::nullopt},
      {"filevault", "Disk encryption", std::nullopt,
       "Encrypts your disk, so a lost computer doesn't mean lost data. Couldn't tell: no disk "
       "was found behind the file system of your home folder.",
       std::nullopt},
      {"firewall", "Firewall", false,
       "Blocks unwanted incoming connections, important on public Wi-Fi. It is off: ufw is "
       "disabled and firewalld is not enabled.",
       std::nullopt},
      {"xprotect", "Malware signatures", std::nullopt,
       "ClamAV's malware signatures. Couldn't tell: ClamAV's daily database is not in "
       "/var/lib/clamav.",
       std::nullopt},
      {"updates", "Automatic security updates", true, "Installs security updates automatically.",
       std::nullopt},
  };
  EXPECT_EQ(checks, expected);
  // Compares the whole call list, so a second command, or a second run of apt-config, would fail
  // here.
  EXPECT_EQ(runner.calls(), (std::vector<FakeRunner::Call>{{"apt-config", {"dump"}, 10}}));
}

TEST_F(PostureTest, UpdatesUnknownWhenAptConfigCannotRun) {
  FakeRunner runner;  // answers every call like a missing tool
  platform::ScopedSeam<CommandRunner> seam(runner);
  // A tool that cannot be run says nothing about the setting, so the result must not be off.
  EXPECT_EQ(posture(root(), home(), std::chrono::system_clock::now())[4].ok, std::nullopt);
}

// A check that cannot tell says what it looked for; one that is off says what it read.
TEST_F(PostureTest, EveryCheckThatCannotTellSaysWhatItLookedFor) {
  FakeRunner runner;  // no apt-config
  platform::ScopedSeam<CommandRunner> seam(runner);
  const std::vector<PostureCheck> nothing =
      posture(root(), home(), std::chrono::system_clock::now());
  // Runs parallel to the order of the checks. The size is asserted before the loop, since a longer
  // list would index past the end of this array.
  const char* why[] = {"/sys/kernel/security/lockdown", "no disk was found",
                       "neither ufw nor firewalld", "/var/lib/clamav",
                       "apt-config could not be run"};
  ASSERT_EQ(nothing.size(), std::size(why));
  for (size_t i = 0; i < nothing.size(); ++i) {
    EXPECT_EQ(nothing[i].ok, std::nullopt) << nothing[i].id;
    EXPECT_NE(nothing[i].detail.find(". Couldn't tell: "), std::string::npos) << nothing[i].detail;
    EXPECT_NE(nothing[i].detail.find(why[i]), std::string::npos) << nothing[i].detail;
  }

  // Now apt-config runs but does not name the setting, which has to read differently from a tool
  // that could not be run.
  runner.script("apt-config", {"dump"}, {0, "APT::Periodic::Update-Package-Lists \"1\";\n", ""});
  write("sys/kernel/security/lockdown", "[none] integrity\n");
  const std::vector<PostureCheck> some = posture(root(), home(), std::chrono::system_clock::now());
  EXPECT_EQ(some[0].ok, false);
  EXPECT_EQ(some[0].detail.find("Couldn't tell"), std::string::npos) << some[0].detail;
  EXPECT_TRUE(some[0].detail.ends_with(" It is off: the kernel's lockdown mode is none."))
      << some[0].detail;
  EXPECT_NE(some[4].detail.find("apt-config sets no APT::Periodic::Unattended-Upgrade"),
            std::string::npos)
      << some[4].detail;
}

}  // namespace
}  // namespace quillbay::ProtectionScanner
