#include "Quillbay/views/pill/island_shape.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

TEST(IslandShape, BottomCornersAreClampedByHeightAndBody) {
  struct Case {
    const char* behaviour;
    QSizeF size;
    double radius;
    double corner;
  } cases[] = {
      {"as asked", {300, 37}, 28, 28},
      {"clamped by the height", {300, 37}, 100, 37},
      {"clamped by the narrow body", {20, 37}, 28, 1},
      {"no body at all", {10, 37}, 28, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(islandCornerRadius(c.size, 9, c.radius), c.corner) << c.behaviour;
  }
  EXPECT_EQ(islandOutlineRadius(37, true), 28);
  EXPECT_EQ(islandOutlineRadius(37, false), 18.5);
}

TEST(IslandShape, EarsWidenTheTopEdgeToTheFullWidth) {
  const QPainterPath path = islandShapePath({300, 37}, 9, 28);
  const QRectF bounds = path.boundingRect();
  EXPECT_EQ(bounds, QRectF(0, 0, 300, 37));
  // Inside the body, outside it beside the lower half (the ears only flare at the top).
  EXPECT_TRUE(path.contains(QPointF(150, 20)));
  EXPECT_FALSE(path.contains(QPointF(4, 30)));
  EXPECT_FALSE(path.contains(QPointF(296, 30)));
  // The rounded bottom corner leaves its own corner empty.
  EXPECT_FALSE(path.contains(QPointF(10, 36)));
  EXPECT_TRUE(path.contains(QPointF(40, 35)));
}

}  // namespace
}  // namespace quillbay
