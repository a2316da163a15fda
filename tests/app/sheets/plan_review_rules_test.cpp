/*
 * Checks the rules that turn a reconciled clean plan into what its review shows: rows, starting
 * ticks, total, approve state, rows left alone, age and title. The rules are called as plain
 * functions with the plan, the ticks and the current time passed in, so no model or window is
 * needed. Three of the tests share one fixture of three items in two selections, one safe and one
 * to review, and compare whole rows or sets with it.
 */
#include "Quillbay/views/sheets/plan_review_rules.h"

#include <gtest/gtest.h>

#include <chrono>

#include "Quillbay/views/view_text.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;
using Ids = std::set<std::string>;

// The "now" handed to the age rules, so the expected ages don't depend on the real clock.
const Date kPlanNow = parseIso8601("2026-06-10T12:00:00Z").value();

// The id doubles as the path, so the id and path columns of an expected row hold the same text.
FindingItem item(const std::string& id, std::int64_t bytes) {
  return FindingItem::make(id, std::filesystem::path(id), "label of " + id, std::nullopt, bytes);
}

CleanSelection selection(const std::string& recipe, Safety safety, std::vector<FindingItem> items) {
  CleanSelection s;
  s.recipe.id = recipe;
  s.recipe.safety = safety;
  s.items = std::move(items);
  return s;
}

// With sizes of 3000, 2000 and 500 each mix of ticks has its own sum, so a wrongly counted row
// can't go unnoticed.
CleanPlan::Reconciled reconciled() {
  CleanPlan::Reconciled r;
  r.selections = {selection("ai.caches", Safety::safe, {item("/c/1", 3000), item("/c/2", 2000)}),
                  selection("ai.transcripts", Safety::review, {item("/t/1", 500)})};
  return r;
}

// Rows come out selection by selection, with the items in their own order, and each carries the id
// of its selection's recipe.
TEST(PlanReview, RowsFollowTheSelectionsAndStartWithSafeOnesTicked) {
  const CleanPlan::Reconciled r = reconciled();
  std::vector<std::pair<std::string, std::string>> rows;
  for (const PlanRow& row : planRows(r)) rows.emplace_back(row.item.id, row.recipe);
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{
                      {"/c/1", "ai.caches"}, {"/c/2", "ai.caches"}, {"/t/1", "ai.transcripts"}}));
  // The starting ticks follow the recipe's safety: /t/1 belongs to a review recipe, so the user
  // has to tick it.
  EXPECT_EQ(initialPlanTicks(r), (Ids{"/c/1", "/c/2"}));

  const auto safety = recipeSafety(r);
  EXPECT_EQ(planChipKind(safety, "ai.caches").toStdString(), "safe");
  EXPECT_EQ(planChipKind(safety, "ai.transcripts").toStdString(), "checkFirst");
  // A recipe that is missing from the safety map gets the cautious chip, not the safe one.
  EXPECT_EQ(planChipKind(safety, "ai.unknown").toStdString(), "checkFirst");
}

TEST(PlanReview, ItemRowsCarryChipAttributionSizePathAndTick) {
  const CleanPlan::Reconciled r = reconciled();
  const auto attribution = [](const PlanRow& row) {
    return QString::fromStdString("made by " + row.recipe);
  };
  struct Case {
    const char* behaviour;
    Ids ticked;
    // One expected tick for each row, in row order: the two ai.caches rows, then the transcript.
    std::vector<bool> rowTicks;
  } cases[] = {
      {"the safe rows ticked", {"/c/1", "/c/2"}, {true, true, false}},
      {"nothing ticked", {}, {false, false, false}},
      {"a tick that names no row", {"/gone"}, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    const auto rows = planItemRows(r, c.ticked, attribution);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (PlanItemRow{"/c/1", "label of /c/1", "safe", "made by ai.caches",
                                    bytesText(3000), "/c/1", c.rowTicks[0]}));
    EXPECT_EQ(rows[1], (PlanItemRow{"/c/2", "label of /c/2", "safe", "made by ai.caches",
                                    bytesText(2000), "/c/2", c.rowTicks[1]}));
    EXPECT_EQ(rows[2], (PlanItemRow{"/t/1", "label of /t/1", "checkFirst", "made by ai.transcripts",
                                    bytesText(500), "/t/1", c.rowTicks[2]}));
  }
  // Ticks create no rows: without selections the result is empty although /c/1 is ticked.
  EXPECT_TRUE(planItemRows({}, {"/c/1"}, attribution).empty());
}

