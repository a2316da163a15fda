#include "Quillbay/theme/arc_item.h"

#include <QConicalGradient>
#include <QPainter>
#include <algorithm>

namespace quillbay {
namespace {

// Qt's angles run counter-clockwise from 3 o'clock.
double qtAngle(double fraction, double turn) {
  return 90 - fraction * 360 - turn;
}

}  // namespace

void paintArc(QPainter& painter, QSizeF size, const ArcLook& look) {
  double from = std::clamp(look.from, 0.0, 1.0), to = std::clamp(look.to, 0.0, 1.0);
  if (to <= from || look.lineWidth <= 0) return;
  double diameter = look.diameter > 0 ? look.diameter : std::min(size.width(), size.height());
  QRectF circle((size.width() - diameter) / 2, (size.height() - diameter) / 2, diameter, diameter);
  QPen pen;
  pen.setWidthF(look.lineWidth);
  pen.setCapStyle(look.roundCap ? Qt::RoundCap : Qt::FlatCap);
  if (look.tailColor.isValid()) {
    // The gradient's 0 sits on the head and grows backwards round to the tail; past the tail
    // it returns to the head's colour so a round cap on the head is not tinted by the tail.
    QConicalGradient gradient(circle.center(), qtAngle(to, look.turn));
    double span = to - from;
    gradient.setColorAt(0, look.color);
    gradient.setColorAt(std::min(span, 1.0), look.tailColor);
    if (span < 1) gradient.setColorAt(1, look.color);
    pen.setBrush(gradient);
  } else {
    pen.setColor(look.color);
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  if (to - from >= 1) {
    painter.drawEllipse(circle);
  } else {
    int start = static_cast<int>(std::lround(qtAngle(from, look.turn) * 16));
    int span = -static_cast<int>(std::lround((to - from) * 360 * 16));
    painter.drawArc(circle, start, span);
  }
  painter.restore();
}

ArcItem::ArcItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  connect(this, &ArcItem::lookChanged, this, [this] { update(); });
}

void ArcItem::paint(QPainter* painter) {
  paintArc(*painter, size(), look_);
}

}  // namespace quillbay
