/*
 * Runs the real command-line program against a temporary home filled with planted startup entries,
 * browser extensions and Flatpak applications, and checks the report it prints. Each test writes
 * its files first, then runs the command and searches the output, either line by line through
 * `indexOf` and `itemCount` or as raw text. The machine's own state can add findings, so counts
 * are compared with a minimum or with an earlier run. The last test also measures the program's
 * memory use.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "tests/cli/cli_harness.h"
#include "tests/support/file_dates.h"
#include "tests/support/flatpak_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay::test {
namespace {
namespace fs = std::filesystem;

// A copied program in a fresh folder below /tmp, removed at the end.
struct TemporaryProgram {
  TemporaryProgram() {
    // A writable array, because mkdtemp replaces the X's in place with the name it picked.
    char pattern[] = "/tmp/quillbay-protect-XXXXXX";
    if (::mkdtemp(pattern)) folder = pattern;
    program = folder / "agent";
    fs::copy_file("/bin/true", program);
  }
  ~TemporaryProgram() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path folder, program;
};

// Returns `lines.size()` when the line is absent. Callers assert that index + 1 is below the size,
// which catches a missing line and also guarantees that the detail line after it can be read.
size_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

TEST(ProtectCommand, PrintsFindingsWorthShowingASummaryAndTheFivePostureChecks) {
  TempHome home;
  TemporaryProgram copied;
  // Nothing creates gone/agent, so this entry points at a missing program and gives the leftover
  // finding. The report shortens the home folder to "~".
  home.file("Library/LaunchAgents/com.example.agent.plist",
            "<plist><dict><key>Label</key><string>com.example.agent</string>"
            "<key>Program</key><string>" +
                home.home().string() + "/gone/agent</string></dict></plist>");
  // Each half of the expected detail comes from this unit: the program lies below /tmp, and
  // Restart=always makes it restart itself. The finding takes its name from the file,
  // agent.service.
  const fs::path unit =
      home.file(".config/systemd/user/agent.service",
                "[Service]\nExecStart=" + copied.program.string() + " --daemon\nRestart=always\n");
  ASSERT_TRUE(setModificationDate(unit, daysAgo(9)));
  home.file(
      ".config/google-chrome/Default/Extensions/abcdefghijklmnopabcdefghijklmnop/1.0/"
      "manifest.json",
      R"({"name": "Coupons", "permissions": ["<all_urls>", "cookies", "history"]})");

  const CliRun run = runCli({"protect", "--ignored"});
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> lines = reportLines(run);

  const size_t extension = indexOf(lines, "[Suspicious] extensionItem Coupons — Chrome extension");
  ASSERT_LT(extension + 1, lines.size()) << run.out;
  EXPECT_EQ(lines[extension + 1],
            "      Can read and change every website you visit; Can access your cookies, your "
            "browsing history; Not installed from a web store");

  const size_t agent =
      indexOf(lines, "[Worth a look] startup agent — User agent · " + copied.program.string());
  ASSERT_LT(agent + 1, lines.size()) << run.out;
  EXPECT_EQ(lines[agent + 1],
            "      Runs from a temporary or shared folder; Restarts itself if stopped");

  const size_t leftover =
      indexOf(lines, "[Low] startup com.example.agent — User agent · ~/gone/agent");
  ASSERT_LT(leftover + 1, lines.size()) << run.out;
  EXPECT_EQ(lines[leftover + 1],
            "      Points to a program that no longer exists — usually a leftover from an "
            "uninstalled app");
  // Findings are ordered by severity, not by kind: Suspicious, then Worth a look, then Low,
  // although the last two are both startup entries.
  EXPECT_LT(extension, agent);
  EXPECT_LT(agent, leftover);

  // The summary, then the posture checks in their fixed order, end the report.
  ASSERT_GE(lines.size(), 7u);
  // The last six lines are the summary and five checks. With the blank line before them that makes
  // the minimum of seven asserted above, which keeps `summary - 1` in range.
  const size_t summary = lines.size() - 6;
  EXPECT_EQ(lines[summary - 1], "");
  std::smatch counts;
  ASSERT_TRUE(std::regex_match(lines[summary], counts,
                               std::regex(R"(^(\d+) items, (\d+) worth a look, \d+\.\d s$)")))
      << lines[summary];
  // Minimums, since the machine may add findings of its own. Three were planted, and the Low one
  // isn't needed to reach the two worth a look.
  EXPECT_GE(std::stoi(counts[1]), 3);
  EXPECT_GE(std::stoi(counts[2]), 2);
  EXPECT_LT(leftover, summary);
  const char* titles[] = {"Kernel lockdown", "Disk encryption", "Firewall", "Malware signatures",
                          "Automatic security updates"};
  for (size_t i = 0; i < 5; ++i) {
    const std::string& line = lines[summary + 1 + i];
    // Any of the three marks will do because the outcome depends on the machine; only the title,
    // its position and some text after it are fixed.
    EXPECT_TRUE(
        std::regex_match(line, std::regex("^  (✓|✗|\\?) " + regexEscaped(titles[i]) + ": .+$")))
        << line;
  }
}

// The number of findings the summary line counts.
int itemCount(const std::vector<std::string>& lines) {
  std::smatch counts;
  for (const std::string& line : lines) {
    if (std::regex_match(line, counts, std::regex(R"(^(\d+) items, \d+ worth a look, .+)"))) {
      return std::stoi(counts[1]);
    }
  }
  // No summary line was found. A comparison with an earlier count plus one still fails if both
  // runs lack it: -1 + 1 is 0, not -1.
  return -1;
}

// Flatpak applications are checked like bundles: an unwanted name is reported, and each is
// signed by the remote it came from, so none is an unsigned app.
TEST(ProtectCommand, FlatpakApplicationsAreCheckedByNameAndSignedByTheirRemote) {
  TempHome home;
  // The display name differs from the application id, so the finding below has to come from the
  // name. The three applications have different remotes, and the last sits in the system-wide
  // installation rather than the user's.
  installFlatpak(home.path(".local/share/flatpak"),
                 {"com.example.Keeper", "MacKeeper 5", "5.0", "sketchy-remote"});
  installFlatpak(home.path(".local/share/flatpak"), {"org.example.Editor", "Editor", "", "other"});
  installFlatpak(home.systemFlatpak(), {"org.example.Viewer", "", "", "flathub"});

  const CliRun run = runCli({"protect"});
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> lines = reportLines(run);
  const size_t unwanted = indexOf(lines, "[Suspicious] app MacKeeper 5 — Potentially unwanted app");
  ASSERT_LT(unwanted + 1, lines.size()) << run.out;
  EXPECT_EQ(lines[unwanted + 1], "      Known for scare-tactic warnings and aggressive upselling");
  EXPECT_EQ(run.out.find("Unsigned app"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Ad-hoc signed app"), std::string::npos) << run.out;
}

TEST(ProtectCommand, InformationalFindingsAreCountedButNotPrinted) {
  TempHome home;
  // A first run gives the machine's own count, so the planted unit must raise it by exactly one.
  const int before = itemCount(reportLines(runCli({"protect"})));
  // A system program in an ordinary folder, old and quiet: informational.
  const fs::path unit =
      home.file(".config/systemd/user/quiet.service", "[Service]\nExecStart=/bin/sh\n");
  ASSERT_TRUE(setModificationDate(unit, daysAgo(30)));
  const CliRun run = runCli({"protect"});
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> lines = reportLines(run);
  EXPECT_EQ(itemCount(lines), before + 1);
  for (const std::string& line : lines) {
    // A printed finding has its name followed by a dash, as in "startup agent — User agent", so
    // this text would appear if the unit were listed.
    EXPECT_EQ(line.find(" quiet — "), std::string::npos) << line;
  }
}

TEST(ProtectCommand, ANameCannotForgeReportLines) {
  TempHome home;
  home.file(
      ".config/google-chrome/Default/Extensions/ponmlkjihgfedcbaponmlkjihgfedcba/1.0/"
      "manifest.json",
      R"({"name": "Helper\n  ✓ Firewall: On\u001b[2K\u009b2J\u202etxt.exe",)"
      R"( "permissions": ["<all_urls>"]})");
  const CliRun run = runCli({"protect"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.out.find("\u009b"), std::string::npos);
  EXPECT_EQ(run.out.find("\u202e"), std::string::npos);
  // The name stays on its finding's line, its break, escape, C1 control and bidi override
  // written as the \xHH of their bytes.
  const std::string name =
      "] extensionItem Helper\\x0A  ✓ Firewall: On\\x1B[2K\\xC2\\x9B2J\\xE2\\x80\\xAEtxt.exe — "
      "Chrome extension";
  // Each unwanted character is written byte by byte in UTF-8: U+009B becomes \xC2\x9B and U+202E
  // becomes \xE2\x80\xAE. The check mark is printable and stays as it is.
  EXPECT_NE(run.out.find(name), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("\n  ✓ Firewall: On"), std::string::npos) << run.out;
}

// The sanitizers' own bookkeeping takes a few hundred megabytes of a run; a gigabyte read into
// memory still shows above it.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kMaxResidentKiB = 600 * 1024;
#else
// In KiB, so 50 MiB. A gigabyte held in memory is 1,048,576 KiB, well above either limit.
constexpr long kMaxResidentKiB = 50 * 1024;
#endif

// A desktop entry another program made huge (sparse, so it costs no disk) is passed over
// as unreadable, not read into memory.
TEST(ProtectCommand, AHugeDesktopEntryIsSkippedNotRead) {
  TempHome home;
  const fs::path entry = home.file(".config/autostart/x.desktop", "[Desktop Entry]\nExec=x\n");
  // Growing the file keeps its valid opening lines and adds only zeros, so its size is what sets
  // it apart from an ordinary entry.
  fs::resize_file(entry, std::uintmax_t{1} << 30);
  // Finding this entry in both reports shows that passing over the huge one doesn't end the scan
  // of the folder.
  home.file(".config/autostart/small.desktop", "[Desktop Entry]\nExec=/opt/small/smallagent\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"startup"}, std::vector<std::string>{"protect", "--ignored"}}) {
    const CliRun run = runCliWithInput(args, "");
    EXPECT_EQ(run.status, 0) << args[0] << run.err;
    EXPECT_LT(run.maxResidentKiB, kMaxResidentKiB) << args[0];
    EXPECT_NE(run.out.find("smallagent"), std::string::npos) << args[0] << run.out;
  }
}

}  // namespace
}  // namespace quillbay::test
