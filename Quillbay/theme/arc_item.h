// A stroked arc of a circle, in one colour or an angular gradient from its tail to its head:
// the storage orb's track, arcs and progress ring, and the orbit mark. Positions along the
// circle are fractions measured clockwise from 12 o'clock, turned further by `turn` degrees.
// The circle's diameter is `diameter` (the smaller side of the item when 0 or less), centred;
// the line is centred on the circle. Main thread only (painting on the render thread reads a
// copy).
#pragma once

#include <QColor>
#include <QQuickPaintedItem>

#include "Quillbay/model/observed.h"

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
  Q_PROPERTY(double from MEMBER from_ WRITE setFrom NOTIFY lookChanged)
  Q_PROPERTY(double to MEMBER to_ WRITE setTo NOTIFY lookChanged)
  Q_PROPERTY(double turn MEMBER turn_ WRITE setTurn NOTIFY lookChanged)
  Q_PROPERTY(double diameter MEMBER diameter_ WRITE setDiameter NOTIFY lookChanged)
  Q_PROPERTY(double lineWidth MEMBER lineWidth_ WRITE setLineWidth NOTIFY lookChanged)
  Q_PROPERTY(bool roundCap MEMBER roundCap_ WRITE setRoundCap NOTIFY lookChanged)
  Q_PROPERTY(QColor color MEMBER color_ WRITE setColor NOTIFY lookChanged)
  Q_PROPERTY(QColor tailColor MEMBER tailColor_ WRITE setTailColor NOTIFY lookChanged)

 public:
  explicit ArcItem(QQuickItem* parent = nullptr);

  void setFrom(double value) { assign(from_, value); }
  void setTo(double value) { assign(to_, value); }
  void setTurn(double value) { assign(turn_, value); }
  void setDiameter(double value) { assign(diameter_, value); }
  void setLineWidth(double value) { assign(lineWidth_, value); }
  void setRoundCap(bool value) { assign(roundCap_, value); }
  void setColor(const QColor& value) { assign(color_, value); }
  void setTailColor(const QColor& value) { assign(tailColor_, value); }

  void paint(QPainter* painter) override;

 signals:
  void lookChanged();

 private:
  template <typename T>
  void assign(T& field, const T& value) {
    if (observed::assign(field, value)) emit lookChanged();
  }

  double from_ = 0;
  double to_ = 1;
  double turn_ = 0;
  double diameter_ = 0;
  double lineWidth_ = 1;
  bool roundCap_ = false;
  QColor color_ = Qt::white;
  QColor tailColor_;
};

}  // namespace quillbay
