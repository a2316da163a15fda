// Agent plans in the model: which links are taken, a stale plan, the review's ticks, and
// the receipts of approve-then-clean, decline, a closed clean sheet and a review that
// replaces an approved plan's lists.
#include <QCoreApplication>
#include <QElapsedTimer>

#include "Quillbay/model/data_folder.h"
#include "core/clean/clean_plan.h"
#include "core/scan/catalog.h"
#include "core/sessions/plan_receipt.h"
#include "tests/app/support/model_fixture.h"

namespace quillbay::testing {
namespace {

// Gives the first recipe of the wanted safety, or the catalogue's first recipe when none has it,
// which needs a catalogue with at least one entry.
const Recipe& catalogRecipe(Safety safety) {
  for (const auto& recipe : Catalog::all()) {
    if (recipe.safety == safety) return recipe;
  }
  return Catalog::all().front();
}

// The tests find these items again by their path text: ticks, unticked items and failures all use
// strings such as "/h/s1".
Finding findingOf(const Recipe& recipe, std::vector<std::string> paths) {
  std::vector<FindingItem> items;
  for (const auto& path : paths) {
    items.push_back(
        FindingItem::make(std::nullopt, std::filesystem::path(path), path, std::nullopt, 1000));
  }
  return Finding(recipe, std::move(items));
}

// The id is eight lowercase hex digits, checked after percent-decoding: "%30a1b2c3d" becomes
// "0a1b2c3d", while "..%2F..%2Fx" becomes a path and is refused. Scheme and host must match in
// lower case as written. QUrl lowers both when it parses, so a check on its parts alone would let
// "QUILLBAY" and "PLAN" through.
TEST(PlanLinks, OnlyTheQuillbayPlanFormWithAPlanId) {
  struct Case {
    const char* link;
    std::optional<std::string> id;
  };
  for (const Case& c : std::vector<Case>{
           {"quillbay://plan/0a1b2c3d", "0a1b2c3d"},
           {"quillbay://plan/0a1b2c3d/more?x=1#y", "0a1b2c3d"},
           {"quillbay://plan/%30a1b2c3d", "0a1b2c3d"},
           {"QUILLBAY://plan/0a1b2c3d", std::nullopt},
           {"quillbay://other/0a1b2c3d", std::nullopt},
           {"quillbay://PLAN/0a1b2c3d", std::nullopt},
           {"quillbay://plan/", std::nullopt},
           {"quillbay://plan", std::nullopt},
           {"quillbay://plan/..%2F..%2Fx", std::nullopt},
           {"quillbay://plan/0A1B2C3D", std::nullopt},
           {"quillbay://plan/0a1b2c3d0", std::nullopt},
           {"https://plan/0a1b2c3d", std::nullopt},
       }) {
    EXPECT_EQ(PlanHandoff::planIdOf(QString::fromUtf8(c.link)), c.id) << c.link;
  }
}

// Starts the model before each test and keeps the two findings of the saved plan. A test that
// needs launch switches cannot use it, since they must be set before the start.
class PlanHandoffTest : public ModelFixture {
 protected:
  void SetUp() override { start(); }

  // A plan of one safe and one review finding, saved now (or `age` ago).
  std::string savePlan(std::chrono::seconds age = std::chrono::seconds(0)) {
    safe = findingOf(catalogRecipe(Safety::safe), {"/h/s1", "/h/s2"});
    review = findingOf(catalogRecipe(Safety::review), {"/h/r1"});
    // The plan's own date and the time given to save move back together, so an aged plan looks as
    // if it had been written then.
    CleanPlan plan("0a1b2c3d", services.now() - age, {safe, review});
    plan.save(PlanHandoff::plansFolder(), services.now() - age);
    // The rescan answers with the same findings, so no planned item has gone missing when the
    // review opens.
    services.rescanned.set({{safe, review}});
    return plan.id;
  }
  void openReview() {
    model->openPlanLink("quillbay://plan/" + QString::fromStdString(savePlan()));
    // The review arrives some time after the link is opened, so the helper waits for it before a
    // test reads it.
    ASSERT_TRUE(waitFor([&] { return model->plans().planReview().has_value(); }));
  }
  // Reads the receipt from disk, not from the model, so the tests see what was really written. It
  // is empty when there is no file.
  std::optional<PlanReceipt> receipt() {
    return PlanReceipt::load("0a1b2c3d", PlanHandoff::receiptsFolder());
  }

