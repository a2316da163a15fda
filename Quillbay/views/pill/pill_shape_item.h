// The pill's outline as a painted QML item ("PillShapeItem"): the ear-and-body path of
// pill_rules.h filled in one colour. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QQuickPaintedItem>

namespace quillbay {

class PillShapeItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double ear READ ear WRITE setEar NOTIFY changed)
  Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

 public:
  explicit PillShapeItem(QQuickItem* parent = nullptr);

  double ear() const { return ear_; }
  void setEar(double value);
  double radius() const { return radius_; }
  void setRadius(double value);
  QColor color() const { return color_; }
  void setColor(const QColor& value);

  void paint(QPainter* painter) override;

 signals:
  void changed();

 private:
  double ear_ = 9;
  double radius_ = 12;
  QColor color_ = Qt::black;
};

}  // namespace quillbay
