// `insights` over a fixture home: disk images, the fixed lines (no device backups, local
// snapshots or sleep image: Linux has none) and the system's share as `du` measures it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "core/platform/atomic_file.h"
#include "core/platform/kernel_stats.h"
#include "core/platform/plist.h"
#include "core/platform/system_space.h"
#include "tests/cli/cli_harness.h"
#include "tests/support/disk_fixtures.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_home.h"

namespace quillbay::test {
namespace {

namespace fs = std::filesystem;

// Decimal megabyte, matching the decimal sizes the tool prints: 64'000 * MB is 64,000,000,000
// bytes, shown as "64 GB".
constexpr std::int64_t MB = 1'000'000;

// Read right before and right after a run, because swap can change while the tool works.
std::int64_t swapInUseNow() {
  return platform::readSwapUsed();
}

// Matches the closing time as a whole line, such as "(0.42 s)", always with two decimals.
const std::regex kSeconds(R"(^\(\d+\.\d\d s\)$)");

TEST(CliInsights, ListsDiskImagesButNoDeviceBackups) {
  TempHome home;
  const fs::path colima = home.path(".colima/_lima/default/diffdisk");
  // A sparse file: 60 GB long, but only 100 MB of it is data. The length gives the "can grow to"
  // figure and the allocated blocks give the size column.
  ASSERT_TRUE(test::writeDataThenHole(colima, 60'000 * MB, 100 * MB));
  // This image gets no line of its own. The six lines expected below are two for the system, then
  // Docker, Colima, swap and the time.
  ASSERT_TRUE(test::writeDataThenHole(home.path(".lima/default/diffdisk"), 60'000 * MB, 10 * MB));
  const fs::path docker = home.path(".docker/desktop/vms/0/data/Docker.raw");
  ASSERT_TRUE(test::writeDataThenHole(docker, 64'000 * MB, 120 * MB));

  const std::string backups = "Library/Application Support/MobileSync/Backup/";
  // One backup has a binary property list and the other an XML one, so the missing section can't
  // be put down to a format the tool fails to read.
  platform::PlistDict info{{"Device Name", "Demo's iPhone"},
                           {"Last Backup Date", *parseIso8601("2025-03-01T09:30:00Z")}};
  ASSERT_TRUE(platform::writeBinaryPlist(home.path(backups + "00008130-DEMO/Info.plist"),
                                         platform::PlistValue(info)));
  home.file(backups + "00008130-DEMO/Manifest.db", std::string(300'000, 'm'));
  home.file(backups + "00008101-OLD/Info.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>Product Type</key><string>iPad8,1</string></dict></plist>\n");

  CliRun run = runCli({"insights"});
  ASSERT_EQ(run.status, 0) << run.err;
  auto lines = reportLines(run);
  // A device backup in the macOS place is still no line: the section is not shown here.
  ASSERT_EQ(lines.size(), 6u) << run.out;
  // Largest allocated first: Docker's 120 MB before Colima's 100 MB, although the table
  // lists Colima first.
  EXPECT_EQ(lines[2], column(duBytes(docker),
                             "Docker Desktop — can grow to 64 GB · "
                             "~/.docker/desktop/vms/0/data/Docker.raw"));
  // Sizes come from du, not from the constants above, since the file system decides how many
  // blocks the data takes.
  EXPECT_EQ(lines[3], column(duBytes(colima),
                             "Colima — can grow to 60 GB · "
                             "~/.colima/_lima/default/diffdisk"));
  EXPECT_TRUE(lines[4].ends_with("  swap in use")) << lines[4];
  EXPECT_TRUE(std::regex_match(lines[5], kSeconds)) << lines[5];
  EXPECT_EQ(run.err, "");
}

TEST(CliInsights, FixedLinesOfAnEmptyHome) {
  TempHome home;
  // The tool reads swap at some moment between these two readings, so its line has to equal one of
  // them.
  const std::int64_t swapBefore = swapInUseNow();
  CliRun run = runCli({"insights"});
  const std::int64_t swapAfter = swapInUseNow();
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_FALSE(run.lines().empty());
  EXPECT_TRUE(isVolumeLine(run.lines()[0]));
  auto lines = reportLines(run);
  // No "snapshots:" and no "backups readable:": Linux keeps neither.
  ASSERT_EQ(lines.size(), 4u) << run.out;
  // The amount depends on the machine, so just its shape is matched: a number, a unit, two spaces
  // and the label.
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("^ *\\S+ \\S+  System$"))) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], std::regex("^ *\\S+ \\S+  boot files & update staging$")))
      << lines[1];
  EXPECT_TRUE(lines[2] == column(swapBefore, "swap in use") ||
              lines[2] == column(swapAfter, "swap in use"))
      << lines[2];
  EXPECT_TRUE(std::regex_match(lines[3], kSeconds)) << lines[3];

  // --json changes nothing but the volume line.
  CliRun json = runCli({"insights", "--json"});
  ASSERT_EQ(json.status, 0);
  auto jsonLines = json.lines();
  // Must hold before the loop, which indexes both lists with the same i.
  ASSERT_EQ(jsonLines.size(), lines.size()) << json.out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 2 || i == 3) continue;  // swap and seconds may differ between runs
    EXPECT_EQ(jsonLines[i], lines[i]) << i;
  }
  EXPECT_TRUE(std::regex_match(jsonLines[3], kSeconds));
}

TEST(CliInsights, TheSystemIsUsrWithoutUsrLocal) {
  TempHome home;
  // With -x, du stays on the file system of /usr and skips whatever is mounted below it.
  const std::int64_t usr = test::duBytes("/usr", {"-x"});
  struct stat usrStatus {
  }, localStatus{};
  ASSERT_EQ(stat("/usr", &usrStatus), 0);
  // Stays 0 when /usr/local is absent or on another device, because du -x has then left it out of
  // the /usr figure already. On the same device it is subtracted: 5 GB with 1 GB in local gives 4
  // GB.
  std::int64_t local = 0;
  if (stat("/usr/local", &localStatus) == 0 && localStatus.st_dev == usrStatus.st_dev)
    local = test::duBytes("/usr/local", {"-x"});
  CliRun run = runCli({"insights", "--json"});
  ASSERT_EQ(run.status, 0);
  ASSERT_FALSE(run.lines().empty());
  // With --json there is no volume line, so the System line is the first one.
  EXPECT_EQ(run.lines()[0], column(usr - local, "System"));
}

TEST(CliInsights, AnUnlistableBackupFolderIsNoLine) {
  TempHome home;
  const fs::path root = home.folder("Library/Application Support/MobileSync/Backup");
  home.file("Library/Application Support/MobileSync/Backup/00008130-A/Manifest.db", "m");
  // Left empty for an ordinary user, which makes the run below call the tool directly.
  std::vector<std::string> command;
  if (geteuid() == 0) {
    // As root nothing is denied: hand the tree to nobody and run the tool as nobody.
    Shell::Output chown = Shell::run("chown", {"-R", "65534:65534", home.root().string()}, 60);
    ASSERT_EQ(chown.status, 0) << chown.err;
    // Supplementary groups are cleared too, so none of root's group rights remain to open the
    // folder.
    command = {"--reuid=65534", "--regid=65534", "--clear-groups", cliPath(), "insights"};
  }
  // Without read and search permission the folder can be neither listed nor entered.
  fs::permissions(root, fs::perms::none);
  Shell::Output output = command.empty() ? Shell::run(cliPath(), {"insights"}, 300)
                                         : Shell::run("setpriv", command, 300);
  // Restored before the first assertion on the output, so a failing one can't leave an unreadable
  // folder behind in the temporary home.
  fs::permissions(root, fs::perms::owner_all);
  ASSERT_EQ(output.status, 0) << output.err;
  CliRun run{output.status, output.out, output.err};
  auto lines = reportLines(run);
  // The same four lines as for an empty home: a folder that can't be read adds neither a line nor
  // an error status.
  ASSERT_EQ(lines.size(), 4u) << run.out;
  EXPECT_EQ(run.out.find("backups"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace quillbay::test
