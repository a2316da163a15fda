/*
 * Checks how a path's containing folder is worked out and how that folder gets opened when no
 * desktop file manager answers. The folder rule is tested as plain text in, text out. The opening
 * path runs for real against a fake xdg-open script, which logs its arguments, while failures come
 * back through a callback that needs the Qt event loop to turn.
 */
#include "Quillbay/desktop/reveal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <optional>

#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

TEST(Reveal, TheFallbackOpensTheFolderThatHoldsThePath) {
  struct Case {
    const char* path;
    const char* folder;
  };
  // A trailing slash is dropped before the parent is taken, so ".../app/node_modules/" gives
  // ".../app", and ".." is resolved first. The root is its own parent; a relative or empty path
  // has no folder.
  const Case cases[] = {
      {"/home/ana/Downloads/Figma-124.dmg", "/home/ana/Downloads"},
      {"/home/ana/Projects/app/node_modules/", "/home/ana/Projects/app"},
      {"/home/ana/a/../b/c", "/home/ana/b"},
      {"/tmp", "/"},
      {"/", "/"},
      {"relative/name", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(revealFallbackFolder(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder))
        << c.path;
  }
}

// Without a file manager on the bus the folder is opened with xdg-open, given as one argument;
// when that fails too, or there is no folder or no xdg-open, the caller hears why.
TEST(Reveal, WithoutAFileManagerXdgOpenOpensTheFolderElseTheUserIsTold) {
  test::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillbay-test-bus");
  QTemporaryDir tools, files;
  const QString folder = files.path() + "/Downloads";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString log = tools.path() + "/args";
  struct Case {
    const char* name;
    std::optional<int> exitCode;  // the fake xdg-open's, none: no xdg-open on the path
    QString path;
    bool told;
  };
  const Case cases[] = {
      {"opened", 0, folder + "/Figma.deb", false},
      {"xdg-open fails", 4, folder + "/Figma.deb", true},
      {"no xdg-open", std::nullopt, folder + "/Figma.deb", true},
      {"folder gone", 0, files.path() + "/gone/Figma.deb", true},
  };
  for (const auto& c : cases) {
    const QString bin = tools.path() + "/" + c.name;
    ASSERT_TRUE(QDir().mkpath(bin));
    if (c.exitCode) {
      // The temporary stream closes at the end of this statement, so the script is complete before
      // it is made executable and run. Printing each argument on its own line lets the later
      // comparison prove there was exactly one.
      std::ofstream(QString(bin + "/xdg-open").toStdString())
          << "#!/bin/sh\nprintf '%s\\n' \"$@\" >'" << log.toStdString() << "'\nexit " << *c.exitCode
          << "\n";
      ::chmod(QString(bin + "/xdg-open").toStdString().c_str(), 0755);
    }
    // A log left by an earlier case would end the wait below before this case's script has run.
    QFile::remove(log);
    test::ScopedEnv path("PATH", bin.toStdString());
    std::optional<QString> message;
    revealInFileManager(c.path, [&message](const QString& text) { message = text; });
    if (c.told) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return message.has_value(); }, 10'000)) << c.name;
      if (message) {
        EXPECT_TRUE(message->startsWith("Couldn’t show it in Files")) << c.name;
      }
    } else {
      EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(log); }, 10'000)) << c.name;
      // The shell creates the log before printf fills it, and an error could still arrive late;
      // the pause leaves time for both.
      QTest::qWait(200);
      EXPECT_FALSE(message.has_value()) << c.name << ": " << message->toStdString();
    }
    if (c.exitCode && c.name != std::string("folder gone")) {
      QFile args(log);
      ASSERT_TRUE(args.open(QIODevice::ReadOnly)) << c.name;
      EXPECT_EQ(args.readAll(), (folder + "\n").toUtf8()) << c.name;
    }
  }
}

}  // namespace
}  // namespace quillbay
