// `scan` over fixture homes: the text report (order, tags, item lines, the safe total) and
// the JSON report (which findings, row fields, sizes as `du` measures them, "\/").
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "core/platform/json_util.h"
#include "core/platform/linux_absent.h"
#include "core/scan/catalog.h"
#include "core/vocabulary/byte_format.h"
#include "tests/cli/cli_harness.h"
#include "tests/support/file_dates.h"
#include "tests/support/temp_home.h"

namespace quillbay::test {
namespace {

namespace fs = std::filesystem;

// The row an item gets in the text report: indent, dot, size, label and detail, with two spaces
// between the last three. Tests compare it with whole printed lines, so spacing counts as much as
// wording.
std::string itemLine(std::int64_t bytes, const std::string& label, const std::string& detail) {
  return "              · " + ByteFormat::string(bytes) + "  " + label + "  " + detail;
}

// Four recipes with something to find, of clearly different sizes:
// checkpoints (review, 5 items) > npm (safe, 2) > installers (review, 1) > app caches (safe, 1).
class ScanFixture : public ::testing::Test {
 protected:
  // Written lengths add up to 600,000 bytes of checkpoints, 170,000 of npm, 90,000 of installers
  // and 30,000 of app caches. The gaps are wide, so rounding up to disk blocks cannot swap two
  // findings in a report sorted by size.
  void SetUp() override {
    for (int i = 1; i <= 5; ++i) {
      fs::path p = home.file("~/.claude/file-history/session-" + std::to_string(i),
                             std::string(i * 40'000, 'c'));
      // Writing a file sets its modification time to now, so the date has to be put back after the
      // content is there.
      setModificationDate(p, daysAgo(20));
    }
    home.file("~/.npm/_cacache/index/a", std::string(150'000, 'n'));
    home.file("~/.npm/_npx/b", std::string(20'000, 'x'));
    installer = home.file("~/Downloads/Old Tool.dmg", std::string(90'000, 'd'));
    // A fixed moment instead of an age in days, because the JSON test expects this exact text back
    // in the item's "modified" field.
    setModificationDate(installer, *parseIso8601("2020-01-02T03:04:05Z"));
    home.file("~/Library/Caches/com.example.notes/blob", std::string(30'000, 'a'));
  }

  // Expected sizes are measured from the disk when asked for, not taken from the lengths written
  // above: the space a file occupies depends on the file system's block size.
  std::int64_t du(std::string_view relative) const { return duBytes(home.path(relative)); }

  // GoogleTest builds a new fixture object for each test, so every test starts with its own home
  // and changes made in one cannot reach the next.
  TempHome home;
  fs::path installer;
};

TEST_F(ScanFixture, TextReportListsFindingsLargestFirstWithThreeItemsEach) {
  CliRun run = runCli({"scan"});
  ASSERT_EQ(run.status, 0) << run.err;
  auto lines = run.lines();
  // The 11 expected rows sit at indexes 2 to 12 and the closing total comes after them. Stopping
  // here on a short report keeps the indexing below inside the vector.
  ASSERT_GT(lines.size(), 14u);
  EXPECT_TRUE(isVolumeLine(lines[0]));

  // The heading carries the size of all five sessions, although the report prints rows for just
  // the three largest; sessions 1 and 2 count here without appearing in the expected lines.
  std::int64_t checkpoints = 0;
  for (int i = 1; i <= 5; ++i)
    checkpoints += du("~/.claude/file-history/session-" + std::to_string(i));
  std::int64_t npm = du("~/.npm/_cacache") + du("~/.npm/_npx");
  std::int64_t installers = du("~/Downloads/Old Tool.dmg");
  std::int64_t appCaches = du("~/Library/Caches/com.example.notes");

  const std::vector<std::string> expected = {
      column(checkpoints, "review Edit checkpoints [5 items]"),
      itemLine(du("~/.claude/file-history/session-5"), "session-5",
               "~/.claude/file-history/session-5"),
      itemLine(du("~/.claude/file-history/session-4"), "session-4",
               "~/.claude/file-history/session-4"),
      itemLine(du("~/.claude/file-history/session-3"), "session-3",
               "~/.claude/file-history/session-3"),
      column(npm, "safe   npm cache [2 items]"),
      itemLine(du("~/.npm/_cacache"), "_cacache", "~/.npm/_cacache"),
      itemLine(du("~/.npm/_npx"), "_npx", "~/.npm/_npx"),
      column(installers, "review Old installers [1 items]"),
      itemLine(installers, "Old Tool.dmg", "~/Downloads/Old Tool.dmg"),
      column(appCaches, "safe   App caches [1 items]"),
      itemLine(appCaches, "com.example.notes", "~/Library/Caches/com.example.notes"),
  };
  // Rows are compared by position, so a wrong order fails as surely as wrong text. The offset
  // skips the volume line and the line after it.
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[2 + i], expected[i]);

  // Only safe, actionable findings count towards the closing total.
  EXPECT_TRUE(lines.back().starts_with("Safe & ready: " + ByteFormat::string(npm + appCaches) +
                                       "   (scan took "))
      << lines.back();
}

// A file name cannot drive the terminal: its controls, C1 controls and bidi overrides are
// written as the \xHH of their bytes, its line break too; the JSON report keeps the name.
TEST(CliScan, FileNamesAreEscapedInTheTextReport) {
  TempHome home;
  // The literal is split after \x9B because a hex escape takes in all hex digits that follow:
  // joined to "31m" it would be read as \x9B31, which does not fit a char.
  const std::string name =
      "evil\x1B]0;owned\x07\x1B[2J\xC2\x9B"
      "31m\xE2\x80\xAEgmd\nforged\x7F.dmg";
  const fs::path file = home.file("~/Downloads/" + name, std::string(90'000, 'd'));
  setModificationDate(file, *parseIso8601("2020-01-02T03:04:05Z"));
  // Doubled backslashes make this the visible characters: the one byte 0x1B becomes the four
  // characters \x1B, and the two-byte C1 control becomes \xC2\x9B, byte by byte.
  const std::string shown =
      "evil\\x1B]0;owned\\x07\\x1B[2J\\xC2\\x9B31m\\xE2\\x80\\xAEgmd\\x0Aforged\\x7F.dmg";

  CliRun run = runCli({"scan"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The line break is missing from this list because the report has line breaks of its own. The
  // whole-row match below covers it: a raw one would cut the row in two.
  for (const std::string raw : {"\x1B", "\x07", "\x7F", "\xC2\x9B", "\xE2\x80\xAE"})
    EXPECT_EQ(run.out.find(raw), std::string::npos) << run.out;
  const std::vector<std::string> lines = run.lines();
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), itemLine(duBytes(file), shown, "~/Downloads/" + shown)),
      lines.end())
      << run.out;

  CliRun json = runCli({"scan", "--json"});
  EXPECT_NE(json.out.find("\\u001b]0;owned\\u0007"), std::string::npos);
}

TEST_F(ScanFixture, JsonReportHoldsFindingsWithItemsInCatalogueOrder) {
  CliRun run = runCli({"scan", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  auto parsed = json::parse(run.out);
  ASSERT_TRUE(parsed) << run.out;
  const auto& report = *parsed;
  ASSERT_TRUE(report.is_object());
  // Two keys and no more: "free" and "findings". A new top-level key has to be added to this
  // count.
  EXPECT_EQ(report.size(), 2u);
  EXPECT_TRUE(report["free"].is_number_integer());
  EXPECT_GT(report["free"].get<std::int64_t>(), 0);

  // Findings without items may also be in the report, with a reason or something kept. They are
  // filtered out here so the order of the fixture's four can be compared exactly.
  std::vector<std::string> withItems;
  for (const auto& row : report["findings"]) {
    // A recipe with nothing found, no reason and nothing kept is left out.
    EXPECT_TRUE(!row["items"].empty() || row.contains("unavailable") || !row["kept"].empty())
        << row.dump();
    if (!row["items"].empty()) withItems.push_back(row["id"]);
  }
  // This is not the order of the text report: there installers, at 90,000 bytes, come before app
  // caches at 30,000; here app caches come first.
  EXPECT_EQ(withItems,
            (std::vector<std::string>{"ai.checkpoints", "npm", "appCaches", "installers"}));

  // Checks the sizes at both levels: an item against a fresh measurement of its path, then the
  // finding against the sum of its items. An item's id is its absolute path, while its detail is
  // the same path written from "~/".
  for (const auto& row : report["findings"]) {
    std::int64_t sum = 0;
    for (const auto& item : row["items"]) {
      ASSERT_TRUE(item["path"].is_string()) << item.dump();
      std::string path = item["path"];
      EXPECT_EQ(item["id"], path);
      EXPECT_EQ(item["bytes"].get<std::int64_t>(), duBytes(path)) << path;
      EXPECT_EQ(item["label"], fs::path(path).filename().string());
      EXPECT_EQ(item["detail"], "~/" + fs::relative(path, home.home()).string());
      EXPECT_TRUE(item["modified"].is_string());
      sum += item["bytes"].get<std::int64_t>();
    }
    EXPECT_EQ(row["bytes"].get<std::int64_t>(), sum);
    EXPECT_TRUE(row["blockedBy"].is_array());
  }

  // Every item is listed in JSON, not just the first three.
  auto checkpoints = std::find_if(report["findings"].begin(), report["findings"].end(),
                                  [](const auto& row) { return row["id"] == "ai.checkpoints"; });
  ASSERT_NE(checkpoints, report["findings"].end());
  EXPECT_EQ((*checkpoints)["items"].size(), 5u);
  EXPECT_EQ((*checkpoints)["title"], "Edit checkpoints");
  EXPECT_EQ((*checkpoints)["safety"], "review");
  // Optional fields are tested with contains(), since [] on a const nlohmann object may be used
  // only for keys that exist.
  EXPECT_FALSE(checkpoints->contains("note"));
  EXPECT_FALSE(checkpoints->contains("unavailable"));

  auto installers = std::find_if(report["findings"].begin(), report["findings"].end(),
                                 [](const auto& row) { return row["id"] == "installers"; });
  ASSERT_NE(installers, report["findings"].end());
  const auto& dmg = (*installers)["items"][0];
  EXPECT_EQ(dmg["modified"], "2020-01-02T03:04:05Z");
  EXPECT_EQ(dmg["path"], installer.string());

  // Slashes inside strings are written "\/" in the printed text.
  std::string escaped = installer.string();
  // The replacement is a backslash and a slash, turning /a/b into \/a\/b. In this replacement
  // syntax "$" is the special character, so the backslash goes through as it is.
  escaped = std::regex_replace(escaped, std::regex("/"), "\\/");
  EXPECT_NE(run.out.find("\"path\": \"" + escaped + "\""), std::string::npos);
  // These checks search the raw output, because parsing undoes the escape and would hide the
  // difference. The unescaped path must not occur anywhere.
  EXPECT_EQ(run.out.find(installer.string()), std::string::npos);
  EXPECT_EQ(run.out.back(), '\n');
}

TEST(CliScan, EmptyHomeGivesOnlyUnavailableFindingsInJson) {
  TempHome home;
  CliRun run = runCli({"scan", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  auto report = json::parse(run.out);
  ASSERT_TRUE(report) << run.out;
  for (const auto& row : (*report)["findings"]) {
    EXPECT_TRUE(row["items"].empty()) << row.dump();
    EXPECT_TRUE(row.contains("unavailable")) << row.dump();
  }
  // The volume line belongs to the text report; in front of the JSON it would make the output
  // unparsable for a caller.
  EXPECT_FALSE(isVolumeLine(run.lines().front()));
  EXPECT_EQ(run.err, "");
}

// Xcode, simulators, device files, browser clones, ~/Library/Logs, macOS installers and Mail
// can find nothing on Linux: the text report shows no row for them, the JSON report keeps
// every one.
TEST(CliScan, RecipesThatFindNothingHereAreOnlyInTheJson) {
  TempHome home;
  CliRun text = runCli({"scan"});
  ASSERT_EQ(text.status, 0) << text.err;
  CliRun json = runCli({"scan", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  // The variable json does not get in the way of json::parse: a name before :: is looked up among
  // namespaces and types, not variables.
  auto report = json::parse(json.out);
  ASSERT_TRUE(report) << json.out;
  std::vector<std::string> jsonIDs;
  for (const auto& row : (*report)["findings"]) jsonIDs.push_back(row["id"]);

  int absent = 0;
  for (const Recipe& recipe : Catalog::all()) {
    if (!platform::recipeFindsNothingHere(recipe.id)) continue;
    ++absent;
    for (const std::string& line : text.lines()) {
      // A heading has the title followed by " [" or by ": ", so both forms are ruled out. The
      // characters after the title keep it from matching a longer title that begins the same way.
      EXPECT_EQ(line.find(" " + recipe.title + " ["), std::string::npos) << line;
      EXPECT_EQ(line.find(" " + recipe.title + ": "), std::string::npos) << line;
    }
  }
  // Without this count the loop would also pass if no recipe were skipped at all. It changes
  // whenever a recipe joins or leaves the set that finds nothing here.
  EXPECT_EQ(absent, 12);
  for (const std::string id : {"sim.unavailable", "sim.data"}) {
    EXPECT_NE(std::find(jsonIDs.begin(), jsonIDs.end(), id), jsonIDs.end()) << id;
  }
}

TEST(CliScan, AFolderInUseIsLeftOutAndNamedInTheNote) {
  TempHome home;
  // Both folders get the same content and age, so the running process is the one difference that
  // can explain why one of them is left out.
  for (const char* name : {"claude-busy", "claude-idle"}) {
    fs::path file = home.tmp() / name / "scratch.txt";
    fs::create_directories(file.parent_path());
    std::ofstream(file) << std::string(10'000, 's');
    setModificationDate(file, daysAgo(5));
  }
  // A named variable, so that it lives through both scans below; a temporary would be destroyed at
  // the end of this line.
  ProcessIn busy(home.tmp() / "claude-busy");

  CliRun run = runCli({"scan"});
  ASSERT_EQ(run.status, 0) << run.err;
  auto lines = run.lines();
  fs::path idle = home.tmp() / "claude-idle";
  std::int64_t bytes = duBytes(idle);
  // The size and the count cover the idle folder alone; the busy one shows up just in the note
  // after the dash.
  const std::string heading = column(bytes,
                                     "safe   Agent scratch & temp files [1 items] — 1 left alone "
                                     "because a running process is using it");
  auto at = std::find(lines.begin(), lines.end(), heading);
  ASSERT_NE(at, lines.end()) << run.out;
  // The heading must be found before the position after it may be formed, and that position
  // checked before it is read.
  ASSERT_NE(at + 1, lines.end());
  EXPECT_EQ(*(at + 1), itemLine(bytes, "claude-idle", idle.string()));

  CliRun json = runCli({"scan", "--json"});
  auto report = json::parse(json.out);
  ASSERT_TRUE(report);
  // Without the flag, a report lacking the "ai.scratch" row would run through the loop and check
  // nothing.
  bool seen = false;
  for (const auto& row : (*report)["findings"]) {
    if (row["id"] != "ai.scratch") continue;
    seen = true;
    EXPECT_EQ(row["note"], "1 left alone because a running process is using it");
    EXPECT_EQ(row["items"].size(), 1u);
  }
  EXPECT_TRUE(seen);
}

TEST(CliScan, ARunningGuardBlocksTheFindingAndLeavesItOutOfTheSafeTotal) {
  TempHome home;
  home.file("~/Library/Developer/Xcode/DerivedData/App-abc/Build/out.o", std::string(50'000, 'o'));
  // A program whose process name is "xcodebuild" is what the guard looks for.
  auto sleepPath = Shell::resolve("sleep");
  ASSERT_TRUE(sleepPath);
  // Linux names a process after the file it was started from, so a copy of sleep under this name
  // runs harmlessly and is seen as xcodebuild.
  fs::path fake = home.tmp() / "xcodebuild";
  fs::copy_file(*sleepPath, fake);
  ProcessIn guard(home.tmp(), fake.string());

  CliRun run = runCli({"scan"});
  ASSERT_EQ(run.status, 0) << run.err;
  auto lines = run.lines();
  std::int64_t bytes = duBytes(home.path("~/Library/Developer/Xcode/DerivedData/App-abc"));
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      column(bytes, "BLOCKED(a running xcodebuild) Xcode build data [1 items]")),
            lines.end())
      << run.out;
  // The blocked finding still shows its size in its own row, but the total stays at zero.
  EXPECT_TRUE(lines.back().starts_with("Safe & ready: 0 KB   ")) << lines.back();

  CliRun json = runCli({"scan", "--json"});
  auto report = json::parse(json.out);
  ASSERT_TRUE(report);
  auto found = std::find_if((*report)["findings"].begin(), (*report)["findings"].end(),
                            [](const auto& row) { return row["id"] == "xcode.derived"; });
  ASSERT_NE(found, (*report)["findings"].end());
  const auto& row = *found;
  EXPECT_EQ(row["blockedBy"], nlohmann::json::array({"a running xcodebuild"}));
  EXPECT_EQ(row["bytes"].get<std::int64_t>(), bytes);
}

}  // namespace
}  // namespace quillbay::test

namespace quillbay::test {
namespace {

// `scan --json` writes its document a finding at a time; the text must still be exactly what
// the JSON printer makes of the whole document (pretty, sorted keys, "\/", "\xHH" for bytes
// that are not UTF-8), so re-printing the parsed output must give it back unchanged.
TEST(CliScan, JsonWrittenInPiecesIsTheWholeDocumentsText) {
  TempHome home;
  // Covers the kinds of byte that the printer treats differently: quotes, backslashes, control
  // characters, bytes that are not UTF-8, and valid sequences of two and four bytes, which need no
  // escape.
  for (const std::string name :
       {"say \"hi\"", "tab\tand\nnewline \x01\x1f", "caf\xe9 \xff\xfe", "ok \xc3\xa9",
        "back\\slash", "del \x7f", "folder \xf0\x9f\x93\x81"}) {
    home.file("~/Library/Caches/com.odd." + name + "/blob", std::string(30'000, 'o'));
  }
  // Puts items in a second finding, so the output also has a join between two findings that hold
  // some.
  home.file("~/.npm/_cacache/index/a", std::string(50'000, 'n'));
  CliRun run = runCli({"scan", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto report = json::parse(run.out);
  ASSERT_TRUE(report) << run.out;
  // The comparison works even for bad bytes: the first printing has already turned them into plain
  // \xHH text, which parses and prints again without change.
  EXPECT_EQ(run.out, json::prettySorted(*report) + "\n");
  // In the output this reads caf\\xE9: the byte 0xE9 became the text \xE9, and JSON then doubled
  // its backslash.
  EXPECT_NE(run.out.find("caf\\\\xE9"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("say \\\"hi\\\""), std::string::npos);
  EXPECT_NE(run.out.find("tab\\tand\\nnewline \\u0001\\u001f"), std::string::npos);
  std::size_t items = 0;
  for (const auto& row : (*report)["findings"]) items += row["items"].size();
  // A floor, so the round trip cannot succeed on a nearly empty report; the home holds seven odd
  // folders and one npm folder.
  EXPECT_GE(items, 6u);
}

}  // namespace
}  // namespace quillbay::test
