// Blank canvases for the art tests: a transparent premultiplied image, painted once by a
// drawing, so probes read only what the drawing put there.
#pragma once

#include <QImage>
#include <QPainter>
#include <functional>

namespace quillbay::testing {

// The fox's ink (eyes, nose, paws) as it lands in a pixel.
inline const QRgb kFoxInk = qRgb(0x0E, 0x15, 0x13);

inline QImage clearCanvas(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// A clear canvas of `size` after `draw` painted on it.
inline QImage paintedCanvas(QSize size, const std::function<void(QPainter&)>& draw) {
  QImage image = clearCanvas(size);
  QPainter painter(&image);
  draw(painter);
  return image;
}

}  // namespace quillbay::testing
