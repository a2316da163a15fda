#include "Quillbay/desktop/reveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace quillbay {

namespace {

// Opens the folder only when it is one: a fake or vanished path opens nothing.
void openParentFolder(const QString& path) {
  const QString folder = revealFallbackFolder(path);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace

QString revealFallbackFolder(const QString& path) {
  if (path.isEmpty() || !QDir::isAbsolutePath(path)) return {};
  QString clean = QDir::cleanPath(path);
  if (clean == QLatin1String("/")) return clean;
  const auto slash = clean.lastIndexOf(QLatin1Char('/'));
  return slash <= 0 ? QStringLiteral("/") : clean.left(slash);
}

void revealInFileManager(const QString& path) {
  if (path.isEmpty() || !QDir::isAbsolutePath(path)) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    openParentFolder(path);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [watcher, path] {
                     if (watcher->isError()) openParentFolder(path);
                     watcher->deleteLater();
                   });
}

}  // namespace quillbay
