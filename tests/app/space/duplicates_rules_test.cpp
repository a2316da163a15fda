/*
 * Checks the pure functions behind the duplicates tab: totals, captions, selection changes and the
 * choice of what the tab shows. They take groups and a set of ticked paths by value or reference
 * and return a new result, so no files are touched and the paths here need not exist. A group's
 * files are expected oldest first, because the functions go by position rather than by date. Only
 * a limited number of groups gets rows, while totals and bulk ticking cover them all.
 */
#include "Quillbay/views/space/duplicates_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/dates.h"
#include "core/vocabulary/byte_format.h"
#include "tests/app/support/scoped_locale.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

// Every copy gets the same date, so a test that tells the oldest from the rest can rely only on
// its position in the group.
DuplicateFile copy(std::string path, bool clone = false) {
  return {std::move(path), *parseIso8601("2025-03-14T12:00:00Z"), clone};
}

DuplicateGroup group(std::string id, std::int64_t size, std::vector<DuplicateFile> files) {
  return {std::move(id), size, std::move(files)};
}

// Each group adds its size times its copies less one: 2 x 10,000,000 + 1 x 5,000,000 = 25,000,000.
// The clone /b2 is part of this sum, though selectedDuplicateBytes leaves clones out.
TEST(DuplicatesSummary, CountsAndSumsEveryGroupWithPlurals) {
  const auto three = group("a", 10'000'000, {copy("/a1"), copy("/a2"), copy("/a3")});
  struct Case {
    std::vector<DuplicateGroup> groups;
    std::string text;
  } cases[] = {
      {{}, "0 groups · 0 KB in extra copies"},
      {{three}, "1 group · " + ByteFormat::string(20'000'000) + " in extra copies"},
      {{three, group("b", 5'000'000, {copy("/b1"), copy("/b2", true)})},
       "2 groups · " + ByteFormat::string(25'000'000) + " in extra copies"},
  };
  for (const auto& c : cases) EXPECT_EQ(duplicatesSummary(c.groups).toStdString(), c.text);

  // 301 groups: 300 rows, while the summary names all of them.
  std::vector<DuplicateGroup> many;
  for (int i = 0; i < 301; ++i) {
    many.push_back(group(std::to_string(i), 1'000'000,
                         {copy("/x" + std::to_string(i)), copy("/y" + std::to_string(i))}));
  }
  // The row count is capped at 300 and smaller counts pass through. The summary takes the full
  // list, so its total stays 301 x 1,000,000.
  EXPECT_EQ(shownDuplicateGroupCount(many.size()), 300u);
  EXPECT_EQ(shownDuplicateGroupCount(2), 2u);
  EXPECT_EQ(duplicatesSummary(many).toStdString(),
            "301 groups · " + ByteFormat::string(301'000'000) + " in extra copies");
}

