// One running application per data folder. The first launch listens on a local socket in
// the user's runtime folder, else in a private folder "runtime" of the data folder (only the
// user can reach it, and each peer's uid is checked); a later launch on the same folder
// hands its links and a reopen request to it, once it has checked that the listener is the
// same user's, and exits.
// Messages are lines: "reopen", or "open " followed by a link, then "end". A connection may
// send a few KiB in a few seconds, and only a few may be open at once (a new one takes the
// place of the one quiet the longest); the listener keeps listening through failed accepts,
// and an instance holds a lock for as long as it runs, so a later launch that cannot reach it
// still never starts a second one (it says why it gave up). Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/platform/anchored_path.h"
#include "core/platform/file_lock.h"

class QLocalSocket;
class QSocketNotifier;

namespace quillbay {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // `runtimeFolder` empty: the user's runtime folder ($XDG_RUNTIME_DIR or Qt's fallback), else
  // "<dataFolder>/runtime" (made 0700).
  explicit SingleInstance(const std::filesystem::path& dataFolder,
                          const QString& runtimeFolder = {}, QObject* parent = nullptr);
  ~SingleInstance() override;

  // The socket's path for this data folder; empty when no folder of the user's own was found
  // (handOffOrListen then answers false and nothing listens).
  QString socketPath() const { return socketPath_; }

  // Hands `messages` to a running instance and waits until it confirmed them: true then
  // (this launch should exit). Also true when an instance took the connection but did not
  // confirm (it closed it or gave no answer within 10 s), or runs but cannot be reached: it
  // keeps its socket, and handOffFailure() says what went wrong. Otherwise starts listening
  // and returns false; a failure to listen leaves this launch running alone.
  bool handOffOrListen(const QStringList& messages);
  // Why the last handOffOrListen() that returned true handed nothing over; empty when the
  // running instance confirmed every message.
  QString handOffFailure() const { return failure_; }

 signals:
  // A message from a later launch, in the order sent; emitted once the whole hand-off has
  // arrived and been confirmed (a sender that stops short hands over nothing).
  void messageReceived(const QString& message);

 private:
  // `reached`: a running instance took the connection.
  bool handOff(const QStringList& messages, bool& reached);
  bool listen();
  void acceptConnections();
  void serve(int fd);

  QString socketPath_;
  std::optional<platform::FileLock> running_;  // held while this instance listens
  int listener_ = -1;
  // The socket file this instance bound (device and inode), while it listens.
  std::optional<platform::FileIdentity> boundSocket_;
  std::unique_ptr<QSocketNotifier> notifier_;
  // Open connections of later launches, the one heard from longest ago first.
  std::vector<QLocalSocket*> connections_;
  QString failure_;
};

// The messages a launch hands on: "open <link>" for each argument with the scheme
// "quillbay:" that holds no line break (it would read as more than one message), then
// "reopen".
QStringList handOffMessages(const QStringList& arguments);

}  // namespace quillbay
