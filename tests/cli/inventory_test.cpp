// `projects`, `aiprojects` and `apps` against the real binary: build output found below the
// given or the usual project folders, agent leftovers grouped by project with their marks,
// installed application bundles, the caps on the lines shown and the summary lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "core/vocabulary/byte_format.h"
#include "tests/cli/cli_harness.h"
#include "tests/support/file_dates.h"
#include "tests/support/flatpak_fixtures.h"
#include "tests/support/git_fixtures.h"
#include "tests/support/temp_home.h"
#include "tests/support/transcript_fixtures.h"

namespace quillbay::test {
namespace {

namespace fs = std::filesystem;

// Binary unit for the fixture sizes. Expected sizes are still taken from du, so they include the
// rounding up to blocks.
constexpr std::size_t kMiB = 1024 * 1024;

// `size` bytes that really occupy the disk (no holes).
fs::path filled(const fs::path& file, std::size_t size) {
  writeFile(file, std::string(size, 'x'));
  return file;
}

// A project folder holding package.json and node_modules with one file of `size` bytes;
// returns node_modules.
fs::path nodeProject(const fs::path& project, std::size_t size) {
  writeFile(project / "package.json", "{}\n");
  filled(project / "node_modules" / "dep" / "index.js", size);
  // The folder returned is the artifact itself, so tests measure it without package.json, which
  // the tool doesn't count.
  return project / "node_modules";
}

// Checks the last line of `projects`, such as "4 artifacts, 7.5 MB total, 0.3 s". The size is
// escaped because its dot would otherwise match any character, and the seconds are matched only by
// shape.
void matchSummary(const std::string& line, std::size_t count, std::int64_t bytes) {
  const std::regex pattern("^" + std::to_string(count) + " artifacts, " +
                           regexEscaped(ByteFormat::string(bytes)) + R"( total, \d+\.\d s$)");
  EXPECT_TRUE(std::regex_match(line, pattern)) << line;
}

TEST(ProjectsCommand, ListsBuildOutputOfTheGivenRootsWithPaddedTitlesAndKeptEntries) {
  TempHome home;
  // Searched roots, given second and first: equal sizes keep the order they were found in.
  const fs::path second = nodeProject(home.path("second/twin"), kMiB + 8192);
  const fs::path first = nodeProject(home.path("first/twin"), kMiB + 8192);
  const fs::path venv = home.path("first/tool/.venv");
  writeFile(venv / "pyvenv.cfg", "home = /usr/bin\n");
  filled(venv / "lib" / "big.so", 3 * kMiB);
  // A build folder with two entries the tool keeps, the archive and the log. Both stay out of the
  // size and are reported as "(keeps 2)".
  const fs::path build = home.path("first/app/build");
  filled(build / "XCBuildData" / "graph.db", 2 * kMiB);
  filled(build / "App.xcarchive" / "Info.plist", 300 * 1024);
  filled(build / "build.log", 100 * 1024);
  // A usual project folder that is not among the roots given.
  nodeProject(home.path("code/elsewhere"), 4 * kMiB);

  CliRun run = runCli({"projects", home.path("second").string(), home.path("first").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // What would be freed: the whole folder less the two kept entries. That leaves a little over 2
  // MiB, which puts it between the 3 MiB virtualenv and the twins of about 1 MiB.
  const std::int64_t buildBytes =
      duBytes(build) - duBytes(build / "App.xcarchive") - duBytes(build / "build.log");
  // Titles are padded to 18 characters, the length of "Xcode build folder", plus one space. The
  // single-row test below expects the same padding, so the width doesn't depend on the rows shown.
  const std::vector<std::string> expected = {
      column(duBytes(venv), "review Python virtualenv  ~/first/tool/.venv"),
      column(buildBytes, "safe   Xcode build folder ~/first/app/build  (keeps 2)"),
      column(duBytes(second), "safe   node_modules       ~/second/twin/node_modules"),
      column(duBytes(first), "safe   node_modules       ~/first/twin/node_modules"),
      "",
  };
  std::vector<std::string> lines = reportLines(run);
  // One more than the expected rows and blank line, for the summary. It must hold before the loop
  // indexes the lines.
  ASSERT_EQ(lines.size(), expected.size() + 1) << run.out;
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
  // Four artifacts: the 4 MiB project in ~/code would be the largest of all, but it lies outside
  // the given roots and is neither listed nor summed.
  matchSummary(lines.back(), 4, duBytes(venv) + buildBytes + duBytes(second) + duBytes(first));
}

TEST(ProjectsCommand, AloneSearchesTheUsualProjectFolders) {
  TempHome home;
  const fs::path found = nodeProject(home.path("Projects/site"), 2 * kMiB);
  nodeProject(home.path("Music/mix"), 2 * kMiB);  // not a usual project folder

  CliRun run = runCli({"projects"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines = reportLines(run);
  // One row, the blank line and the summary.
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0],
            column(duBytes(found), "safe   node_modules       ~/Projects/site/node_modules"));
  EXPECT_EQ(lines[1], "");
  matchSummary(lines[2], 1, duBytes(found));
}

TEST(ProjectsCommand, JsonIsTakenAsARootThatFindsNothing) {
  TempHome home;
  nodeProject(home.path("Projects/site"), 2 * kMiB);

  // The argument counts as a root, so the search of the usual folders is off and the 2 MiB project
  // above goes unseen.
  CliRun run = runCli({"projects", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  // No volume line with "--json", and nothing of the usual project folders.
  EXPECT_TRUE(std::regex_match(run.out, std::regex("^\n0 artifacts, 0 KB total, \\d+\\.\\d s\n$")))
      << run.out;
}

TEST(ProjectsCommand, ShowsTheThirtyLargestAndSumsThemAll) {
  TempHome home;
  std::int64_t total = 0;
  for (int i = 0; i < 32; ++i) {
    // Summed while the projects are made, so the total also covers the two that get no row.
    total += duBytes(nodeProject(home.path("work/p" + std::to_string(i)), kMiB + 4096));
  }

  CliRun run = runCli({"projects", home.path("work").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines = reportLines(run);
  // Thirty rows, the blank line and the summary. That this equals the number of projects made is a
  // coincidence.
  ASSERT_EQ(lines.size(), 32u) << run.out;
  for (std::size_t i = 0; i < 30; ++i) {
    // All projects have equal size, so the test doesn't say which thirty appear, only that each
    // row is one of them.
    EXPECT_NE(lines[i].find("  safe   node_modules       ~/work/p"), std::string::npos) << i;
  }
  EXPECT_EQ(lines[30], "");
  matchSummary(lines[31], 32, total);
}

// Claude Code's transcript of `cwd`, padded to about `size` bytes and dated `modified`.
fs::path transcript(TempHome& home, const fs::path& cwd, const std::string& session,
                    std::size_t size, Date modified) {
  // Writes the transcript through the fixture, pads it with a line of spaces, then dates it.
  // Dating comes last because appending would set the modification time back to now.
  TranscriptFixtures fixtures(home.home());
  const fs::path file = fixtures.claudeTranscript(cwd.string(), session);
  // The temporary stream is closed at the end of this statement, so the padding is on disk before
  // the dates are set.
  std::ofstream(file, std::ios::app) << std::string(size, ' ') << "\n";
  setFileDates(file, modified);
  // The folder is dated as well, since creating the file in it left it with today's date.
  setFileDates(file.parent_path(), modified);
  return file;
}

// Every entry of the tree dated at the start of 1970, the one date the size walk takes as
// no date at all.
void undateTree(const fs::path& root) {
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    setFileDates(entry.path(), Date{});
  }
  // The recursive iterator yields what is below the root but not the root itself.
  setFileDates(root, Date{});
}

TEST(AiProjectsCommand, GroupsAgentLeftoversByProjectWithTheirMarks) {
  TempHome home;
  // One instant for all the ages below, so they can't drift apart while the fixtures are written.
  const Date now = std::chrono::system_clock::now();
  // Untouched for 100 days.
  const fs::path alpha = home.folder("code/alpha");
  // Older than 90 days, so the row is marked. The mark "untouched 90 d" names the limit, not the
  // real age of 100 days.
  const fs::path alphaFile = transcript(home, alpha, "s-alpha", 100'000, daysAgo(100, now));
  // Folder gone: its old transcript is counted once, with the whole transcript folder.
  const fs::path betaFile =
      transcript(home, home.path("code/beta"), "s-beta", 20'000, daysAgo(100, now));
  // A recent transcript, and an edit checkpoint of its session old enough to go.
  const fs::path gamma = home.folder("code/gamma");
  // Two days old, so it is no leftover: its bytes are missing from the total, and gamma counts
  // just the checkpoint as its 1 item.
  transcript(home, gamma, "s-gamma", 100, daysAgo(2, now));
  // The folder is named after the session, which is what ties the checkpoint to gamma's
  // transcript.
  const fs::path checkpoint = home.folder(".claude/file-history/s-gamma");
  filled(checkpoint / "edit-1", 60'000);
  setFileDates(checkpoint / "edit-1", daysAgo(30, now));
  // Dated after its file was written, because adding an entry renews the folder's modification
  // time.
  setFileDates(checkpoint, daysAgo(30, now));
  // A clean worktree whose files carry no usable date.
  GitRepo repo(home.path("code/delta"));
  // The worktree has its own folder, delta-wt, but its row goes under the repository's name,
  // delta.
  const fs::path worktree = repo.addWorktree(home.path("code/delta-wt"), "feature");
  // Runs after git has written the worktree, or the fresh dates would count as activity.
  undateTree(worktree);
  // Agent logs tied to no project.
  const fs::path debug = home.file(".claude/debug/run.txt", "log\n");
  setFileDates(debug, daysAgo(10, now));

  CliRun run = runCli({"aiprojects", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::int64_t betaBytes = duBytes(betaFile);
  const std::int64_t total =
      duBytes(alphaFile) + duBytes(checkpoint) + betaBytes + duBytes(worktree) + duBytes(debug);
  // Largest first: 100,000 bytes for alpha, 60,000 for gamma's checkpoint, 20,000 for beta, then
  // the small worktree and log. Gamma has no mark, as its dates of 2 and 30 days lie within 90.
  const std::vector<std::string> expected = {
      column(duBytes(alphaFile), "alpha · untouched 90 d · 1 items"),
      column(duBytes(checkpoint), "gamma · 1 items"),
      column(betaBytes, "beta · folder gone · untouched 90 d · 1 items"),
      column(duBytes(worktree), "delta · activity unknown · 1 items"),
      column(duBytes(debug), "Not tied to one project · 1 items"),
  };
  std::vector<std::string> lines = run.lines();
  ASSERT_EQ(lines.size(), expected.size() + 1) << run.out;
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
  // Used twice in the pattern: grouping by project and grouping by kind have to add up to the same
  // total, so an item lost or counted twice in one of them shows here.
  const std::string sum = regexEscaped(ByteFormat::string(total));
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex("^by project " + sum + " · by kind " + sum +
                                                        R"( · 5 groups · \d+\.\d s$)")))
      << lines.back();
}

TEST(AiProjectsCommand, ShowsFifteenGroupsAndCountsThemAll) {
  TempHome home;
  // Old enough for the transcripts to be offered, yet short of the 90 days that would add a mark.
  const Date old = daysAgo(70);
  std::int64_t total = 0;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "p" + std::to_string(i);
    total += duBytes(transcript(home, home.folder("code/" + name), "s-" + name, 5000, old));
  }

  CliRun run = runCli({"aiprojects"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines = reportLines(run);
  // Fifteen rows and the summary. Unlike `projects`, this command prints no blank line between
  // them.
  ASSERT_EQ(lines.size(), 16u) << run.out;
  for (std::size_t i = 0; i < 15; ++i) {
    // 70 days: neither untouched nor of unknown activity.
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(R"(^ *\S+ \S+  p\d+ · 1 items$)")))
        << lines[i];
  }
  // The sum covers all 20 groups, including the five without a row.
  const std::string sum = regexEscaped(ByteFormat::string(total));
  EXPECT_TRUE(std::regex_match(lines.back(), std::regex("^by project " + sum + " · by kind " + sum +
                                                        R"( · 20 groups · \d+\.\d s$)")))
      << lines.back();
}

TEST(AiProjectsCommand, NothingFoundPrintsOnlyTheSummary) {
  TempHome home;
  // The extra word changes nothing, and --json drops the volume line, so the whole output can be
  // matched as one line.
  CliRun run = runCli({"aiprojects", "--json", "ignored"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::regex_match(
      run.out, std::regex(R"(^by project 0 KB · by kind 0 KB · 0 groups · \d+\.\d s\n$)")))
      << run.out;
}

// An application bundle in home's Applications folder.
fs::path bundle(TempHome& home, const std::string& name, const std::string& bundleID,
                std::size_t size) {
  // The property list holds an identifier but no name, so a name in the listing, such as "Large
  // Tool", has to come from the bundle's file names.
  const fs::path app = home.path("Applications/" + name + ".app");
  writeFile(app / "Contents" / "Info.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>" +
                bundleID + "</string></dict></plist>\n");
  filled(app / "Contents" / "MacOS" / name, size);
  return app;
}

TEST(AppsCommand, ListsBundlesLargestFirstWithAnUnknownLastUse) {
  TempHome home;
  const fs::path small = bundle(home, "Small", "com.example.small", 10'000);
  const fs::path large = bundle(home, "Large Tool", "com.example.large", 500'000);
  // A bundle whose property list can't be parsed is left out without failing the run.
  writeFile(home.path("Applications/Broken.app/Contents/Info.plist"), "not a plist");

  CliRun run = runCli({"apps", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The system's own application folders are searched too; on Linux they rarely exist.
  std::vector<std::string> lines = run.lines();
  const std::string largeLine =
      column(duBytes(large), "Large Tool  com.example.large  last used ?");
  const std::string smallLine = column(duBytes(small), "Small  com.example.small  last used ?");
  // Gives the line's index, or lines.size() when it is absent. The two assertions below therefore
  // test presence, and the comparison after them tests the order.
  const auto at = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  ASSERT_LT(at(largeLine), static_cast<long>(lines.size())) << run.out;
  ASSERT_LT(at(smallLine), static_cast<long>(lines.size())) << run.out;
  EXPECT_LT(at(largeLine), at(smallLine));
  EXPECT_EQ(run.out.find("Broken"), std::string::npos);
  // The exact count holds only where no system folder can add bundles of its own.
  if (!fs::exists("/Applications")) {
    EXPECT_EQ(lines.size(), 2u);
  }
}

// Flatpak applications of the user's and the system's installation, with the desktop
// entry's name (else the id's last part) and their folder's size.
TEST(AppsCommand, ListsFlatpakApplicationsOfBothInstallationsLargestFirst) {
  TempHome home;
  const fs::path user = home.path(".local/share/flatpak");
  const fs::path editor =
      installFlatpak(user, {"org.example.Editor", "Text Editor", "4.2", "flathub", 300'000});
  const fs::path notes =
      installFlatpak(user, {"org.example.Notes", "Notes", "2.0", "other", 50'000});
  // With no name in its desktop entry the application is listed as "Tool", the last part of its
  // id.
  const fs::path tool = installFlatpak(user, {"io.github.some.Tool", "", "", "other", 20'000});
  // Its 100,000 bytes fall between the editor's 300,000 and the notes' 50,000, so the order proves
  // that both installations are ranked in one list.
  const fs::path viewer = installFlatpak(
      home.systemFlatpak(), {"org.example.Viewer", "Viewer", "1.0", "fedora", 100'000});
  // Half a megabyte of the editor's own data. The expected size is du of the installed folder
  // alone, so this must not be added to it.
  home.file(".var/app/org.example.Editor/config/settings", std::string(500'000, 's'));
  // AppImages, snaps and packaged programs' menu entries are no applications here.
  home.file("Applications/Tool.AppImage", "ELF");
  home.file("snap/firefox/common/x", "x");
  home.file(".local/share/applications/org.example.Packaged.desktop",
            "[Desktop Entry]\nName=Packaged\nExec=/usr/bin/packaged\n");

  CliRun run = runCli({"apps"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines = reportLines(run);
  const std::vector<std::string> expected = {
      column(duBytes(editor), "Text Editor  org.example.Editor  last used ?"),
      column(duBytes(viewer), "Viewer  org.example.Viewer  last used ?"),
      column(duBytes(notes), "Notes  org.example.Notes  last used ?"),
      column(duBytes(tool), "Tool  io.github.some.Tool  last used ?"),
  };
  // Drops rows that come from the machine's own applications. The remaining ones keep their order,
  // so the comparison below still checks the ranking.
  if (fs::exists("/Applications")) {
    std::erase_if(lines, [&](const std::string& line) {
      return std::find(expected.begin(), expected.end(), line) == expected.end();
    });
  }
  EXPECT_EQ(lines, expected) << run.out;
}

TEST(AppsCommand, ADesktopEntrysNameCannotBreakTheLine) {
  TempHome home;
  // The name carries two kinds of control character: a backslash and n, which the desktop entry
  // format reads as a newline, and a real escape byte starting a terminal sequence that clears the
  // screen.
  const fs::path app = installFlatpak(home.path(".local/share/flatpak"),
                                      {"org.example.Odd", "Two\\nLines\x1b[2J", "", "x"});
  CliRun run = runCli({"apps"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = reportLines(run);
  // Each control character is printed as its hex code, \x0A and \x1B, so the entry stays one line
  // and the terminal gets no command.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      column(duBytes(app), "Two\\x0ALines\\x1B[2J  org.example.Odd  last used ?")),
            lines.end())
      << run.out;
}

TEST(AppsCommand, ShowsAtMostTwentyAndNoSummary) {
  TempHome home;
  for (int i = 0; i < 22; ++i) {
    bundle(home, "App" + std::to_string(i), "com.example.app" + std::to_string(i), 20'000);
  }
  CliRun run = runCli({"apps"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines = reportLines(run);
  // Exactly twenty: the two applications left out are not mentioned, and no summary follows as it
  // does for the other two commands.
  ASSERT_EQ(lines.size(), 20u) << run.out;
  // A summary or a note about the cut would not end this way, so this also shows that each line is
  // an application.
  for (const std::string& line : lines) EXPECT_TRUE(line.ends_with("  last used ?")) << line;
}

TEST(AppsCommand, NoApplicationsPrintNothing) {
  // Applications of the machine itself would be printed, and the output could not be empty.
  if (fs::exists("/Applications")) GTEST_SKIP() << "this machine has an /Applications folder";
  TempHome home;
  // --json is needed here: without it the volume line would be printed even when there are no
  // applications.
  CliRun run = runCli({"apps", "--json"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace quillbay::test
