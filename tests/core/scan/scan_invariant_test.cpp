// The promise every scan keeps, over the whole catalogue on a Linux home with TMPDIR unset
// (the temporary folder is the shared /tmp): whatever the scan offers, the safety guard lets
// a clean remove, and the findings together never count a byte twice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/path_text.h"
#include "core/providers/providers.h"
#include "core/scan/catalog.h"
#include "core/scan/disk_usage.h"
#include "core/scan/safety_guard.h"
#include "core/scan/scanner.h"
#include "tests/support/file_dates.h"
#include "tests/support/flatpak_fixtures.h"
#include "tests/support/linux_tool_home.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

const std::string kHomePayload(6000, 'x');

// Dates `root` and everything below it to `date`, the folders after what they hold.
void dateTreeAndRoot(const fs::path& root, Date date) {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) paths.push_back(entry.path());
  std::sort(paths.rbegin(), paths.rend());
  paths.push_back(root);
  for (const fs::path& path : paths) test::setFileDates(path, date);
}

// A developer's home: the tools' folders, Claude Code transcripts of a deleted project (old
// enough to be old transcripts too), the data of an uninstalled Flatpak application, a full
// Trash, and agent and test-browser leftovers in /tmp.
class ScanInvariant : public ::testing::Test {
 protected:
  void SetUp() override {
    test::makeLinuxToolFolders(home_, kHomePayload);
    const std::string gone = home_.path("~/src/deleted").string();
    const std::string transcript = R"({"type":"user","cwd":")" + gone + "\"}\n";
    home_.file("~/.claude/projects/-src-deleted/0b1c.jsonl", transcript + kHomePayload);
    home_.file("~/.claude/projects/-src-deleted/tool-results/r.txt", kHomePayload);
    dateTreeAndRoot(home_.path("~/.claude"), test::daysAgo(90));
    home_.file("~/.var/app/org.gone.App/cache/z/blob", kHomePayload);
    home_.file("~/.var/app/org.gone.App/data/d", kHomePayload);
    dateTreeAndRoot(home_.path("~/.var/app/org.gone.App"), test::daysAgo(60));
    home_.file("~/.local/share/Trash/files/old.iso", kHomePayload);
    home_.file("~/.local/share/Trash/info/old.iso.trashinfo", "[Trash Info]\n");
    home_.file("~/.npm/_cacache/index-v5/a", kHomePayload);
    home_.file("~/.cache/pip/http/b", kHomePayload);

    for (const char* prefix : {"claude-", "codex-", "playwright_chromiumdev_profile-",
                               "puppeteer_dev_chrome_profile-", "remotion-webpack-bundle-"}) {
      const fs::path entry = tmp_.folder(prefix);
      std::ofstream(entry / "f") << kHomePayload;
      dateTreeAndRoot(entry, test::daysAgo(5));
      ours_.push_back(entry);
    }
    if (::geteuid() == 0) {
      theirs_ = tmp_.folder("claude-");
      std::ofstream(*theirs_ / "f") << kHomePayload;
      dateTreeAndRoot(*theirs_, test::daysAgo(5));
      if (::chown(theirs_->c_str(), 65534, 65534) != 0) theirs_.reset();  // nobody
    }
  }

  std::vector<Finding> scan() const {
    ScanContext context = ScanContext::make(home_.home().string(), std::chrono::system_clock::now(),
                                            std::nullopt, std::set<std::string>{});
    context.providers = Providers::lookup();
    context.inUse = [] { return InUseSnapshot::empty(); };
    return Scanner(context, Catalog::all()).scan({}, [] { return false; });
  }

  // Whether the path is the fixture's: below the test's root or one of its /tmp entries.
  bool ours(const fs::path& path) const {
    if (platform::isInside(path.string(), home_.root().string())) return true;
    return std::any_of(ours_.begin(), ours_.end(), [&](const fs::path& entry) {
      return platform::isAtOrInside(path.string(), entry.string());
    });
  }

  test::TempHome home_;
  test::SystemTmp tmp_;
  std::vector<fs::path> ours_;
  std::optional<fs::path> theirs_;
};

TEST_F(ScanInvariant, EveryOfferedItemPassesTheGuardAndNoByteIsCountedTwice) {
  const std::vector<Finding> findings = scan();
  const SafetyGuard guard(home_.home().string());
  // Where the fixture's items say their bytes lie: a url, the places of an item gathering
  // several, else the path a provider's handle names.
  std::vector<std::pair<fs::path, std::int64_t>> claims;
  std::set<fs::path> offered;
  for (const Finding& finding : findings) {
    for (const FindingItem& item : finding.items) {
      std::vector<std::pair<fs::path, std::int64_t>> places;
      if (item.url) places.emplace_back(*item.url, item.bytes);
      for (const ItemPlace& place : item.places) places.emplace_back(place.path, place.bytes);
      for (const auto& [path, bytes] : places) {
        EXPECT_TRUE(guard.check(path).allowed())
            << finding.id() << " offers " << path << ": " << guard.check(path).reason();
        offered.insert(path);
      }
      if (places.empty() && item.token && item.token->starts_with('/'))
        places.emplace_back(*item.token, item.bytes);
      for (const auto& place : places) {
        if (ours(place.first)) claims.push_back(place);
      }
    }
  }
  for (const fs::path& entry : ours_) EXPECT_TRUE(offered.contains(entry)) << entry;
  if (theirs_) {
    EXPECT_FALSE(offered.contains(*theirs_)) << *theirs_;
  }

  // Each group of nested places, measured once on disk (hard links once), holds at least
  // the bytes the findings count in it.
  std::sort(claims.begin(), claims.end());
  ASSERT_FALSE(claims.empty());
  for (std::size_t start = 0; start < claims.size();) {
    const fs::path& outermost = claims[start].first;
    std::int64_t counted = 0;
    std::size_t end = start;
    for (; end < claims.size() &&
           platform::isAtOrInside(claims[end].first.string(), outermost.string());
         ++end)
      counted += claims[end].second;
    EXPECT_LE(counted, DiskUsage::measure(outermost).allocated) << outermost;
    start = end;
  }
}

}  // namespace
}  // namespace quillbay
