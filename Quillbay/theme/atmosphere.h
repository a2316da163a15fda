// The atmosphere background: a dark 3 × 3 mesh of colours, lit by a faint peach glow from the
// top-right corner. The mesh is drawn as a small bilinear image scaled up smoothly (close to
// a mesh gradient on such soft colours); the glow's blur is a radial falloff. A pure
// function of its fields, shared by the item and exports. Rendering is thread-safe.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QPointF>
#include <QQuickPaintedItem>
#include <array>

class QPainter;

namespace quillbay {

struct AtmosphereLook {
  double intensity = 1;
  double opacity = 1;
  double dawn = 0;
};

struct MeshPoint {
  QPointF position;  // unit coordinates
  QColor color;
};

// The nine control points, row by row from the top; the centre's alpha is `intensity`.
std::array<MeshPoint, 9> atmosphereMesh(double intensity);
// The peach glow's opacity and frame width.
double atmosphereGlowOpacity(const AtmosphereLook& look);
double atmosphereGlowWidth(const AtmosphereLook& look);

// Draws the atmosphere filling `size` (logical pixels) with the painter's origin at top left.
void paintAtmosphere(QPainter& painter, QSizeF size, const AtmosphereLook& look);

class AtmosphereItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double intensity READ intensity WRITE setIntensity NOTIFY lookChanged)
  Q_PROPERTY(
      double atmosphereOpacity READ atmosphereOpacity WRITE setAtmosphereOpacity NOTIFY lookChanged)
  Q_PROPERTY(double dawn READ dawn WRITE setDawn NOTIFY lookChanged)

 public:
  explicit AtmosphereItem(QQuickItem* parent = nullptr);

  double intensity() const { return look_.intensity; }
  double atmosphereOpacity() const { return look_.opacity; }
  double dawn() const { return look_.dawn; }
  void setIntensity(double value);
  void setAtmosphereOpacity(double value);
  void setDawn(double value);

  void paint(QPainter* painter) override;

 signals:
  void lookChanged();

 private:
  AtmosphereLook look_;
};

}  // namespace quillbay
