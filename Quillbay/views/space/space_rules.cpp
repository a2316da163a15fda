/*
 * Computes the texts of the space page and the geometry, hit testing and drawing of its two-ring
 * chart. SunburstLayout::of() copies a folder's children and grandchildren into flat arcs and
 * derives the radii from the chart size. hitTest(), tap(), centerLabel() and paint() then work on
 * that copy, so the tree may change or go in the meantime. A new folder or chart size therefore
 * needs a new layout. paint() leaves the painter's state as it found it.
 */
#include "Quillbay/views/space/space_rules.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "Quillbay/base/qt_text.h"
#include "Quillbay/theme/palette.h"
#include "core/platform/path_text.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

constexpr std::int64_t kChipBytes = 268'435'456;
using Tab = SpacePage::Tab;
constexpr std::array<Tab, 3> kTabs = {Tab::Map, Tab::Files, Tab::Duplicates};

}  // namespace

// The title doubles as the stored value, so renaming a tab makes a text stored under the old title
// read as the map.
QString spaceTabTitle(Tab tab) {
  switch (tab) {
    case Tab::Files:
      return QStringLiteral("Largest files");
    case Tab::Duplicates:
      return QStringLiteral("Duplicates");
    case Tab::Map:
      break;
  }
  return QStringLiteral("Map");
}

Tab spaceTabFromText(const QString& text) {
  for (Tab tab : kTabs) {
    if (spaceTabTitle(tab) == text) return tab;
  }
  return Tab::Map;
}

// Returns a reference into `root`, or `root` itself for an empty path, so the result lasts only as
// long as that tree.
const SpaceNode& shownSpaceNode(const SpaceNode& root, const std::vector<std::string>& spacePath) {
  const SpaceNode* current = &root;
  for (const std::string& path : spacePath) {
    const auto next = std::find_if(current->children.begin(), current->children.end(),
                                   [&](const SpaceNode& child) { return child.path == path; });
    if (next == current->children.end()) break;
    current = &*next;
  }
  return *current;
}

QString spaceSummary(std::int64_t files, double durationSeconds) {
  char seconds[64];
  std::snprintf(seconds, sizeof seconds, "%.0f", durationSeconds);
  return QLocale().toString(static_cast<qlonglong>(files)) + QStringLiteral(" files measured in ") +
         QString::fromLatin1(seconds) + QStringLiteral(" s · real disk usage");
}

QString breadcrumbTitle(const std::string& path) {
  return qtText(platform::lastComponent(path));
}

std::vector<std::string> breadcrumbTarget(const std::vector<std::string>& spacePath,
                                          std::size_t k) {
  // min() keeps the end iterator inside the vector: with 2 paths, k = 5 gives both.
  const std::size_t count = std::min(k + 1, spacePath.size());
  return {spacePath.begin(), spacePath.begin() + static_cast<std::ptrdiff_t>(count)};
}

double childFraction(std::int64_t childBytes, std::int64_t folderBytes) {
  return static_cast<double>(childBytes) /
         static_cast<double>(std::max<std::int64_t>(folderBytes, 1));
}

std::optional<QString> childClearableChip(std::int64_t clearableBytes) {
  if (clearableBytes < kChipBytes) return std::nullopt;
  return qtText(ByteFormat::string(clearableBytes)) + QStringLiteral(" clearable");
}

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kChildCut = 0.004;
constexpr double kGrandchildCut = 0.006;
// Twice kEndGap, which is taken off both ends of a drawn wedge, so a wedge that passes this cut
// keeps a positive width. If the gap grows, this has to grow with it.
constexpr double kSmallestSweep = 0.016;
constexpr double kEndGap = 0.008;
constexpr std::int64_t kMarkerBytes = 268'435'456;

