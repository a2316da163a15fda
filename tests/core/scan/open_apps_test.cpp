// Which caches belong to open applications: by a running application's identifier, by a
// program's own name in any case, by the Linux table of folders programs keep under other
// names, and by the Flatpak data folder of a running Flatpak application.
#include "core/scan/open_apps.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/fake_process_reader.h"

namespace quillbay {
namespace {

using test::FakeProcessReader;

TEST(OpenApps, ACacheBelongsToTheProgramsThatKeepIt) {
  struct Case {
    std::vector<std::string> programs;  // kernel names of the user's processes
    std::set<std::string> bundleIDs;
    std::string path;
    bool held;
  };
  const Case cases[] = {
      {{"firefox-esr"}, {}, "/h/.cache/mozilla", true},
      {{"firefox"}, {}, "/h/.cache/mozilla", true},
      {{"chrome"}, {}, "/h/.cache/google-chrome", true},
      {{"chromium"}, {}, "/h/.cache/chromium", true},
      {{"brave"}, {}, "/h/.cache/BraveSoftware", true},
      {{"msedge"}, {}, "/h/.cache/microsoft-edge", true},
      {{"claude"}, {}, "/h/.cache/claude-cli-nodejs", true},
      {{"quillbay"}, {}, "/h/.cache/Quillbay", true},
      {{}, {"org.mozilla.firefox"}, "/h/.var/app/org.mozilla.firefox/cache/mozilla", true},
      {{}, {"com.example.notes"}, "/h/Library/Caches/com.example.notes", true},
      // Another program's, or nobody's.
      {{"chrome"}, {}, "/h/.cache/mozilla", false},
      {{"firefox"}, {}, "/h/.cache/BraveSoftware", false},
      {{}, {"org.mozilla.firefox"}, "/h/.var/app/org.other.App/cache/mozilla", false},
      {{}, {}, "/h/.cache/mozilla", false},
  };
  for (const Case& c : cases) {
    std::vector<platform::ProcessRow> rows;
    for (const std::string& program : c.programs)
      rows.push_back(FakeProcessReader::row(100 + static_cast<int>(rows.size()), program));
    EXPECT_EQ(OpenApps::holdsCache(c.path, OpenApps::names(c.bundleIDs, rows)), c.held)
        << c.path << " with " << (c.programs.empty() ? "" : c.programs.front());
  }
}

TEST(OpenApps, AnotherUsersProgramsDoNotCount) {
  platform::ProcessRow other = FakeProcessReader::row(100, "firefox");
  other.uid += 1;
  EXPECT_FALSE(OpenApps::holdsCache("/h/.cache/mozilla", OpenApps::names({}, {other})));
}

TEST(OpenApps, NowReadsTheProcessTableOfThisMoment) {
  FakeProcessReader reader;
  platform::ScopedSeam<platform::ProcessReader> scoped(reader);
  EXPECT_FALSE(OpenApps::holdsCache("/h/.cache/BraveSoftware", OpenApps::now()));
  reader.addRow(FakeProcessReader::row(100, "brave"));
  EXPECT_TRUE(OpenApps::holdsCache("/h/.cache/BraveSoftware", OpenApps::now()));
}

}  // namespace
}  // namespace quillbay
