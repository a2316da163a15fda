// The free-space card's chart as a painted Qt Quick item: the disk group's free-space
// timeline as a filled area under a gradient line (free bytes in GB up, date across, the
// points exactly as the model holds them), with grid lines and "120 GB" labels at nice-number
// marks and a few date labels. It also gives the header its span ("last 3 days").
// Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>

#include "Quillbay/model/disk_state.h"

namespace quillbay {

class FreeSpaceChart : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quillbay::DiskState* disk READ disk WRITE setDisk NOTIFY diskChanged)
  // "last N days", counted to the moment the timeline last changed.
  Q_PROPERTY(QString spanText READ spanText NOTIFY historyChanged)

 public:
  explicit FreeSpaceChart(QQuickItem* parent = nullptr);

  DiskState* disk() const { return disk_; }
  void setDisk(DiskState* disk);
  QString spanText() const;
  int pointCount() const;

  void paint(QPainter* painter) override;

 signals:
  void diskChanged();
  void historyChanged();

 private:
  void historyUpdated();

  QPointer<DiskState> disk_;
};

}  // namespace quillbay
