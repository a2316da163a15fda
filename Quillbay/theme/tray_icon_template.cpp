/*
 * Draws the curled fox once into a transparent image, blackens it through tintedTemplate and keeps
 * the result in a function-local static.
 */
#include "Quillbay/theme/tray_icon_template.h"

#include <QPainter>

#include "Quillbay/theme/fox_drawings.h"

namespace quillbay {

namespace {

constexpr int kPoints = 18;
constexpr int kScale = 2;

QImage renderIcon() {
  QImage image(kPoints * kScale, kPoints * kScale, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    // The scope ends the painter before the image below it is reassigned.
    QPainter painter(&image);
    // Drawing stays in points: 18 × 2 fills all 36 pixels.
    painter.scale(kScale, kScale);
    CurledFox{0, 0, true}.paint(painter, QRectF(0, 0, kPoints, kPoints));
  }
  image = tintedTemplate(image, Qt::black);
  // Set last, because a painter would apply this ratio on top of scale().
  image.setDevicePixelRatio(kScale);
  return image;
}

}  // namespace

const QImage& trayIconTemplate() {
  static const QImage icon = renderIcon();
  return icon;
}

QImage tintedTemplate(const QImage& image, const QColor& color) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(1);  // paint every pixel, whatever the image's scale
  // Source-in keeps each pixel's alpha and replaces its colour.
  QPainter painter(&out);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(out.rect(), color);
  painter.end();
  out.setDevicePixelRatio(image.devicePixelRatio());
  return out;
}

}  // namespace quillbay
