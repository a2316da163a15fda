/*
 * Keeps a cached layout of the shown folder and a middle label derived from it, so painting, hit
 * tests and taps all read the same arcs. A new folder or size rebuilds the layout and then the
 * label; a change of hover, home, level or cleanable bytes rebuilds the label alone. Taps only
 * emit requests: the folder shown here changes when the owner calls setNode().
 */
#include "Quillbay/views/space/sunburst_item.h"

#include <QPainter>
#include <utility>

#include "Quillbay/base/qt_text.h"

namespace quillbay {

SunburstItem::SunburstItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  // Fills the layout and label up front, so properties read before any folder is set have values.
  relayOut();
}

QString SunburstItem::hovered() const {
  return qtText(hovered_);
}

QString SunburstItem::home() const {
  return qtText(home_);
}

QString SunburstItem::nodePath() const {
  return qtText(node_.path);
}

void SunburstItem::setProgress(double value) {
  if (value == progress_) return;
  progress_ = value;
  emit progressChanged();
  update();
}

void SunburstItem::setHovered(const QString& path) {
  std::string value = path.toStdString();
  if (value == hovered_) return;
  hovered_ = std::move(value);
  emit hoveredChanged();
  relabel();
  update();
}

void SunburstItem::setHome(const QString& path) {
  std::string value = path.toStdString();
  if (value == home_) return;
  home_ = std::move(value);
  // No repaint: paint() does not use the home path, only the label does. setAtTopLevel() stops at
  // the label for the same reason.
  relabel();
}

void SunburstItem::setAtTopLevel(bool value) {
  if (value == atTopLevel_) return;
  atTopLevel_ = value;
  relabel();
}

void SunburstItem::setNode(const SpaceNode& node) {
  if (node == node_) return;
  node_ = node;
  accessibleName_ = sunburstAccessibleName(node_);
  // Runs before relayOut(), so a directly connected handler reads the new path but still the
  // previous layout and label.
  emit nodeChanged();
  relayOut();
}

void SunburstItem::setCleanable(CleanableBytes cleanable) {
  cleanable_ = std::move(cleanable);
  relabel();
  update();
}

QString SunburstItem::pathAt(double x, double y) const {
  const auto hit = layout_.hitTest(QPointF(x, y));
  return hit ? qtText(layout_.arcs[*hit].path) : QString();
}

void SunburstItem::tapAt(double x, double y) {
  const SunburstTap tap = layout_.tap(QPointF(x, y));
  if (tap.kind == SunburstTap::Kind::back) emit backRequested();
  if (tap.kind == SunburstTap::Kind::open) emit openRequested(qtText(tap.path), tap.hasChildren);
}

void SunburstItem::paint(QPainter* painter) {
  layout_.paint(*painter, progress_, hovered_, cleanable_);
}

void SunburstItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  // The layout depends on the size, not the position, so a mere move keeps it.
  if (newGeometry.size() != oldGeometry.size()) relayOut();
}

void SunburstItem::relayOut() {
  layout_ = SunburstLayout::of(node_, size());
  relabel();
  update();
}

void SunburstItem::relabel() {
  label_ = layout_.centerLabel(hovered_, home_, cleanable_, atTopLevel_);
  emit labelChanged();
}

}  // namespace quillbay