// The slash check keeps /a/bc out of /a/b, and the strict size test keeps a folder from containing
// itself.
bool startsWithFolder(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

QColor withAlpha(QColor color, double alpha) {
  // setAlphaF() takes 0 to 1, and paint() scales its alphas by the emphasis factor; the strongest
  // fill reaches 0.62 × 1.5 = 0.93.
  color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
  return color;
}

// The annular sector from `from` to `to` between the two radii.
QPainterPath sector(QPointF center, double inner, double outer, double from, double to) {
  const QRectF outerRect(center.x() - outer, center.y() - outer, 2 * outer, 2 * outer);
  const QRectF innerRect(center.x() - inner, center.y() - inner, 2 * inner, 2 * inner);
  const double span = (to - from) * 180 / kPi;
  QPainterPath path;
  // Traces the outer edge clockwise, which Qt counts as a negative span, then the inner edge back
  // with a positive one. arcTo() joins the two with a straight side and closeSubpath() adds the
  // other.
  path.arcMoveTo(outerRect, qtDegrees(from));
  path.arcTo(outerRect, qtDegrees(from), -span);
  path.arcTo(innerRect, qtDegrees(to), span);
  path.closeSubpath();
  return path;
}

QPointF pointAt(QPointF center, double radius, double angle) {
  // Clockwise from the top on a screen whose y grows downwards.
  return {center.x() + radius * std::sin(angle), center.y() - radius * std::cos(angle)};
}

}  // namespace

