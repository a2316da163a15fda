/*
 * Builds the pill's closed outline from its size, ear and requested radius, first shrinking the
 * radius so the bottom corners fit the body.
 */
#include "Quillbay/views/pill/island_shape.h"

#include <algorithm>

namespace quillbay {

double islandCornerRadius(QSizeF size, double ear, double radius) {
  const double r = std::min({size.height(), (size.width() - 2 * ear) * 0.5, radius});
  return std::max(r, 0.0);
}

double islandOutlineRadius(double bandHeight, bool expanded) {
  return expanded ? 28 : bandHeight / 2;
}

QPainterPath islandShapePath(QSizeF size, double ear, double radius) {
  const double w = size.width();
  const double h = size.height();
  const double e = ear;
  const double r = islandCornerRadius(size, ear, radius);
  QPainterPath path;
  path.moveTo(0, 0);
  // With its control point at (e, 0), the curve leaves along the top edge and turns downwards,
  // which makes the ear concave.
  path.quadTo(e, 0, e, e);
  path.lineTo(e, h - r);
  path.quadTo(e, h, e + r, h);
  path.lineTo(w - e - r, h);
  path.quadTo(w - e, h, w - e, h - r);
  path.lineTo(w - e, e);
  path.quadTo(w - e, 0, w, 0);
  path.closeSubpath();
  return path;
}

}  // namespace quillbay
