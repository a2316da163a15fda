/*
 * Checks which chosen duplicates may still be removed when files change after their group was
 * recorded. Each row of a table gets a fresh fixture of four identical files, applies its changes
 * and calls DuplicateFinder::verifyBeforeRemoval with the chosen paths. The returned paths and
 * message are compared with the row, and the returned identities with a new lstat of each file. A
 * last test stops the check at once and expects no copy to be released.
 */
#include "core/disk/duplicate_verification.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/platform/sha256.h"
#include "core/scan/disk_usage.h"
#include "tests/support/duplicate_files.h"
#include "tests/support/file_dates.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using test::TempHome;

constexpr std::int64_t kSize = 1'100'000;

// Four copies, a.bin the oldest; the group as a search returned it.
struct Fixture {
  TempHome home;
  std::string content = test::patterned(kSize, 77);
  DuplicateGroup group;

  // The group describes the disk as first written; a test's changes come later, so the group is
  // then out of date on purpose.
  Fixture() {
    group.id = hexString(platform::sha256(content));
    group.size = kSize;
    for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin"})
      group.files.push_back(
          {home.file(std::string("Documents/") + name, content).string(), {}, false});
  }
  std::string path(const char* name) const {
    return home.path(std::string("Documents/") + name).string();
  }
};

// The note names a.bin, the group's first file, even in the rows where a.bin itself was deleted or
// replaced by a folder.
const std::string kNoCopy = "No unchanged copy of “a.bin” would remain — scan again to review it.";

TEST(DuplicateVerification, OnlyUnchangedChosenCopiesMayGo) {
  using Change = std::function<void(const Fixture&)>;
  auto removed = [](const char* name) {
    // `name` is captured by value because the inner function outlives the call that made it.
    return [name](const Fixture& f) { fs::remove(f.path(name)); };
  };
  auto edited = [](const char* name) {
    // The offset lies well inside the 1,100,000-byte file, far from either end.
    return [name](const Fixture& f) { test::flipByteOf(f.path(name), 500'000); };
  };
  struct Case {
    const char* what;
    std::set<std::string> chosen;  // names
    std::vector<Change> changes;
    // Compared as a vector, so the group's order counts.
    std::vector<std::string> paths;  // names
    // No value means that no note at all is expected.
    std::optional<std::string> message;
  };
  // One intact kept copy is enough: with a.bin deleted, b.bin still vouches for c.bin and d.bin,
  // but once b.bin is edited too, nothing may go. An edited chosen copy holds back only itself:
  // with d.bin edited, c.bin still goes and the note counts 1.
  const std::vector<Case> cases = {
      {"nothing chosen", {}, {}, {}, std::nullopt},
      {"every copy chosen", {"a.bin", "b.bin", "c.bin", "d.bin"}, {}, {}, kNoCopy},
      {"all but one chosen",
       {"b.bin", "c.bin", "d.bin"},
       {},
       {"b.bin", "c.bin", "d.bin"},
       std::nullopt},
      {"the first kept copy gone, the second intact",
       {"c.bin", "d.bin"},
       {removed("a.bin")},
       {"c.bin", "d.bin"},
       std::nullopt},
      {"every kept copy gone or edited",
       {"c.bin", "d.bin"},
       {removed("a.bin"), edited("b.bin")},
       {},
       kNoCopy},
      {"one of two chosen copies edited",
       {"c.bin", "d.bin"},
       {edited("d.bin")},
       {"c.bin"},
       "1 copy of “a.bin” changed since the scan and was left alone."},
      {"three chosen copies edited",
       {"b.bin", "c.bin", "d.bin"},
       {edited("b.bin"), edited("c.bin"), removed("d.bin")},
       {},
       "3 copies of “a.bin” changed since the scan and were left alone."},
      {"a chosen copy with only a new date",
       {"d.bin"},
       {[](const Fixture& f) { test::setModificationDate(f.path("d.bin"), test::daysAgo(3)); }},
       {"d.bin"},
       std::nullopt},
      {"a chosen copy replaced by a link to an identical file",
       {"c.bin", "d.bin"},
       {[](const Fixture& f) {
         // The link's target has the right bytes, so a check that followed the link would accept
         // it. The stream is a temporary, which closes the file before the link is made.
         std::ofstream(f.home.path("elsewhere.bin"), std::ios::binary) << f.content;
         fs::remove(f.path("d.bin"));
         fs::create_symlink(f.home.path("elsewhere.bin"), f.path("d.bin"));
       }},
       {"c.bin"},
       "1 copy of “a.bin” changed since the scan and was left alone."},
      {"a kept copy replaced by a folder",
       {"b.bin", "c.bin", "d.bin"},
       {[](const Fixture& f) {
         // Something still exists at the kept path, so testing for existence alone would count it.
         fs::remove(f.path("a.bin"));
         fs::create_directory(f.path("a.bin"));
       }},
       {},
       kNoCopy},
  };
  for (const Case& c : cases) {
    Fixture f;
    // A path from another group is always in the set, as when several groups are handled together.
    // It must not change the result, even when nothing of this group is chosen.
    std::set<std::string> removing{"/elsewhere/other-group.bin"};
    for (const std::string& name : c.chosen) removing.insert(f.path(name.c_str()));
    for (const Change& change : c.changes) change(f);

    DuplicateFinder::Verification result =
        DuplicateFinder::verifyBeforeRemoval(f.group, removing, [] { return false; });
    std::vector<std::string> expected;
    for (const std::string& name : c.paths) expected.push_back(f.path(name.c_str()));
    EXPECT_EQ(result.paths, expected) << c.what;
    EXPECT_EQ(result.message, c.message) << c.what;
    // An assertion that ends the test, because the loop below uses one index for both lists.
    ASSERT_EQ(result.identities.size(), result.paths.size()) << c.what;
    for (std::size_t i = 0; i < result.paths.size(); ++i) {
      // lstat describes the path itself and not a link's target, so the identity is that of the
      // very file to be moved.
      struct stat st {};
      ASSERT_EQ(::lstat(result.paths[i].c_str(), &st), 0);
      EXPECT_EQ(result.identities[i], platform::identityOf(st)) << c.what;
    }
  }
}

// A stop has no result of its own: it gives the same note as a lost kept copy.
TEST(DuplicateVerification, AStopCountsAsAChangeSoNothingGoes) {
  Fixture f;
  DuplicateFinder::Verification result =
      DuplicateFinder::verifyBeforeRemoval(f.group, {f.path("d.bin")}, [] { return true; });
  EXPECT_TRUE(result.paths.empty());
  EXPECT_EQ(result.message, kNoCopy);
}

}  // namespace
}  // namespace quillbay
