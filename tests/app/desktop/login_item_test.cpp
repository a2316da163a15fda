/*
 * Tests starting the program at login through an XDG autostart entry, working on real files below
 * a temporary home. LoginItem writes, reads back and removes the entry, and setLoginItem wraps
 * that for the settings toggle. The quoting of the program path is checked three ways: as text,
 * through the core's own startup reader, and by letting gio launch the entry. Failures come back
 * as a message, and an empty optional means success.
 */
#include "Quillbay/desktop/login_item.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Quillbay/views/settings/settings_rules.h"
#include "core/platform/atomic_file.h"
#include "core/protection/protection_scanner.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {
namespace fs = std::filesystem;

TEST(LoginItem, WritesReportsAndRemovesTheAutostartEntry) {
  test::TempHome temp;
  const fs::path config = temp.root() / "config";
  // Must be set before forUser is called, which derives the entry's path from it.
  test::ScopedEnv xdg("XDG_CONFIG_HOME", config.string());
  const LoginItem item = LoginItem::forUser("/usr/bin/quillbay");
  const fs::path entry = config / "autostart/quillbay.desktop";
  EXPECT_EQ(item.entryPath(), entry);
  EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);

  EXPECT_EQ(item.registerItem(), std::nullopt);
  // Compared as a whole, since other programs parse this file. The extra argument marks a start
  // made by the session.
  EXPECT_EQ(platform::readFile(entry),
            "[Desktop Entry]\nType=Application\nName=Quillbay\nExec=\"/usr/bin/quillbay\" "
            "--launched-at-login\n");
  EXPECT_EQ(item.status(), LoginItemStatus::enabled);

  EXPECT_EQ(item.unregisterItem(), std::nullopt);
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
  EXPECT_EQ(item.unregisterItem(), std::nullopt);  // already gone is fine
}

TEST(LoginItem, WithoutXdgConfigHomeTheEntryLiesInDotConfig) {
  test::TempHome temp;
  EXPECT_EQ(LoginItem::forUser("/usr/bin/quillbay").entryPath(),
            temp.home() / ".config/autostart/quillbay.desktop");
}

TEST(LoginItem, StatusReadsTheEntryAsTheSessionDoes) {
  test::TempHome temp;
  // Either disabling key is enough by itself, whatever the other one says. Of a repeated key the
  // last value counts, so Hidden=true followed by Hidden=false is enabled. Spaces around the
  // equals sign and a trailing carriage return are ignored, as are comments and keys that stand in
  // another group.
  const std::pair<const char*, LoginItemStatus> cases[] = {
      {"[Desktop Entry]\nExec=/usr/bin/quillbay\n", LoginItemStatus::enabled},
      {"[Desktop Entry]\nExec=/usr/bin/quillbay\nHidden=true\n", LoginItemStatus::notRegistered},
      {"[Desktop Entry]\nHidden = true\r\n", LoginItemStatus::notRegistered},
      {"[Desktop Entry]\nHidden=true\nHidden=false\n", LoginItemStatus::enabled},
      {"[Desktop Entry]\nHidden=false\n", LoginItemStatus::enabled},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", LoginItemStatus::notRegistered},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\nHidden=false\n",
       LoginItemStatus::notRegistered},
      {"[Desktop Entry]\n[Desktop Action x]\nHidden=true\n", LoginItemStatus::enabled},
      {"[Desktop Entry]\n# Hidden=true\n", LoginItemStatus::enabled},
  };
  const fs::path entry = temp.path(".config/autostart/quillbay.desktop");
  const LoginItem item(entry, "/usr/bin/quillbay");
  for (const auto& [text, status] : cases) {
    temp.file(".config/autostart/quillbay.desktop", text);
    EXPECT_EQ(item.status(), status) << text;
  }
  // Registering again replaces a hidden entry.
  temp.file(".config/autostart/quillbay.desktop", "[Desktop Entry]\nHidden=true\n");
  EXPECT_EQ(item.registerItem(), std::nullopt);
  EXPECT_EQ(item.status(), LoginItemStatus::enabled);
}

TEST(LoginItem, FailuresAreReportedAndLeaveThingsAsTheyWere) {
  test::TempHome temp;
  // A folder in the entry's place is neither an entry nor ours to remove.
  temp.folder(".config/autostart/quillbay.desktop/inside");
  const LoginItem item(temp.path(".config/autostart/quillbay.desktop"), "/usr/bin/quillbay");
  EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
  EXPECT_NE(item.unregisterItem(), std::nullopt);
  EXPECT_NE(item.registerItem(), std::nullopt);
  // The refused calls must not have deleted or replaced the folder's contents.
  EXPECT_TRUE(fs::is_directory(temp.path(".config/autostart/quillbay.desktop/inside")));

  // A file where the autostart folder should be.
  const LoginItem blocked(temp.file("blocked", "x") / "quillbay.desktop", "/usr/bin/quillbay");
  EXPECT_NE(blocked.registerItem(), std::nullopt);
  EXPECT_EQ(blocked.status(), LoginItemStatus::notRegistered);
}

