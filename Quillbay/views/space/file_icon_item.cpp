#include "Quillbay/views/space/file_icon_item.h"

#include <QMimeDatabase>
#include <QPainter>

namespace quillbay {

FileIconItem::FileIconItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void FileIconItem::setPath(const QString& path) {
  if (path == path_) return;
  path_ = path;
  icon_ = iconFor(path_);
  emit pathChanged();
  update();
}

QIcon FileIconItem::iconFor(const QString& path) {
  if (path.isEmpty()) return {};
  // Matching by name alone never opens the file: the list may hold thousands of rows.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
  QIcon icon = QIcon::fromTheme(type.iconName());
  if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
  return icon;
}

void FileIconItem::paint(QPainter* painter) {
  if (icon_.isNull()) return;
  icon_.paint(painter, boundingRect().toRect());
}

}  // namespace quillbay
