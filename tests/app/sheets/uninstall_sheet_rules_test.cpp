/*
 * Checks the rules behind the uninstall sheet: its header, the leftovers that are picked, the
 * total, the button and the line shown on failure. One made-up application of 1000 bytes and two
 * leftovers of 300 and 20 feed the tests. The picks are a set of leftover ids that starts full,
 * and the total, the rows and the list to remove are each worked out from the leftovers and that
 * set.
 */
#include "Quillbay/views/sheets/uninstall_sheet_rules.h"

#include <gtest/gtest.h>

#include "Quillbay/views/view_text.h"

namespace quillbay {
namespace {

InstalledApp figma() {
  InstalledApp app;
  app.url = "/Applications/Figma.app";
  app.name = "Figma";
  app.bundleID = "com.figma.Desktop";
  app.version = "124.1";
  app.bytes = 1000;
  return app;
}

// No id is given, so each item's id comes from make. The tests read it back through the item and
// don't spell it out.
std::vector<FindingItem> leftovers() {
  return {FindingItem::make(std::nullopt, std::filesystem::path("/h/Library/Caches/Figma"),
                            "Caches › Figma", "~/Library/Caches/Figma", 300),
          FindingItem::make(std::nullopt, std::filesystem::path("/h/Library/Prefs/figma.plist"),
                            "Prefs › figma.plist", "~/Library/Prefs/figma.plist", 20)};
}

// The origin line is absent by default and appears only once the store flag is set.
TEST(UninstallSheet, HeaderLines) {
  InstalledApp app = figma();
  EXPECT_EQ(uninstallHeader(app),
            (UninstallHeader{"Uninstall Figma", "com.figma.Desktop · 124.1", std::nullopt}));
  app.isAppStore = true;
  EXPECT_EQ(uninstallHeader(app).origin, QString("From Flathub"));
}

// A Flatpak application without a version: its id alone, no separator left hanging.
TEST(UninstallSheet, IdentityWithoutAVersionHasNoSeparator) {
  InstalledApp app = figma();
  app.bundleID = "org.videolan.VLC";
  app.version.clear();
  EXPECT_EQ(uninstallHeader(app).identity, QString("org.videolan.VLC"));
}

// Picks are an unordered choice of ids, so the leftovers handed on take their order from the list
// and not from the set.
TEST(UninstallSheet, TotalFollowsTicksAndPicksKeepListOrder) {
  const auto items = leftovers();
  std::set<std::string> picked = initialPicks(items);
  // Both leftovers start picked; a size of 2 also shows that their ids differ.
  EXPECT_EQ(picked.size(), 2u);
  // The application itself is always part of the sum: 1000 + 300 + 20 = 1320, and 1020 once the
  // 300-byte cache is unpicked.
  EXPECT_EQ(uninstallTotalBytes(figma(), items, picked), 1320);
  picked.erase(items[0].id);
  EXPECT_EQ(uninstallTotalBytes(figma(), items, picked), 1020);
  EXPECT_EQ(pickedLeftovers(items, picked), std::vector<FindingItem>{items[1]});
  picked = initialPicks(items);
  EXPECT_EQ(pickedLeftovers(items, picked), items);
  EXPECT_EQ(uninstallTotalBytes(figma(), items, {}), 1000);
}

// Loading wins over the count, so the three leftovers already known stay hidden until it ends.
// After that 0 and 2 choose between the empty face and the list.
TEST(UninstallSheet, BlockStateButtonAndWarning) {
  EXPECT_EQ(leftoverBlock(true, 3), UninstallSheet::Face::Loading);
  EXPECT_EQ(leftoverBlock(false, 0), UninstallSheet::Face::NoLeftovers);
  EXPECT_EQ(leftoverBlock(false, 2), UninstallSheet::Face::List);
  EXPECT_EQ(runningWarningText(figma()), "Figma is open — it will be asked to quit first.");
  EXPECT_EQ(uninstallButtonTitle(false), "Move to Trash");
  EXPECT_EQ(uninstallButtonTitle(true), "Moving to Trash…");
  // Either flag on its own disables the button; both have to be false.
  EXPECT_FALSE(uninstallButtonEnabled(true, false));
  EXPECT_FALSE(uninstallButtonEnabled(false, true));
  EXPECT_TRUE(uninstallButtonEnabled(false, false));
}

// Failures are keyed by path. The application's own entry wins even though /A/first sorts ahead of
// it; without such an entry the smallest path decides, so /h/b is reported before /h/z. No
// failures give no line.
TEST(UninstallSheet, FailureLineAppFirstElseSmallestPath) {
  struct Case {
    const char* behaviour;
    std::map<std::string, std::string> failures;
    std::optional<QString> line;
  } cases[] = {
      {"none", {}, std::nullopt},
      {"the application's own",
       {{"/Applications/Figma.app", "Refused: protected"}, {"/A/first", "Busy"}},
       QString("Refused: protected")},
      {"smallest path", {{"/h/z", "Later"}, {"/h/b", "First"}}, QString("First")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(uninstallFailureLine(figma(), c.failures), c.line) << c.behaviour;
  }
}

// An unpicked leftover keeps its row and its place and loses only the tick, so the user can pick
// it again.
TEST(UninstallSheet, LeftoverRowsInListOrderTickedWhenPicked) {
  const auto items = leftovers();
  struct Case {
    const char* behaviour;
    std::set<std::string> picked;
    std::vector<bool> ticked;
  } cases[] = {
      {"every leftover picked", initialPicks(items), {true, true}},
      {"the first unpicked", {items[1].id}, {false, true}},
      {"nothing picked", {}, {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    const auto rows = leftoverRows(items, c.picked);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (LeftoverRow{QString::fromStdString(items[0].id), "Caches › Figma",
                                    "~/Library/Caches/Figma", bytesText(300), c.ticked[0]}));
    EXPECT_EQ(rows[1], (LeftoverRow{QString::fromStdString(items[1].id), "Prefs › figma.plist",
                                    "~/Library/Prefs/figma.plist", bytesText(20), c.ticked[1]}));
  }
  EXPECT_TRUE(leftoverRows({}, {}).empty());
}

}  // namespace
}  // namespace quillbay
