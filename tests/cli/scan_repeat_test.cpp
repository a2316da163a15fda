// The same home scanned again and again gives the same findings and sizes, also when one
// folder is large enough to be measured in pieces side by side.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/platform/json_util.h"
#include "tests/cli/cli_harness.h"
#include "tests/support/temp_home.h"

namespace quillbay::test {
namespace {

namespace fs = std::filesystem;

// Bytes per finding id in one `scan --json`.
std::map<std::string, std::int64_t> findingBytes() {
  CliRun run = runCli({"scan", "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  auto report = json::parse(run.out);
  EXPECT_TRUE(report) << run.out;
  std::map<std::string, std::int64_t> bytes;
  if (!report) return bytes;
  for (const auto& row : (*report)["findings"])
    bytes[row["id"].get<std::string>()] = row["bytes"].get<std::int64_t>();
  return bytes;
}

TEST(CliScanRepeat, TheSameTreeScannedFiveTimesGivesFiveEqualTotals) {
  TempHome home;
  // A big npm cache: 20,000 files below 256 × 4 folders, as the real one spreads them.
  const fs::path cache = home.path("~/.npm/_cacache/content-v2/sha512");
  for (int i = 0; i < 20'000; ++i) {
    const fs::path folder = cache / std::to_string(i % 256) / std::to_string(i % 4);
    if (i < 1024) fs::create_directories(folder);
    std::ofstream(folder / std::to_string(i)) << std::string(i % 3000, 'n');
  }
  home.file("~/.npm/_cacache/index-v5/a", std::string(5000, 'i'));
  home.file("~/.npm/_npx/b", std::string(20'000, 'x'));
  home.file("~/.cache/pip/http/c", std::string(40'000, 'p'));
  home.file("~/.claude/file-history/session/d", std::string(9000, 'c'));

  const auto first = findingBytes();
  std::int64_t total = 0;
  for (const auto& [id, bytes] : first) total += bytes;
  EXPECT_GE(total, duBytes(home.path("~/.npm/_cacache")));
  for (int run = 2; run <= 5; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(findingBytes(), first);
  }
}

}  // namespace
}  // namespace quillbay::test
