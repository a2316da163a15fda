// The application icon as a drawing: a dark rounded tile with a warm halo, a ground glow,
// the mascot (the curled fox or the sitting Pip) and a thin light rim. It keeps a square
// aspect fitted and centred in its frame; every measure is a fraction of the tile's width.
// A pure function of its field; paint on the thread that owns the painter.
#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QRectF>

namespace quillbay {

struct AppIconArt {
  bool fox = true;  // false draws the sitting Pip

  void paint(QPainter& painter, const QRectF& frame) const;

  // The square the icon occupies in a frame: the largest one that fits, centred.
  static QRectF tileRect(const QRectF& frame);
  // The tile's corner radius for a tile width.
  static double cornerRadius(double width) { return 0.225 * width; }
  // A rounded rectangle with continuous (squircle-like) corners of the given radius: each
  // corner starts further along the edges than a circular one and bends more gently.
  static QPainterPath continuousRoundedRect(const QRectF& rect, double radius);
};

}  // namespace quillbay
