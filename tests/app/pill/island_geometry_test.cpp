#include "Quillbay/views/pill/island_geometry.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

using Kind = IslandActivity::Kind;

// A plain monitor: no housing, a panel of `bar` points along its top.
IslandScreen plainScreen(QRectF frame, double bar) {
  return {frame, frame.adjusted(0, bar, 0, 0), 0, std::nullopt, std::nullopt};
}

// A laptop screen whose housing leaves `left` and `right` points of band either side.
IslandScreen housingScreen(double left, double right) {
  const QRectF frame(0, 0, 1512, 982);
  return {frame, frame.adjusted(0, 37, 0, 0), 37, QRectF(0, 0, left, 37),
          QRectF(1512 - right, 0, right, 37)};
}

TEST(IslandGeometry, WithoutAHousingTheBandIsTheTopPanelAtLeast24) {
  struct Case {
    double bar;
    double band;
  } cases[] = {{0, 24}, {10, 24}, {24, 24}, {32, 32}};
  for (const auto& c : cases) {
    const auto g = measureIsland({plainScreen(QRectF(0, 0, 1920, 1200), c.bar)}, 0);
    EXPECT_EQ(g.bandHeight, c.band) << c.bar;
    EXPECT_EQ(g.cutoutWidth, 0) << c.bar;
    EXPECT_EQ(g.cutoutMaxX, 960 + 60) << c.bar;
    EXPECT_FALSE(g.hasHousing());
  }
}

TEST(IslandGeometry, WithoutAHousingPillSizesAndRightEdge) {
  const auto g = measureIsland({plainScreen(QRectF(0, 0, 1920, 1200), 32)}, 0);
  struct Case {
    Kind kind;
    double collapsedWidth;
  } cases[] = {{Kind::hidden, 28},
               {Kind::resting, 122},
               {Kind::working, 152},
               {Kind::finished, 152},
               {Kind::alert, 152}};
  for (const auto& c : cases) {
    const QRectF collapsed = islandPillRect(g, c.kind, false);
    EXPECT_EQ(collapsed, QRectF(960 + 79 - c.collapsedWidth, 0, c.collapsedWidth, 32));
    // Expanded is the same for every activity: the whole window.
    EXPECT_EQ(islandPillRect(g, c.kind, true), QRectF(960 + 79 - 438, 0, 438, 32 + 150));
  }
  EXPECT_EQ(islandPanelRect(g), QRectF(1039 - 438, 0, 438, 182));
}

// The pointer is looked at often only where the hover can change: near the window (601…1039
// by 0…182 here, grown by 200) or while the pill is open.
TEST(IslandGeometry, PointerLookedAtOftenOnlyNearThePill) {
  const auto g = measureIsland({plainScreen(QRectF(0, 0, 1920, 1200), 32)}, 0);
  struct Case {
    QPointF pointer;
    bool expanded;
    int ms;
  } cases[] = {{{1000, 10}, false, 40},  {{401, 382}, false, 40}, {{1239, 0}, false, 40},
               {{400, 100}, false, 250}, {{900, 383}, false, 250}, {{1700, 800}, false, 250},
               {{1700, 800}, true, 40}};
  for (const auto& c : cases) {
    EXPECT_EQ(islandPointerInterval(g, c.pointer, c.expanded), c.ms)
        << c.pointer.x() << "," << c.pointer.y() << " " << c.expanded;
  }
}

// Without a compositor the window is shaped as the pill: its body is in, its rounded bottom
// corners and everything beside it are out; the window is 601…1039 wide here.
TEST(IslandGeometry, ShapeMaskIsThePillsOutline) {
  const auto g = measureIsland({plainScreen(QRectF(0, 0, 1920, 1200), 32)}, 0);
  struct Case {
    bool expanded;
    QRect bounds;   // window coordinates
    QPoint inside;  // the body's middle
    QPoint corner;  // the bottom-left corner, rounded off
  } cases[] = {{false, QRect(438 - 122, 0, 122, 32), QPoint(377, 16), QPoint(438 - 122 + 10, 31)},
               {true, QRect(0, 0, 438, 182), QPoint(219, 90), QPoint(10, 180)}};
  for (const auto& c : cases) {
    const QRegion shape = islandShapeMask(g, Kind::resting, c.expanded);
    EXPECT_EQ(shape.boundingRect(), c.bounds) << c.expanded;
    EXPECT_TRUE(shape.contains(c.inside)) << c.expanded;
    EXPECT_FALSE(shape.contains(c.corner)) << c.expanded;
    EXPECT_FALSE(shape.contains(c.bounds.topLeft() - QPoint(2, 0))) << c.expanded;
  }
  EXPECT_TRUE(islandShapeMask(IslandGeometry{}, Kind::resting, false).isEmpty());
}

