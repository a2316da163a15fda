/*
 * Checks the functions that turn a list of findings, a safety filter and a scan phase into what
 * the cleanup page shows. The filter is applied first; what passes is split into sections by
 * category and a block of unmeasured findings, and cleanupRows lays both out as one flat list with
 * gaps. The section functions answer with positions in the list they were given, so the tests
 * translate these back into recipe ids before comparing. The page's face, subtitle and progress
 * depend on the phase and, for the face, on whether there are findings.
 */
#include "Quillbay/views/cleanup/cleanup_rules.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/app/support/finding_builders.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

using test::findingOf;
using test::recipeOf;
using Ids = std::vector<std::string>;

// The rows are positions in findings, read without a bounds check, so pass the very list the rows
// were computed from; the same rows over a reordered list would name other recipes.
Ids idsOf(const std::vector<Finding>& findings, const std::vector<std::size_t>& rows) {
  Ids out;
  for (std::size_t i : rows) out.push_back(findings[i].id());
  return out;
}

// A model list mixing categories, safeties, equal sizes and unmeasured recipes.
std::vector<Finding> modelFindings() {
  using C = RecipeCategory;
  // A recipe built without a safety counts as safe. A finding's size is the sum of its items, so
  // dev.tieB with 200 + 100 ties with dev.tieA at 300. The two entries with a reason and no sizes
  // are the unmeasured ones.
  return {
      findingOf(recipeOf("dev.small", C::developer), {100}),
      findingOf(recipeOf("ai.review", C::ai, Safety::review), {500}),
      findingOf(recipeOf("dev.tieA", C::developer), {300}),
      findingOf(recipeOf("dev.gone", C::developer, Safety::review), {}, {}, "Docker isn't running"),
      findingOf(recipeOf("dev.tieB", C::developer, Safety::review), {200, 100}),
      findingOf(recipeOf("files.big", C::files), {900}),
      findingOf(recipeOf("ai.gone", C::ai), {}, {}, "Ollama isn't installed"),
      findingOf(recipeOf("dev.big", C::developer), {1000}),
  };
}

TEST(CleanupSections, FilterKeepsModelOrderAndAppliesEverywhere) {
  const auto findings = modelFindings();
  struct Case {
    std::optional<Safety> filter;
    Ids visible;
    Ids notMeasured;
  } cases[] = {
      {std::nullopt,
       {"dev.small", "ai.review", "dev.tieA", "dev.gone", "dev.tieB", "files.big", "ai.gone",
        "dev.big"},
       {"dev.gone", "ai.gone"}},
      {Safety::safe, {"dev.small", "dev.tieA", "files.big", "ai.gone", "dev.big"}, {"ai.gone"}},
      {Safety::review, {"ai.review", "dev.gone", "dev.tieB"}, {"dev.gone"}},
  };
  // The unmeasured are a subset of the visible: under the safe filter five findings pass, and of
  // those ai.gone alone has no measure.
  for (const auto& c : cases) {
    EXPECT_EQ(idsOf(findings, visibleFindings(findings, c.filter)), c.visible);
    EXPECT_EQ(idsOf(findings, notMeasuredFindings(findings, c.filter)), c.notMeasured);
  }
}

// Simulators and Xcode can find nothing on Linux: no "Not measured" line for them, and a
// row only while one found something after all.
TEST(CleanupSections, RecipesThatFindNothingHereShowOnlyWhatTheyFound) {
  using C = RecipeCategory;
  // dev.gone shares its category with the others and fails to measure just as the simulators do,
  // yet it keeps its row. So hiding goes by the recipe, not by the category or the failure.
  // xcode.archives stays visible because it holds 400 bytes.
  const std::vector<Finding> findings = {
      findingOf(recipeOf("sim.unavailable", C::developer), {}, {}, "Xcode isn't installed."),
      findingOf(recipeOf("sim.data", C::developer, Safety::review), {}, {},
                "Xcode isn't installed."),
      findingOf(recipeOf("xcode.derived", C::developer), {}),
      findingOf(recipeOf("xcode.archives", C::developer, Safety::review), {400}),
      findingOf(recipeOf("dev.gone", C::developer), {}, {}, "Docker isn't running"),
  };
  EXPECT_EQ(idsOf(findings, visibleFindings(findings, std::nullopt)),
            (Ids{"xcode.archives", "dev.gone"}));
  // xcode.archives was measured, so it is visible without being listed here.
  EXPECT_EQ(idsOf(findings, notMeasuredFindings(findings, std::nullopt)), Ids{"dev.gone"});
}

