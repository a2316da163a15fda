// A stroked arc of a circle, in one colour or an angular gradient from its tail to its head:
// the storage orb's track, arcs and progress ring, and the orbit mark. Positions along the
// circle are fractions measured clockwise from 12 o'clock, turned further by `turn` degrees.
// The circle's diameter is `diameter` (the smaller side of the item when 0 or less), centred;
// the line is centred on the circle. Main thread only (painting on the render thread reads a
// copy).
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QQuickPaintedItem>

#include "Quillbay/base/observed.h"

class QPainter;

namespace quillbay {

struct ArcLook {
  double from = 0;
  double to = 1;
  double turn = 0;
  double diameter = 0;
  double lineWidth = 1;
  bool roundCap = false;
  QColor color = Qt::white;
  // With a tail colour the arc runs from it (at `from`) to `color` (at `to`).
  QColor tailColor = QColor();
};

// Draws the arc centred in `size`; nothing when `to` ≤ `from`.
void paintArc(QPainter& painter, QSizeF size, const ArcLook& look);

class ArcItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double from READ from WRITE setFrom NOTIFY lookChanged)
  Q_PROPERTY(double to READ to WRITE setTo NOTIFY lookChanged)
  Q_PROPERTY(double turn READ turn WRITE setTurn NOTIFY lookChanged)
  Q_PROPERTY(double diameter READ diameter WRITE setDiameter NOTIFY lookChanged)
  Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY lookChanged)
  Q_PROPERTY(bool roundCap READ roundCap WRITE setRoundCap NOTIFY lookChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY lookChanged)
  Q_PROPERTY(QColor tailColor READ tailColor WRITE setTailColor NOTIFY lookChanged)

 public:
  explicit ArcItem(QQuickItem* parent = nullptr);

  double from() const { return look_.from; }
  double to() const { return look_.to; }
  double turn() const { return look_.turn; }
  double diameter() const { return look_.diameter; }
  double lineWidth() const { return look_.lineWidth; }
  bool roundCap() const { return look_.roundCap; }
  QColor color() const { return look_.color; }
  QColor tailColor() const { return look_.tailColor; }

  void setFrom(double value) { assign(look_.from, value); }
  void setTo(double value) { assign(look_.to, value); }
  void setTurn(double value) { assign(look_.turn, value); }
  void setDiameter(double value) { assign(look_.diameter, value); }
  void setLineWidth(double value) { assign(look_.lineWidth, value); }
  void setRoundCap(bool value) { assign(look_.roundCap, value); }
  void setColor(const QColor& value) { assign(look_.color, value); }
  void setTailColor(const QColor& value) { assign(look_.tailColor, value); }

  void paint(QPainter* painter) override;

 signals:
  void lookChanged();

 private:
  template <typename T>
  void assign(T& field, const T& value) {
    if (observed::assign(field, value)) emit lookChanged();
  }

  ArcLook look_;
};

}  // namespace quillbay
