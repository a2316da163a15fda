// The sunburst chart as a painted Qt Quick item: it holds the shown folder, the hovered
// path and the appear `progress` (animate it from 0.001 to 1 to replay the growth), paints
// the rings of SunburstLayout and offers the middle label, hit test and taps to QML.
// Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QQuickPaintedItem>
#include <QString>
#include <string>

#include "Quillbay/views/space/space_rules.h"
#include "core/disk/deep_scan_types.h"

namespace quillbay {

class SunburstItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
  Q_PROPERTY(QString hovered READ hovered WRITE setHovered NOTIFY hoveredChanged)
  // The folder titled "Home" in the middle label.
  Q_PROPERTY(QString home READ home WRITE setHome NOTIFY labelChanged)
  // No "click to go back" at the top level of the map.
  Q_PROPERTY(bool atTopLevel READ atTopLevel WRITE setAtTopLevel NOTIFY labelChanged)
  Q_PROPERTY(QString nodePath READ nodePath NOTIFY nodeChanged)
  Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY nodeChanged)
  Q_PROPERTY(double innerRadius READ innerRadius NOTIFY labelChanged)
  Q_PROPERTY(QString centerTitle READ centerTitle NOTIFY labelChanged)
  // A double, as QML holds byte counts (exact up to 2^53).
  Q_PROPERTY(double centerBytes READ centerBytes NOTIFY labelChanged)
  Q_PROPERTY(QString centerCaption READ centerCaption NOTIFY labelChanged)
  Q_PROPERTY(bool centerCaptionIsBack READ centerCaptionIsBack NOTIFY labelChanged)
  Q_PROPERTY(QString centerClearable READ centerClearable NOTIFY labelChanged)

 public:
  explicit SunburstItem(QQuickItem* parent = nullptr);

  double progress() const { return progress_; }
  QString hovered() const;
  QString home() const;
  bool atTopLevel() const { return atTopLevel_; }
  QString nodePath() const;
  QString accessibleName() const { return accessibleName_; }
  double innerRadius() const { return layout_.radii.r0; }
  QString centerTitle() const { return label_.title; }
  double centerBytes() const { return static_cast<double>(label_.bytes); }
  QString centerCaption() const { return label_.caption; }
  bool centerCaptionIsBack() const { return label_.captionIsBack; }
  QString centerClearable() const { return label_.clearableChip; }
  const SunburstLayout& layout() const { return layout_; }

  void setProgress(double value);
  void setHovered(const QString& path);
  void setHome(const QString& path);
  void setAtTopLevel(bool value);
  // The shown folder and the bytes cleaning could free under a path.
  void setNode(const SpaceNode& node);
  void setCleanable(CleanableBytes cleanable);

  // The path of the arc under a point, "" for none (hover).
  Q_INVOKABLE QString pathAt(double x, double y) const;
  // Emits backRequested or openRequested for a tap at the point; nothing on a miss.
  Q_INVOKABLE void tapAt(double x, double y);

  void paint(QPainter* painter) override;

 signals:
  void progressChanged();
  void hoveredChanged();
  void labelChanged();
  void nodeChanged();
  void backRequested();
  // A folder without children is for revealing rather than opening; the parent decides.
  void openRequested(const QString& path, bool hasChildren);

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  void relayOut();
  void relabel();

  SpaceNode node_;
  CleanableBytes cleanable_;
  std::string hovered_;
  std::string home_;
  bool atTopLevel_ = true;
  double progress_ = 1;
  SunburstLayout layout_;
  SunburstCenterLabel label_;
  QString accessibleName_;
};

}  // namespace quillbay
