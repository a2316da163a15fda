// `recipe`, `timing` and `guardcheck` against the real binary and fixture homes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "core/scan/catalog.h"
#include "core/vocabulary/byte_format.h"
#include "tests/cli/cli_harness.h"
#include "tests/support/file_dates.h"
#include "tests/support/temp_home.h"

namespace quillbay::test {
namespace {

namespace fs = std::filesystem;

// The report lines after the volume line and its empty line.
std::vector<std::string> linesAfterVolumeLine(const CliRun& run) {
  auto lines = run.lines();
  EXPECT_GE(lines.size(), 2u);
  // A function that returns a value cannot use ASSERT, so the size check above only records the
  // failure; this return keeps lines[0] and lines[1] from being read past the end.
  if (lines.size() < 2) return {};
  EXPECT_TRUE(isVolumeLine(lines[0])) << lines[0];
  EXPECT_EQ(lines[1], "");
  return {lines.begin() + 2, lines.end()};
}

TEST(CliRecipe, AnUnknownOrMissingIdIsNamedWithStatusZero) {
  TempHome home;
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  // The id is echoed as given, so a missing one leaves the line ending in the space after
  // "recipe".
  const std::vector<Case> cases = {
      {{"recipe", "no.such.recipe"}, "no recipe no.such.recipe"},
      {{"recipe"}, "no recipe "},
      {{"recipe", "NPM"}, "no recipe NPM"},       // ids compare exactly
      {{"recipe", "-v", "npm"}, "no recipe -v"},  // the id is the argument after "recipe"
  };
  for (const auto& c : cases) {
    CliRun run = runCli(c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(linesAfterVolumeLine(run), std::vector<std::string>{c.line});
  }
}

TEST(CliRecipe, VerboseListsEachItemWithItsDate) {
  TempHome home;
  fs::path cacache = home.file("~/.npm/_cacache/index/a", std::string(120'000, 'n'));
  // The date goes on a file two levels below _cacache, yet the verbose row of _cacache must show
  // it: the folders themselves were made just now, so their own dates would not match.
  setModificationDate(cacache, *parseIso8601("2021-03-04T05:06:07Z"));
  fs::path npx = home.file("~/.npm/_npx/b", std::string(8'000, 'x'));
  setModificationDate(npx, *parseIso8601("2019-12-31T23:59:59Z"));
  std::int64_t big = duBytes(home.path("~/.npm/_cacache"));
  std::int64_t small = duBytes(home.path("~/.npm/_npx"));

  CliRun plain = runCli({"recipe", "npm"});
  EXPECT_EQ(plain.status, 0);
  auto lines = linesAfterVolumeLine(plain);
  ASSERT_EQ(lines.size(), 1u);
  // The two sizes are added in bytes before formatting, so rounding happens once. The formatted
  // text is escaped because a decimal point would match any character, and the run time is matched
  // by form alone.
  std::regex summary("^npm cache: " + regexEscaped(ByteFormat::string(big + small)) +
                     " in 2 items · \\d+\\.\\d s$");
  EXPECT_TRUE(std::regex_match(lines[0], summary)) << lines[0];

  CliRun verbose = runCli({"recipe", "npm", "-v"});
  EXPECT_EQ(verbose.status, 0);
  lines = linesAfterVolumeLine(verbose);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(std::regex_match(lines[0], summary)) << lines[0];
  EXPECT_EQ(lines[1], column(big, "_cacache · 2021-03-04 05:06:07 +0000"));
  EXPECT_EQ(lines[2], column(small, "_npx · 2019-12-31 23:59:59 +0000"));
  EXPECT_EQ(lines[3], "  pattern ~/.npm/_cacache");
  EXPECT_EQ(lines[4], "  pattern ~/.npm/_npx");
}

TEST(CliRecipe, TheSkippedNoteFollowsTheSummary) {
  TempHome home;
  // Both folders get the same size and age, so the running process is all that sets them apart.
  for (const char* name : {"claude-busy", "claude-idle"}) {
    fs::path file = home.tmp() / name / "scratch.txt";
    fs::create_directories(file.parent_path());
    std::ofstream(file) << std::string(10'000, 's');
    setModificationDate(file, *parseIso8601("2020-05-06T07:08:09Z"));
  }
  ProcessIn busy(home.tmp() / "claude-busy");

  CliRun run = runCli({"recipe", "ai.scratch", "-v"});
  EXPECT_EQ(run.status, 0);
  auto lines = linesAfterVolumeLine(run);
  ASSERT_EQ(lines.size(), 3u + 4) << run.out;  // then the recipe's four patterns
  EXPECT_TRUE(lines[0].starts_with("Agent scratch & temp files: ")) << lines[0];
  // The busy folder is counted here and gets no row of its own: only claude-idle follows, and then
  // the patterns.
  EXPECT_EQ(lines[1], "  1 left alone because a running process is using it");
  EXPECT_EQ(lines[2],
            column(duBytes(home.tmp() / "claude-idle"), "claude-idle · 2020-05-06 07:08:09 +0000"));
}

TEST(CliTiming, PrintsTheFourteenSlowestAndTheSumOfAll) {
  TempHome home;
  home.file("~/.npm/_cacache/a", std::string(30'000, 'n'));
  CliRun run = runCli({"timing", "ignored", "--also-ignored"});
  EXPECT_EQ(run.status, 0);
  auto lines = linesAfterVolumeLine(run);
  ASSERT_EQ(lines.size(), 15u) << run.out;

  std::set<std::string> ids;
  for (const auto& recipe : Catalog::all()) ids.insert(recipe.id);
  // Six characters of seconds, padded with spaces, then " s  ", as in "  0.12 s  ": the size
  // column starts at offset 10, which is where substr(10) below cuts the npm row.
  std::regex row(R"(^([ \d]{2}\d\.\d\d) s  (.{10,})  (\S+)$)");
  double previous = 1e9;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < 14; ++i) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[i], match, row)) << lines[i];
    double seconds = std::stod(match[1]);
    EXPECT_LE(seconds, previous);  // slowest first
    previous = seconds;
    EXPECT_TRUE(ids.contains(match[3])) << match[3];
    // insert reports false for an id already seen, so a recipe printed twice fails.
    EXPECT_TRUE(seen.insert(match[3]).second) << match[3];
    // npm is checked only when it is among the fourteen slowest, which depends on the run.
    if (match[3] == "npm") {
      EXPECT_EQ(lines[i].substr(10), column(duBytes(home.path("~/.npm/_cacache")), "npm"));
    }
  }
  EXPECT_TRUE(std::regex_match(lines[14], std::regex(R"(^sum \d+\.\d s$)"))) << lines[14];
}

TEST(CliGuardCheck, FoundItemsThatPassPrintOnlyTheCount) {
  TempHome home;
  home.file("~/.npm/_cacache/a", std::string(30'000, 'n'));
  home.file("~/.npm/_npx/b", std::string(30'000, 'n'));
  home.file("~/Library/Caches/com.example.notes/blob", std::string(30'000, 'a'));
  CliRun run = runCli({"guardcheck"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(linesAfterVolumeLine(run), std::vector<std::string>{"3 items, 0 refused"});

  // A second home made while the first still exists: the count of 0 shows that the tool now reads
  // this one and finds nothing of the first.
  TempHome empty;
  run = runCli({"guardcheck", "extra"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(linesAfterVolumeLine(run), std::vector<std::string>{"0 items, 0 refused"});
}

TEST(CliGuardCheck, AnItemReachedThroughALinkIsRefusedWithItsReason) {
  TempHome home;
  home.file("~/elsewhere/Caches/com.example.notes/blob", std::string(30'000, 'a'));
  home.folder("~/Library");
  // A relative link target is resolved from the folder that holds the link, so from ~/Library this
  // leads to ~/elsewhere/Caches.
  fs::create_directory_symlink("../elsewhere/Caches", home.path("~/Library/Caches"));
  // An ordinary item next to the linked one: the total of 2 includes the refused item.
  home.file("~/.npm/_npx/b", std::string(30'000, 'n'));

  CliRun run = runCli({"guardcheck"});
  EXPECT_EQ(run.status, 0);
  // canonical also resolves links above the temporary home, so the expected path is right wherever
  // that home lies.
  fs::path real = fs::canonical(home.path("~/elsewhere/Caches/com.example.notes"));
  EXPECT_EQ(linesAfterVolumeLine(run),
            (std::vector<std::string>{
                "refused: ~/Library/Caches/com.example.notes — Reached through a symbolic link "
                "(really " +
                    real.string() + ") — skipped to be safe",
                "2 items, 1 refused"}));
}

}  // namespace
}  // namespace quillbay::test
