// The session review and plan review sheets' adapters over a demo model: the choice and ticks,
// what "Review & tidy" hands over, the running session's footer, and the plan's ticks and
// endings.
#include <QSignalSpy>

#include "Quillbay/views/sheets/plan_review_view_model.h"
#include "Quillbay/views/sheets/session_review_view_model.h"
#include "core/protection/demo_data.h"
#include "tests/app/support/model_fixture.h"

namespace quillbay::testing {
namespace {

// Runs the session sheet's view model over the demo data, so the tests look up their sessions by
// state and don't name fixed ids.
class SessionSheetTest : public ModelFixture {
 protected:
  // The findings are set before strays and sessions are refreshed, and setup ends when the session
  // list has filled.
  void SetUp() override {
    launchWith({"--demo"});
    start();
    model->scan().setFindings(DemoData::findings());
    model->refreshStrays();
    model->refreshSessions();
    // The sessions may arrive after refreshSessions has returned, so setup waits for them; a test
    // that ran earlier could find no reviews.
    ASSERT_TRUE(waitFor([&] { return !model->sessions().sessions().empty(); }));
  }
  // Returns a copy of the first review in the wanted state, or nothing, so callers assert on the
  // result before they use it.
  std::optional<SessionReview> firstReview(bool running) {
    for (auto& review : model->sessionReviews()) {
      if (review.session.isRunning() == running) return review;
    }
    return std::nullopt;
  }
};

// The focus is set on the model before the view model appears. focusOnAppear uses it once and
// clears it, so that a later opening doesn't jump back to the same session.
TEST_F(SessionSheetTest, OpeningPicksTheFocusedSessionAndClearsTheFocus) {
  auto running = firstReview(true);
  ASSERT_TRUE(running);
  model->sessions().setSessionReviewFocus(running->id());
  SessionReviewViewModel vm(*model, nullptr);
  vm.focusOnAppear();
  EXPECT_FALSE(model->sessions().sessionReviewFocus());
  EXPECT_EQ(vm.chipText(), QStringLiteral("RUNNING"));
  EXPECT_EQ(vm.footerCaption(), QStringLiteral("Nothing to tidy while the session runs"));
  EXPECT_FALSE(vm.tidyEnabled()) << "a running session hands nothing over";
}

TEST_F(SessionSheetTest, ReviewAndTidyHandsOverOnlyTheTickedRowsOfTheShownReview) {
  auto finished = firstReview(false);
  ASSERT_TRUE(finished);
  // The expected ticks are worked out from the review's own rows: those whose decision is remove.
  std::vector<std::string> removable;
  for (const auto& row : finished->rows) {
    if (row.decision == SessionReview::Row::Decision::remove) removable.push_back(row.id);
  }
  ASSERT_FALSE(removable.empty());
  SessionReviewViewModel vm(*model, nullptr);
  // Appearing chooses a review by itself, so the finished one is selected afterwards to replace
  // that choice and its ticks.
  vm.focusOnAppear();
  vm.select(QString::fromStdString(finished->id()));
  EXPECT_EQ(vm.choice().ticked, std::set<std::string>(removable.begin(), removable.end()));
  EXPECT_TRUE(vm.tidyEnabled());
  EXPECT_EQ(vm.chipText(), QStringLiteral("FINISHED"));
  // Unticking one row gives the handover something to leave out.
  vm.toggle(QString::fromStdString(removable.front()));
  EXPECT_EQ(vm.choice().ticked.count(removable.front()), 0u);
  vm.tidy();
  std::set<std::string> handed;
  // The handover is read from the model's pending selections, flattened to item ids, because that
  // is where tidy leaves its result.
  for (const auto& selection : model->clean().pendingSelections()) {
    for (const auto& item : selection.items) handed.insert(item.id);
  }
  for (const auto& id : handed) EXPECT_NE(id, removable.front());
  // If the only removable row was unticked, nothing is left to hand over, so the sheets are
  // checked only when there were at least two.
  if (removable.size() > 1) {
    EXPECT_FALSE(model->sessions().showSessionReview());
    // The session sheet is closed as soon as tidy returns, but the clean sheet is expected only
    // once the test scheduler has moved on by 0.4.
    scheduler.advance(0.4);
    EXPECT_TRUE(model->clean().showCleanSheet());
  }
}

TEST_F(SessionSheetTest, CardsSayWhatEachSessionLeft) {
  SessionReviewViewModel vm(*model, nullptr);
  vm.focusOnAppear();
  ASSERT_EQ(vm.cardRows().size(), model->sessionReviews().size());
  int selected = 0;
  // Counts the selected cards, so both no selection and a double one would fail.
  for (const auto& card : vm.cardRows()) selected += card.selected ? 1 : 0;
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(vm.cardRows().front().selected) << "nothing focused: the first review";
}

// Puts the same items into the plan and the reconciled selections, one safe and one to review,
// with only the safe "a" ticked. The total therefore starts at 1000 of the 3000 bytes.
PlanReview planReviewOf(Date created) {
  Recipe safe;
  safe.id = "ai.scratch";
  safe.safety = Safety::safe;
  Recipe review;
  review.id = "ai.transcripts";
  review.safety = Safety::review;
  auto a = FindingItem::make("a", std::nullopt, "a", std::nullopt, 1000);
  auto b = FindingItem::make("b", std::nullopt, "b", std::nullopt, 2000);
  std::vector<Finding> findings{Finding(safe, {a}), Finding(review, {b})};
  PlanReview result;
  result.plan = CleanPlan("0a1b2c3d", created, findings);
  result.reconciled.selections = {CleanSelection{safe, {a}}, CleanSelection{review, {b}}};
  result.ticked = {"a"};
  return result;
}

// Follows one tick through the view model to the model's plan state and back: with "a" unticked
// the stored set is empty, the total falls from 1000 to 0 and approval is off.
TEST_F(ModelFixture, PlanTicksAreStoredBackWholeAndEndTheApproveButton) {
  start();
  PlanReviewViewModel vm(*model, nullptr);
  EXPECT_TRUE(vm.loading());
  model->plans().setPlanReview(planReviewOf(services.now()));
  EXPECT_FALSE(vm.loading());
  ASSERT_EQ(vm.itemRows().size(), 2u);
  EXPECT_EQ(vm.itemRows()[0].chipKind, QStringLiteral("safe"));
  EXPECT_EQ(vm.itemRows()[1].chipKind, QStringLiteral("checkFirst"));
  EXPECT_EQ(vm.total(), 1000);
  EXPECT_TRUE(vm.sectionTitle().endsWith(QStringLiteral(" · MADE JUST NOW")));
  // Attached after setPlanReview, so the count holds the toggle's signal alone.
  QSignalSpy stored(&model->plans(), &PlansState::planReviewChanged);
  vm.toggle(QStringLiteral("a"));
  EXPECT_EQ(stored.count(), 1);
  EXPECT_TRUE(model->plans().planReview()->ticked.empty());
  EXPECT_FALSE(vm.approveEnabled());
  EXPECT_EQ(vm.total(), 0);
}

// Showing the sheet and having a review are separate states. Decline needs the review: before it
// arrives the sheet stays open, afterwards both are cleared.
TEST_F(ModelFixture, DeclineActsOnlyWhileAReviewIsPresent) {
  start();
  PlanReviewViewModel vm(*model, nullptr);
  model->plans().setShowPlanReview(true);
  vm.decline();
  EXPECT_TRUE(model->plans().showPlanReview()) << "still loading: nothing to decline";
  model->plans().setPlanReview(planReviewOf(services.now()));
  vm.decline();
  EXPECT_FALSE(model->plans().showPlanReview());
  EXPECT_FALSE(model->plans().planReview());
}

}  // namespace
}  // namespace quillbay::testing
