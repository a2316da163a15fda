/*
 * Builds small plans and fresh findings in memory and checks how they are paired by item id, then
 * by date and size. The first tests drive reconcile(), which sorts items into selections, skipped
 * (one reason per id) and notInPlan. The later ones drive recheckPlan(), which also takes the
 * approved ids and lists the paths to keep, and holdToReviewed(), which narrows that result in
 * place. Planned and fresh items get different paths and labels, so a comparison shows which side
 * a selected item came from.
 */
#include "core/clean/plan_reconciliation.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/clean/plan_recheck.h"

namespace quillbay {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Compared word for word, so new wording in the code under test has to be repeated here. This text
// covers a moved date or a replaced entry; a moved size gets its own sentence with both figures.
const std::string kChanged = "Changed since the preview — run a new preview";
const std::string kGone = "Not found as planned any more (already gone, now in use, or kept)";

// A fixed instant rather than the clock, so offsets such as 999ms and 1s land on the same side of
// the limit in every run.
Date base() {
  return parseIso8601("2026-01-01T00:00:00Z").value();
}

Recipe recipeNamed(std::string id) {
  Recipe r;
  r.id = std::move(id);
  r.title = "Title of " + r.id;
  return r;
}

// Without a date an item is judged by size alone, so tests about other things can leave it out.
// item("a", 10) sits at /fresh/a, the form the keep sets further down rely on.
FindingItem item(const std::string& id, std::int64_t bytes,
                 std::optional<Date> modified = std::nullopt) {
  return FindingItem::make(id, fs::path("/fresh") / id, "fresh " + id, std::nullopt, bytes,
                           modified);
}

CleanPlan::Item planned(const std::string& id, const std::string& recipeId, std::int64_t bytes,
                        std::optional<Date> modified = std::nullopt) {
  return {id, recipeId, "planned " + id, "/planned/" + id, bytes, modified};
}

// The recipe list and the recipe id inside each item are set independently; nothing here makes
// them agree.
CleanPlan plan(std::vector<std::string> recipes, std::vector<CleanPlan::Item> items) {
  CleanPlan p;
  p.id = "0a1b2c3d";
  p.created = base();
  p.recipes = std::move(recipes);
  p.items = std::move(items);
  return p;
}

// One planned item against its fresh self: selected (no reason) or set aside with a reason.
TEST(PlanReconciliation, DateAndSizeChecks) {
  struct Case {
    const char* name;
    std::int64_t plannedBytes;
    std::optional<Date> plannedDate;
    std::int64_t freshBytes;
    std::optional<Date> freshDate;
    std::optional<std::string> reason;  // none: selected
  };
  const Date d = base();
  // A date may move by less than one second either way. A size may move by up to and including
  // 1,000,000 bytes or 1 % of the planned size, whichever is larger: at 300,000,000 the limit is
  // 3,000,000, so 303,000,000 passes and 303,000,001 does not. At 99,999,999 the fixed limit
  // applies and a growth of 1,000,001 is set aside; 1 % of the fresh 101,000,000 would have let it
  // through.
  const std::vector<Case> cases = {
      {"same", 5'000, d, 5'000, d, std::nullopt},
      {"date 0.5 s later", 5'000, d, 5'000, d + 500ms, std::nullopt},
      {"date 0.999 s earlier", 5'000, d, 5'000, d - 999ms, std::nullopt},
      {"date 1.0 s later", 5'000, d, 5'000, d + 1s, kChanged},
      {"date 1.0 s earlier", 5'000, d, 5'000, d - 1s, kChanged},
      {"no planned date: size only", 5'000, std::nullopt, 5'000, d + 3600s, std::nullopt},
      {"no fresh date: size only", 5'000, d, 5'000, std::nullopt, std::nullopt},
      {"no planned date, size moved", 50'000'000, std::nullopt, 52'000'000, d,
       "Size changed since the preview (50 MB → 52 MB)"},
      {"50 MB + exactly 1,000,000", 50'000'000, d, 51'000'000, d, std::nullopt},
      {"50 MB + 1,000,001", 50'000'000, d, 51'000'001, d,
       "Size changed since the preview (50 MB → 51 MB)"},
      {"50 MB − 1,000,001", 50'000'000, d, 48'999'999, d,
       "Size changed since the preview (50 MB → 49 MB)"},
      {"300 MB + 3,000,000", 300'000'000, d, 303'000'000, d, std::nullopt},
      {"300 MB + 3,000,001", 300'000'000, d, 303'000'001, d,
       "Size changed since the preview (300 MB → 303 MB)"},
      {"300 MB − 3,000,001", 300'000'000, d, 296'999'999, d,
       "Size changed since the preview (300 MB → 297 MB)"},
      {"just below 100 MB uses 1,000,000", 99'999'999, d, 101'000'000, d,
       "Size changed since the preview (100 MB → 101 MB)"},
      {"200 MB uses 1 %", 200'000'000, d, 202'000'000, d, std::nullopt},
      {"0 and 0", 0, d, 0, d, std::nullopt},
      {"0 then 2 MB", 0, d, 2'000'000, d, "Size changed since the preview (0 KB → 2 MB)"},
      {"date reason before size reason", 1'000, d, 90'000'000, d + 2s, kChanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CleanPlan p = plan({"r"}, {planned("x", "r", c.plannedBytes, c.plannedDate)});
    FindingItem fresh = item("x", c.freshBytes, c.freshDate);
    auto result = p.reconcile({Finding(recipeNamed("r"), {fresh})});
    EXPECT_TRUE(result.notInPlan.empty());
    if (c.reason) {
      EXPECT_TRUE(result.selections.empty());
      // The extra parentheses are needed: the comma between the template arguments would otherwise
      // split the macro's argument.
      EXPECT_EQ(result.skipped, (std::map<std::string, std::string>{{"x", *c.reason}}));
    } else {
      EXPECT_TRUE(result.skipped.empty());
      // On failure ASSERT leaves the test body, which avoids indexing an empty vector but also
      // skips the remaining rows.
      ASSERT_EQ(result.selections.size(), 1u);
      EXPECT_EQ(result.selections[0].items, std::vector<FindingItem>{fresh});
    }
  }
}

TEST(PlanReconciliation, SelectsTheFreshItemsAndRecipeNeverThePlannedOnes) {
  // A plan file can say anything about paths; only the fresh scan's item is ever selected.
  CleanPlan p = plan({"r"}, {{"x", "elsewhere", "old label", "/etc/passwd", 1'000, base()}});
  // The planned item names recipe "elsewhere", yet it pairs with x found under r, because the id
  // alone decides. The drift of 200 bytes and 200 ms stays within the limits, so x is selected.
  FindingItem fresh = FindingItem::make("x", fs::path("/home/u/.cache/x"), "new label", "detail",
                                        1'200, base() + 200ms, "token");
  Recipe freshRecipe = recipeNamed("r");
  freshRecipe.method = RemovalMethod::trash;
  auto result = p.reconcile({Finding(freshRecipe, {fresh})});
  ASSERT_EQ(result.selections.size(), 1u);
  EXPECT_EQ(result.selections[0].recipe.id, "r");
  EXPECT_EQ(result.selections[0].recipe.title, "Title of r");
  EXPECT_EQ(result.selections[0].recipe.method, RemovalMethod::trash);
  EXPECT_EQ(result.selections[0].items, std::vector<FindingItem>{fresh});
  EXPECT_TRUE(result.skipped.empty());
}

TEST(PlanReconciliation, BlockingGuardsSetAsideOnlyItemsThatPassedTheChecks) {
  CleanPlan p = plan({"editor"}, {planned("a", "editor", 10), planned("b", "editor", 20),
                                  planned("c", "editor", 30, base())});
  // Date and size come before the guards: a and b pass and then take the guard reason, while c is
  // 5 s late and keeps its date reason. The new item goes to notInPlan even though its recipe is
  // blocked.
  Finding blocked(recipeNamed("editor"),
                  {item("a", 10), item("b", 20), item("c", 30, base() + 5s), item("new", 40)},
                  {RunningGuard::forBundleID("com.microsoft.VSCode", "VS Code"),
                   RunningGuard::forProcess("Cursor", "Cursor")});
  auto result = p.reconcile({blocked});
  EXPECT_TRUE(result.selections.empty());
  const std::string open = "VS Code, Cursor is open — close it first";
  EXPECT_EQ(result.skipped,
            (std::map<std::string, std::string>{{"a", open}, {"b", open}, {"c", kChanged}}));
  EXPECT_EQ(result.notInPlan, std::vector<FindingItem>{item("new", 40)});
}

TEST(PlanReconciliation, PlannedItemsNotFoundAsPlanned) {
  CleanPlan p = plan({"r"}, {planned("gone", "r", 10), planned("kept now", "r", 10),
                             planned("other recipe", "r", 10), planned("stays", "r", 10)});
  // Three misses share one reason: "gone" is absent, "kept now" is in the separate list passed
  // last rather than among the found items, and "other recipe" turns up only under a recipe the
  // plan lacks.
  Finding fresh(recipeNamed("r"), {item("stays", 10)}, {}, std::nullopt, std::nullopt,
                {item("kept now", 10)});
  // Found, but under a recipe the plan does not name: ignored entirely.
  Finding unrelated(recipeNamed("elsewhere"), {item("other recipe", 10), item("unrelated", 5)});
  auto result = p.reconcile({fresh, unrelated});
  EXPECT_EQ(result.skipped, (std::map<std::string, std::string>{
                                {"gone", kGone}, {"kept now", kGone}, {"other recipe", kGone}}));
  ASSERT_EQ(result.selections.size(), 1u);
  EXPECT_EQ(result.selections[0].items, std::vector<FindingItem>{item("stays", 10)});
  EXPECT_TRUE(result.notInPlan.empty());  // "unrelated" belongs to a recipe outside the plan
}

TEST(PlanReconciliation, NewItemsOfPlannedRecipesAreNotInPlanAndNotCleaned) {
  CleanPlan p = plan({"r"}, {planned("old", "r", 10)});
  auto result = p.reconcile({Finding(recipeNamed("r"), {item("new", 50), item("old", 10)})});
  EXPECT_EQ(result.notInPlan, std::vector<FindingItem>{item("new", 50)});
  ASSERT_EQ(result.selections.size(), 1u);
  EXPECT_EQ(result.selections[0].items, std::vector<FindingItem>{item("old", 10)});
}

TEST(PlanReconciliation, PlanWithoutItemsSelectsNothing) {
  // An empty item list does not stand for everything. The items of a and b are reported as new, in
  // finding order; z is left out because the plan does not name c.
  CleanPlan p = plan({"a", "b"}, {});
  auto result = p.reconcile({Finding(recipeNamed("a"), {item("x", 30), item("y", 20)}),
                             Finding(recipeNamed("c"), {item("z", 10)}),
                             Finding(recipeNamed("b"), {item("w", 5)})});
  EXPECT_TRUE(result.selections.empty());
  EXPECT_TRUE(result.skipped.empty());
  EXPECT_EQ(result.notInPlan,
            (std::vector<FindingItem>{item("x", 30), item("y", 20), item("w", 5)}));
}

TEST(PlanReconciliation, SelectionsFollowFreshFindingOrderAndSkipEmptyOnes) {
  // The plan lists b before a while the findings run a, c, b, so the expected order can only come
  // from the findings.
  CleanPlan p = plan({"b", "a", "c"}, {planned("a1", "a", 10), planned("b1", "b", 30),
                                       planned("b2", "b", 20), planned("c1", "c", 10, base())});
  auto result = p.reconcile({Finding(recipeNamed("a"), {item("a1", 10)}),
                             Finding(recipeNamed("c"), {item("c1", 10, base() + 1s)}),
                             Finding(recipeNamed("b"), {item("b1", 30), item("b2", 20)})});
  ASSERT_EQ(result.selections.size(), 2u);  // "c" has nothing left and adds no selection
  EXPECT_EQ(result.selections[0].recipe.id, "a");
  EXPECT_EQ(result.selections[1].recipe.id, "b");
  EXPECT_EQ(result.selections[1].items, (std::vector<FindingItem>{item("b1", 30), item("b2", 20)}));
  EXPECT_EQ(result.skipped, (std::map<std::string, std::string>{{"c1", kChanged}}));
}

TEST(PlanReconciliation, FirstPlannedItemOfAnIdWins) {
  // Judged against the second entry, 90,000,000 bytes, the fresh 10 would be skipped, so a
  // selection proves that the first entry was used.
  CleanPlan p = plan({"r"}, {planned("x", "r", 10), planned("x", "r", 90'000'000)});
  auto result = p.reconcile({Finding(recipeNamed("r"), {item("x", 10)})});
  ASSERT_EQ(result.selections.size(), 1u);
  EXPECT_TRUE(result.skipped.empty());
}

TEST(PlanReconciliation, LaterReasonForTheSameIdReplacesTheEarlier) {
  // The plan names both recipes, so x is checked in each finding although it was planned under r.
  // It fails first on date, then on size, and the later reason stays. The planned 10 bytes read as
  // 1 KB; only the zero in the table above reads as 0 KB.
  CleanPlan p = plan({"r", "s"}, {planned("x", "r", 10, base())});
  auto result = p.reconcile({Finding(recipeNamed("r"), {item("x", 10, base() + 2s)}),
                             Finding(recipeNamed("s"), {item("x", 50'000'000, base())})});
  EXPECT_EQ(
      result.skipped,
      (std::map<std::string, std::string>{{"x", "Size changed since the preview (1 KB → 50 MB)"}}));
  EXPECT_TRUE(result.selections.empty());
}

TEST(PlanReconciliation, NoFreshFindingsSetsEveryPlannedItemAside) {
  CleanPlan p = plan({"r"}, {planned("x", "r", 10), planned("y", "r", 20)});
  auto result = p.reconcile({});
  EXPECT_EQ(result.skipped, (std::map<std::string, std::string>{{"x", kGone}, {"y", kGone}}));
  EXPECT_TRUE(result.selections.empty());
  EXPECT_TRUE(result.notInPlan.empty());
}

// The step right before a plan's clean: only approved items still as planned are taken; what
// changed is named, what was not approved is neither taken nor named; every fresh path not
// taken is kept in place.
TEST(PlanRecheck, TakesOnlyApprovedItemsStillAsPlanned) {
  // The "grown" item moves by 47,999,000 bytes, past the limit of 1,000,000. The "gone" item has
  // no fresh counterpart, so it can get a reason but has no path to list in keep.
  const CleanPlan p = plan({"r"}, {planned("a", "r", 1'000), planned("grown", "r", 1'000),
                                   planned("unticked", "r", 1'000), planned("gone", "r", 1'000)});
  Finding fresh(recipeNamed("r"),
                {item("a", 1'000), item("grown", 48'000'000), item("unticked", 1'000),
                 item("new", 5)});
  fresh.kept = {item("kept", 7)};
  struct Case {
    const char* name;
    // No value and an empty set are opposites: the first approves the whole plan, the second
    // approves nothing.
    std::optional<std::set<std::string>> approved;
    std::vector<std::string> taken;
    std::set<std::string> skipped;
    std::set<std::string> keep;
  };
  // Approval alone moves "unticked": in the first row it is in keep without a reason, in the
  // second it is taken. With nothing approved, "grown" and "gone" get no reason either.
  for (const Case& c : std::vector<Case>{
           {"approved", std::set<std::string>{"a", "grown", "gone"}, {"a"}, {"grown", "gone"},
            {"/fresh/grown", "/fresh/unticked", "/fresh/new", "/fresh/kept"}},
           {"whole plan", std::nullopt, {"a", "unticked"}, {"grown", "gone"},
            {"/fresh/grown", "/fresh/new", "/fresh/kept"}},
           {"nothing approved", std::set<std::string>{}, {}, {},
            {"/fresh/a", "/fresh/grown", "/fresh/unticked", "/fresh/new", "/fresh/kept"}},
       }) {
    const PlanRecheck recheck = recheckPlan(p, {fresh}, c.approved);
    std::vector<std::string> taken;
    for (const CleanSelection& selection : recheck.selections) {
      EXPECT_FALSE(selection.items.empty()) << c.name;
      for (const FindingItem& fresh : selection.items) taken.push_back(fresh.id);
    }
    EXPECT_EQ(taken, c.taken) << c.name;
    EXPECT_EQ(recheck.itemCount(), c.taken.size()) << c.name;
    std::set<std::string> skipped;
    for (const auto& [id, reason] : recheck.skipped) skipped.insert(id);
    EXPECT_EQ(skipped, c.skipped) << c.name;
    EXPECT_EQ(recheck.keep, c.keep) << c.name;
    // Approval does not affect this list: the new item is reported even when nothing was approved.
    ASSERT_EQ(recheck.notInPlan.size(), 1u) << c.name;
    EXPECT_EQ(recheck.notInPlan[0].id, "new") << c.name;
  }
  // Leaving out the approved ids acts like the whole-plan row. The loop compared ids only, so the
  // wording is checked here.
  EXPECT_EQ(recheckPlan(p, {fresh}).skipped.at("grown"),
            "Size changed since the preview (1 KB → 48 MB)");
}

// An approved plan is held to the entries its review showed: an item whose fresh entry is
// another one (replaced since the review, same size and date) is set aside as changed and
// kept in place; an item the review had no entry for, or the same entry, stays selected.
TEST(PlanRecheck, AnItemReplacedSinceTheReviewIsSetAside) {
  const CleanPlan p = plan({"r"}, {planned("same", "r", 1'000), planned("swapped", "r", 1'000),
                                   planned("unknown", "r", 1'000)});
  // The first number is the same throughout, so two entries can differ only in the inode.
  auto withEntry = [](FindingItem found, std::uint64_t inode) {
    found.entry = platform::FileIdentity{7, inode};
    return found;
  };
  // All three match the plan in size and have no dates, so recheckPlan() alone selects them. Only
  // the entry sets "swapped" apart: inode 99 here against 2 in the review.
  const Finding fresh(recipeNamed("r"),
                      {withEntry(item("same", 1'000), 1), withEntry(item("swapped", 1'000), 99),
                       withEntry(item("unknown", 1'000), 3)});
  const std::vector<CleanSelection> reviewed = {
      {recipeNamed("r"),
       {withEntry(item("same", 1'000), 1), withEntry(item("swapped", 1'000), 2),
        item("unknown", 1'000)}}};
  PlanRecheck recheck = recheckPlan(p, {fresh});
  // Must follow recheckPlan(), since it works on that result: "swapped" leaves the selections,
  // gains a reason in skipped, and its fresh path joins keep.
  recheck.holdToReviewed(reviewed);
  std::vector<std::string> taken;
  for (const CleanSelection& selection : recheck.selections)
    for (const FindingItem& found : selection.items) taken.push_back(found.id);
  EXPECT_EQ(taken, (std::vector<std::string>{"same", "unknown"}));
  EXPECT_EQ(recheck.skipped, (std::map<std::string, std::string>{{"swapped", kChanged}}));
  EXPECT_EQ(recheck.keep, (std::set<std::string>{"/fresh/swapped"}));
  // The selected items carry the entry the fresh scan saw to the removal.
  ASSERT_EQ(recheck.selections.size(), 1u);
  EXPECT_EQ(recheck.selections[0].items[0].entry, (platform::FileIdentity{7, 1}));
}

}  // namespace
}  // namespace quillbay