TEST(CleanupSections, LargestFirstStableOnTiesWithoutUnmeasured) {
  const auto findings = modelFindings();
  // dev.tieA (300) comes before dev.tieB (300) in the model, so it stays first.
  EXPECT_EQ(idsOf(findings, sectionFindings(findings, std::nullopt, RecipeCategory::developer)),
            (Ids{"dev.big", "dev.tieA", "dev.tieB", "dev.small"}));
  // Reversed model order flips the tie and nothing else.
  std::vector<Finding> reversed(findings.rbegin(), findings.rend());
  EXPECT_EQ(idsOf(reversed, sectionFindings(reversed, std::nullopt, RecipeCategory::developer)),
            (Ids{"dev.big", "dev.tieB", "dev.tieA", "dev.small"}));
  // The filter drops ai.review and the missing measure drops ai.gone, so nothing is left of the
  // category.
  EXPECT_EQ(idsOf(findings, sectionFindings(findings, Safety::safe, RecipeCategory::ai)), Ids{});
}

TEST(CleanupSections, EmptyCategoriesGiveNoSection) {
  const auto findings = modelFindings();
  // A section needs at least one measured finding that passes the filter. Under review, files.big
  // is filtered out and takes its section with it, while Developer stays because of dev.tieB;
  // dev.gone alone would not keep it.
  struct Case {
    std::optional<Safety> filter;
    std::vector<QString> titles;
  } cases[] = {
      {std::nullopt, {"AI & agents", "Developer", "Files & Trash"}},
      // ai.gone is safe but unmeasured: the AI section disappears.
      {Safety::safe, {"Developer", "Files & Trash"}},
      {Safety::review, {"AI & agents", "Developer"}},
  };
  for (const auto& c : cases) {
    std::vector<QString> titles;
    for (const auto& section : cleanupSections(findings, c.filter)) titles.push_back(section.title);
    EXPECT_EQ(titles, c.titles);
  }
  // The shared list has no finding in the apps category, so its title is checked with a list of
  // its own.
  std::vector<Finding> apps{findingOf(recipeOf("apps.x", RecipeCategory::apps), {1})};
  const auto sections = cleanupSections(apps, std::nullopt);
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].title, "App leftovers & caches");
  EXPECT_EQ(sections[0].category, RecipeCategory::apps);
}

// Both recipes are safe by default, so the review filter leaves neither a section nor an
// unmeasured block.
TEST(CleanupSections, CheckFirstWithOnlySafeFindingsShowsNothing) {
  std::vector<Finding> findings{findingOf(recipeOf("a"), {5}), findingOf(recipeOf("b"), {6})};
  EXPECT_TRUE(cleanupSections(findings, Safety::review).empty());
  EXPECT_TRUE(notMeasuredFindings(findings, Safety::review).empty());
}

TEST(CleanupPage, StateFindingsFirstThenRunningThenFirstRun) {
  const Date t = parseIso8601("2026-06-10T12:00:00Z").value();
  // Findings outrank the phase: with some to show, a running scan still gives the list. Without
  // any, a finished scan gives the same first-run face as one that never ran.
  struct Case {
    bool hasFindings;
    Phase phase;
    CleanupPage::Face state;
  } cases[] = {
      {true, Phase::running(0.5, "Looking for caches"), CleanupPage::Face::List},
      {true, Phase::idle(), CleanupPage::Face::List},
      {false, Phase::running(std::nullopt, "Looking for caches"), CleanupPage::Face::Progress},
      {false, Phase::done(t), CleanupPage::Face::FirstRun},
      {false, Phase::idle(), CleanupPage::Face::FirstRun},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanupPageState(c.hasFindings, c.phase), c.state);
}

