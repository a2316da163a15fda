/*
 * Checks the texts and states of one finding's row on the cleanup page, and of the item lines
 * under it. The functions take a finding, a recipe or an item and return plain values, so every
 * case builds its input, calls once and compares. What can be removed is kept apart from what is
 * kept: kept items are counted in the caption but add nothing to the size or to the selection
 * state. Running guards affect both the subtitle and the quit buttons.
 */
#include "Quillbay/views/cleanup/finding_row_rules.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/vocabulary/byte_format.h"
#include "tests/app/support/finding_builders.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

using test::findingOf;
using test::itemOf;
using test::recipeOf;

// Expected figures go through ByteFormat, so the size tests check how a figure is composed and
// don't repeat the unit formatting.
QString bytes(std::int64_t value) {
  return QString::fromStdString(ByteFormat::string(value));
}

TEST(FindingRow, SubtitleNamesEveryGuardElseWhatAndNote) {
  Finding blocked =
      findingOf(recipeOf("x"), {1},
                {RunningGuard::forBundleID("com.a", "A"), RunningGuard::forProcess("bproc", "B")});
  // This finding has guards as well as a note, so the first case can show that the note is left
  // out while something has to be quit.
  blocked.skippedNote = "2 skipped";
  Finding noted = findingOf(recipeOf("x"), {1});
  noted.skippedNote = "2 in use";
  struct Case {
    const char* behaviour;
    Finding finding;
    QString subtitle;
  } cases[] = {
      {"guards win over the note", blocked, "Quit A and B to clean this"},
      {"one guard", findingOf(recipeOf("x"), {1}, {RunningGuard::forBundleID("com.a", "A")}),
       "Quit A to clean this"},
      {"note after the recipe's what", noted, "What x is · 2 in use"},
      {"plain", findingOf(recipeOf("x"), {1}), "What x is"},
  };
  for (const auto& c : cases) EXPECT_EQ(findingSubtitle(c.finding), c.subtitle) << c.behaviour;
}

TEST(FindingRow, SizeBlock) {
  // There are kept items but nothing to remove, and this combination gives "All kept" in place of
  // a size.
  Finding allKept = findingOf(recipeOf("k"));
  allKept.kept = {itemOf("/k1", 1), itemOf("/k2", 2), itemOf("/k3", 3)};
  Finding oneKept = findingOf(recipeOf("m"), {1000, 2000});
  // The kept item's single byte stays out of the figure: 1000 + 2000 gives 3000, with "1 kept" in
  // the caption.
  oneKept.kept = {itemOf("/k1", 1)};
  Recipe upper = recipeOf("u");
  upper.sizeIsUpperBound = true;
  // The last case has neither items nor kept ones. It must not read as all kept, so it shows a
  // size of zero and "0 items".
  struct Case {
    const char* behaviour;
    Finding finding;
    FindingSizeBlock block;
  } cases[] = {
      {"no items, three kept", allKept, {true, "All kept", "3 kept"}},
      {"one item, singular", findingOf(recipeOf("o"), {5000}), {false, bytes(5000), "1 item"}},
      {"two items, one kept", oneKept, {false, bytes(3000), "2 items · 1 kept"}},
      {"upper bound", findingOf(upper, {4000}), {false, "up to " + bytes(4000), "1 item"}},
      {"nothing at all", findingOf(recipeOf("n")), {false, "0 KB", "0 items"}},
  };
  for (const auto& c : cases) {
    const FindingSizeBlock block = findingSizeBlock(c.finding);
    EXPECT_EQ(block.allKept, c.block.allKept) << c.behaviour;
    EXPECT_EQ(block.figure, c.block.figure) << c.behaviour;
    EXPECT_EQ(block.caption, c.block.caption) << c.behaviour;
  }
}

TEST(FindingRow, ThirdExplainerFollowsTheMethod) {
  // The order is fixed: why it is safe, what it costs, then how it is removed. The first two texts
  // come from the recipe, the third from the removal method.
  const auto trash =
      findingExplainers(recipeOf("t", RecipeCategory::files, Safety::review, RemovalMethod::trash));
  EXPECT_EQ(trash[0], (Explainer{"checkmark.shield", "Why it's safe", "Why t is safe",
                                 ExplainerTint::accent}));
  EXPECT_EQ(trash[1], (Explainer{"arrow.uturn.backward", "What it costs", "What t costs",
                                 ExplainerTint::secondary}));
  EXPECT_EQ(trash[2], (Explainer{"trash", "Moved to Trash", "You can put it back from the Trash.",
                                 ExplainerTint::secondary}));
  // A recipe built with the defaults is safe and deleted directly, so the text can speak of
  // caches.
  const auto deleted = findingExplainers(recipeOf("d"));
  EXPECT_EQ(deleted[2],
            (Explainer{"bolt", "Removed right away",
                       "Caches are deleted directly — moving them to the Trash would free nothing.",
                       ExplainerTint::secondary}));
  // Transcripts and model downloads are to be checked first: no cache, nothing rebuilds them.
  const auto gone = findingExplainers(
      recipeOf("ai.orphanSessions", RecipeCategory::ai, Safety::review, RemovalMethod::delete_));
  // The removal is as direct as in the case before; the review safety is what changes the wording.
  EXPECT_EQ(gone[2].text,
            "Deleted directly and for good — nothing rebuilds it, and moving it to the Trash "
            "would free nothing.");
}

