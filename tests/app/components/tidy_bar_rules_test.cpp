/*
 * Tests the rules of the tidy bar: what the ticked item ids add up to, when the review button is
 * enabled, and which ids the safe-only choice ticks. One shared list of findings mixes safety
 * levels, a running-app guard and a zero size, so each rule meets both items it counts and items
 * it skips.
 */
#include "Quillbay/views/components/tidy_bar_rules.h"

#include <gtest/gtest.h>

#include "tests/app/support/finding_builders.h"

namespace quillbay {

namespace {

using test::findingOf;
using test::recipeOf;

// Two safe actionable findings, a review one, a blocked safe one and an unmeasured one.
std::vector<Finding> findings() {
  // Item ids come out as "/name/index", so the sizes {100, 200} of "a" become "/a/0" and "/a/1".
  // The tests below spell these ids out, so renaming a recipe or reordering its sizes changes
  // their results.
  return {
      findingOf(recipeOf("a"), {100, 200}),
      findingOf(recipeOf("b", RecipeCategory::ai), {1000}),
      findingOf(recipeOf("r", RecipeCategory::developer, Safety::review), {50}),
      findingOf(recipeOf("blocked"), {7000}, {RunningGuard::forBundleID("com.x", "X")}),
      findingOf(recipeOf("zero"), {0}),
  };
}

TEST(TidyBar, BytesAndGroupsCountActionableFindingsOnly) {
  const auto list = findings();
  // Groups are findings with at least one ticked item, not items: both items of "a" make 300 bytes
  // in 1 group, while "/a/1" and "/b/0" make 200 + 1000 in 2. Review findings count too, hence the
  // 50 bytes of "/r/0".
  struct Case {
    const char* behaviour;
    std::set<std::string> selected;
    std::int64_t bytes;
    std::size_t groups;
    QString line;
  } cases[] = {
      {"nothing ticked", {}, 0, 0, "selected in 0 groups"},
      {"one finding", {"/a/0", "/a/1"}, 300, 1, "selected in 1 group"},
      {"two findings", {"/a/1", "/b/0"}, 1200, 2, "selected in 2 groups"},
      {"blocked ticks count for nothing", {"/blocked/0"}, 0, 0, "selected in 0 groups"},
      {"unknown ids count for nothing", {"/gone/0", "/r/0"}, 50, 1, "selected in 1 group"},
      {"a zero-byte item still makes a group", {"/zero/0"}, 0, 1, "selected in 1 group"},
  };
  for (const auto& c : cases) {
    const std::int64_t bytes = selectedBytes(list, c.selected);
    const std::size_t groups = selectedGroupCount(list, c.selected);
    EXPECT_EQ(bytes, c.bytes) << c.behaviour;
    EXPECT_EQ(groups, c.groups) << c.behaviour;
    EXPECT_EQ(selectedGroupsText(groups), c.line) << c.behaviour;
  }
}

TEST(TidyBar, ReviewNeedsBytesAndNoRunningClean) {
  const Date t = parseIso8601("2026-06-10T12:00:00Z").value();
  EXPECT_FALSE(reviewTidyEnabled(0, Phase::idle()));
  EXPECT_TRUE(reviewTidyEnabled(10, Phase::idle()));
  // A finished clean does not block the next review; a running one does, even with bytes selected.
  EXPECT_TRUE(reviewTidyEnabled(10, Phase::done(t)));
  EXPECT_FALSE(reviewTidyEnabled(10, Phase::running(0.5, "Starting")));
}

TEST(TidyBar, SafeOnlyTicksEveryActionableSafeItem) {
  // The review item and the guarded one are left out, but the zero-byte item is ticked because
  // size plays no part here.
  EXPECT_EQ(safeOnlySelection(findings()),
            (std::set<std::string>{"/a/0", "/a/1", "/b/0", "/zero/0"}));
  const std::vector<Finding> reviewOnly{
      findingOf(recipeOf("r", RecipeCategory::developer, Safety::review), {50})};
  EXPECT_TRUE(safeOnlySelection(reviewOnly).empty());
}

}  // namespace

}  // namespace quillbay
