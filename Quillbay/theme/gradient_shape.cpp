/*
 * Paints a gradient-filled or gradient-outlined rounded rectangle or ellipse and wraps it as a QML
 * item. The setters write into one ShapeLook through assign(), whose lookChanged signal schedules
 * a repaint; paint() then passes that look and the item's size to paintShape(). The drawing itself
 * needs no item, only a painter, a size and a look.
 */
#include "Quillbay/theme/gradient_shape.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

namespace quillbay {
namespace {

// A lone colour is set at both ends, since the spacing formula would divide 0 by 0. Three colours
// land at 0, 0.5 and 1. The list must not be empty, which paintShape() checks first.
void addStops(QGradient& gradient, const std::vector<QColor>& stops) {
  if (stops.size() == 1) {
    gradient.setColorAt(0, stops.front());
    gradient.setColorAt(1, stops.front());
    return;
  }
  for (std::size_t i = 0; i < stops.size(); ++i) {
    gradient.setColorAt(static_cast<double>(i) / static_cast<double>(stops.size() - 1), stops[i]);
  }
}

}  // namespace

void paintShape(QPainter& painter, QSizeF size, const ShapeLook& look) {
  if (size.isEmpty() || look.stops.empty()) return;
  // A stroke straddles its path, so moving the path in by half the line keeps the outline within
  // size. A line as thick as the smaller side leaves no rect, and nothing is drawn.
  double inset = !look.filled && !look.centred ? look.lineWidth / 2 : 0;
  QRectF rect = QRectF(QPointF(0, 0), size).adjusted(inset, inset, -inset, -inset);
  if (rect.isEmpty()) return;

  QBrush brush;
  if (look.radial) {
    double outer =
        look.outerRadius > 0 ? look.outerRadius : std::min(size.width(), size.height()) / 2;
    QRadialGradient gradient(rect.center(), outer);
    std::vector<QColor> stops = look.stops;
    // The stops are squeezed between the two radii. With inner 20 and outer 50, three colours land
    // at 0.4, 0.7 and 1.
    double innerAt = std::clamp(look.innerRadius / outer, 0.0, 1.0);
    // Inside the inner radius the first colour holds.
    gradient.setColorAt(0, stops.front());
    for (std::size_t i = 0; i < stops.size(); ++i) {
      double t = stops.size() == 1 ? 1 : static_cast<double>(i) / (stops.size() - 1);
      gradient.setColorAt(innerAt + (1 - innerAt) * t, stops[i]);
    }
    brush = QBrush(gradient);
  } else {
    // The unit points are mapped onto the inset rect, so for an outline the gradient runs between
    // the middles of the lines.
    QLinearGradient gradient(
        rect.left() + look.start.x() * rect.width(), rect.top() + look.start.y() * rect.height(),
        rect.left() + look.end.x() * rect.width(), rect.top() + look.end.y() * rect.height());
    addStops(gradient, look.stops);
    brush = QBrush(gradient);
  }

  QPainterPath path;
  if (look.ellipse) {
    path.addEllipse(rect);
  } else {
    // The corner radius shrinks with the inset so the stroke's outer edge keeps the requested one:
    // radius 10 with a line of 2 gives a path radius of 9.
    double radius = look.radius < 0 ? std::min(rect.width(), rect.height()) / 2
                                    : std::max(look.radius - inset, 0.0);
    path.addRoundedRect(rect, radius, radius);
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (look.filled) {
    painter.fillPath(path, brush);
  } else {
    QPen pen(brush, look.lineWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(path, pen);
  }
  painter.restore();
}

GradientShape::GradientShape(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  // Every setter repaints through this one connection, so a new property needs only assign().
  connect(this, &GradientShape::lookChanged, this, [this] { update(); });
}

QVariantList GradientShape::stops() const {
  QVariantList list;
  for (const QColor& color : look_.stops) list.append(color);
  return list;
}

// An item that does not convert becomes an invalid QColor but keeps its place, so the spacing of
// the others is unchanged.
void GradientShape::setStops(const QVariantList& value) {
  std::vector<QColor> stops;
  for (const QVariant& item : value) stops.push_back(item.value<QColor>());
  assign(look_.stops, stops);
}

void GradientShape::paint(QPainter* painter) {
  paintShape(*painter, size(), look_);
}

}  // namespace quillbay
