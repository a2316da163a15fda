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
    home_.file("~/.claude/projects/-src-deleted/memory/MEMORY.md", kHomePayload);
    dateTreeAndRoot(home_.path("~/.claude"), test::daysAgo(90));
    home_.file("~/.var/app/org.gone.App/cache/z/blob", kHomePayload);
    home_.file("~/.var/app/org.gone.App/data/d", kHomePayload);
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
  std::int64_t counted = 0;
  std::vector<fs::path> covered;
  std::set<fs::path> offered;
  for (const Finding& finding : findings) {
    for (const FindingItem& item : finding.items) {
      std::vector<fs::path> paths;
      if (item.url) paths.push_back(*item.url);
      for (const ItemPlace& place : item.places) paths.push_back(place.path);
      for (const fs::path& path : paths) {
        EXPECT_TRUE(guard.check(path).allowed())
            << finding.id() << " offers " << path << ": " << guard.check(path).reason();
        offered.insert(path);
      }
      if (paths.empty() ||
          !std::all_of(paths.begin(), paths.end(), [&](const fs::path& p) { return ours(p); }))
        continue;
      counted += item.bytes;
      covered.insert(covered.end(), paths.begin(), paths.end());
    }
  }
  for (const fs::path& entry : ours_) EXPECT_TRUE(offered.contains(entry)) << entry;
  if (theirs_) {
    EXPECT_FALSE(offered.contains(*theirs_)) << *theirs_;
  }

  // What the items occupy on disk: each outermost path measured once, hard links once.
  std::sort(covered.begin(), covered.end());
  std::vector<fs::path> outermost;
  for (const fs::path& path : covered) {
    if (outermost.empty() || !platform::isAtOrInside(path.string(), outermost.back().string()))
      outermost.push_back(path);
  }
  const std::int64_t onDisk = DiskUsage::combined(DiskUsage::measureAll(outermost)).allocated;
  EXPECT_GT(counted, 0);
  EXPECT_LE(counted, onDisk);
}

}  // namespace
}  // namespace quillbay
