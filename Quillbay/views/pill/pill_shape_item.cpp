/*
 * Paints the pill's outline from three properties: a setter given a new value emits changed, the
 * constructor's connection turns that into a repaint request, and painting builds the path afresh.
 */
#include "Quillbay/views/pill/pill_shape_item.h"

#include <QPainter>

#include "Quillbay/views/pill/pill_rules.h"

namespace quillbay {

PillShapeItem::PillShapeItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &PillShapeItem::changed, this, [this] { update(); });
}

void PillShapeItem::setEar(double value) {
  if (value == ear_) return;
  ear_ = value;
  emit changed();
}

void PillShapeItem::setRadius(double value) {
  if (value == radius_) return;
  radius_ = value;
  emit changed();
}

void PillShapeItem::setColor(const QColor& value) {
  if (value == color_) return;
  color_ = value;
  emit changed();
}

void PillShapeItem::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing);
  // Nothing is cached: the path takes the item's size at the time of painting.
  painter->fillPath(pillShapePath(size(), ear_, radius_), color_);
}

}  // namespace quillbay