  Finding safe, review;
};

// A link without a valid id is dropped before anything shows: no page change and no alert. A
// well-formed id whose plan is too old does both, as the next test shows.
TEST_F(PlanHandoffTest, AnOtherLinkChangesNothing) {
  model->openPlanLink("quillbay://plan/..%2F..%2Fx");
  model->openPlanLink("quillbay://plan/");
  EXPECT_NE(model->navigation().section(), Page::ai);
  EXPECT_NE(model->pill().island().title, "Plan not found");
}

TEST_F(PlanHandoffTest, TwoDayOldPlanIsNotFoundAndWritesNoReceipt) {
  // 48 hours is past the one day the alert names.
  auto id = savePlan(std::chrono::hours(48));
  model->openPlanLink("quillbay://plan/" + QString::fromStdString(id));
  EXPECT_EQ(model->navigation().section(), Page::ai);
  EXPECT_EQ(model->pill().island(),
            IslandActivity::alert("Plan not found",
                                  "Plan 0a1b2c3d is gone or more than a day old "
                                  "\u2014 ask for a new one."));
  EXPECT_FALSE(model->plans().showPlanReview());
  EXPECT_FALSE(receipt());
}

TEST_F(PlanHandoffTest, ReviewTicksSafeItemsOnly) {
  openReview();
  EXPECT_TRUE(model->plans().showPlanReview());
  EXPECT_FALSE(model->plans().planLoading());
  // The review item "/h/r1" starts unticked, so it is cleaned only if the user ticks it.
  EXPECT_EQ(model->plans().planReview()->ticked, (std::set<std::string>{"/h/s1", "/h/s2"}));
}

TEST_F(PlanHandoffTest, DeclineWritesADeclinedReceipt) {
  openReview();
  model->declinePlan();
  auto saved = receipt();
  ASSERT_TRUE(saved);
  PlanReceipt expected;
  expected.plan = "0a1b2c3d";
  expected.status = PlanReceipt::Status::declined;
  // The test does not know the time of writing, so it takes the saved date. All the other fields
  // are still compared, and those not set here must have their defaults.
  expected.date = saved->date;
  EXPECT_EQ(*saved, expected);
  EXPECT_FALSE(model->plans().planReview());
  EXPECT_FALSE(model->plans().showPlanReview());
}

TEST_F(PlanHandoffTest, ApproveThenCleanWritesTheCleanedReceipt) {
  openReview();
  // This is a copy: the ticks change in the model only when setPlanReview hands it back. The name
  // hides the fixture's finding of the same name.
  auto review = *model->plans().planReview();
  review.ticked.erase("/h/s2");
  review.ticked.insert("/h/r1");
  model->plans().setPlanReview(review);
  model->approvePlan();
  EXPECT_FALSE(model->plans().showPlanReview());
  EXPECT_FALSE(model->clean().showCleanSheet());
  // Approving closes the review at once, but the clean sheet opens only after a delay on the
  // test's scheduler, so it is still closed just before this step.
  scheduler.advance(0.35);
  EXPECT_TRUE(model->clean().showCleanSheet());
  // One selection for each finding: "/h/s1" from the safe one and "/h/r1" from the review one.
  ASSERT_EQ(model->clean().pendingSelections().size(), 2u);

  CleanReport report;
  report.estimated = 1500;
  report.movedToTrash = 500;
  report.verified = -20;
  report.failures = {{"/h/r1", "busy"}};
  // "/h/r1" is both failed and refused on purpose, to show which reason the receipt keeps.
  report.refused = {{"/h/r1", "changed"}, {"/h/s1", "moved"}};
  services.cleaned.set({report});
  model->startClean();
  ASSERT_TRUE(waitFor([&] { return model->clean().cleanPhase().kind == Phase::Kind::done; }));
  EXPECT_EQ(services.lastKeep().count("/h/r1"), 0u) << "pending items are never kept";
  auto saved = receipt();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, PlanReceipt::Status::cleaned);
  // The three entries in failures and refused fold into two paths, and 2 approved - 2 = 0.
  // Counting entries instead of paths would give -1.
  EXPECT_EQ(saved->approved, 0);  // two items, two failure keys
  EXPECT_EQ(saved->unticked, std::vector<std::string>{"/h/s2"});
  EXPECT_TRUE(saved->skipped.empty());
  // The report's estimate is passed on as it is, even though both items are listed as failed or
  // refused.
  EXPECT_EQ(saved->cleared, 1500);
  EXPECT_EQ(saved->movedToTrash, 500);
  // The change is signed: free space can shrink during a clean, and the receipt keeps the minus.
  EXPECT_EQ(saved->freeSpaceChange, -20);
  // For a path in both lists the failure's reason wins, so "/h/r1" stays "busy" and not "changed";
  // "/h/s1" is only refused and brings its own reason.
  EXPECT_EQ(saved->failures,
            (std::map<std::string, std::string>{{"/h/r1", "busy"}, {"/h/s1", "moved"}}));
  EXPECT_FALSE(model->plans().activePlan());
  EXPECT_FALSE(model->plans().planReview());
}

TEST_F(PlanHandoffTest, ClosedCleanSheetDeclinesOnce) {
  openReview();
  model->approvePlan();
  model->cancelActivePlan();
  auto saved = receipt();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, PlanReceipt::Status::declined);
  // A declined receipt carries no counts or lists, even though two ticked items had been approved.
  EXPECT_EQ(saved->approved, 0);
  EXPECT_TRUE(saved->unticked.empty());
  EXPECT_TRUE(saved->skipped.empty());
  EXPECT_TRUE(saved->failures.empty());
  // The first receipt must go, or it would still be found below and hide whether the second call
  // wrote one.
  std::filesystem::remove(PlanHandoff::receiptsFolder() / "0a1b2c3d.json");
  model->cancelActivePlan();
  EXPECT_FALSE(receipt()) << "a second close writes nothing";
}

TEST_F(PlanHandoffTest, ReviewReplacingAnApprovedPlansListsDeclinesIt) {
  openReview();
  model->approvePlan();
  // A selection made by hand takes the place of the approved plan's lists. The plan can then no
  // longer be cleaned as approved, so it ends with a declined receipt instead of staying open.
  model->scan().setFindings({findingOf(catalogRecipe(Safety::safe), {"/h/other"})});
  model->review().toggleItem("/h/other");
  model->reviewTidySelection();
  EXPECT_FALSE(model->plans().activePlan());
  auto saved = receipt();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, PlanReceipt::Status::declined);
}

// Uses the plain fixture because the switches must be set first. The folders come from static
// functions that follow the launch switches, so no model has to be started.
TEST_F(ModelFixture, DemoPlansLiveInTheRunsFolder) {
  launchWith({"--demo"});
  EXPECT_EQ(PlanHandoff::plansFolder(), DataFolder::demoFolder() / "plans");
  EXPECT_EQ(PlanHandoff::receiptsFolder(), DataFolder::demoFolder() / "receipts");
}

}  // namespace
}  // namespace quillbay::testing
