// One running application per data folder. The first launch listens on a local socket in
// the user's runtime folder, else in a private folder "runtime" of the data folder (only the
// user can reach it, and each peer's uid is checked); a later launch on the same folder
// hands its links and a reopen request to it, once it has checked that the listener is the
// same user's, and exits.
// Messages are lines: "reopen", or "open " followed by a link. Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>

class QLocalServer;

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
  // answer within 10 s: it is busy, and keeps its socket. Otherwise starts listening and
  // returns false; a failure to listen leaves this launch running alone.
  bool handOffOrListen(const QStringList& messages);

 signals:
  // A message from a later launch, in the order sent; emitted once the whole hand-off has
  // arrived and been confirmed (a sender that stops short hands over nothing).
  void messageReceived(const QString& message);

 private:
  // `reached`: a running instance took the connection.
  bool handOff(const QStringList& messages, bool& reached);
  void acceptConnections();

  QString socketPath_;
  std::unique_ptr<QLocalServer> server_;
};

// The messages a launch hands on: "open <link>" for each argument with the scheme
// "quillbay:", then "reopen".
QStringList handOffMessages(const QStringList& arguments);

}  // namespace quillbay