TEST(FindingRow, QuitButtonsOnlyForBundleGuardsInOrder) {
  // The guards stand as B, Node, A and the buttons come out as B, A: their order is kept, not
  // sorted by name, and the process guard gets no button.
  const Finding finding =
      findingOf(recipeOf("x"), {1},
                {RunningGuard::forBundleID("com.b", "B"), RunningGuard::forProcess("node", "Node"),
                 RunningGuard::forBundleID("com.a", "A")});
  EXPECT_EQ(quitButtons(finding),
            (std::vector<QuitButton>{{"Quit B", "com.b"}, {"Quit A", "com.a"}}));
  EXPECT_TRUE(
      quitButtons(findingOf(recipeOf("x"), {1}, {RunningGuard::forProcess("n", "N")})).empty());
}

TEST(FindingRow, SixtyItemsListedThenOneMoreLine) {
  // At most 60 items are listed and the rest are counted in one line: 250 items give 60 and "and
  // 190 more". Exactly 60 leave nothing over, so the extra line is absent and doesn't say "and 0
  // more".
  struct Case {
    std::size_t items;
    std::size_t listed;
    std::optional<QString> more;
  } cases[] = {
      {0, 0, std::nullopt},
      {60, 60, std::nullopt},
      {61, 60, QString("and 1 more")},
      {250, 60, QString("and 190 more")},
  };
  for (const auto& c : cases) {
    const Finding finding = findingOf(recipeOf("x"), std::vector<std::int64_t>(c.items, 10));
    EXPECT_EQ(listedItemCount(finding), c.listed) << c.items;
    EXPECT_EQ(moreItemsText(finding), c.more) << c.items;
  }
}

TEST(FindingRow, SelectionStateAllNoneOrSome) {
  Finding finding = findingOf(recipeOf("x"), {1, 2});
  finding.kept = {itemOf("/kept", 9)};
  const std::string a = finding.items[0].id;
  const std::string b = finding.items[1].id;
  // The state has three values: false for none, true for all and empty for some. Only removable
  // items count, so "/kept" neither completes a selection nor starts one.
  struct Case {
    std::set<std::string> selected;
    std::optional<bool> state;
  } cases[] = {
      {{}, false}, {{a}, std::nullopt}, {{a, b}, true}, {{a, b, "/kept"}, true}, {{"/kept"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(selectionState(finding, c.selected), c.state);
  // A finding without items reads as unselected, although "all of none" could also pass for true.
  EXPECT_EQ(selectionState(findingOf(recipeOf("e")), {"/anything"}), false);
}

TEST(FindingRow, WhyOnlyForTheAICategory) {
  // For an AI finding the answer is the recipe's id; other categories give nothing.
  EXPECT_EQ(whyRecipe(findingOf(recipeOf("ai.caches", RecipeCategory::ai))), "ai.caches");
  EXPECT_EQ(whyRecipe(findingOf(recipeOf("xcode.derived", RecipeCategory::developer))),
            std::nullopt);
}

TEST(ItemRow, TextsFollowWhatTheItemCarries) {
  test::ScopedEnv zone("TZ", "UTC");
  const Date now = parseIso8601("2026-06-10T12:00:00Z").value();
  // The row shows the shortened detail text, not the path itself.
  const FindingItem full =
      FindingItem::make(std::nullopt, std::filesystem::path("/h/.cache/x"), "x", "~/.cache/x",
                        2'500'000, now - std::chrono::hours(2));
  const FindingItem bare =
      FindingItem::make(std::nullopt, std::nullopt, "image", std::nullopt, 0, std::nullopt, "sha");
  // A date 48 hours ahead is not clamped to now; it reads "in 2 days". Its single byte shows as "1
  // KB", whereas a size of zero shows as "0 KB".
  const FindingItem future = FindingItem::make(std::nullopt, std::filesystem::path("/f"), "f",
                                               std::nullopt, 1, now + std::chrono::hours(48));
  struct Case {
    const char* behaviour;
    FindingItem item;
    // The final flag is true for the two items that have a path and false for the one without.
    ItemRowTexts texts;
  } cases[] = {
      {"everything",
       full,
       {"x", QString("~/.cache/x"), QString("2 hours ago"),
        QString::fromStdString(ByteFormat::string(2'500'000)), true}},
      {"no location, detail or date; zero size", bare, {"image", {}, {}, "0 KB", false}},
      {"future date keeps the formatter's wording",
       future,
       {"f", {}, QString("in 2 days"), "1 KB", true}},
  };
  for (const auto& c : cases) EXPECT_EQ(itemRowTexts(c.item, now), c.texts) << c.behaviour;
}

}  // namespace
}  // namespace quillbay
