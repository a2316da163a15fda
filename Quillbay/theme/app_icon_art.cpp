#include "Quillbay/theme/app_icon_art.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>

#include "Quillbay/theme/art_paint.h"
#include "Quillbay/theme/fox_drawings.h"
#include "Quillbay/theme/palette.h"
#include "Quillbay/theme/pip_drawings.h"

namespace quillbay {

namespace {

using art::withOpacity;

// A radial gradient from `color` at the centre to the same colour fully transparent at
// `radius`, so the fade does not pass through grey.
QRadialGradient fadeOut(QPointF centre, double radius, const QColor& color) {
  QRadialGradient gradient(centre, radius);
  gradient.setColorAt(0, color);
  gradient.setColorAt(1, withOpacity(color, 0));
  return gradient;
}

}  // namespace

QRectF AppIconArt::tileRect(const QRectF& frame) {
  const double side = std::min(frame.width(), frame.height());
  return {frame.center().x() - side / 2, frame.center().y() - side / 2, side, side};
}

QPainterPath AppIconArt::continuousRoundedRect(const QRectF& rect, double radius) {
  // The corner curve runs 1.528 radii along each edge; its control points sit 82 % of the
  // way to the corner, which puts its middle where a circular corner's middle would be.
  const double e = std::min({1.528 * radius, rect.width() / 2, rect.height() / 2});
  const double f = 0.822;
  const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
  QPainterPath path;
  path.moveTo(l + e, t);
  path.lineTo(r - e, t);
  path.cubicTo(r - e + f * e, t, r, t + e - f * e, r, t + e);
  path.lineTo(r, b - e);
  path.cubicTo(r, b - e + f * e, r - e + f * e, b, r - e, b);
  path.lineTo(l + e, b);
  path.cubicTo(l + e - f * e, b, l, b - e + f * e, l, b - e);
  path.lineTo(l, t + e);
  path.cubicTo(l, t + e - f * e, l + e - f * e, t, l + e, t);
  path.closeSubpath();
  return path;
}

void AppIconArt::paint(QPainter& painter, const QRectF& frame) const {
  const QRectF tile = tileRect(frame);
  const double x = tile.width();
  if (x <= 0) return;
  const QPointF centre = tile.center();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);

  const QPainterPath shape = continuousRoundedRect(tile, cornerRadius(x));
  QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
  fill.setColorAt(0, QColor::fromRgbF(0.09f, 0.17f, 0.15f));
  fill.setColorAt(1, QColor::fromRgbF(0.035f, 0.06f, 0.055f));
  painter.fillPath(shape, fill);

  const QPointF haloCentre = centre - QPointF(0, 0.06 * x);
  painter.setBrush(fadeOut(haloCentre, 0.42 * x, withOpacity(Theme::peach(), 0.38)));
  painter.drawEllipse(haloCentre, 0.45 * x, 0.45 * x);

  const QPointF glowCentre = centre + QPointF(0, 0.27 * x);
  painter.setBrush(fadeOut(glowCentre, 0.3 * x, withOpacity(Theme::mint(), 0.5)));
  painter.drawEllipse(glowCentre, 0.36 * x, 0.07 * x);
  painter.setBrush(Qt::NoBrush);

  if (fox) {
    const double side = 0.66 * x;
    CurledFox{0, 0, true}.paint(painter,
                                QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side));
  } else {
    const double side = 0.7 * x;
    const QPointF at = centre + QPointF(-0.02 * x, -0.01 * x);
    SittingPip pip;
    pip.headTilt = -3;
    pip.paint(painter, QRectF(at.x() - side / 2, at.y() - side / 2, side, side));
  }

  // The rim lies inside the tile: the outline is inset by half the line width.
  const double line = 0.006 * x;
  const double inset = line / 2;
  QLinearGradient rim(tile.topLeft(), tile.bottomLeft());
  rim.setColorAt(0, Theme::white(0.28));
  rim.setColorAt(1, Theme::white(0.02));
  QPen pen(QBrush(rim), line, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  painter.strokePath(
      continuousRoundedRect(tile.adjusted(inset, inset, -inset, -inset), cornerRadius(x) - inset),
      pen);
  painter.restore();
}

}  // namespace quillbay
