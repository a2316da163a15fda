// The space page's rules: which tab a stored text means, which folder the map shows for a
// stored path, the summary line, the breadcrumb's titles and the children list's bars and
// chips; and the map's sunburst as plain geometry: which children and grandchildren of a
// folder get an arc and where, the four radii for a chart size, what a point hits, what a tap
// opens, the middle label and how the rings are painted. Angles are radians clockwise from
// 12 o'clock; qtDegrees() is the one place they become QPainter's. Pure functions of values
// (painting draws into the painter it is given); any thread.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/disk/deep_scan_types.h"

class QPainter;

namespace quillbay {

// The page's enum, declared once: the rules name it and QML reads it by the view model's name
// (SpaceViewModel.Files).
namespace SpacePage {
Q_NAMESPACE

// The page's three tabs.
enum class Tab { Map, Files, Duplicates };
Q_ENUM_NS(Tab)

}  // namespace SpacePage

// "Map", "Largest files", "Duplicates": the segment title and the stored value.
QString spaceTabTitle(SpacePage::Tab tab);
// The tab whose title is `text`; any other text means the map.
SpacePage::Tab spaceTabFromText(const QString& text);

// Steps from `root` into the child with each path of `spacePath` in turn and stops at the
// first path no child has: the deepest opened folder that still exists.
const SpaceNode& shownSpaceNode(const SpaceNode& root, const std::vector<std::string>& spacePath);

// "12,345 files measured in 8 s · real disk usage" (grouped in the current locale).
QString spaceSummary(std::int64_t files, double durationSeconds);

// The breadcrumb button of one opened path: its last component, verbatim.
QString breadcrumbTitle(const std::string& path);
// The first k + 1 paths: where the breadcrumb button at position k leads.
std::vector<std::string> breadcrumbTarget(const std::vector<std::string>& spacePath, std::size_t k);

// A child's bar: child bytes ÷ max(folder bytes, 1).
double childFraction(std::int64_t childBytes, std::int64_t folderBytes);
// "<size> clearable" from 268,435,456 bytes (2^28) up; none below.
std::optional<QString> childClearableChip(std::int64_t clearableBytes);

// Bytes that cleaning could free under a folder path.
using CleanableBytes = std::function<std::int64_t(const std::string&)>;

// One drawn arc. The node is copied down to what the chart needs, not its subtree.
struct SunburstArc {
  std::string path;
  std::string name;
  std::int64_t bytes = 0;
  bool hasChildren = false;
  double start = 0;  // radians clockwise from 12 o'clock
  double end = 0;
  int ring = 1;        // 1 inner, 2 outer
  int colorIndex = 0;  // the child's index among all children, before "mod 8"

  bool operator==(const SunburstArc&) const = default;
};

struct SunburstRadii {
  QPointF center;
  double r0 = 0, r1 = 0, r2 = 0, r3 = 0;  // ring 1 lies in [r0, r1], ring 2 in [r2, r3]

  bool operator==(const SunburstRadii&) const = default;
};

// What a tap asks for: going back (a tap inside r0), opening a node, or nothing.
struct SunburstTap {
  enum class Kind { none, back, open };
  Kind kind = Kind::none;
  std::string path;  // open: the node to open
  bool hasChildren = false;

  bool operator==(const SunburstTap&) const = default;
};

struct SunburstCenterLabel {
  QString title;
  std::int64_t bytes = 0;
  QString caption;             // empty: no caption line
  bool captionIsBack = false;  // "click to go back" (tertiary) rather than the share (secondary)
  QString clearableChip;       // empty: no chip

  bool operator==(const SunburstCenterLabel&) const = default;
};

// The emphasis of an arc while `hovered` is set: factor 1.5 on the hovered arc, 1 on its
// outer arcs, 0.3 and dimmed for the rest; 1 and not dimmed without a hovered path.
struct SunburstEmphasis {
  double factor = 1;
  bool dimmed = false;

  bool operator==(const SunburstEmphasis&) const = default;
};

// The eight palette colours; entry i mod 8 for a child of index i (negative counts as 0).
QColor sunburstColor(int index);

// Radians clockwise from 12 o'clock as QPainter's degrees (counter-clockwise from 3 o'clock).
double qtDegrees(double clockwiseFromTop);

// The integer percentage of `part` in max(total, 1), halves away from zero.
long long sharePercent(std::int64_t part, std::int64_t total);

// Whether `box` lies wholly inside the annular sector from `start` to `end` (radians
// clockwise from the top) between the radii `inner` and `outer` around `center`: an arc's
// name is drawn only where it stays on its own wedge, so a small chart drops the names of
// the wedges grown too small for them.
bool sunburstLabelFits(const QRectF& box, QPointF center, double inner, double outer, double start,
                       double end);

// "<name>, <size>": the chart's accessibility label.
QString sunburstAccessibleName(const SpaceNode& node);

struct SunburstLayout {
  std::string nodePath;
  std::string nodeName;
  std::int64_t nodeBytes = 0;
  std::vector<SunburstArc> arcs;  // each ring-1 arc followed by its ring-2 arcs
  SunburstRadii radii;

  // The arcs and the rings of `node` in a chart of `size`.
  static SunburstLayout of(const SpaceNode& node, QSizeF size);

  // Children above 0.004 rad get a ring-1 arc, grandchildren above 0.006 rad a ring-2 arc;
  // an arc too small to draw still moves the running angle on and uses up its colour.
  static std::vector<SunburstArc> layOut(const SpaceNode& node);
  // r = min(w, h) ÷ 2 − 6 around the middle; r0..r3 = 0.34, 0.66, 0.69 and 1 × r.
  static SunburstRadii rings(QSizeF size);

  // The first arc of the ring the point lies in whose [start, end) holds its angle; none
  // inside r0, between r1 and r2, outside r3 or where no arc lies.
  std::optional<std::size_t> hitTest(QPointF point) const;
  // Back strictly inside r0; a ring-1 arc opens itself; a ring-2 arc opens the first ring-1
  // arc that contains its path, else itself; anything else does nothing.
  SunburstTap tap(QPointF point) const;

  // The label for `hovered` (the middle node when empty or no arc has that path). `home` is
  // the folder titled "Home"; `atTopLevel` hides "click to go back".
  SunburstCenterLabel centerLabel(const std::string& hovered, const std::string& home,
                                  const CleanableBytes& cleanable, bool atTopLevel) const;

  static SunburstEmphasis emphasis(const std::string& arcPath, const std::string& hovered);

  // Draws the rings at appear progress `progress` (0 to 1) into a painter whose origin is
  // the chart's top-left corner. Nothing without arcs.
  void paint(QPainter& painter, double progress, const std::string& hovered,
             const CleanableBytes& cleanable) const;
};

}  // namespace quillbay
