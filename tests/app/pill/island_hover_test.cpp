/*
 * Checks how pointer moves, taps and hiding open and close the pill. A move over the pill opens it
 * at once, while leaving only schedules a collapse, which a return in time calls off. The
 * scheduler is a manual clock, so the delay is stepped through exactly and without waiting. Each
 * change is reported through a callback with the new state and whether to animate it.
 */
#include "Quillbay/views/pill/island_hover.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/app/support/manual_scheduler.h"

namespace quillbay {
namespace {

using Kind = IslandActivity::Kind;
using testing::ManualScheduler;

// A 1920-wide screen without a housing: the resting pill spans x 917 to 1039, y 0 to 24;
// expanded it spans x 601 to 1039, y 0 to 174.
struct HoverFixture : ::testing::Test {
  // The clock and the list are declared before the hover object, which uses both. Members are
  // destroyed in reverse order, so the hover object goes first and can still cancel its collapse
  // on a living clock.
  ManualScheduler clock;
  std::vector<std::pair<bool, bool>> changes;  // (expanded, animated)
  IslandHover hover{
      clock, [this](bool expanded, bool animated) { changes.emplace_back(expanded, animated); }};
  IslandGeometry geometry = measureIsland(
      {{QRectF(0, 0, 1920, 1200), QRectF(0, 0, 1920, 1200), 0, std::nullopt, std::nullopt}}, 0);

  // Gives true or false for a hit or a miss, and no value when the pointer was not tested at all.
  std::optional<bool> move(double x, double y, Kind kind = Kind::resting, bool shown = true) {
    return hover.mouseMoved(QPointF(x, y), geometry, kind, shown);
  }
};

TEST_F(HoverFixture, EntersAtOnceAndCollapsesAfterLeaving) {
  EXPECT_EQ(move(950, 10), true);
  EXPECT_TRUE(hover.expanded());
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], std::make_pair(true, true));

  // Anywhere over the expanded pill keeps it open.
  EXPECT_EQ(move(610, 170), true);
  EXPECT_FALSE(hover.collapsePending());

  EXPECT_EQ(move(500, 400), false);
  EXPECT_TRUE(hover.collapsePending());
  // The delay is 0.12 seconds: the pill is still open after 0.119 and closes with the next 0.001.
  clock.advance(0.119);
  EXPECT_TRUE(hover.expanded());
  // Further moves outside schedule nothing more.
  EXPECT_EQ(move(500, 500), false);
  EXPECT_EQ(clock.pendingCount(), 1u);
  clock.advance(0.001);
  EXPECT_FALSE(hover.expanded());
  EXPECT_FALSE(hover.collapsePending());
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1], std::make_pair(false, true));
}

TEST_F(HoverFixture, ComingBackWithinTheDelayKeepsItOpen) {
  move(950, 10);
  move(500, 400);
  clock.advance(0.1);
  // The pointer returns 0.1 seconds into the delay. The point is outside the resting pill but
  // inside the expanded one, which is the area that counts while the pill is open.
  EXPECT_EQ(move(700, 100), true);
  EXPECT_FALSE(hover.collapsePending());
  clock.advance(1);
  EXPECT_TRUE(hover.expanded());
  EXPECT_EQ(changes.size(), 1u);
}

TEST_F(HoverFixture, TheMarginIsFourPoints) {
  struct Case {
    QPointF point;
    bool hit;
  } cases[] = {
      {{917 - 3, 10}, true},   {{917 - 5, 10}, false}, {{1039 + 4, 10}, true},
      {{1039 + 5, 10}, false}, {{950, 24 + 3}, true},  {{950, 24 + 5}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hover.mouseMoved(c.point, geometry, Kind::resting, true), c.hit)
        << c.point.x() << "," << c.point.y();
    hover.hide();  // each case from the collapsed pill
  }
}

TEST_F(HoverFixture, NoTestWhileHiddenNotShownOrWithoutAScreen) {
  EXPECT_EQ(move(950, 10, Kind::hidden), std::nullopt);
  EXPECT_EQ(move(950, 10, Kind::resting, false), std::nullopt);
  geometry = measureIsland({}, 0);
  EXPECT_EQ(move(950, 10), std::nullopt);
  EXPECT_FALSE(hover.expanded());
  EXPECT_TRUE(changes.empty());
}

TEST_F(HoverFixture, HidingCollapsesAtOnceWithoutAnimation) {
  move(950, 10);
  move(500, 400);  // a collapse is pending
  hover.hide();
  EXPECT_FALSE(hover.expanded());
  EXPECT_EQ(changes.back(), std::make_pair(false, false));
  // The pending collapse still runs and changes nothing.
  clock.advance(0.2);
  // The two changes are the opening and the hide; the late collapse finds the pill closed already
  // and reports nothing.
  EXPECT_EQ(changes.size(), 2u);
  // Hiding a collapsed pill notifies nobody.
  hover.hide();
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(HoverFixture, TapTogglesAndAlwaysNotifies) {
  hover.toggle();
  EXPECT_TRUE(hover.expanded());
  hover.toggle();
  EXPECT_FALSE(hover.expanded());
  EXPECT_EQ(changes, (std::vector<std::pair<bool, bool>>{{true, true}, {false, true}}));
  // Setting the state it already has reports nothing, and a real change is reported without
  // animation, unlike a tap.
  hover.setExpanded(false);
  EXPECT_EQ(changes.size(), 2u);
  hover.setExpanded(true);
  EXPECT_EQ(changes.back(), std::make_pair(true, false));
}

TEST(IslandHoverLifetime, DestroyingCancelsThePendingCollapse) {
  ManualScheduler clock;
  const auto geometry = measureIsland(
      {{QRectF(0, 0, 1920, 1200), QRectF(0, 0, 1920, 1200), 0, std::nullopt, std::nullopt}}, 0);
  {
    // There is no callback here: opening the pill must work with nobody to notify.
    IslandHover hover(clock, nullptr);
    hover.mouseMoved(QPointF(950, 10), geometry, Kind::resting, true);
    hover.mouseMoved(QPointF(0, 600), geometry, Kind::resting, true);
    EXPECT_EQ(clock.pendingCount(), 1u);
  }
  EXPECT_EQ(clock.pendingCount(), 0u);
  // Runs past the delay after the hover object is gone; a collapse left in the clock would now
  // call into a destroyed object.
  clock.advance(1);
}

}  // namespace
}  // namespace quillbay
