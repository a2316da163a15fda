// A rounded rectangle (a capsule when `radius` is below 0) filled with, or outlined in, a
// gradient: linear between two unit points, or radial between two radii about the centre.
// Stops are evenly spaced. Outlines are drawn inside the shape (inset by half the line)
// unless `centred` is set. QML's Rectangle only knows vertical and horizontal fills and
// plain borders; rims, tiles and glows need this. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <vector>

#include "Quillbay/base/observed.h"

class QPainter;

namespace quillbay {

struct ShapeLook {
  double radius = 0;
  std::vector<QColor> stops;
  QPointF start{0.5, 0};
  QPointF end{0.5, 1};
  bool radial = false;
  double innerRadius = 0;
  double outerRadius = 0;  // 0: half the smaller side
  bool filled = true;
  double lineWidth = 0.5;
  bool centred = false;
  bool ellipse = false;
};

void paintShape(QPainter& painter, QSizeF size, const ShapeLook& look);

class GradientShape : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY lookChanged)
  Q_PROPERTY(QVariantList stops READ stops WRITE setStops NOTIFY lookChanged)
  Q_PROPERTY(QPointF start READ start WRITE setStart NOTIFY lookChanged)
  Q_PROPERTY(QPointF end READ end WRITE setEnd NOTIFY lookChanged)
  Q_PROPERTY(bool radial READ radial WRITE setRadial NOTIFY lookChanged)
  Q_PROPERTY(double innerRadius READ innerRadius WRITE setInnerRadius NOTIFY lookChanged)
  Q_PROPERTY(double outerRadius READ outerRadius WRITE setOuterRadius NOTIFY lookChanged)
  Q_PROPERTY(bool filled READ filled WRITE setFilled NOTIFY lookChanged)
  Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY lookChanged)
  Q_PROPERTY(bool centred READ centred WRITE setCentred NOTIFY lookChanged)
  Q_PROPERTY(bool ellipse READ ellipse WRITE setEllipse NOTIFY lookChanged)

 public:
  explicit GradientShape(QQuickItem* parent = nullptr);

  double radius() const { return look_.radius; }
  QVariantList stops() const;
  QPointF start() const { return look_.start; }
  QPointF end() const { return look_.end; }
  bool radial() const { return look_.radial; }
  double innerRadius() const { return look_.innerRadius; }
  double outerRadius() const { return look_.outerRadius; }
  bool filled() const { return look_.filled; }
  double lineWidth() const { return look_.lineWidth; }
  bool centred() const { return look_.centred; }
  bool ellipse() const { return look_.ellipse; }

  void setRadius(double value) { assign(look_.radius, value); }
  void setStops(const QVariantList& value);
  void setStart(QPointF value) { assign(look_.start, value); }
  void setEnd(QPointF value) { assign(look_.end, value); }
  void setRadial(bool value) { assign(look_.radial, value); }
  void setInnerRadius(double value) { assign(look_.innerRadius, value); }
  void setOuterRadius(double value) { assign(look_.outerRadius, value); }
  void setFilled(bool value) { assign(look_.filled, value); }
  void setLineWidth(double value) { assign(look_.lineWidth, value); }
  void setCentred(bool value) { assign(look_.centred, value); }
  void setEllipse(bool value) { assign(look_.ellipse, value); }

  void paint(QPainter* painter) override;

 signals:
  void lookChanged();

 private:
  template <typename T>
  void assign(T& field, const T& value) {
    if (observed::assign(field, value)) emit lookChanged();
  }

  ShapeLook look_;
};

}  // namespace quillbay