bool sunburstLabelFits(const QRectF& box, QPointF center, double inner, double outer, double start,
                       double end) {
  for (const QPointF corner :
       {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
    const double dx = corner.x() - center.x(), dy = corner.y() - center.y();
    const double distance = std::hypot(dx, dy);
    if (distance < inner || distance > outer) return false;
    // Screen y grows downwards, so atan2 gives −π/2 straight up; adding π/2 puts 0 at 12 o'clock.
    // Only the upper left quarter comes out negative and is moved up by 2π.
    double angle = std::atan2(dy, dx) + kPi / 2;
    if (angle < 0) angle += 2 * kPi;
    if (angle < start || angle > end) return false;
  }
  return true;
}

QColor sunburstColor(int index) {
  static const std::array<QColor, 8> palette = {
      QColor::fromRgbF(0.561f, 0.827f, 0.714f), QColor::fromRgbF(0.612f, 0.812f, 0.847f),
      QColor::fromRgbF(0.769f, 0.655f, 0.906f), QColor::fromRgbF(0.965f, 0.757f, 0.467f),
      QColor::fromRgbF(0.922f, 0.737f, 0.729f), QColor::fromRgbF(0.949f, 0.710f, 0.549f),
      QColor::fromRgbF(0.62f, 0.72f, 0.91f),    QColor::fromRgbF(0.72f, 0.71f, 0.67f)};
  return palette[static_cast<std::size_t>(std::max(index, 0)) % palette.size()];
}

double qtDegrees(double clockwiseFromTop) {
  // 0 gives 90, π/2 (3 o'clock) gives 0 and π gives −90.
  return 90.0 - clockwiseFromTop * 180.0 / kPi;
}

long long sharePercent(std::int64_t part, std::int64_t total) {
  const double share =
      static_cast<double>(part) / static_cast<double>(std::max<std::int64_t>(total, 1));
  // 1 of 8 is 12.5 and rounds to 13.
  return std::llround(share * 100);
}

QString sunburstAccessibleName(const SpaceNode& node) {
  return qtText(node.name()) + QStringLiteral(", ") + qtText(ByteFormat::string(node.bytes));
}

SunburstLayout SunburstLayout::of(const SpaceNode& node, QSizeF size) {
  return {node.path, node.name(), node.bytes, layOut(node), rings(size)};
}

// In a folder of 100 bytes a child of 50 spans π, and its own first child of 25 spans π/2 from the
// same start. Grandchildren are measured against their parent's bytes and angle rather than the
// folder's, and share the parent's colour index.
std::vector<SunburstArc> SunburstLayout::layOut(const SpaceNode& node) {
  std::vector<SunburstArc> arcs;
  const double total = static_cast<double>(std::max<std::int64_t>(node.bytes, 1));
  double a = 0;
  int index = 0;
  for (const SpaceNode& child : node.children) {
    const double theta = static_cast<double>(child.bytes) / total * 2 * kPi;
    // A child with 0.06% of the folder spans 0.00377 rad and is left out together with its
    // grandchildren.
    if (theta > kChildCut) {
      arcs.push_back(
          {child.path, child.name(), child.bytes, !child.children.empty(), a, a + theta, 1, index});
      const double inner = static_cast<double>(std::max<std::int64_t>(child.bytes, 1));
      double b = a;
      for (const SpaceNode& grandchild : child.children) {
        const double phi = static_cast<double>(grandchild.bytes) / inner * theta;
        if (phi > kGrandchildCut) {
          arcs.push_back({grandchild.path, grandchild.name(), grandchild.bytes,
                          !grandchild.children.empty(), b, b + phi, 2, index});
        }
        b += phi;
      }
    }
    // Runs for a left-out child too; otherwise later arcs would slide into its place and their
    // colours would no longer match the children list, which counts every child.
    a += theta;
    ++index;
  }
  return arcs;
}

SunburstRadii SunburstLayout::rings(QSizeF size) {
  // A 200 × 300 chart gives r = 94, so the rings lie at 31.96 to 62.04 and 64.86 to 94 around
  // (100, 150).
  const double r = std::min(size.width(), size.height()) * 0.5 - 6;
  return {QPointF(size.width() * 0.5, size.height() * 0.5), 0.34 * r, 0.66 * r, 0.69 * r, r};
}

std::optional<std::size_t> SunburstLayout::hitTest(QPointF point) const {
  const double dx = point.x() - radii.center.x(), dy = point.y() - radii.center.y();
  const double d = std::hypot(dx, dy);
  double alpha = std::atan2(dy, dx) + kPi / 2;
  if (alpha < 0) alpha += 2 * kPi;
  int ring = 0;
  if (d >= radii.r0 && d <= radii.r1) {
    ring = 1;
  } else if (d >= radii.r2 && d <= radii.r3) {
    ring = 2;
  } else {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    const SunburstArc& arc = arcs[i];
    // Neighbours share a border angle; the half-open test gives it to the later arc alone.
    if (arc.ring == ring && arc.start <= alpha && alpha < arc.end) return i;
  }
  return std::nullopt;
}

SunburstTap SunburstLayout::tap(QPointF point) const {
  const double d = std::hypot(point.x() - radii.center.x(), point.y() - radii.center.y());
  if (d < radii.r0) return {SunburstTap::Kind::back, {}, false};
  const auto hit = hitTest(point);
  if (!hit) return {};
  const SunburstArc& tapped = arcs[*hit];
  if (tapped.ring == 2) {
    // shownSpaceNode() looks only among direct children, so a grandchild's path added on its own
    // would lead nowhere. Opening the ring-1 folder keeps the stored path unbroken.
    for (const SunburstArc& arc : arcs) {
      if (arc.ring == 1 && startsWithFolder(tapped.path, arc.path)) {
        return {SunburstTap::Kind::open, arc.path, arc.hasChildren};
      }
    }
  }
  return {SunburstTap::Kind::open, tapped.path, tapped.hasChildren};
}

SunburstCenterLabel SunburstLayout::centerLabel(const std::string& hovered, const std::string& home,
                                                const CleanableBytes& cleanable,
                                                bool atTopLevel) const {
  std::string path = nodePath, name = nodeName;
  std::int64_t bytes = nodeBytes;
  if (!hovered.empty()) {
    const auto match = std::find_if(arcs.begin(), arcs.end(),
                                    [&](const SunburstArc& arc) { return arc.path == hovered; });
    if (match != arcs.end()) {
      path = match->path;
      name = match->name;
      bytes = match->bytes;
    }
  }
  const auto titleOf = [&](const std::string& p, const std::string& n) {
    return p == home ? QStringLiteral("Home") : qtText(n);
  };
  SunburstCenterLabel label;
  label.title = titleOf(path, name);
  label.bytes = bytes;
  if (path == nodePath) {
    if (!atTopLevel) {
      label.caption = QStringLiteral("click to go back");
      label.captionIsBack = true;
    }
  } else {
    label.caption = QString::number(sharePercent(bytes, nodeBytes)) + QStringLiteral("% of ") +
                    titleOf(nodePath, nodeName);
  }
  // `cleanable` may be an empty function, which counts as nothing to free. The chip here starts at
  // 1 byte, unlike the children list's 2^28.
  const std::int64_t clearable = cleanable ? cleanable(path) : 0;
  if (clearable >= 1) {
    label.clearableChip = qtText(ByteFormat::string(clearable)) + QStringLiteral(" clearable");
  }
  return label;
}

SunburstEmphasis SunburstLayout::emphasis(const std::string& arcPath, const std::string& hovered) {
  if (hovered.empty()) return {1, false};
  if (arcPath == hovered) return {1.5, false};
  if (startsWithFolder(arcPath, hovered)) return {1, false};
  // Hovering an outer arc brings its own inner arc here too: only arcs below the hovered path keep
  // factor 1.
  return {0.3, true};
}

void SunburstLayout::paint(QPainter& painter, double progress, const std::string& hovered,
                           const CleanableBytes& cleanable) const {
  if (arcs.empty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF center = radii.center;
  for (const SunburstArc& arc : arcs) {
    const bool inner = arc.ring == 1;
    const double from = inner ? radii.r0 + 2 : radii.r2;
    const double to = inner ? radii.r1 : radii.r3;
    // The start stays put and the end grows with progress, so at 0.5 a wedge of 1 rad covers its
    // first half.
    const double sweep = progress * (arc.end - arc.start);
    // layOut() keeps arcs from just above 0.004 rad, so hitTest() can return an arc too thin to be
    // painted.
    if (sweep <= kSmallestSweep) continue;
    const QPainterPath shape =
        sector(center, from, to, arc.start + kEndGap, arc.start + sweep - kEndGap);
    const SunburstEmphasis look = emphasis(arc.path, hovered);
    const QColor color = sunburstColor(arc.colorIndex);

    QRadialGradient fill(center, to);
    const double a1 = inner ? 0.3 : 0.14, a2 = inner ? 0.62 : 0.32;
    // The gradient runs from the centre, so from / to is where the ring begins: 0.69 for ring 2.
    // The test avoids dividing by a zero radius.
    fill.setColorAt(to > 0 ? from / to : 0, withAlpha(color, a1 * look.factor));
    fill.setColorAt(1, withAlpha(color, a2 * look.factor));
    painter.fillPath(shape, fill);
    QPen outline(withAlpha(color, (look.dimmed ? 0.35 : 1.0) * (inner ? 0.85 : 0.5)));
    outline.setWidthF(0.6);
    painter.strokePath(shape, outline);

    // Marker and name belong to the inner ring and wait until the wedges are nearly at full sweep,
    // as both are placed by the final middle angle.
    if (!inner || progress <= 0.95) continue;
    const double mid = (arc.start + arc.end) / 2;
    if (cleanable && cleanable(arc.path) >= kMarkerBytes) {
      const QPointF marker = pointAt(center, radii.r1 - 14, mid);
      painter.setPen(Qt::NoPen);
      painter.setBrush(withAlpha(Theme::mint(), 0.16));
      painter.drawEllipse(marker, 9, 9);
      QPen ring(Theme::mint());
      ring.setWidthF(1.4);
      painter.setPen(ring);
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(marker, 4, 4);
    }
    // 0.42 rad is about 24°, or 6.7% of the folder.
    if (arc.end - arc.start > 0.42) {
      QFont font = painter.font();
      font.setPixelSize(12);
      font.setWeight(QFont::Medium);
      painter.setFont(font);
      painter.setPen(withAlpha(Theme::paper(), look.dimmed ? 0.3 : 0.9));
      const QString name = qtText(arc.name);
      const QPointF at = pointAt(center, (radii.r0 + radii.r1) / 2 - 6, mid);
      const QFontMetricsF metrics(font);
      const double width = metrics.horizontalAdvance(name);
      const QRectF box(at.x() - width / 2 - 1, at.y() - metrics.height() / 2, width + 2,
                       metrics.height());
      // Never over a neighbouring wedge or past the ring; a name near 3 or 9 o'clock may
      // reach into the middle disc's rim, where nothing else is drawn.
      if (sunburstLabelFits(box, center, 0, to, arc.start, arc.end)) {
        painter.drawText(box, Qt::AlignCenter, name);
      }
    }
  }
  painter.restore();
}

}  // namespace quillbay
