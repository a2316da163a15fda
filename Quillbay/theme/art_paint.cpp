/*
 * Gives the art one way to stroke, fill, transform and blur on a QPainter. For a blur, drawBlurred
 * renders the caller's drawing into an image of its own, boxBlur smooths that image in rows and
 * columns, and the result is drawn back at its device position. The functions share no state. The
 * transform helpers leave their change on the painter, so a caller that needs the old transform
 * must save it first.
 */
#include "Quillbay/theme/art_paint.h"

#include <array>
#include <cmath>
#include <vector>

namespace quillbay::art {

QColor withOpacity(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(opacity));
  return color;
}

QPen strokePen(const QBrush& brush, double width) {
  QPen pen(brush, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
  // Qt measures the miter from the join point (half the usual ratio): 5 here is a limit of
  // ten line widths tip to tip.
  pen.setMiterLimit(5);
  return pen;
}

// The path is taken by value because its fill rule is changed here. Under Qt's default odd-even
// rule, overlapping parts could leave holes.
void fillPath(QPainter& painter, QPainterPath path, const QBrush& brush) {
  path.setFillRule(Qt::WindingFill);
  painter.fillPath(path, brush);
}

void strokePath(QPainter& painter, const QPainterPath& path, const QBrush& brush, double width) {
  painter.strokePath(path, strokePen(brush, width));
}

void fillEllipse(QPainter& painter, const QRectF& rect, const QBrush& brush) {
  QPainterPath path;
  path.addEllipse(rect);
  fillPath(painter, path, brush);
}

// QPainter applies the last of these calls to a point first. About x = 10 with sx = 2, x = 12
// becomes 2, then 4, then 14, while 10 stays in place.
void scaleAbout(QPainter& painter, QPointF p, double sx, double sy) {
  painter.translate(p);
  painter.scale(sx, sy);
  painter.translate(-p);
}

void rotateAbout(QPainter& painter, QPointF p, double degrees) {
  painter.translate(p);
  painter.rotate(degrees);
  painter.translate(-p);
}

namespace {

// Widths of three boxes whose convolution approximates a Gaussian of deviation `sigma`.
std::array<int, 3> boxWidths(double sigma) {
  const int n = 3;
  double ideal = std::sqrt(12 * sigma * sigma / n + 1);
  int lower = static_cast<int>(std::floor(ideal));
  // Widths must be odd for a box to centre on a pixel. For sigma 2, ideal is about 4.12, lower
  // goes from 4 to 3, mIdeal is 1.5 and m is 2, so the widths are 3, 3 and 5.
  if (lower % 2 == 0) --lower;
  int upper = lower + 2;
  double mIdeal =
      (12 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4);
  int m = static_cast<int>(std::lround(mIdeal));
  std::array<int, 3> widths{};
  for (int i = 0; i < n; ++i) widths[i] = i < m ? lower : upper;
  return widths;
}

// One box pass along rows (or columns) of premultiplied pixels, transparent beyond the edge.
void boxPass(const std::vector<std::array<float, 4>>& in, std::vector<std::array<float, 4>>& out,
             int width, int height, int radius, bool horizontal) {
  const int lines = horizontal ? height : width;
  const int length = horizontal ? width : height;
  // The full box width divides at the edges too: 9, 9, 9 with radius 1 becomes 6, 9, 6.
  const float scale = 1.0f / static_cast<float>(2 * radius + 1);
  for (int line = 0; line < lines; ++line) {
    auto at = [&](int i) -> std::size_t {
      return horizontal ? static_cast<std::size_t>(line) * width + i
                        : static_cast<std::size_t>(i) * width + line;
    };
    std::array<float, 4> sum{0, 0, 0, 0};
    for (int i = -radius; i <= radius; ++i) {
      if (i >= 0 && i < length) {
        for (int ch = 0; ch < 4; ++ch) sum[ch] += in[at(i)][ch];
      }
    }
    for (int i = 0; i < length; ++i) {
      for (int ch = 0; ch < 4; ++ch) out[at(i)][ch] = sum[ch] * scale;
      // The sum slides along by one pixel, so the cost per pixel does not grow with the radius. A
      // leaving pixel is read after its place in out was written, so in and out must be different
      // buffers.
      int leaving = i - radius, entering = i + radius + 1;
      if (leaving >= 0) {
        for (int ch = 0; ch < 4; ++ch) sum[ch] -= in[at(leaving)][ch];
      }
      if (entering < length) {
        for (int ch = 0; ch < 4; ++ch) sum[ch] += in[at(entering)][ch];
      }
    }
  }
}

}  // namespace

void boxBlur(QImage& image, double radius) {
  if (radius <= 0 || image.isNull()) return;
  if (image.format() != QImage::Format_ARGB32_Premultiplied) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  const int width = image.width(), height = image.height();
  std::vector<std::array<float, 4>> a(static_cast<std::size_t>(width) * height), b(a.size());
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      QRgb p = row[x];
      a[static_cast<std::size_t>(y) * width + x] = {
          static_cast<float>(qRed(p)), static_cast<float>(qGreen(p)), static_cast<float>(qBlue(p)),
          static_cast<float>(qAlpha(p))};
    }
  }
  for (int boxWidth : boxWidths(radius)) {
    int r = (boxWidth - 1) / 2;
    // A box of width 1 changes nothing. A radius of 0.5 gives 1, 1 and 1, and no pass runs.
    if (r <= 0) continue;
    boxPass(a, b, width, height, r, true);
    // Writes back to a, so a holds the result after each round, skipped ones included.
    boxPass(b, a, width, height, r, false);
  }
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const auto& p = a[static_cast<std::size_t>(y) * width + x];
      auto channel = [](float v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); };
      int alpha = channel(p[3]);
      // In premultiplied form a colour may not exceed its alpha, so each channel is capped by it
      // after rounding.
      row[x] = qRgba(std::min(channel(p[0]), alpha), std::min(channel(p[1]), alpha),
                     std::min(channel(p[2]), alpha), alpha);
    }
  }
}

void drawBlurred(QPainter& painter, const QRectF& bounds, double radius,
                 const std::function<void(QPainter&)>& draw) {
  const QTransform world = painter.combinedTransform();
  const double scale = std::sqrt(std::abs(world.determinant()));
  const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const double pixelRadius = radius * scale;  // in logical device units
  const double margin = 3 * pixelRadius + 2;
  const QRect area =
      world.mapRect(bounds).adjusted(-margin, -margin, margin, margin).toAlignedRect();
  if (area.isEmpty()) return;
  QImage layer(area.size() * dpr, QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(dpr);
  layer.fill(Qt::transparent);
  {
    QPainter layerPainter(&layer);
    layerPainter.setRenderHint(QPainter::Antialiasing, true);
    // The painter's own transform comes first, then the shift that puts the corner of area at 0,
    // 0, so draw can use its usual coordinates.
    layerPainter.setTransform(world * QTransform::fromTranslate(-area.left(), -area.top()));
    draw(layerPainter);
  }
  // The layer's painter has ended with its block, before the pixels are changed. The blur counts
  // image pixels: a pixelRadius of 4 at a device ratio of 2 is 8.
  boxBlur(layer, pixelRadius * dpr);
  painter.save();
  // area is already in device units, so the transform must not apply a second time. The painter's
  // clip and opacity still do.
  painter.resetTransform();
  painter.drawImage(QPointF(area.topLeft()), layer);
  painter.restore();
}

}  // namespace quillbay::art