// The total looks the ticks up among the plan's rows, while the button rule sees the tick set
// alone. That is why /elsewhere adds 0 bytes but still enables the button.
TEST(PlanReview, TotalCountsTickedRowsAndTheButtonAnyTick) {
  const CleanPlan::Reconciled r = reconciled();
  struct Case {
    const char* behaviour;
    Ids ticked;
    std::int64_t total;
    bool enabled;
  } cases[] = {
      {"safe rows", {"/c/1", "/c/2"}, 5000, true},
      {"every row unticked", {}, 0, false},
      {"one row ticked again", {"/t/1"}, 500, true},
      {"an id that matches no row adds nothing but still enables", {"/elsewhere"}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    EXPECT_EQ(planTotal(r, c.ticked), c.total);
    EXPECT_EQ(planApproveEnabled(c.ticked), c.enabled);
  }
  EXPECT_EQ(planTotal(CleanPlan::Reconciled{}, Ids{"/c/1"}), 0);
  // The toggle returns a new set: an id that is present is taken out, an absent one is put in.
  EXPECT_EQ(togglePlanTick(Ids{"/c/1"}, "/c/1"), Ids{});
  EXPECT_EQ(togglePlanTick(Ids{}, "/c/1"), Ids{"/c/1"});
}

TEST(PlanReview, LeftAloneRowsByIdWithThePlannedLabel) {
  CleanPlan plan;
  // Two planned items share one id with different labels; the first one's label is the one
  // expected below.
  plan.items = {{"/z/kept", "ai.caches", "First label", "/z/kept", 1, std::nullopt},
                {"/z/kept", "ai.caches", "Second label", "/z/kept", 1, std::nullopt}};
  CleanPlan::Reconciled r;
  // Listed out of order, so the expected result also proves the sort by id.
  r.skipped = {{"/z/kept", "Changed since the plan was made"},
               {"/b/gone/", "No longer there"},
               {"docker:abc", "Docker isn't running"},
               {"/a/x", "In use"}};
  const std::vector<LeftAloneRow> rows = leftAloneRows(plan, r);
  // Ids compare as plain text, so "/" sorts ahead of the "d" of docker. An id that isn't in the
  // plan is labelled with its last path part, /b/gone/ giving "gone" despite the trailing slash,
  // and one without a slash keeps its whole text.
  EXPECT_EQ(rows, (std::vector<LeftAloneRow>{
                      {"/a/x", "x", "In use"},
                      {"/b/gone/", "gone", "No longer there"},
                      {"/z/kept", "First label", "Changed since the plan was made"},
                      {"docker:abc", "docker:abc", "Docker isn't running"},
                  }));
  EXPECT_TRUE(leftAloneRows(plan, CleanPlan::Reconciled{}).empty());
}

// The switch is at exactly 60 seconds: 59 still reads as just now, 60 as one minute. A creation
// time 30 seconds ahead of the clock also reads as just now, not as a negative age.
TEST(PlanReview, AgeIsJustNowForAMinuteThenRelativeInCapitals) {
  test::ScopedEnv zone("TZ", "UTC");
  struct Case {
    const char* behaviour;
    Date created;
    const char* age;
  } cases[] = {
      {"59 s", kPlanNow - seconds(59), "JUST NOW"},
      {"60 s", kPlanNow - seconds(60), "1 MINUTE AGO"},
      {"five minutes", kPlanNow - minutes(5), "5 MINUTES AGO"},
      {"ahead of the clock", kPlanNow + seconds(30), "JUST NOW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    EXPECT_EQ(planAgeText(c.created, kPlanNow).toStdString(), c.age);
  }

  CleanPlan plan;
  plan.id = "0a1b2c3d";
  plan.created = kPlanNow - seconds(10);
  // The title puts the plan's id in capitals too, so 0a1b2c3d becomes 0A1B2C3D.
  EXPECT_EQ(planSectionTitle(plan, kPlanNow).toStdString(), "PLAN 0A1B2C3D · MADE JUST NOW");
}

TEST(PlanReview, LoadingTextNamesThePlan) {
  EXPECT_EQ(planLoadingText("0a1b2c3d").toStdString(),
            "Checking plan 0a1b2c3d against your computer right now…");
  EXPECT_EQ(planLoadingText(std::nullopt).toStdString(),
            "Checking plan  against your computer right now…");
}

}  // namespace
}  // namespace quillbay
