#include "Quillbay/shell/single_instance.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstring>
#include <chrono>
#include <fstream>
#include <thread>

#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

TEST(HandOffMessages, LinksThenReopen) {
  struct Case {
    QStringList arguments;
    QStringList messages;
  } cases[] = {
      {{}, {"reopen"}},
      {{"--front", "quillbay://plan/ab12"}, {"open quillbay://plan/ab12", "reopen"}},
      {{"quillbay://plan/a", "https://x", "quillbay://plan/b"},
       {"open quillbay://plan/a", "open quillbay://plan/b", "reopen"}},
      // A line break would make one argument two messages: such an argument is not handed on.
      {{"quillbay://x\nopen quillbay://plan/0a1b2c3d", "quillbay://y\rreopen", "quillbay://plan/c"},
       {"open quillbay://plan/c", "reopen"}},
  };
  for (const auto& c : cases) EXPECT_EQ(handOffMessages(c.arguments), c.messages);
}

TEST(SingleInstance, TheSecondLaunchHandsItsMessagesToTheFirst) {
  QTemporaryDir runtime;
  SingleInstance first("/data/a", runtime.path());
  ASSERT_FALSE(first.handOffOrListen({"reopen"}));  // nobody listened: it listens now
  QSignalSpy received(&first, &SingleInstance::messageReceived);

  // The second launch blocks while it waits for the answer, so it runs on another thread
  // while this one serves the first instance's event loop.
  std::atomic<int> handedOff{-1};
  std::thread second([&] {
    SingleInstance other("/data/a", runtime.path());
    handedOff = other.handOffOrListen({"open quillbay://plan/x1", "reopen"}) ? 1 : 0;
  });
  while (handedOff < 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  second.join();
  EXPECT_EQ(handedOff, 1);
  ASSERT_EQ(received.count(), 2);
  EXPECT_EQ(received[0][0].toString(), "open quillbay://plan/x1");
  EXPECT_EQ(received[1][0].toString(), "reopen");
}

TEST(SingleInstance, TheSenderIsAnsweredBeforeTheMessagesAreActedOn) {
  QTemporaryDir runtime;
  SingleInstance first("/data/a", runtime.path());
  ASSERT_FALSE(first.handOffOrListen({"reopen"}));
  std::atomic<int> handedOff{-1};
  // Acting on a message (showing a window) holds this thread; the sender must not wait on it.
  bool sawTheAnswer = false;
  QObject::connect(&first, &SingleInstance::messageReceived, [&] {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (handedOff < 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sawTheAnswer = handedOff == 1;
  });
  std::thread second([&] {
    SingleInstance other("/data/a", runtime.path());
    handedOff = other.handOffOrListen({"reopen"}) ? 1 : 0;
  });
  while (handedOff < 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  second.join();
  EXPECT_EQ(handedOff, 1);
  EXPECT_TRUE(sawTheAnswer);
}

TEST(SingleInstance, ABusyInstanceKeepsItsSocket) {
  QTemporaryDir runtime;
  SingleInstance first("/data/a", runtime.path());
  ASSERT_FALSE(first.handOffOrListen({"reopen"}));
  // This thread never serves the first instance's events: the connection is taken (by the
  // kernel) but never answered.
  SingleInstance second("/data/a", runtime.path());
  EXPECT_TRUE(second.handOffOrListen({"reopen"}));
  EXPECT_TRUE(QFileInfo::exists(first.socketPath()));
  QLocalSocket probe;
  probe.connectToServer(first.socketPath());
  ASSERT_TRUE(probe.waitForConnected(2000));
  QSignalSpy received(&first, &SingleInstance::messageReceived);
  probe.write("reopen\nend\n");
  probe.flush();
  EXPECT_TRUE(received.wait(2000));  // the first instance still owns the socket
}

TEST(SingleInstance, OtherDataFoldersAndStaleSocketsDoNotCount) {
  QTemporaryDir runtime;
  SingleInstance first("/data/a", runtime.path());
  ASSERT_FALSE(first.handOffOrListen({"reopen"}));
  SingleInstance elsewhere("/data/b", runtime.path());
  EXPECT_NE(elsewhere.socketPath(), first.socketPath());
  EXPECT_FALSE(elsewhere.handOffOrListen({"reopen"}));

  // A socket file left by an instance that is gone: the next launch takes over.
  QTemporaryDir other;
  SingleInstance gone("/data/c", other.path());
  std::ofstream(gone.socketPath().toStdString()) << "";
  SingleInstance next("/data/c", other.path());
  EXPECT_FALSE(next.handOffOrListen({"reopen"}));
  QLocalSocket probe;
  probe.connectToServer(next.socketPath());
  EXPECT_TRUE(probe.waitForConnected(2000));
}

// The instance removes its socket file when it ends, but not one that took its place.
TEST(SingleInstance, TheSocketGoesWithItsInstanceOnly) {
  QTemporaryDir runtime;
  QString path;
  {
    SingleInstance instance("/data/a", runtime.path());
    ASSERT_FALSE(instance.handOffOrListen({}));
    path = instance.socketPath();
    EXPECT_TRUE(QFileInfo::exists(path));
  }
  EXPECT_FALSE(QFileInfo::exists(path));

  QString replaced;
  {
    SingleInstance instance("/data/b", runtime.path());
    ASSERT_FALSE(instance.handOffOrListen({}));
    replaced = instance.socketPath();
    ASSERT_TRUE(QFile::remove(replaced));
    std::ofstream(replaced.toStdString()) << "someone else's";
  }
  EXPECT_TRUE(QFileInfo::exists(replaced));
}

TEST(SingleInstance, TheSocketIsTheUsersOnly) {
  QTemporaryDir runtime;
  SingleInstance first("/data/a", runtime.path());
  ASSERT_FALSE(first.handOffOrListen({"reopen"}));
  QFileInfo info(first.socketPath());
  ASSERT_TRUE(info.exists());
  EXPECT_FALSE(info.permissions() &
               (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

// A connected probe of `first`'s socket, served by this thread's event loop.
std::unique_ptr<QLocalSocket> probeOf(const SingleInstance& first) {
  auto probe = std::make_unique<QLocalSocket>();
  probe->connectToServer(first.socketPath());
  QElapsedTimer timer;
  timer.start();
  while (probe->state() == QLocalSocket::ConnectingState && timer.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(probe->state(), QLocalSocket::ConnectedState);
  return probe;
}

// Runs this thread's event loop until the probe is closed by the other end (false after 20 s).
bool closedByTheInstance(QLocalSocket& probe) {
  QElapsedTimer timer;
  timer.start();
  while (probe.state() == QLocalSocket::ConnectedState && timer.elapsed() < 20'000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    probe.waitForReadyRead(10);
  }
  return probe.state() != QLocalSocket::ConnectedState;
}

// What a connection may send is bounded: many short lines without "end" close it, and none of
// them is acted on.
TEST(SingleInstance, AFloodingConnectionIsClosed) {
  QTemporaryDir runtime;
  SingleInstance first("/data/a", runtime.path());
  ASSERT_FALSE(first.handOffOrListen({"reopen"}));
  QSignalSpy received(&first, &SingleInstance::messageReceived);
  auto probe = probeOf(first);
  QByteArray flood;
  for (int i = 0; i < 20'000; ++i) flood += "reopen\n";
  probe->write(flood);
  EXPECT_TRUE(closedByTheInstance(*probe));
  EXPECT_EQ(received.count(), 0);
}

// A connection that hands nothing over is closed after a few seconds.
TEST(SingleInstance, AnIdleConnectionIsClosed) {
  QTemporaryDir runtime;
  SingleInstance first("/data/a", runtime.path());
  ASSERT_FALSE(first.handOffOrListen({"reopen"}));
  auto probe = probeOf(first);
  probe->write("reopen\n");
  EXPECT_TRUE(closedByTheInstance(*probe));
}

// Only a few connections are served at once: each one beyond takes the place of the one
// quiet the longest.
TEST(SingleInstance, OpenConnectionsAreCapped) {
  QTemporaryDir runtime;
  SingleInstance first("/data/a", runtime.path());
  ASSERT_FALSE(first.handOffOrListen({"reopen"}));
  std::vector<std::unique_ptr<QLocalSocket>> probes;
  for (int i = 0; i < 12; ++i) probes.push_back(probeOf(first));
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  int closed = 0;
  for (auto& probe : probes) {
    probe->waitForReadyRead(10);
    if (probe->state() != QLocalSocket::ConnectedState) ++closed;
  }
  EXPECT_EQ(closed, 4);
}

// Idle connections held open by some other process of the user's give way: a launch still
// hands its link over, however many of them there are.
TEST(SingleInstance, IdleConnectionsMakeRoomForALaunch) {
  QTemporaryDir runtime;
  SingleInstance first("/data/a", runtime.path());
  ASSERT_FALSE(first.handOffOrListen({"reopen"}));
  std::vector<std::unique_ptr<QLocalSocket>> idle;
  for (int i = 0; i < 40; ++i) idle.push_back(probeOf(first));
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

  QSignalSpy received(&first, &SingleInstance::messageReceived);
  std::atomic<int> handedOff{-1};
  QString failure;
  std::thread second([&] {
    SingleInstance other("/data/a", runtime.path());
    handedOff = other.handOffOrListen({"open quillbay://plan/0a1b2c3d", "reopen"}) ? 1 : 0;
    failure = other.handOffFailure();
  });
  while (handedOff < 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  second.join();
  EXPECT_EQ(handedOff, 1);
  EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
  ASSERT_EQ(received.count(), 2);
  EXPECT_EQ(received.at(0).at(0).toString(), "open quillbay://plan/0a1b2c3d");
}

// A listener that takes the connection and closes it without a word: the launch ends (no
// second instance) and says it handed nothing over.
TEST(SingleInstance, ALaunchWhoseLinkWasNotTakenSaysSo) {
  QTemporaryDir runtime;
  SingleInstance second("/data/a", runtime.path());
  const std::string path = second.socketPath().toStdString();
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  std::thread closer([listener] {
    pollfd waiting{listener, POLLIN, 0};
    if (::poll(&waiting, 1, 5000) == 1) ::close(::accept(listener, nullptr, nullptr));
  });
  EXPECT_TRUE(second.handOffOrListen({"open quillbay://plan/0a1b2c3d", "reopen"}));
  EXPECT_FALSE(second.handOffFailure().isEmpty());
  closer.join();
  ::close(listener);
}

// Out of descriptors, accept fails: the instance keeps listening on its socket and serves the
// next launch once descriptors are back.
TEST(SingleInstance, TheListenerOutlivesFailedAccepts) {
  QTemporaryDir runtime;
  SingleInstance first("/data/a", runtime.path());
  ASSERT_FALSE(first.handOffOrListen({"reopen"}));
  auto waiting = probeOf(first);  // queued in the kernel, not yet accepted
  std::vector<int> spent;
  for (int fd; (fd = ::dup(0)) >= 0;) spent.push_back(fd);
  ASSERT_EQ(errno, EMFILE);
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  for (int fd : spent) ::close(fd);
  EXPECT_TRUE(QFileInfo::exists(first.socketPath()));

  QSignalSpy received(&first, &SingleInstance::messageReceived);
  std::atomic<int> handedOff{-1};
  std::thread second([&] {
    SingleInstance other("/data/a", runtime.path());
    handedOff = other.handOffOrListen({"reopen"}) ? 1 : 0;
  });
  while (handedOff < 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  second.join();
  EXPECT_EQ(handedOff, 1);
  EXPECT_EQ(received.count(), 1);
}

// A running instance whose socket cannot be reached (its file gone) still rules out a second
// instance: the later launch ends instead of listening.
TEST(SingleInstance, ALaunchThatCannotReachTheRunningInstanceStartsNoOther) {
  QTemporaryDir runtime;
  SingleInstance first("/data/a", runtime.path());
  ASSERT_FALSE(first.handOffOrListen({"reopen"}));
  ASSERT_TRUE(QFile::remove(first.socketPath()));
  SingleInstance second("/data/a", runtime.path());
  EXPECT_TRUE(second.handOffOrListen({"reopen"}));
  EXPECT_FALSE(second.handOffFailure().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(second.socketPath()));
}

constexpr uid_t kNobody = 65534;

// Without $XDG_RUNTIME_DIR, Qt falls back to "<tmp>/runtime-<user>"; when another user owns
// that, the socket goes to a private folder in the data folder, never to a relative name.
TEST(SingleInstance, WithoutAUsableRuntimeFolderTheDataFolderHoldsTheSocket) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
  QTemporaryDir tmp, data;
  test::ScopedEnv runtimeDir("XDG_RUNTIME_DIR", std::nullopt);
  test::ScopedEnv tmpDir("TMPDIR", tmp.path().toStdString());
  const passwd* me = ::getpwuid(::geteuid());
  ASSERT_TRUE(me);
  const std::string foreign = tmp.path().toStdString() + "/runtime-" + me->pw_name;
  ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
  ASSERT_EQ(::chown(foreign.c_str(), kNobody, kNobody), 0);
  const std::filesystem::path dataFolder = data.path().toStdString() + "/Quillbay";

  SingleInstance first(dataFolder);
  const QString expectedFolder = QString::fromStdString((dataFolder / "runtime").string());
  EXPECT_TRUE(first.socketPath().startsWith(expectedFolder + "/"))
      << first.socketPath().toStdString();
  ASSERT_FALSE(first.handOffOrListen({"reopen"}));
  struct stat status {};
  ASSERT_EQ(::lstat(expectedFolder.toStdString().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  EXPECT_TRUE(QFileInfo::exists(first.socketPath()));
  EXPECT_TRUE(QFileInfo::exists(first.socketPath() + ".lock"));
  EXPECT_TRUE(QDir(QString::fromStdString(foreign)).isEmpty());
}

// A listener of another user's at the socket's name gets nothing from a second launch.
TEST(SingleInstance, NothingIsHandedToAnotherUsersListener) {
  if (::geteuid() != 0) GTEST_SKIP() << "a listener of another user needs root";
  QTemporaryDir runtime;
  ASSERT_EQ(::chmod(runtime.path().toStdString().c_str(), 0777), 0);
  SingleInstance second("/data/x", runtime.path());
  const std::string path = second.socketPath().toStdString();

  int ready[2], result[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(result), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // Raw system calls only: this is a fork of a threaded process.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      ::_exit(2);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 4) != 0)
      ::_exit(3);
    if (::write(ready[1], "r", 1) != 1) ::_exit(4);
    pollfd waiting{listener, POLLIN, 0};
    long received = 0;
    if (::poll(&waiting, 1, 5000) == 1) {
      const int peer = ::accept(listener, nullptr, nullptr);
      pollfd reading{peer, POLLIN, 0};
      char buffer[4096];
      while (::poll(&reading, 1, 3000) == 1) {
        const ssize_t n = ::read(peer, buffer, sizeof buffer);
        if (n <= 0) break;
        received += n;
      }
    }
    if (::write(result[1], &received, sizeof received) != sizeof received) ::_exit(5);
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  ::close(ready[1]);
  ::close(result[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the other user's listener did not start";

  EXPECT_FALSE(second.handOffOrListen({"open quillbay://plan/ab12", "reopen"}));
  long received = -1;
  EXPECT_EQ(::read(result[0], &received, sizeof received), static_cast<ssize_t>(sizeof received));
  EXPECT_EQ(received, 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ::close(ready[0]);
  ::close(result[0]);
}

}  // namespace
}  // namespace quillbay