TEST(CleanupPage, SubtitleNamesTheMeasureOnlyAfterAFinishedScan) {
  // The zone is fixed before any date is formatted, so the expected wording doesn't depend on the
  // machine's own zone.
  test::ScopedEnv zone("TZ", "UTC");
  const Date now = parseIso8601("2026-06-10T12:00:00Z").value();
  // The current time is passed in, which makes the age exactly five minutes.
  EXPECT_EQ(cleanupSubtitle(Phase::done(now - std::chrono::minutes(5)), now),
            "Measured 5 minutes ago · sizes are what each item really takes on disk");
  EXPECT_EQ(cleanupSubtitle(Phase::running(0.2, "Looking for caches"), now),
            "Sizes are real disk usage, not file lengths");
  EXPECT_EQ(cleanupSubtitle(Phase::idle(), now), "Sizes are real disk usage, not file lengths");
}

TEST(CleanupPage, FirstRunMessageAndProgressValue) {
  EXPECT_EQ(cleanupFirstRunMessage(41),
            "Quillbay checks 41 places where the system, apps, developer tools and AI agents "
            "leave data that rebuilds itself — and explains each one before you decide.");
  // A running phase without a fraction reads 0, the same as an idle one; a known fraction comes
  // through unchanged.
  EXPECT_EQ(cleanupProgressValue(Phase::running(std::nullopt, "x")), 0.0);
  EXPECT_EQ(cleanupProgressValue(Phase::running(0.25, "x")), 0.25);
  EXPECT_EQ(cleanupProgressValue(Phase::idle()), 0.0);
}

TEST(CleanupRows, CaptionsFindingsAndTheNotMeasuredBlockWithTheirGaps) {
  using C = RecipeCategory;
  using K = CleanupPage::RowKind;
  // The two measured findings are safe and the unmeasured one is review, so the review filter
  // leaves the unmeasured block with no section above it.
  const std::vector<Finding> findings = {
      findingOf(recipeOf("dev.a", C::developer), {100}),
      findingOf(recipeOf("dev.b", C::developer), {300}),
      findingOf(recipeOf("gone", C::apps, Safety::review), {}, {}, "Docker isn't running"),
  };
  // The last number in a row is the gap above it: 26 before a block's caption, 10 between a
  // caption and its first finding, 8 between findings, and 6 under the "Not measured" title. dev.b
  // with 300 bytes comes before dev.a with 100, so dev.b gets the 10 and dev.a the 8. With no
  // findings there are no rows, not even a caption.
  struct Case {
    const char* behaviour;
    std::vector<Finding> findings;
    std::optional<Safety> filter;
    std::vector<CleanupRow> rows;
  } cases[] = {
      {"nothing found", {}, std::nullopt, {}},
      {"a section, largest first, then the unmeasured",
       findings,
       std::nullopt,
       {{K::Section, "Developer", "", "", "", 26},
        {K::Finding, "Title of dev.b", "dev.b", "symbol.dev.b", "", 10},
        {K::Finding, "Title of dev.a", "dev.a", "symbol.dev.a", "", 8},
        {K::NotMeasuredTitle, "Not measured", "", "", "", 26},
        {K::NotMeasured, "Title of gone", "gone", "symbol.gone", "Docker isn't running", 6}}},
      {"only the unmeasured pass the filter",
       findings,
       Safety::review,
       {{K::NotMeasuredTitle, "Not measured", "", "", "", 26},
        {K::NotMeasured, "Title of gone", "gone", "symbol.gone", "Docker isn't running", 6}}},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanupRows(c.findings, c.filter), c.rows) << c.behaviour;
}

TEST(CleanupFilterChoices, ThreeChoicesTheCurrentOneChosen) {
  struct Case {
    std::optional<Safety> current;
    std::vector<bool> chosen;
  } cases[] = {{std::nullopt, {true, false, false}},
               {Safety::safe, {false, true, false}},
               {Safety::review, {false, false, true}}};
  for (const auto& c : cases) {
    const auto choices = cleanupFilterChoices(c.current);
    // The checks below index the choices directly, so a wrong count must stop the test here.
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0].title, "All");
    EXPECT_EQ(choices[0].filter, std::nullopt);
    EXPECT_EQ(choices[1].title, "Safe");
    EXPECT_EQ(choices[1].filter, Safety::safe);
    EXPECT_EQ(choices[2].title, "Check first");
    EXPECT_EQ(choices[2].filter, Safety::review);
    // Comparing the whole list proves that exactly one choice is marked, not merely that the right
    // one is.
    std::vector<bool> chosen;
    for (const auto& choice : choices) chosen.push_back(choice.chosen);
    EXPECT_EQ(chosen, c.chosen);
  }
}

}  // namespace
}  // namespace quillbay
