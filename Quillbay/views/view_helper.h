// The QML singleton "Views": small pure lookups the main window's QML draws with, so that
// colour tables live in C++ and stay testable. Stateless; main thread.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>
#include <QString>

namespace quillbay {

class ViewHelper : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Views)
  QML_SINGLETON

 public:
  using QObject::QObject;

  // The page's view relative to the main window's QML folder ("overview/OverviewView.qml");
  // "" for an unknown page.
  Q_INVOKABLE QString pageSource(const QString& pageName) const;

  // The name of the home folder's volume, which the disk meter shows (volume_label.h).
  Q_INVOKABLE QString homeVolumeLabel() const;

  // Shows `path` selected in the file manager (reveal.h); never opens the item itself. When
  // no way worked, revealFailed says why.
  Q_INVOKABLE void reveal(const QString& path);

 signals:
  void revealFailed(const QString& message);
};

}  // namespace quillbay