TEST(IslandGeometry, FollowsTheChosenScreensOrigin) {
  // The primary screen right of another one, lower down.
  const std::vector<IslandScreen> screens = {plainScreen(QRectF(0, 0, 1280, 1024), 0),
                                             plainScreen(QRectF(1280, 100, 2560, 1440), 28)};
  const auto g = measureIsland(screens, 1);
  EXPECT_EQ(g.screenFrame, QRectF(1280, 100, 2560, 1440));
  EXPECT_EQ(g.bandHeight, 28);
  EXPECT_EQ(islandPanelRect(g), QRectF(2560 + 79 - 438, 100, 438, 178));
  // No primary: the first screen.
  EXPECT_EQ(measureIsland(screens, -1).screenFrame, QRectF(0, 0, 1280, 1024));
  EXPECT_EQ(measureIsland(screens, 7).screenFrame, QRectF(0, 0, 1280, 1024));
}

TEST(IslandGeometry, WithAHousing) {
  const auto g = measureIsland({housingScreen(656, 656)}, 0);
  EXPECT_EQ(g.bandHeight, 37);
  EXPECT_EQ(g.cutoutWidth, 200);
  EXPECT_EQ(g.cutoutMaxX, 1512 - 656);
  EXPECT_TRUE(g.hasHousing());
  EXPECT_EQ(islandExpandedSize(g), QSizeF(438, 187));  // max(420, 316) + 18
  // 0 + 200 + 94 + 18, its right edge 9 points right of the housing.
  EXPECT_EQ(islandPillRect(g, Kind::resting, false), QRectF(865 - 312, 0, 312, 37));
  EXPECT_EQ(islandPillRect(g, Kind::working, false).width(), 342);
  EXPECT_EQ(islandPanelRect(g), QRectF(865 - 438, 0, 438, 187));

  const auto wide = measureIsland({housingScreen(591, 591)}, 0);
  EXPECT_EQ(wide.cutoutWidth, 330);
  EXPECT_EQ(islandExpandedSize(wide).width(), 464);  // 330 + 116 + 18
}

TEST(IslandGeometry, AreasLeavingNothingMeanNoHousing) {
  for (const auto& screen : {housingScreen(756, 756), housingScreen(900, 800)}) {
    const auto g = measureIsland({screen}, 0);
    EXPECT_EQ(g.cutoutWidth, 0);
    EXPECT_EQ(g.cutoutMaxX, 756 + 60);
    EXPECT_EQ(g.bandHeight, 37);  // the inset still sets the band
  }
  IslandScreen oneSided = housingScreen(656, 656);
  oneSided.auxiliaryTopLeft.reset();
  EXPECT_EQ(measureIsland({oneSided}, 0).cutoutWidth, 0);
}

TEST(IslandGeometry, TheFirstScreenWithAnInsetWinsOverThePrimary) {
  IslandScreen laptop = housingScreen(656, 656);
  laptop.frame.moveLeft(2000);
  laptop.available.moveLeft(2000);
  const auto g = measureIsland({plainScreen(QRectF(0, 0, 1920, 1200), 32), laptop}, 0);
  EXPECT_EQ(g.screenFrame.left(), 2000);
  EXPECT_EQ(g.bandHeight, 37);
}

TEST(IslandGeometry, NoScreenGivesZeroGeometryAndNoRectangles) {
  const auto g = measureIsland({}, 0);
  EXPECT_EQ(g, IslandGeometry{});
  EXPECT_FALSE(g.hasScreen());
  EXPECT_TRUE(islandPanelRect(g).isNull());
  EXPECT_TRUE(islandPillRect(g, Kind::resting, true).isNull());
  EXPECT_TRUE(islandHitRect(g, Kind::resting, false).isNull());
  EXPECT_TRUE(islandMaskRect(g, Kind::resting, false).isNull());
}

TEST(IslandGeometry, HitAndMaskRectanglesGrowByFour) {
  const auto g = measureIsland({plainScreen(QRectF(0, 0, 1920, 1200), 24)}, 0);
  EXPECT_EQ(islandHitRect(g, Kind::resting, false), QRectF(1039 - 122 - 4, -4, 130, 32));
  // In the window's coordinates: the collapsed pill hugs its top-right corner.
  EXPECT_EQ(islandMaskRect(g, Kind::resting, false), QRectF(438 - 122 - 4, -4, 130, 32));
  EXPECT_EQ(islandMaskRect(g, Kind::working, true), QRectF(-4, -4, 446, 182));
}

}  // namespace
}  // namespace quillbay
