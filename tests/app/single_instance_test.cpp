#include "Quillbay/shell/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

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

TEST(SingleInstance, TheSocketIsTheUsersOnly) {
  QTemporaryDir runtime;
  SingleInstance first("/data/a", runtime.path());
  ASSERT_FALSE(first.handOffOrListen({"reopen"}));
  QFileInfo info(first.socketPath());
  ASSERT_TRUE(info.exists());
  EXPECT_FALSE(info.permissions() &
               (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

}  // namespace
}  // namespace quillbay
