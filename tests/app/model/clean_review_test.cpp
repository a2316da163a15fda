// Ticks, totals, the reviews and the quick clean on scripted core services.
#include <QCoreApplication>
#include <QElapsedTimer>

#include "tests/app/support/operations_fixture.h"

namespace quillbay::testing {
namespace {

Finding findingAt(const std::string& id, Safety safety,
                  std::vector<std::pair<std::string, std::int64_t>> items,
                  std::vector<RunningGuard> blockedBy = {}) {
  Recipe recipe;
  recipe.id = id;
  recipe.title = id;
  recipe.safety = safety;
  std::vector<FindingItem> made;
  for (auto& [path, bytes] : items) {
    made.push_back(
        FindingItem::make(std::nullopt, std::filesystem::path(path), path, std::nullopt, bytes));
  }
  return Finding(recipe, std::move(made), std::move(blockedBy));
}

class CleanReviewTest : public OperationsFixture {
 protected:
  void SetUp() override {
    scan.setFindings({findingAt("safe", Safety::safe, {{"/h/cache", 100}, {"/h/cache/sub", 50}}),
                      findingAt("review", Safety::review, {{"/h/review", 30}}),
                      findingAt("blocked", Safety::safe, {{"/h/blocked", 7}},
                                {RunningGuard::forProcess("code", "Code")})});
  }
};

TEST_F(CleanReviewTest, TogglesAndStates) {
  const auto& safe = scan.findings()[0];
  EXPECT_EQ(review.selectionState(safe), TickState::none);
  review.toggleItem("/h/cache");
  EXPECT_EQ(review.selectionState(safe), TickState::some);
  review.toggleFinding(safe);
  EXPECT_EQ(review.selectionState(safe), TickState::all);
  review.toggleFinding(safe);
  EXPECT_EQ(review.selectionState(safe), TickState::none);
  EXPECT_EQ(review.selectionState(Finding{}), TickState::none);
}

TEST_F(CleanReviewTest, BlockedTicksCountNowhere) {
  for (auto id : {"/h/cache", "/h/review", "/h/blocked"}) review.toggleItem(id);
  EXPECT_EQ(review.selectedCount(), 130);
  EXPECT_EQ(review.safeSelectedCount(), 100);
  EXPECT_EQ(review.selectedGroupCount(), 2);
  review.reviewTidySelection();
  ASSERT_EQ(clean.pendingSelections().size(), 2u);
  EXPECT_TRUE(clean.showCleanSheet());
}

TEST_F(CleanReviewTest, SafeReviewWithOnlyReviewTicksOpensNothing) {
  review.toggleItem("/h/review");
  review.reviewSafeSelection();
  EXPECT_TRUE(clean.pendingSelections().empty());
  EXPECT_FALSE(clean.showCleanSheet());
  review.reviewTidySelection();
  EXPECT_EQ(clean.pendingSelections().size(), 1u);
}

TEST_F(CleanReviewTest, ReclaimableCountsTheFolderAndInsideNotSiblings) {
  Artifact inside, at;
  inside.path = "/h/cache/node_modules";
  inside.bytes = 1000;
  at.path = "/h/cache";
  at.bytes = 5000;
  scan.setArtifacts({inside, at});
  EXPECT_EQ(review.reclaimableBytes("/h/cache"), 1150);
  EXPECT_EQ(review.reclaimableBytes("/h/cach"), 0);
}

TEST_F(CleanReviewTest, QuickCleanScansLeftoversThenReviewsWithinAFifthOfASecond) {
  scan.setFindings({});
  core.recipes.set({{findingAt("fresh", Safety::safe, {{"/h/fresh", 9}})}});
  core.recipes.hold();
  review.quickClean();
  EXPECT_TRUE(scan.scanPhase().isRunning());
  EXPECT_FALSE(scan.deepPhase().isRunning()) << "only the leftovers part";
  core.recipes.release();
  QElapsedTimer timer;
  timer.start();
  while (scan.scanPhase().isRunning() && timer.elapsed() < 10'000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  EXPECT_FALSE(clean.showCleanSheet());
  scheduler.advance(0.2);
  ASSERT_EQ(clean.pendingSelections().size(), 1u);
  EXPECT_TRUE(clean.showCleanSheet());
}

TEST_F(CleanReviewTest, QuickCleanWithFindingsNeverScans) {
  review.quickClean();
  EXPECT_FALSE(scan.scanPhase().isRunning());
  EXPECT_EQ(core.recipes.calls(), 0);
}

}  // namespace
}  // namespace quillbay::testing
