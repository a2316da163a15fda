/*
 * Places the pill and its panel at the top of one chosen screen. measureIsland reduces the screen
 * list to an IslandGeometry; the other functions derive sizes from it, then rectangles, then the
 * hit area, masks and pointer interval. Pill and panel share their top right corner, so changes of
 * state move only the left and bottom edges. Without a screen the rectangles and masks come out
 * empty.
 */
#include "Quillbay/views/pill/island_geometry.h"

#include <QPainterPath>
#include <algorithm>

#include "Quillbay/views/pill/island_shape.h"

namespace quillbay {
namespace {

// Without a housing the pill keeps 10 points of its own left of the screen's middle.
double housingGap(const IslandGeometry& geometry) {
  return geometry.hasHousing() ? 0 : 10;
}

// The right edge depends on the geometry alone, never on the size, so a wider pill grows to the
// left.
QRectF topRightAligned(const IslandGeometry& geometry, QSizeF size) {
  if (!geometry.hasScreen()) return {};
  const double right = geometry.cutoutMaxX + kIslandEar + housingGap(geometry);
  return {right - size.width(), geometry.screenFrame.top(), size.width(), size.height()};
}

}  // namespace

// A screen with a top safe area wins even over the primary one. Failing that the primary is used,
// or the first screen when the index is out of range.
IslandGeometry measureIsland(const std::vector<IslandScreen>& screens, int primary) {
  if (screens.empty()) return {};
  auto chosen = std::find_if(screens.begin(), screens.end(),
                             [](const IslandScreen& screen) { return screen.safeAreaTop > 0; });
  if (chosen == screens.end()) {
    const bool known = primary >= 0 && primary < static_cast<int>(screens.size());
    chosen = known ? screens.begin() + primary : screens.begin();
  }
  const IslandScreen& screen = *chosen;

  IslandGeometry geometry;
  geometry.screenFrame = screen.frame;
  geometry.bandHeight = screen.safeAreaTop > 0
                            ? screen.safeAreaTop
                            : std::max(kIslandMinBand, screen.available.top() - screen.frame.top());
  // A fallback edge right of the middle; it stands unless both auxiliary areas are known and leave
  // a gap between them.
  geometry.cutoutMaxX = screen.frame.center().x() + 60;
  if (screen.auxiliaryTopLeft && screen.auxiliaryTopRight) {
    // A frame 1500 wide with 650 on each side leaves a cutout of 200. Areas that meet or overlap
    // give 0 and keep the fallback.
    const double width = std::max(0.0, screen.frame.width() - screen.auxiliaryTopLeft->width() -
                                           screen.auxiliaryTopRight->width());
    if (width > 0) {
      geometry.cutoutWidth = width;
      geometry.cutoutMaxX = screen.frame.right() - screen.auxiliaryTopRight->width();
    }
  }
  return geometry;
}

double islandContentWidth(IslandActivity::Kind kind) {
  switch (kind) {
    case IslandActivity::Kind::hidden:
      return 0;
    case IslandActivity::Kind::resting:
      return 94;
    case IslandActivity::Kind::working:
    case IslandActivity::Kind::finished:
    case IslandActivity::Kind::alert:
      return 124;
  }
  return 0;
}

QSizeF islandExpandedSize(const IslandGeometry& geometry) {
  // The cutout widens the panel only above 304: 200 gives 420, 320 gives 436, each plus two ears.
  // The 438 without a housing is the full width, with no ears added.
  const double width =
      geometry.hasHousing() ? std::max(420.0, geometry.cutoutWidth + 116) + 2 * kIslandEar : 438;
  return {width, geometry.bandHeight + 150};
}

QSizeF islandCollapsedSize(const IslandGeometry& geometry, IslandActivity::Kind kind) {
  const double width = housingGap(geometry) + std::max(geometry.cutoutWidth, 0.0) +
                       islandContentWidth(kind) + 2 * kIslandEar;
  return {width, geometry.bandHeight};
}

// Uses the expanded size whatever the pill's state, so the panel keeps its frame while the pill
// changes inside it.
QRectF islandPanelRect(const IslandGeometry& geometry) {
  return topRightAligned(geometry, islandExpandedSize(geometry));
}

QRectF islandPillRect(const IslandGeometry& geometry, IslandActivity::Kind kind, bool expanded) {
  return topRightAligned(
      geometry, expanded ? islandExpandedSize(geometry) : islandCollapsedSize(geometry, kind));
}

QRectF islandHitRect(const IslandGeometry& geometry, IslandActivity::Kind kind, bool expanded) {
  const QRectF pill = islandPillRect(geometry, kind, expanded);
  // Without this check the margin would turn a null rectangle into a real one around the origin.
  if (pill.isNull()) return {};
  const double m = kIslandHoverMargin;
  return pill.adjusted(-m, -m, m, m);
}

QRectF islandMaskRect(const IslandGeometry& geometry, IslandActivity::Kind kind, bool expanded) {
  const QRectF panel = islandPanelRect(geometry);
  if (panel.isNull()) return {};
  // Moves screen coordinates into the panel's own. The margin starts above and right of the panel,
  // as the pill touches both edges.
  return islandHitRect(geometry, kind, expanded).translated(-panel.topLeft());
}

QRegion islandShapeMask(const IslandGeometry& geometry, IslandActivity::Kind kind, bool expanded) {
  const QRectF panel = islandPanelRect(geometry);
  if (panel.isNull()) return {};
  // The ear the pill's view draws its outline with.
  constexpr double kEar = 9;
  const QRectF pill = islandPillRect(geometry, kind, expanded).translated(-panel.topLeft());
  const QPainterPath outline =
      islandShapePath(pill.size(), kEar, islandOutlineRadius(geometry.bandHeight, expanded));
  // The path is built at the origin, then moved to the pill's place; toPolygon rounds its points
  // to whole units.
  return QRegion(outline.translated(pill.topLeft()).toFillPolygon().toPolygon(), Qt::WindingFill);
}

int islandPointerInterval(const IslandGeometry& geometry, QPointF pointer, bool expanded) {
  constexpr int kNearMs = 40;
  constexpr int kFarMs = 250;
  constexpr double kNear = 200;
  // An open pill is polled fast wherever the pointer is; a closed one only within 200 of the
  // panel's rectangle.
  if (expanded) return kNearMs;
  const QRectF near = islandPanelRect(geometry).adjusted(-kNear, -kNear, kNear, kNear);
  return near.contains(pointer) ? kNearMs : kFarMs;
}

}  // namespace quillbay
