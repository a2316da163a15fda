// The plan review sheet's view model over a model: the plan's ticks and endings.
#include "Quillbay/views/sheets/plan_review_view_model.h"

#include <QSignalSpy>

#include "tests/app/support/model_fixture.h"

namespace quillbay::testing {
namespace {

// Builds a review whose plan and reconciled selections hold the same two items: "a" of 1000 bytes
// from a safe recipe and "b" of 2000 from one to review. Only "a" starts ticked, so the total
// begins at 1000 and one toggle empties the ticks.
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

// The view model is loading until the model holds a plan review, then reads its rows, total and
// title from there.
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
  // The spy is attached after the review is set, so the one signal it counts comes from the
  // toggle.
  QSignalSpy stored(&model->plans(), &PlansState::planReviewChanged);
  vm.toggle(QStringLiteral("a"));
  EXPECT_EQ(stored.count(), 1);
  // The tick set is read back from the model's state, which shows that the toggle was stored there
  // and not just in the view model.
  EXPECT_TRUE(model->plans().planReview()->ticked.empty());
  EXPECT_FALSE(vm.approveEnabled());
  EXPECT_EQ(vm.total(), 0);
}

TEST_F(ModelFixture, DeclineActsOnlyWhileAReviewIsPresent) {
  start();
  PlanReviewViewModel vm(*model, nullptr);
  model->plans().setShowPlanReview(true);
  // Without a plan review decline does nothing, so the sheet stays open; once one is set, the same
  // call closes the sheet and drops the review.
  vm.decline();
  EXPECT_TRUE(model->plans().showPlanReview()) << "still loading: nothing to decline";
  model->plans().setPlanReview(planReviewOf(services.now()));
  vm.decline();
  EXPECT_FALSE(model->plans().showPlanReview());
  EXPECT_FALSE(model->plans().planReview());
}

}  // namespace
}  // namespace quillbay::testing
