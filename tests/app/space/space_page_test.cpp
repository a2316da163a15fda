/*
 * Table-driven checks of the space page's free functions, called here without a window or a
 * started model. Stored tab text becomes a tab, a stored folder path becomes the node to show, and
 * byte counts and durations become the texts and bar lengths on the page. Trees come from the
 * shared folder() helper, and no test depends on another.
 */
#include "Quillbay/views/space/space_page.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <string>
#include <vector>

#include "core/vocabulary/byte_format.h"
#include "tests/app/support/space_nodes.h"

namespace quillbay {
namespace {

using test::folder;

TEST(SpaceTabs, StoredTextsAndTheFallbackToTheMap) {
  struct Case {
    const char* text;
    SpaceTab tab;
  } cases[] = {{"Map", SpaceTab::map},
               {"Largest files", SpaceTab::files},
               {"Duplicates", SpaceTab::dups},
               {"duplicates", SpaceTab::map},
               {"", SpaceTab::map},
               {"Files", SpaceTab::map}};
  // Matching is exact and case-sensitive, so "duplicates" and "Files" fall back to the map just as
  // an empty text does.
  for (const auto& c : cases) EXPECT_EQ(spaceTabFromText(c.text), c.tab) << c.text;
  for (SpaceTab tab : {SpaceTab::map, SpaceTab::files, SpaceTab::dups}) {
    EXPECT_EQ(spaceTabFromText(spaceTabTitle(tab)), tab);
  }
}

TEST(SpacePath, AStalePathStopsAtTheDeepestFolderThatExists) {
  const SpaceNode root = folder(
      "/h", 100,
      {folder("/h/a", 60, {folder("/h/a/b", 40, {folder("/h/a/b/c", 20)})}), folder("/h/z", 10)});
  struct Case {
    const char* behaviour;
    std::vector<std::string> path;
    std::string shown;
  } cases[] = {
      {"top level", {}, "/h"},
      {"every folder exists", {"/h/a", "/h/a/b", "/h/a/b/c"}, "/h/a/b/c"},
      {"the last folder is gone", {"/h/a", "/h/a/b", "/h/a/b/gone"}, "/h/a/b"},
      {"a middle folder is gone: the rest is ignored", {"/h/a", "/h/a/x", "/h/a/b"}, "/h/a"},
      {"the first folder is gone", {"/h/gone", "/h/a"}, "/h"},
      {"a grandchild is not a child", {"/h/a/b"}, "/h"},
  };
  // The walk looks only among the current node's direct children and stops at the first miss: in
  // the fourth case /h/a/b exists but is not tried after /h/a/x.
  for (const auto& c : cases) {
    EXPECT_EQ(shownSpaceNode(root, c.path).path, c.shown) << c.behaviour;
  }
}

TEST(SpaceBreadcrumb, TitlesAndTruncation) {
  const std::vector<std::string> path{"/h/a", "/h/a/b c", "/h/a/b c/d"};
  EXPECT_EQ(breadcrumbTitle(path[1]).toStdString(), "b c");
  // The index is inclusive: index 1 keeps two entries.
  EXPECT_EQ(breadcrumbTarget(path, 0), (std::vector<std::string>{"/h/a"}));
  EXPECT_EQ(breadcrumbTarget(path, 1), (std::vector<std::string>{"/h/a", "/h/a/b c"}));
  EXPECT_EQ(breadcrumbTarget(path, 2), path);
}

TEST(SpaceSummary, FilesGroupedAndWholeSeconds) {
  EXPECT_EQ(spaceSummary(12345, 7.6).toStdString(),
            QLocale().toString(12345LL).toStdString() + " files measured in 8 s · real disk usage");
  EXPECT_EQ(spaceSummary(0, 0.2).toStdString(), "0 files measured in 0 s · real disk usage");
}

TEST(SpaceChildren, BarsDivideByOneAndChipsFromTwoToTheTwentyEighth) {
  EXPECT_DOUBLE_EQ(childFraction(25, 100), 0.25);
  EXPECT_DOUBLE_EQ(childFraction(0, 0), 0);
  EXPECT_DOUBLE_EQ(childFraction(1, 0), 1);
  EXPECT_FALSE(childClearableChip(268'435'455));
  EXPECT_FALSE(childClearableChip(0));
  // The limit itself counts: 2^28 bytes give a chip, one byte less gives none.
  const auto chip = childClearableChip(268'435'456);
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->toStdString(), ByteFormat::string(268'435'456) + " clearable");
}

}  // namespace
}  // namespace quillbay
