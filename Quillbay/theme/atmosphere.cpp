/*
 * Paints a two-layer backdrop: a colour mesh computed on a small square image and stretched over
 * the target, then a radial glow blended on top. paintAtmosphere does all the drawing with
 * whatever painter it is given, steered by an AtmosphereLook. The Quick item only stores such a
 * look: its setters emit lookChanged, which schedules a repaint, and paint hands the stored look
 * on.
 */
#include "Quillbay/theme/atmosphere.h"

#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "Quillbay/theme/palette.h"

namespace quillbay {
namespace {

// Side of the image the mesh is computed on before it is scaled up.
constexpr int kMeshSamples = 64;

// Channels are multiplied by alpha before blending, so a transparent point does not bleed its
// colour into its neighbours. This matters for the mesh centre, whose alpha drops to 0 along with
// intensity.
struct Premultiplied {
  double r, g, b, a;
};

Premultiplied premultiply(const QColor& color) {
  double a = color.alphaF();
  return {color.redF() * a, color.greenF() * a, color.blueF() * a, a};
}

Premultiplied lerp(const Premultiplied& x, const Premultiplied& y, double t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

// Position of `value` between the grid lines 0, `middle` and 1: the cell and the fraction.
std::pair<int, double> cellOf(double value, double middle) {
  // With middle 0.52, a value of 0.26 gives cell 0, fraction 0.5, and 0.76 gives cell 1, fraction
  // 0.5. The guards avoid dividing by zero when the middle lies on an edge.
  if (value <= middle) return {0, middle > 0 ? value / middle : 0};
  return {1, middle < 1 ? (value - middle) / (1 - middle) : 1};
}

QImage meshImage(double intensity) {
  auto mesh = atmosphereMesh(intensity);
  std::array<Premultiplied, 9> colors;
  for (int i = 0; i < 9; ++i) colors[i] = premultiply(mesh[i].color);
  // The grid bends through the off-centre middle point; a bilinear patch per quarter.
  const double middleX = mesh[4].position.x(), middleY = mesh[4].position.y();
  QImage image(kMeshSamples, kMeshSamples, QImage::Format_ARGB32_Premultiplied);
  for (int py = 0; py < kMeshSamples; ++py) {
    // Sampling at pixel centres keeps the value between 0.0078 and 0.9922, and the cell is 0 or 1,
    // so row + 1 and column + 1 stay inside the 3 × 3 table.
    auto [row, fy] = cellOf((py + 0.5) / kMeshSamples, middleY);
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(py));
    for (int px = 0; px < kMeshSamples; ++px) {
      auto [column, fx] = cellOf((px + 0.5) / kMeshSamples, middleX);
      const auto& topLeft = colors[row * 3 + column];
      const auto& topRight = colors[row * 3 + column + 1];
      const auto& bottomLeft = colors[(row + 1) * 3 + column];
      const auto& bottomRight = colors[(row + 1) * 3 + column + 1];
      Premultiplied c = lerp(lerp(topLeft, topRight, fx), lerp(bottomLeft, bottomRight, fx), fy);
      auto byte = [](double v) {
        return std::clamp(static_cast<int>(std::lround(v * 255)), 0, 255);
      };
      // The bytes are already premultiplied, as the image format expects; qRgba merely packs them.
      line[px] = qRgba(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    }
  }
  return image;
}

}  // namespace

std::array<MeshPoint, 9> atmosphereMesh(double intensity) {
  auto rgb = [](float r, float g, float b, float a = 1) { return QColor::fromRgbF(r, g, b, a); };
  return {{
      {{0, 0}, rgb(0.043f, 0.071f, 0.067f)},
      {{0.5, 0}, rgb(0.055f, 0.098f, 0.094f)},
      {{1, 0}, rgb(0.067f, 0.094f, 0.137f)},
      {{0, 0.5}, rgb(0.055f, 0.11f, 0.1f)},
      {{0.45f, 0.52f},
       rgb(0.086f, 0.18f, 0.157f, static_cast<float>(std::clamp(intensity, 0.0, 1.0)))},
      {{1, 0.5}, rgb(0.075f, 0.11f, 0.15f)},
      {{0, 1}, rgb(0.09f, 0.075f, 0.094f)},
      {{0.5, 1}, rgb(0.055f, 0.09f, 0.082f)},
      {{1, 1}, rgb(0.043f, 0.063f, 0.075f)},
  }};
}

double atmosphereGlowOpacity(const AtmosphereLook& look) {
  // At intensity 1 this runs from 0.07 without dawn to 0.14 at dawn 1; the painting code clamps
  // it.
  return (1 + look.dawn) * look.intensity * 0.07;
}

double atmosphereGlowWidth(const AtmosphereLook& look) {
  return 560 + 240 * look.dawn;
}

void paintAtmosphere(QPainter& painter, QSizeF size, const AtmosphereLook& look) {
  if (size.isEmpty() || look.opacity <= 0) return;
  painter.save();
  // Multiplying keeps an opacity the caller has already set on the painter.
  painter.setOpacity(painter.opacity() * std::min(look.opacity, 1.0));
  // Without smooth scaling the 64 × 64 samples would show as blocks.
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.drawImage(QRectF(QPointF(0, 0), size), meshImage(look.intensity));

  double glowOpacity = std::clamp(atmosphereGlowOpacity(look), 0.0, 1.0);
  if (glowOpacity > 0) {
    double frameWidth = atmosphereGlowWidth(look);
    double diameter = std::min(frameWidth, size.height());
    // On a 1200 × 800 area with dawn 0 the frame is 560 wide, which puts the centre at (1100, 120)
    // and the radius at 280.
    QPointF centre(size.width() - frameWidth / 2 + 180, size.height() / 2 - 280);
    constexpr double kBlur = 160;
    double radius = diameter / 2;
    QColor peach = Theme::peach();
    QRadialGradient glow(centre, radius + kBlur);
    auto at = [&](double distance, double alpha) {
      QColor color = peach;
      color.setAlphaF(static_cast<float>(glowOpacity * alpha));
      glow.setColorAt(std::clamp(distance / (radius + kBlur), 0.0, 1.0), color);
    };
    // A blurred disc: full inside, half at its edge, gone one blur radius beyond it.
    at(0, 1);
    // A radius of 280 stays full out to 120. A radius of 80 is smaller than the blur, so this stop
    // lands on 0 and replaces the one above with alpha 0.75.
    at(std::max(radius - kBlur, 0.0), radius > kBlur ? 1 : 0.5 + 0.5 * radius / kBlur);
    at(radius, 0.5);
    at(radius + kBlur * 0.5, 0.12);
    at(radius + kBlur, 0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    // The last stop is transparent and pads outwards, so filling the whole area leaves the rest
    // untouched.
    painter.drawRect(QRectF(QPointF(0, 0), size));
  }
  painter.restore();
}

AtmosphereItem::AtmosphereItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  connect(this, &AtmosphereItem::lookChanged, this, [this] { update(); });
}

void AtmosphereItem::setIntensity(double value) {
  // An unchanged value emits nothing and so costs no repaint.
  if (value == look_.intensity) return;
  look_.intensity = value;
  emit lookChanged();
}

void AtmosphereItem::setAtmosphereOpacity(double value) {
  if (value == look_.opacity) return;
  look_.opacity = value;
  emit lookChanged();
}

void AtmosphereItem::setDawn(double value) {
  if (value == look_.dawn) return;
  look_.dawn = value;
  emit lookChanged();
}

void AtmosphereItem::paint(QPainter* painter) {
  paintAtmosphere(*painter, size(), look_);
}

}  // namespace quillbay
