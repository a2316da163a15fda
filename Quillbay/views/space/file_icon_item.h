// A file's icon as a painted Qt Quick item: the desktop theme's icon for the file's
// content type (by name and content, through QMimeDatabase), else its generic icon; when
// the theme has neither, `hasIcon` is false and QML draws a fallback glyph. Main thread.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QIcon>
#include <QQuickPaintedItem>
#include <QString>

namespace quillbay {

class FileIconItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
  Q_PROPERTY(bool hasIcon READ hasIcon NOTIFY pathChanged)

 public:
  explicit FileIconItem(QQuickItem* parent = nullptr);

  QString path() const { return path_; }
  void setPath(const QString& path);
  bool hasIcon() const { return !icon_.isNull(); }

  // The theme icon for a file, null when the theme has none.
  static QIcon iconFor(const QString& path);

  void paint(QPainter* painter) override;

 signals:
  void pathChanged();

 private:
  QString path_;
  QIcon icon_;
};

}  // namespace quillbay
