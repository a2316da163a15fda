// Where the pill and its window sit: the measured top band of the chosen screen (with a
// camera housing when the screen reports one, which no Linux screen does) and the pill's
// rectangles, collapsed or expanded, for each activity. Qt's global coordinates: origin at
// the top-left of the virtual desktop, y growing downwards. Pure; any thread.
#pragma once

#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <optional>
#include <vector>

#include "Quillbay/model/island_activity.h"

namespace quillbay {

// What the measurement reads of one screen.
struct IslandScreen {
  QRectF frame;
  QRectF available;        // the frame without panels and menu bars
  double safeAreaTop = 0;  // the housing's top inset; 0 for a screen without one
  // The unobscured parts of the band left and right of a housing.
  std::optional<QRectF> auxiliaryTopLeft;
  std::optional<QRectF> auxiliaryTopRight;
};

struct IslandGeometry {
  QRectF screenFrame;
  double bandHeight = 0;   // the housing's inset, else the menu-bar height, at least 24
  double cutoutWidth = 0;  // 0 without a housing
  double cutoutMaxX = 0;   // the housing's right edge; without one, mid-x + 60

  bool hasHousing() const { return cutoutWidth > 0; }
  // False for the zero geometry of "no screen at all": the pill then stays hidden.
  bool hasScreen() const { return !screenFrame.isEmpty(); }
  bool operator==(const IslandGeometry&) const = default;
};

constexpr double kIslandMinBand = 24;
constexpr double kIslandEar = 9;
constexpr double kIslandHoverMargin = 4;
constexpr double kIslandCollapseDelay = 0.12;  // seconds

// The first screen with a housing, else `screens[primary]`, else the first; the zero
// geometry when there is no screen. `primary` may be out of range (no primary screen).
IslandGeometry measureIsland(const std::vector<IslandScreen>& screens, int primary);

// 0 for hidden, 94 resting, 124 working, finished and alert.
double islandContentWidth(IslandActivity::Kind kind);
// Expanded: max(420, cutout + 116) + 18 with a housing, else 438, by band + 150.
QSizeF islandExpandedSize(const IslandGeometry& geometry);
// Collapsed: (0 with a housing, 10 without) + cutout + content + 18, by the band.
QSizeF islandCollapsedSize(const IslandGeometry& geometry, IslandActivity::Kind kind);

// The window: the expanded size, its top on the screen's top edge, its right edge at
// cutoutMaxX + 9 (+ 10 more without a housing). Empty without a screen.
QRectF islandPanelRect(const IslandGeometry& geometry);
// The pill in either state, sharing the window's top-right corner. Empty without a screen.
QRectF islandPillRect(const IslandGeometry& geometry, IslandActivity::Kind kind, bool expanded);
// The pill grown by the 4-point hover margin: over it the window takes clicks.
QRectF islandHitRect(const IslandGeometry& geometry, IslandActivity::Kind kind, bool expanded);
// The hit rectangle in the window's own coordinates, for its input mask. Empty without a
// screen.
QRectF islandMaskRect(const IslandGeometry& geometry, IslandActivity::Kind kind, bool expanded);
// Without a compositor transparent pixels show black, so the window's shape is the pill's
// own outline (ears and rounded corners, islandShapePath) in the window's coordinates, and
// takes clicks only there. Empty without a screen.
QRegion islandShapeMask(const IslandGeometry& geometry, IslandActivity::Kind kind, bool expanded);

// How often, in milliseconds, the pointer is looked at for the hover: every 40 ms while the
// pill is open or the pointer is within 200 points of its window, else every 250 ms, so a
// pointer far away costs next to nothing.
int islandPointerInterval(const IslandGeometry& geometry, QPointF pointer, bool expanded);

}  // namespace quillbay
