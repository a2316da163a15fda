/*
 * Reveals a path through a chain of asynchronous steps. The public call sends one message on the
 * session bus and returns; a watcher inspects the reply, and an error leads to the xdg-open
 * fallback, which a missing bus connection enters at once. The failure callback travels inside the
 * closures, and the heap objects that carry it, a watcher and a process, delete themselves once
 * their outcome is known. Choosing the folder and wording the failure are plain string functions
 * without side effects.
 */
#include "Quillbay/desktop/reveal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace quillbay {

namespace {

using Failed = std::function<void(const QString&)>;

// Opens the folder with xdg-open, only when it is one: a fake or vanished path opens nothing.
// xdg-open may wait for the program it started, so only its own failure counts; the process
// is kept (not killed) for as long as it runs.
void openParentFolder(const QString& path, Failed failed) {
  const QString folder = revealFallbackFolder(path);
  auto fail = [failed, folder] {
    if (failed) failed(revealFailureText(folder));
  };
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    fail();
    return;
  }
  // The application is the parent, so the process outlives this call; the handlers free it earlier
  // with deleteLater.
  auto* opener = new QProcess(QCoreApplication::instance());
  opener->setProgram(QStringLiteral("xdg-open"));
  opener->setArguments({folder});
  opener->setStandardOutputFile(QProcess::nullDevice());
  opener->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(opener, &QProcess::errorOccurred, opener,
                   [opener, fail](QProcess::ProcessError error) {
                     // A process that failed to start never emits finished, so it is reported
                     // here. A crash emits both signals, and handling it here as well would call
                     // the callback twice.
                     if (error != QProcess::FailedToStart) return;
                     fail();
                     opener->deleteLater();
                   });
  QObject::connect(opener, &QProcess::finished, opener,
                   [opener, fail](int code, QProcess::ExitStatus status) {
                     if (status != QProcess::NormalExit || code != 0) fail();
                     opener->deleteLater();
                   });
  opener->start();
}

}  // namespace

QString revealFailureText(const QString& folder) {
  if (folder.isEmpty())
    return QStringLiteral("Couldn’t show it in Files: it has no folder to open.");
  return QStringLiteral(
             "Couldn’t show it in Files: no file manager answered, and xdg-open couldn’t "
             "open “%1”.")
      .arg(folder);
}

QString revealFallbackFolder(const QString& path) {
  if (path.isEmpty() || !QDir::isAbsolutePath(path)) return {};
  // Cleaning drops a trailing slash first, so "/a/b/" gives "/a" rather than "/a/b".
  QString clean = QDir::cleanPath(path);
  if (clean == QLatin1String("/")) return clean;
  const auto slash = clean.lastIndexOf(QLatin1Char('/'));
  return slash <= 0 ? QStringLiteral("/") : clean.left(slash);
}

void revealInFileManager(const QString& path, std::function<void(const QString&)> failed) {
  if (path.isEmpty() || !QDir::isAbsolutePath(path)) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    openParentFolder(path, std::move(failed));
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // ShowItems takes URIs, so a space in the path travels as %20; the second argument is the
  // startup id, left empty.
  call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
  // Without a reply in 5000 ms the call ends as an error, which opens the folder instead.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [watcher, path, failed = std::move(failed)] {
                     if (watcher->isError()) openParentFolder(path, failed);
                     watcher->deleteLater();
                   });
}

}  // namespace quillbay
