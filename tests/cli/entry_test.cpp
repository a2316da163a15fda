// The command line's spine, seen from outside: which subcommand runs, when the volume line
// comes first, the general usage line and the exit statuses.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/platform/linux_absent.h"
#include "core/scan/catalog.h"
#include "tests/cli/cli_harness.h"
#include "tests/support/temp_home.h"

namespace quillbay::test {
namespace {

constexpr const char* kGeneralUsage =
    "usage: quillbay-cli scan | deep [root] [--save] | projects [roots…] | apps";

// The recipe's line of the text report: its unavailable line, or its size-column line.
bool isRecipeLine(const std::string& line, const Recipe& recipe) {
  if (line.starts_with("      —     " + recipe.title + ": ")) return true;
  std::regex pattern("^ *\\S+( \\S+)?  (safe  |review|BLOCKED\\(.*\\)) " +
                     regexEscaped(recipe.title) + " \\[\\d+ items\\]( — .*)?$");
  return std::regex_match(line, pattern);
}

TEST(CliEntry, NoArgumentsRunsTheTextScanAfterTheVolumeLine) {
  TempHome home;
  CliRun run = runCli({});
  ASSERT_EQ(run.status, 0) << run.err;
  auto lines = run.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_TRUE(isVolumeLine(lines[0])) << lines[0];
  EXPECT_EQ(lines[1], "");

  // Every recipe has exactly one line, but those that can find nothing on Linux none; with
  // nothing found each reads "0 KB … [0 items]".
  std::vector<std::size_t> positions;
  std::size_t shown = 0;
  for (const Recipe& recipe : Catalog::all()) {
    const bool here = !platform::recipeFindsNothingHere(recipe.id);
    shown += here ? 1 : 0;
    int count = 0;
    for (std::size_t i = 2; i < lines.size(); ++i) {
      if (isRecipeLine(lines[i], recipe)) {
        ++count;
        positions.push_back(i);
        if (!lines[i].starts_with("      —")) {
          EXPECT_TRUE(lines[i].starts_with("      0 KB  ")) << lines[i];
          EXPECT_NE(lines[i].find(" [0 items]"), std::string::npos) << lines[i];
        }
      }
    }
    EXPECT_EQ(count, here ? 1 : 0) << recipe.title;
  }
  // Equal totals keep catalogue order (the sort is stable).
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_EQ(lines.size(), 2 + shown + 2);
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_TRUE(std::regex_match(lines.back(),
                               std::regex(R"(^Safe & ready: 0 KB   \(scan took \d+\.\d s\)$)")))
      << lines.back();
  EXPECT_EQ(run.err, "");
}

struct UsageCase {
  std::vector<std::string> args;
  bool volumeLine;
};

TEST(CliEntry, AnUnknownFirstArgumentPrintsTheGeneralUsageWithStatusZero) {
  TempHome home;
  const std::vector<UsageCase> cases = {
      {{"bogus"}, true},
      {{"--json"}, false},           // an option as first argument is a name too; JSON is on
      {{"Scan"}, true},              // names compare case-sensitively
      {{"--no-fda", "scan"}, true},  // the subcommand is the first argument, whatever it is
      {{"bogus", "--json"}, false},
  };
  for (const auto& c : cases) {
    CliRun run = runCli(c.args);
    EXPECT_EQ(run.status, 0) << c.args[0];
    auto lines = run.lines();
    if (c.volumeLine) {
      ASSERT_EQ(lines.size(), 3u) << run.out;
      EXPECT_TRUE(isVolumeLine(lines[0]));
      EXPECT_EQ(lines[1], "");
      EXPECT_EQ(lines[2], kGeneralUsage);
    } else {
      EXPECT_EQ(run.out, std::string(kGeneralUsage) + "\n");
    }
  }
}

// A short command pays only for what it uses: ICU, libplist, oneTBB and fmt are not among
// the libraries the loader maps at start (they load when a command first needs them).
TEST(CliEntry, StartingLoadsNoneOfTheLibrariesOnlySomeCommandsUse) {
  const CliRun run = runWithInput("env", {"LD_TRACE_LOADED_OBJECTS=1", cliPath()}, "");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_NE(run.out.find("libc.so"), std::string::npos) << run.out;
  for (const char* library : {"libicu", "libplist", "libtbb", "libfmt"})
    EXPECT_EQ(run.out.find(library), std::string::npos) << library << " in\n" << run.out;
}

TEST(CliEntry, BothRowsOfCleanAreReached) {
  TempHome home;
  CliRun plan = runCli({"clean", "--plan", "abcd1234", "--json"});
  EXPECT_EQ(plan.status, 1);
  EXPECT_EQ(plan.out, "No plan abcd1234 — run a preview first (quillbay-cli clean --recipe … )\n");
  CliRun recipes = runCli({"clean", "--json"});
  EXPECT_EQ(recipes.status, 2);
  EXPECT_EQ(recipes.out,
            "usage: quillbay-cli clean --recipe id[,id] [--yes] [--include-review] [--json]\n");
}

TEST(CliEntry, JsonAnywhereSuppressesTheVolumeLine) {
  TempHome home;
  CliRun run = runCli({"recipe", "--json", "nothing-like-this"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "no recipe --json\n");
}

}  // namespace
}  // namespace quillbay::test