TEST(LoginItem, SettingsToggleSwitchesTheItem) {
  test::TempHome temp;
  const LoginItem item(temp.path(".config/autostart/quillbay.desktop"), "/usr/bin/quillbay");
  EXPECT_EQ(setLoginItem(item, true), (LoginToggleOutcome{true, std::nullopt}));
  EXPECT_EQ(setLoginItem(item, false), (LoginToggleOutcome{false, std::nullopt}));
  temp.folder(".config/autostart/quillbay.desktop/inside");
  // A refusal reports the state that really holds, off, together with the reason, so the toggle
  // does not stay on after a failed registration.
  const LoginToggleOutcome refused = setLoginItem(item, true);
  EXPECT_FALSE(refused.loginItem);
  ASSERT_TRUE(refused.message);
  EXPECT_TRUE(refused.message->startsWith("The system didn't allow it: "));
}

TEST(DesktopExecArgument, QuotesAndEscapesThePath) {
  // Two layers of escaping apply. Exec quoting puts a backslash before a double quote, dollar,
  // backtick or backslash, then the desktop file's string rules double each backslash. A dollar
  // thus gets two backslashes, and a single backslash becomes four. Newline and tab need the
  // string layer alone, and a percent sign is doubled because it introduces field codes. The last
  // case uses a custom raw-string delimiter because its text contains a closing parenthesis
  // followed by a quote.
  const std::pair<std::string, std::string> cases[] = {
      {"/usr/bin/quillbay", R"("/usr/bin/quillbay")"},
      {"/opt/My Apps/quillbay", R"("/opt/My Apps/quillbay")"},
      {"/opt/a\"b", R"("/opt/a\\"b")"},
      {"/opt/a$b", R"("/opt/a\\$b")"},
      {"/opt/a`b", R"("/opt/a\\`b")"},
      {"/opt/a\\b", R"("/opt/a\\\\b")"},
      {"/opt/50%", R"("/opt/50%%")"},
      {"/opt/a\nb\tc", R"("/opt/a\nb\tc")"},
      {"/opt/it's;&|<>~*?#()", R"x("/opt/it's;&|<>~*?#()")x"},
  };
  for (const auto& [path, argument] : cases) EXPECT_EQ(desktopExecArgument(path), argument);
}

TEST(LoginItem, TheCoresStartupReaderFindsTheProgram) {
  test::TempHome temp;
  const std::string program = temp.home().string() + "/My Apps/it's;quillbay";
  ASSERT_EQ(LoginItem::forUser(program).registerItem(), std::nullopt);
  // The system folder is pointed at the temporary root, so entries installed on the machine cannot
  // disturb the count of one. Getting the original path back shows that the reader undoes what
  // registerItem escaped, here with a space, an apostrophe and a semicolon.
  const auto items = ProtectionScanner::startupItems(temp.home().string(), temp.root() / "system");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].label, "quillbay");
  EXPECT_EQ(items[0].program, program);
  EXPECT_TRUE(items[0].runAtLoad);
}

// Runs argv directly and returns its exit status, -1 when it could not run.
int run(const std::vector<std::string>& argv) {
  // execv wants a null-terminated array of mutable pointers. They point into argv's strings, which
  // outlive the call.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execv(args[0], args.data());
    // Reached only if execv fails. _exit skips the exit handlers and buffered output inherited
    // from the test process, which would otherwise run or appear twice.
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  // A child ended by a signal has no exit status and counts as -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LoginItem, TheDesktopLaunchesExactlyThatProgram) {
  if (!fs::exists("/usr/bin/gio")) GTEST_SKIP() << "gio is not installed";
  test::TempHome temp;
  // Every character the Exec= quoting must carry, bar '%' (GLib looks the program up before
  // it undoes "%%", so no GLib desktop starts such a path).
  const fs::path folder = temp.folder("a b/q\"$x`y\\z'w;&|<>\ttab\nline");
  const fs::path program = folder / "prog";
  const fs::path marker = temp.path("launched");
  // Written aside and moved in, so the wait below never sees a file the shell has only opened.
  std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" << marker.string()
                         << ".part' && mv '" << marker.string() << ".part' '" << marker.string()
                         << "'\n";
  // The script needs its execute bit to be launched. The temporary stream above is already closed
  // at this point, so its content is on disk.
  fs::permissions(program, fs::perms::owner_all);
  const LoginItem item = LoginItem::forUser(program.string());
  ASSERT_EQ(item.registerItem(), std::nullopt);

  ASSERT_EQ(run({"/usr/bin/gio", "launch", item.entryPath().string()}), 0);
  // gio can return before the launched program has finished, so the marker is polled for up to 100
  // times 100 ms, about ten seconds.
  for (int i = 0; i < 100 && !fs::exists(marker); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The script prints its own path and then its arguments, one per line. An exact match shows that
  // the path survived quoting and that the login flag was the sole argument.
  EXPECT_EQ(platform::readFile(marker), program.string() + "\n--launched-at-login\n");
}

}  // namespace
}  // namespace quillbay
