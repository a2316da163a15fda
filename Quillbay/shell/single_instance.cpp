#include "Quillbay/shell/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <memory>
#include <utility>

#include "core/platform/file_lock.h"

namespace quillbay {

namespace {

constexpr int kTimeoutMs = 2000;
// A running instance may be busy for a while (drawing a window back under load).
constexpr int kAnswerTimeoutMs = 10000;
constexpr qint64 kMaxLine = 64 * 1024;  // a link longer than this is not a plan link

bool peerIsThisUser(const QLocalSocket& socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  int fd = static_cast<int>(socket.socketDescriptor());
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == getuid();
}

// The folder for the socket: the user's runtime folder, else (Qt gives none when
// $XDG_RUNTIME_DIR is unset and its fallback belongs to someone else) a private "runtime"
// folder in the data folder. Never a relative name: empty when even that is unusable.
QString socketFolder(const std::filesystem::path& dataFolder) {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) return runtime;
  if (!dataFolder.is_absolute()) return {};
  const std::filesystem::path own = dataFolder / "runtime";
  std::error_code ignored;
  std::filesystem::create_directories(dataFolder, ignored);
  // Raw mkdir, lstat and chmod: the folder is made private and checked as itself, never
  // through a link; only a real folder of this user's, reachable by nobody else, is used.
  ::mkdir(own.c_str(), 0700);
  struct stat status {};
  if (::lstat(own.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_uid != ::getuid() ||
      ((status.st_mode & 077) != 0 && ::chmod(own.c_str(), 0700) != 0))
    return {};
  return QString::fromStdString(own.string());
}

}  // namespace

SingleInstance::SingleInstance(const std::filesystem::path& dataFolder,
                               const QString& runtimeFolder, QObject* parent)
    : QObject(parent) {
  const QString folder = runtimeFolder.isEmpty() ? socketFolder(dataFolder) : runtimeFolder;
  if (folder.isEmpty()) return;  // no place of the user's own: this launch runs alone
  auto digest = QCryptographicHash::hash(QByteArray::fromStdString(dataFolder.string()),
                                         QCryptographicHash::Sha256)
                    .toHex()
                    .left(16);
  socketPath_ = QDir(folder).filePath(QStringLiteral("quillbay-%1.sock").arg(QString(digest)));
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::handOffOrListen(const QStringList& messages) {
  if (socketPath_.isEmpty()) return false;
  // Held while deciding, so two launches at once cannot both listen.
  auto lock = platform::FileLock::acquireWithin((socketPath_ + ".lock").toStdString(),
                                                std::chrono::milliseconds(kTimeoutMs));
  bool reached = false;
  if (handOff(messages, reached)) return true;
  // An instance that took the connection but did not answer is busy, not gone: it keeps its
  // socket, and this launch ends rather than run a second instance on the same data.
  if (reached) return true;
  QLocalServer::removeServer(socketPath_);  // a stale socket of an instance that is gone
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(socketPath_)) {
    server_.reset();
    return false;
  }
  connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
  return false;
}

bool SingleInstance::handOff(const QStringList& messages, bool& reached) {
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (!socket.waitForConnected(kTimeoutMs)) return false;
  // Nothing goes to a listener of another user's.
  if (!peerIsThisUser(socket)) {
    socket.abort();
    return false;
  }
  reached = true;
  QByteArray payload;
  for (const auto& message : messages) payload += message.toUtf8() + '\n';
  payload += "end\n";
  socket.write(payload);
  if (!socket.waitForBytesWritten(kTimeoutMs)) return false;
  // The first instance answers once it has taken every message.
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(kAnswerTimeoutMs)) return false;
  }
  return socket.readLine().trimmed() == "ok";
}

void SingleInstance::acceptConnections() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    socket->setParent(this);
    if (!peerIsThisUser(*socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // The sender gets its answer before the messages are acted on: bringing a window back
    // can take longer than the sender waits.
    auto pending = std::make_shared<QStringList>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, pending] {
      while (socket->canReadLine()) {
        QString line = QString::fromUtf8(socket->readLine(kMaxLine)).trimmed();
        if (line == QLatin1String("end")) {
          socket->write("ok\n");
          socket->flush();
          socket->disconnectFromServer();
          for (const auto& message : std::exchange(*pending, {})) emit messageReceived(message);
          return;
        }
        pending->append(line);
      }
      if (socket->bytesAvailable() > kMaxLine) socket->abort();
    });
  }
}

QStringList handOffMessages(const QStringList& arguments) {
  QStringList messages;
  for (const auto& argument : arguments) {
    if (argument.startsWith(QLatin1String("quillbay:"))) messages << "open " + argument;
  }
  messages << QStringLiteral("reopen");
  return messages;
}

}  // namespace quillbay
