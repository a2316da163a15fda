/*
 * Checks that the growth page's model follows the app's state: the tests build it first, then
 * change the disk history or scan results and read it again.
 */
#include "Quillbay/views/growth/growth_view_model.h"

#include <gtest/gtest.h>

#include "tests/app/support/model_fixture.h"

namespace quillbay::testing {
namespace {

using GrowthViewModelTest = ModelFixture;

TEST_F(GrowthViewModelTest, TheFreeSpaceCardShowsFromThreePointsOn) {
  auto& app = start();
  GrowthViewModel growth(app);
  std::vector<FreePoint> points(2);
  app.disk().setFreeHistory(points);
  EXPECT_FALSE(growth.showsFreeSpaceCard());
  // Two points keep the card hidden; the third brings it out, on the same model object.
  points.resize(3);
  app.disk().setFreeHistory(points);
  EXPECT_TRUE(growth.showsFreeSpaceCard());
}

TEST_F(GrowthViewModelTest, TheListsFollowTheFirstChangeAfterTheIntroduction) {
  auto& app = start();
  GrowthViewModel growth(app);
  EXPECT_EQ(growth.face(), GrowthViewModel::Introduction);
  EXPECT_EQ(growth.grewList()->rowCount(), 0);
  SizeSnapshot baseline;
  // The baseline is set before the grown folders, and the face is read after both. An empty
  // baseline is enough to leave the introduction.
  app.scan().setGrowthBaseline(baseline);
  app.scan().setGrew({{"/h/a", 0, 1'000'000'000}});
  EXPECT_EQ(growth.face(), GrowthViewModel::Lists);
  EXPECT_EQ(growth.grewList()->rowCount(), 1);
  EXPECT_FALSE(growth.showsShrank());
}

}  // namespace
}  // namespace quillbay::testing
