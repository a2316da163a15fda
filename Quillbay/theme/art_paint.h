// Small painting helpers shared by the drawn art (fox, Pip, icon): strokes with the art's
// caps and joins, non-zero fills, transforms about a point, and a layer blur standing in for
// a Gaussian. Pure functions over a QPainter; thread-safe on distinct painters.
#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <functional>

namespace quillbay::art {

// `color` with its alpha replaced by `opacity`.
QColor withOpacity(QColor color, double opacity);

// Round caps, miter joins with a limit of ten line widths tip to tip, no dash.
QPen strokePen(const QBrush& brush, double width);
// Fills `path` with the non-zero rule.
void fillPath(QPainter& painter, QPainterPath path, const QBrush& brush);
void strokePath(QPainter& painter, const QPainterPath& path, const QBrush& brush, double width);
void fillEllipse(QPainter& painter, const QRectF& rect, const QBrush& brush);

// Scales or rotates the painter about `p`.
void scaleAbout(QPainter& painter, QPointF p, double sx, double sy);
void rotateAbout(QPainter& painter, QPointF p, double degrees);

// Blurs `image` (premultiplied ARGB) in place with three box blurs approximating a Gaussian of
// standard deviation `radius` pixels.
void boxBlur(QImage& image, double radius);

// Runs `draw` on a transparent layer covering `bounds` (in the painter's current coordinates,
// grown to fit the blur), blurs the layer by `radius` (same coordinates) and composites it.
void drawBlurred(QPainter& painter, const QRectF& bounds, double radius,
                 const std::function<void(QPainter&)>& draw);

}  // namespace quillbay::art
