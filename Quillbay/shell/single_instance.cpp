#include "Quillbay/shell/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/platform/anchored_path.h"
#include "core/platform/file_lock.h"

namespace quillbay {

namespace {

constexpr int kTimeoutMs = 2000;
// A running instance may be busy for a while (drawing a window back under load).
constexpr int kAnswerTimeoutMs = 10000;
// What one connection may send before "end": a launch sends a few short lines.
constexpr qint64 kMaxHandOff = 8 * 1024;
constexpr int kConnectionMs = 5000;  // how long a connection may stay open

// Removes what stands at the socket's path through the checked, descriptor-relative path: a
// stale socket or whatever else holds the name (a link goes as itself), never a folder, and,
// when `expected` is given, only that very file. A failure leaves everything as it was.
void removeSocketFile(const std::string& path, std::optional<platform::FileIdentity> expected) {
  try {
    const platform::AnchoredPath entry(path);
    const auto status = entry.status();
    if (!status || S_ISDIR(status->st_mode)) return;
    if (expected && platform::identityOf(*status) != *expected) return;
    entry.removeEntry();
  } catch (const std::filesystem::filesystem_error&) {
  }
}
constexpr int kMaxConnections = 8;   // open at once; more are closed as they come
constexpr int kAcceptPauseMs = 250;  // after a failed accept
constexpr int kBacklog = 64;         // connections the kernel holds until they are accepted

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

SingleInstance::~SingleInstance() {
  notifier_.reset();
  // Closed while the list they leave on is still there.
  for (QLocalSocket* socket : std::exchange(connections_, {})) delete socket;
  if (listener_ < 0) return;
  // The socket file goes only while it is still the one this instance bound.
  if (boundSocket_) removeSocketFile(socketPath_.toStdString(), boundSocket_);
  ::close(listener_);
}

bool SingleInstance::handOffOrListen(const QStringList& messages) {
  if (socketPath_.isEmpty()) return false;
  // Held while deciding, so two launches at once cannot both listen.
  auto lock = platform::FileLock::acquireWithin((socketPath_ + ".lock").toStdString(),
                                                std::chrono::milliseconds(kTimeoutMs));
  failure_.clear();
  bool reached = false;
  if (handOff(messages, reached)) return true;
  // An instance that took the connection but did not answer is busy, not gone: it keeps its
  // socket, and this launch ends rather than run a second instance on the same data.
  if (reached) {
    failure_ = QStringLiteral("the running Quillbay took the connection but did not confirm");
    return true;
  }
  // So does one that runs but could not be reached (its socket gone or full).
  std::string error;
  running_ = platform::FileLock::acquireWithin((socketPath_ + ".running").toStdString(),
                                               std::chrono::milliseconds(0), &error);
  if (!running_ && error.starts_with("timed out")) {  // another holds it
    failure_ = QStringLiteral("the running Quillbay could not be reached at ") + socketPath_;
    return true;
  }
  if (!listen()) running_.reset();
  return false;
}

bool SingleInstance::listen() {
  const std::string path = socketPath_.toStdString();
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  removeSocketFile(path, std::nullopt);  // a stale socket: no instance holds the running lock
  // Only this user may connect: the socket is made private before it listens.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, kBacklog) != 0) {
    ::close(fd);
    return false;
  }
  listener_ = fd;
  // The file bind() made, as it is now: the one the destructor may remove.
  struct stat made {};
  if (::lstat(path.c_str(), &made) == 0) boundSocket_ = platform::identityOf(made);
  notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &SingleInstance::acceptConnections);
  return true;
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
  for (;;) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
      serve(fd);
      continue;
    }
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return;
    // Out of descriptors or memory: the listener stays, and tries again in a moment.
    notifier_->setEnabled(false);
    QTimer::singleShot(kAcceptPauseMs, this, [this] {
      if (notifier_) notifier_->setEnabled(true);
    });
    return;
  }
}

void SingleInstance::serve(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
      credentials.uid != ::getuid()) {
    ::close(fd);
    return;
  }
  // A launch hands over within milliseconds: at the limit, the connection quiet the longest
  // is an idle one and makes room, so idle connections cannot shut a launch out.
  if (connections_.size() >= static_cast<size_t>(kMaxConnections)) {
    QLocalSocket* quietest = connections_.front();
    connections_.erase(connections_.begin());
    quietest->abort();
  }
  auto* socket = new QLocalSocket(this);
  if (!socket->setSocketDescriptor(fd)) {
    ::close(fd);
    delete socket;
    return;
  }
  connections_.push_back(socket);
  connect(socket, &QObject::destroyed, this, [this, socket] { std::erase(connections_, socket); });
  connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  // A launch hands over at once; a connection still open after a few seconds is dropped.
  QTimer::singleShot(kConnectionMs, socket, [socket] { socket->abort(); });
  // The sender gets its answer before the messages are acted on: bringing a window back
  // can take longer than the sender waits.
  auto pending = std::make_shared<QStringList>();
  auto received = std::make_shared<qint64>(0);
  connect(socket, &QLocalSocket::readyRead, this, [this, socket, pending, received] {
    // Heard from: to the back of the line.
    std::erase(connections_, socket);
    connections_.push_back(socket);
    while (socket->canReadLine()) {
      const QByteArray bytes = socket->readLine(kMaxHandOff + 1);
      *received += bytes.size();
      if (*received > kMaxHandOff) break;
      QString line = QString::fromUtf8(bytes).trimmed();
      if (line == QLatin1String("end")) {
        socket->write("ok\n");
        socket->flush();
        socket->disconnectFromServer();
        for (const auto& message : std::exchange(*pending, {})) emit messageReceived(message);
        return;
      }
      pending->append(line);
    }
    if (*received + socket->bytesAvailable() > kMaxHandOff) {
      pending->clear();
      socket->abort();
    }
  });
}

QStringList handOffMessages(const QStringList& arguments) {
  QStringList messages;
  for (const auto& argument : arguments) {
    if (!argument.startsWith(QLatin1String("quillbay:"))) continue;
    if (argument.contains(QLatin1Char('\n')) || argument.contains(QLatin1Char('\r'))) continue;
    messages << "open " + argument;
  }
  messages << QStringLiteral("reopen");
  return messages;
}

}  // namespace quillbay