// Adds the group's size for each ticked path that is not a clone. Ticking all of group a gives 10
// + 10 + 0 = 20: no copy is held back as the one to keep.
TEST(DuplicatesSelection, SelectedBytesCountTickedCopiesThatAreNotClones) {
  const std::vector<DuplicateGroup> groups{
      group("a", 10, {copy("/a1"), copy("/a2"), copy("/a3", true)}),
      group("b", 100, {copy("/b1"), copy("/b2")})};
  struct Case {
    const char* behaviour;
    std::set<std::string> selection;
    std::int64_t bytes;
  } cases[] = {
      {"nothing ticked", {}, 0},
      {"one plain copy", {"/a2"}, 10},
      {"a ticked clone adds nothing", {"/a3"}, 0},
      {"every copy of a group counts, also the first", {"/a1", "/a2", "/a3"}, 20},
      {"across groups", {"/a2", "/b2"}, 110},
      {"a path in no group", {"/gone"}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(selectedDuplicateBytes(groups, c.selection), c.bytes) << c.behaviour;
  }
  // Depends on whether anything is ticked, not on the bytes.
  EXPECT_FALSE(trashDuplicatesEnabled({}));
  EXPECT_TRUE(trashDuplicatesEnabled({"/a2"}));
  EXPECT_EQ(trashDuplicatesTitle(110).toStdString(),
            "Move " + ByteFormat::string(110) + " to Trash");
}

// Within the given files the first is unticked and the others are ticked; paths outside them keep
// their state, so groups can be handled one after another on the same selection.
TEST(DuplicatesSelection, KeepOldestTicksAllButTheFirst) {
  const std::vector<DuplicateFile> files{copy("/a1"), copy("/a2"), copy("/a3")};
  using Set = std::set<std::string>;
  EXPECT_EQ(keepOldest(files, {}), (Set{"/a2", "/a3"}));
  EXPECT_EQ(keepOldest(files, {"/a1", "/other"}), (Set{"/a2", "/a3", "/other"}));
  EXPECT_EQ(keepOldest({}, {"/x"}), (Set{"/x"}));

  std::vector<DuplicateGroup> groups;
  for (int i = 0; i < 302; ++i) {
    groups.push_back(group(std::to_string(i), 1,
                           {copy("/o" + std::to_string(i)), copy("/n" + std::to_string(i))}));
  }
  // Starts with an oldest copy ticked in the last group. One newer path for each of 302 groups
  // gives 302; had /o301 stayed, the set would hold 303.
  const Set every = keepOldestOfEveryGroup(groups, {"/o301"});
  EXPECT_EQ(every.size(), 302u);
  EXPECT_TRUE(every.contains("/n301"));  // beyond the 300 shown rows too
  EXPECT_FALSE(every.contains("/o301"));

  // Toggling removes a ticked path and adds an unticked one, leaving the others as they were.
  EXPECT_EQ(toggledCopy("/a1", {"/a1", "/a2"}), (Set{"/a2"}));
  EXPECT_EQ(toggledCopy("/a3", {"/a2"}), (Set{"/a2", "/a3"}));
}

TEST(DuplicatesCaptions, GroupAndCopyLines) {
  // The captions contain a formatted date, so time zone and locale are both pinned; otherwise the
  // expected text would vary with the machine.
  test::ScopedEnv utc("TZ", "UTC");
  test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
  const auto plain = group("a", 10'000'000, {copy("/d/a1"), copy("/d/a2")});
  EXPECT_EQ(duplicateGroupCaption(plain).toStdString(),
            "2 copies of " + ByteFormat::string(10'000'000));
  const auto clones = group("a", 10'000'000, {copy("/d/a1"), copy("/d/a2", true)});
  EXPECT_EQ(duplicateGroupCaption(clones).toStdString(),
            "2 copies of " + ByteFormat::string(10'000'000) + " · some are clones sharing space");
  EXPECT_EQ(duplicateCopyCaption(clones.files[0], 0).toStdString(), "oldest · Mar 14, 2025");
  EXPECT_EQ(duplicateCopyCaption(clones.files[1], 1).toStdString(), "Mar 14, 2025 · clone");
  // The same file as the "oldest" line above, now at position 2: the word comes from the index
  // passed in, not from the file's date.
  EXPECT_EQ(duplicateCopyCaption(clones.files[0], 2).toStdString(), "Mar 14, 2025");
}

// Groups win even while a search runs, so results stay visible. Without groups the phase decides:
// running, finished with nothing found, or never started.
TEST(DuplicatesContent, GroupsBeforeSearchStateBeforeIntroduction) {
  const std::vector<DuplicateGroup> some{group("a", 1, {copy("/a"), copy("/b")})};
  const Date now = *parseIso8601("2025-03-14T12:00:00Z");
  EXPECT_EQ(duplicatesContent(some, Phase::running(std::nullopt, "~/Music")),
            DuplicatesTab::Face::Groups);
  EXPECT_EQ(duplicatesContent({}, Phase::running(std::nullopt, "~/Music")),
            DuplicatesTab::Face::Searching);
  EXPECT_EQ(duplicatesContent({}, Phase::done(now)), DuplicatesTab::Face::None);
  EXPECT_EQ(duplicatesContent({}, Phase::idle()), DuplicatesTab::Face::Introduction);
}

}  // namespace
}  // namespace quillbay
