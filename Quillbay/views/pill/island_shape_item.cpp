/*
 * Paints the pill's outline as one filled path, taking its size from the item and its ear, radius
 * and colour from setters that request a repaint on a real change.
 */
#include "Quillbay/views/pill/island_shape_item.h"

#include <QPainter>

#include "Quillbay/views/pill/pill_rules.h"

namespace quillbay {

IslandShapeItem::IslandShapeItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  // The setters only emit changed(); this connection turns that into a repaint.
  connect(this, &IslandShapeItem::changed, this, [this] { update(); });
}

void IslandShapeItem::setEar(double value) {
  if (value == ear_) return;
  ear_ = value;
  emit changed();
}

void IslandShapeItem::setRadius(double value) {
  if (value == radius_) return;
  radius_ = value;
  emit changed();
}

void IslandShapeItem::setColor(const QColor& value) {
  if (value == color_) return;
  color_ = value;
  emit changed();
}

void IslandShapeItem::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing);
  painter->fillPath(islandShapePath(size(), ear_, radius_), color_);
}

}  // namespace quillbay
