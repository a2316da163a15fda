// `dups` against the real binary: duplicates in the personal folders of a fixture home, the
// twelve groups shown and the summary over all groups.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "core/vocabulary/byte_format.h"
#include "tests/cli/cli_harness.h"
#include "tests/support/duplicate_files.h"
#include "tests/support/file_dates.h"
#include "tests/support/temp_home.h"

namespace quillbay::test {
namespace {

// Each test fills a temporary home, runs the command and reads the report by position: group
// lines, an empty line, then the summary matched here. The fixture files have known sizes and
// numbers of copies, so the expected text follows from simple sums. The elapsed time varies from
// run to run, so the pattern checks its form without capturing it.
const std::regex kDupsSummary(R"(^(\d+) groups, (.+) reclaimable, \d+\.\d s$)");

TEST(CliDups, ListsTheGroupsOfThePersonalFolders) {
  TempHome home;
  const std::string copy = patterned(2'000'000, 1), twin = patterned(1'048'575, 2);
  home.file("Downloads/a-copy.bin", copy);
  home.file("Desktop/a2.bin", copy);
  home.file("Documents/a.bin", copy);
  // The other copies keep the time they were written, which makes this one the oldest; the group
  // is expected to appear under its name, a.bin.
  ASSERT_TRUE(setModificationDate(home.path("Documents/a.bin"), daysAgo(30)));
  home.file("Documents/twin1.bin", twin);  // one byte below the smallest size
  home.file("Music/twin2.bin", twin);
  home.file("Projects/outside1.bin", copy);  // not a personal folder

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"dups"}, std::vector<std::string>{"dups", "--json", "x"}}) {
    CliRun run = runCli(args);
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> lines = reportLines(run);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    // Three copies of 2,000,000 bytes leave two to reclaim, so 4 MB. If the copy in Projects
    // counted, this would be ×4 and 6 MB.
    EXPECT_EQ(lines[0], "      4 MB  ×3  a.bin");
    EXPECT_EQ(lines[1], "");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[2], match, kDupsSummary)) << lines[2];
    EXPECT_EQ(match[1], "1");
    EXPECT_EQ(match[2], "4 MB");
  }
  // "--json" changes nothing but the volume line.
  EXPECT_FALSE(isVolumeLine(runCli({"dups", "--json"}).lines().front()));
}

TEST(CliDups, ShowsTwelveGroupsAndCountsThemAll) {
  TempHome home;
  std::int64_t total = 0;
  std::vector<std::string> expected;
  // Counting down yields the expected lines in report order, from g19 with 1,998,576 bytes to g8.
  // g0 has 1,048,576 bytes, the smallest size that counts.
  for (int i = 19; i >= 0; --i) {
    // Distinct sizes, so the order by reclaimable bytes is fixed: largest first.
    const std::int64_t size = 1'048'576 + i * 50'000;
    const std::string content = patterned(static_cast<std::size_t>(size), 100 + i);
    const std::string name = "g" + std::to_string(i) + ".bin";
    home.file("Pictures/" + name, content);
    home.file("Downloads/" + std::to_string(i) + "/" + name, content);
    // Of two copies one is reclaimable, so each group adds its size once: 30,471,520 bytes for the
    // twenty, including the eight not listed.
    total += size;
    if (expected.size() < 12) expected.push_back(column(size, "×2  " + name));
  }
  CliRun run = runCli({"dups"});
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> lines = reportLines(run);
  ASSERT_EQ(lines.size(), 14u) << run.out;
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 12), expected);
  EXPECT_EQ(lines[12], "");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(lines[13], match, kDupsSummary)) << lines[13];
  EXPECT_EQ(match[1], "20");
  EXPECT_EQ(match[2], ByteFormat::string(total));
}

TEST(CliDups, NoPersonalFoldersGiveAnEmptyReport) {
  TempHome home;
  CliRun run = runCli({"dups"});
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> lines = reportLines(run);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_EQ(lines[0], "");
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(^0 groups, 0 KB reclaimable, \d+\.\d s$)")))
      << lines[1];
}

}  // namespace
}  // namespace quillbay::test
