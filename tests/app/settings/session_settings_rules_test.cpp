/*
 * Checks the rules behind the Claude Code section of the settings: where the command-line tool is
 * expected, whether its path is stable enough to use, and what the section shows. The home folder
 * and the build-tree check are arguments of isStableToolPath, so its rules run on made-up paths,
 * while isInsideBuildTree is tried on files in a temporary home. The connected state likewise
 * takes its check as a callable, which lets a test count how often it is asked.
 */
#include "Quillbay/views/settings/session_settings_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_home.h"

namespace quillbay {
namespace {
namespace fs = std::filesystem;

// Answers no for any path, so that only the path rules decide the result.
bool noBuildTree(const fs::path&) {
  return false;
}

TEST(HookToolPath, BesideTheApplication) {
  EXPECT_EQ(hookToolPath(QStringLiteral("/usr/bin")).toStdString(), "/usr/bin/quillbay-cli");
}

TEST(HookToolPath, StableOnlyInInstalledPlaces) {
  test::TempHome temp;  // no user-dirs file: Downloads is ~/Downloads
  // Just text for the rule to compare with; it is not the temporary home, which is there for the
  // user-dirs lookup.
  const std::string home = "/home/ada";
  // Folder names must match whole, so /usrx and /optical fail, and a path that climbs out with ..
  // fails because it ends in /tmp. A .mount_ folder rules a path out even below /opt. A space is
  // accepted, but a double quote, dollar sign, backtick, backslash or line break is not.
  const std::pair<const char*, bool> cases[] = {
      {"/usr/bin/quillbay-cli", true},
      {"/usr/local/bin/quillbay-cli", true},
      {"/opt/quillbay/bin/quillbay-cli", true},
      {"/home/ada/.local/bin/quillbay-cli", true},
      {"/usr/bin/../../tmp/quillbay-cli", false},
      {"/usrx/bin/quillbay-cli", false},
      {"/optical/quillbay-cli", false},
      {"/tmp/quillbay-cli", false},
      {"/tmp/.mount_QuillbXyz/usr/bin/quillbay-cli", false},
      {"/opt/apps/.mount_Quill/usr/bin/quillbay-cli", false},
      {"/home/ada/Downloads/quillbay/quillbay-cli", false},
      {"/home/ada/src/quillbay/build/bin/quillbay-cli", false},
      {"/home/ada/.localx/bin/quillbay-cli", false},
      {"bin/quillbay-cli", false},
      {"", false},
      {"/opt/a b/quillbay-cli", true},
      {"/opt/a\"b/quillbay-cli", false},
      {"/opt/a$b/quillbay-cli", false},
      {"/opt/a`b/quillbay-cli", false},
      {"/opt/a\\b/quillbay-cli", false},
      {"/opt/a\nb/quillbay-cli", false},
      {"/opt/a\rb/quillbay-cli", false},
  };
  for (const auto& [path, stable] : cases) {
    EXPECT_EQ(isStableToolPath(path, home, noBuildTree), stable) << path;
  }
}

TEST(HookToolPath, TheUsersDownloadsFolderCountsWhereverItIs) {
  test::TempHome temp;  // the user-dirs file is read from its configuration folder
  temp.file(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/.local/dl\"\n");
  EXPECT_FALSE(isStableToolPath("/home/ada/.local/dl/quillbay-cli", "/home/ada", noBuildTree));
  // The neighbouring folder still passes, so the configured downloads folder does not rule out all
  // of .local.
  EXPECT_TRUE(isStableToolPath("/home/ada/.local/bin/quillbay-cli", "/home/ada", noBuildTree));
}

TEST(HookToolPath, ABuildTreeIsNotStable) {
  test::TempHome temp;
  // An empty CMakeCache.txt is enough to mark the tree. It lies one level above the tool's own
  // folder, so the check has to climb to find it.
  temp.file("src/quillbay/build/CMakeCache.txt", "");
  temp.file("src/quillbay/build/bin/quillbay-cli", "");
  temp.file("opt/quillbay/bin/quillbay-cli", "");
  EXPECT_TRUE(isInsideBuildTree(temp.path("src/quillbay/build/bin/quillbay-cli")));
  EXPECT_FALSE(isInsideBuildTree(temp.path("opt/quillbay/bin/quillbay-cli")));
  // Composed with the path rules (a temporary home lies under /tmp, so a stand-in tree).
  const std::string home = "/home/ada";
  const auto insideFakeTree = [](const fs::path& p) {
    return p.string().starts_with("/home/ada/.local/src/build/");
  };
  EXPECT_FALSE(
      isStableToolPath("/home/ada/.local/src/build/bin/quillbay-cli", home, insideFakeTree));
  EXPECT_TRUE(isStableToolPath("/home/ada/.local/bin/quillbay-cli", home, insideFakeTree));
}

TEST(SessionSection, ConnectedStateAndButtons) {
  // The demo's services answer connected, in a harness run too; a harness run on the real
  // services reads as not connected and never asks (the user's settings file).
  int asked = 0;
  // The comma operator counts the call and then returns true.
  const auto installed = [&asked] { return ++asked, true; };
  const auto missing = [] { return false; };
  EXPECT_TRUE(sessionsConnected(true, false, installed));
  EXPECT_FALSE(sessionsConnected(true, true, installed));
  // Still one: the harness run on the real services returned false without calling the check.
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(sessionsConnected(false, true, installed));
  EXPECT_FALSE(sessionsConnected(false, true, missing));

  // The second argument disables the button, whether connected or not. Connected fills the label
  // and leaves the caption empty; not connected does the reverse.
  const SessionSectionView demo = sessionSection(true, true);
  EXPECT_EQ(demo.label.toStdString(),
            "Claude Code is connected — it tells Quillbay when a session starts and ends.");
  EXPECT_EQ(demo.button.toStdString(), "Disconnect Claude Code");
  EXPECT_FALSE(demo.buttonEnabled);
  EXPECT_TRUE(demo.caption.isEmpty());

  const SessionSectionView off = sessionSection(false, false);
  EXPECT_EQ(off.button.toStdString(), "Connect Claude Code…");
  EXPECT_TRUE(off.buttonEnabled);
  EXPECT_TRUE(off.label.isEmpty());
  EXPECT_EQ(off.caption.toStdString(),
            "Optional. Claude Code then tells Quillbay when each session starts and ends, so "
            "session review can show which processes and temporary folders belonged to it. Other "
            "tools are read from their own session files.");
  EXPECT_FALSE(sessionSection(false, true).buttonEnabled);
}

TEST(SessionSection, OutcomeLines) {
  // No error means success and gives the fixed sentence; an error text is shown unchanged.
  EXPECT_EQ(connectOutcome(std::nullopt).toStdString(),
            "Connected. New Claude Code sessions are recorded from now on.");
  EXPECT_EQ(disconnectOutcome(std::nullopt).toStdString(),
            "Removed Quillbay's two hooks. A backup of your settings is next to them.");
  EXPECT_EQ(connectOutcome("it failed").toStdString(), "it failed");
  EXPECT_EQ(disconnectOutcome("it failed").toStdString(), "it failed");
}

}  // namespace
}  // namespace quillbay
