/*
 * Writes launch property lists, systemd units and desktop autostart entries into a temporary home
 * and a fake system root, then checks the StartupItem that startupItems makes of each. The home
 * supplies the user's items and the root the system-wide ones, and the folder a file lies in
 * decides its domain. Nothing is started: whether an item would run or be restarted is read from
 * the files. A Fixture owns its own pair of folders, and its items() reads them afresh on each
 * call, so files have to be written before it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>

#include "core/protection/protection_scanner.h"
#include "tests/support/file_dates.h"
#include "tests/support/temp_home.h"

namespace quillbay::ProtectionScanner {
namespace {
namespace fs = std::filesystem;

// The body is a run of key and value elements, placed in the dictionary that a launch property
// list has at its top.
std::string plist(std::string_view body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<plist version=\"1.0\"><dict>" +
         std::string(body) + "</dict></plist>\n";
}

// A temporary home plus a fake system root beside it.
struct Fixture {
  test::TempHome home;
  // startupItems takes the home as text, and expected paths are built from the same text so that
  // both sides are spelled alike.
  std::string homeText() const { return home.home().string(); }
  fs::path root() const { return home.root() / "system"; }
  // Takes a path without a leading slash. Joining an absolute path would discard the root and
  // write to the real system.
  fs::path system(const std::string& relative, std::string_view contents) const {
    const fs::path path = root() / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << contents;
    return path;
  }
  std::vector<StartupItem> items() const { return startupItems(homeText(), root()); }
};

// Returns a pointer into the given vector, so callers keep the list in a variable for as long as
// they use the result. A missing label gives nullptr, and of several equal labels the first is
// returned.
const StartupItem* byLabel(const std::vector<StartupItem>& items, std::string_view label) {
  auto found = std::find_if(items.begin(), items.end(),
                            [&](const StartupItem& item) { return item.label == label; });
  return found == items.end() ? nullptr : &*found;
}

TEST(StartupItems, ReadsLaunchPropertyListsKeyByKey) {
  Fixture f;
  // Program wins over ProgramArguments when both are set. A KeepAlive dictionary counts as true
  // whatever its conditions are, even with the false inside this one.
  f.home.file("Library/LaunchAgents/both.plist",
              plist("<key>Label</key><string>com.example.both</string>"
                    "<key>Program</key><string>/opt/a</string>"
                    "<key>ProgramArguments</key><array><string>/opt/b</string></array>"
                    "<key>KeepAlive</key><dict><key>SuccessfulExit</key><false/></dict>"
                    "<key>RunAtLoad</key><true/>"));
  // Without a Label the file name stands in, extension included. An empty argument list gives no
  // program but does not drop the item.
  f.home.file("Library/LaunchAgents/com.example.agent.plist",
              plist("<key>ProgramArguments</key><array/><key>KeepAlive</key><false/>"));
  f.home.file("Library/LaunchAgents/args.plist",
              plist("<key>Label</key><string>args</string><key>ProgramArguments</key>"
                    "<array><string>/opt/c</string><string>-x</string></array>"));
  // This file and the next two yield no item: one does not parse, one has an array at the top
  // instead of a dictionary, and one has the wrong extension. That leaves three items out of six
  // files.
  f.home.file("Library/LaunchAgents/broken.plist", "not a property list");
  f.home.file("Library/LaunchAgents/array.plist", "<plist><array/></plist>");
  f.home.file("Library/LaunchAgents/notes.txt", plist(""));

  const std::vector<StartupItem> items = f.items();
  ASSERT_EQ(items.size(), 3u);
  const StartupItem* both = byLabel(items, "com.example.both");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->program, "/opt/a");
  EXPECT_TRUE(both->keepAlive);
  EXPECT_TRUE(both->runAtLoad);
  EXPECT_EQ(both->domain, "User agent");
  EXPECT_EQ(both->plist, f.homeText() + "/Library/LaunchAgents/both.plist");
  EXPECT_TRUE(both->modified.has_value());

  const StartupItem* unnamed = byLabel(items, "com.example.agent.plist");
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->program, std::nullopt);
  EXPECT_FALSE(unnamed->keepAlive);
  EXPECT_FALSE(unnamed->runAtLoad);
  EXPECT_EQ(byLabel(items, "args")->program, "/opt/c");
}

TEST(StartupItems, VisitsTheFoldersInOrderWithTheirDomains) {
  Fixture f;
  // The same label is used in three folders to show that items are not merged by label.
  const std::string same = plist("<key>Label</key><string>com.example.same</string>");
  // The files are written in a different order from the one expected, so the sequence has to come
  // from the scan and not from the order of creation.
  f.system("etc/systemd/system/daemon.service", "[Service]\nExecStart=/usr/sbin/d\n");
  f.system("etc/systemd/user/sysunit.service", "[Service]\nExecStart=/usr/bin/u\n");
  f.system("etc/xdg/autostart/sysdesk.desktop", "[Desktop Entry]\nExec=/usr/bin/s\n");
  f.home.file(".config/systemd/user/unit.service", "[Service]\nExecStart=/usr/bin/v\n");
  f.home.file(".config/autostart/desk.desktop", "[Desktop Entry]\nExec=/usr/bin/w\n");
  f.system("Library/LaunchDaemons/d.plist", same);
  f.system("Library/LaunchAgents/a.plist", same);
  f.home.file("Library/LaunchAgents/u.plist", same);

  std::vector<std::pair<std::string, std::string>> seen;
  for (const StartupItem& item : f.items()) seen.emplace_back(item.label, item.domain);
  // Property lists come first, then the user's autostart entries and units, then those of the
  // system.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"com.example.same", "User agent"},
      {"com.example.same", "System agent"},
      {"com.example.same", "System daemon"},
      {"desk", "User agent"},
      {"unit", "User agent"},
      {"sysdesk", "System agent"},
      {"sysunit", "System agent"},
      {"daemon", "System daemon"},
  };
  EXPECT_EQ(seen, expected);
}

TEST(StartupItems, MapsServiceUnits) {
  // The marks - and @ before a command are stripped. The first ExecStart names the program, but an
  // empty one clears those before it, which makes /after-reset the result in the third case. A
  // trailing backslash joins the next line. A non-empty WantedBy means the unit starts by itself,
  // while always and on-failure both count as being kept alive. Keys outside [Service] and
  // commented lines are ignored. Just the program and the two flags of each expected item are
  // compared.
  const std::pair<std::string, StartupItem> cases[] = {
      {"[Unit]\nDescription=x\n[Service]\nExecStart=-/usr/bin/agent --flag\nRestart=always\n"
       "[Install]\nWantedBy=default.target\n",
       {"", "", "/usr/bin/agent", true, true, {}, ""}},
      {"[Service]\nRestart=no\nExecStart=@\"/opt/my agent/run\" name\nExecStart=/second\n",
       {"", "", "/opt/my agent/run", false, false, {}, ""}},
      {"[Service]\nExecStart=/first\nExecStart=\nExecStart=/after-reset \\\n  --more\n"
       "Restart=on-failure\n",
       {"", "", "/after-reset", false, true, {}, ""}},
      {"# comment\n[Service]\n; ExecStart=/commented\n[Install]\nWantedBy=\n",
       {"", "", std::nullopt, false, false, {}, ""}},
      {"[Unit]\nExecStart=/wrong-section\n", {"", "", std::nullopt, false, false, {}, ""}},
      {"[Service]\nExecStart=%h/.local/bin/sync\n",
       {"", "", "{home}/.local/bin/sync", false, false, {}, ""}},
  };
  for (const auto& [text, expected] : cases) {
    // A new home for each case, since all of them write the same x.service.
    Fixture one;
    one.home.file(".config/systemd/user/x.service", text);
    const std::vector<StartupItem> items = one.items();
    ASSERT_EQ(items.size(), 1u) << text;
    EXPECT_EQ(items[0].label, "x");
    std::optional<std::string> program = expected.program;
    if (program && program->starts_with("{home}")) {
      // %h stands for the home folder, whose path is not known until the fixture exists. The table
      // therefore holds the six characters {home}, which are cut off here and replaced by the real
      // path.
      program = one.homeText() + program->substr(6);
    }
    EXPECT_EQ(items[0].program, program) << text;
    EXPECT_EQ(items[0].runAtLoad, expected.runAtLoad) << text;
    EXPECT_EQ(items[0].keepAlive, expected.keepAlive) << text;
  }
}

TEST(StartupItems, MapsAutostartEntries) {
  Fixture f;
  f.home.file(".config/autostart/quoted.desktop",
              "[Desktop Entry]\nName=Q\nExec=\"/opt/My App/applet\" --tray %U\n"
              "X-GNOME-AutoRestart=true\n");
  // An entry that is hidden or disabled is still listed, but as one that does not start.
  f.home.file(".config/autostart/hidden.desktop",
              "[Desktop Entry]\nExec=/opt/hidden\nHidden=true\n");
  f.home.file(".config/autostart/off.desktop",
              "[Desktop Entry]\nExec=/opt/off\nX-GNOME-Autostart-enabled=false\n");
  f.home.file(".config/autostart/bare.desktop", "[Desktop Entry]\nExec=sh -c true\n");
  // Has no [Desktop Entry] group and gives no item, so five files make four items.
  f.home.file(".config/autostart/other.desktop", "[Other Group]\nExec=/opt/x\n");

  const std::vector<StartupItem> items = f.items();
  ASSERT_EQ(items.size(), 4u);
  const StartupItem* quoted = byLabel(items, "quoted");
  EXPECT_EQ(quoted->program, "/opt/My App/applet");
  EXPECT_TRUE(quoted->keepAlive);
  EXPECT_TRUE(quoted->runAtLoad);
  EXPECT_FALSE(byLabel(items, "hidden")->runAtLoad);
  EXPECT_FALSE(byLabel(items, "off")->runAtLoad);
  // A bare name is found on the search path, as the session would start it.
  const auto bare = byLabel(items, "bare")->program;
  ASSERT_TRUE(bare.has_value());
  // Just the ends are compared, because the folder that holds sh differs between systems.
  EXPECT_TRUE(bare->starts_with("/") && bare->ends_with("/sh")) << *bare;
}

// The Exec line's string escapes come first, then the shell's quoting, as the desktop's own
// launcher reads it.
TEST(StartupItems, ReadsTheExecLinesQuotingAsTheDesktopLauncherDoes) {
  struct Case {
    const char* exec;  // as written in the file
    std::optional<std::string> program;
  };
  // Two passes are at work. In the first case the file has four backslashes: the string escapes
  // make two of them, and the double quotes make one. In /opt/my\sapp/run the first pass turns \s
  // into a blank, which then ends the word, so the program is /opt/my. An escaped blank survives
  // that split. Inside double quotes, \$ loses its backslash while \q keeps it. A quote that is
  // never closed gives no program, though the item is still listed.
  const Case cases[] = {
      {R"("/opt/a\\\\b/run" %U)", R"(/opt/a\b/run)"},
      {R"('/opt/x y/run' --flag)", "/opt/x y/run"},
      {R"('/opt/a\\b')", R"(/opt/a\b)"},
      {R"("/opt/a\$b")", "/opt/a$b"},
      {R"("/opt/a\qb")", R"(/opt/a\qb)"},
      {R"(/opt/a\\ b/run)", "/opt/a b/run"},
      {R"(/opt/my\sapp/run)", "/opt/my"},
      {R"("/opt/unclosed --x)", std::nullopt},
      {R"('/opt/unclosed)", std::nullopt},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.home.file(".config/autostart/entry.desktop",
                std::string("[Desktop Entry]\nExec=") + c.exec + "\n");
    const std::vector<StartupItem> items = f.items();
    ASSERT_EQ(items.size(), 1u) << c.exec;
    EXPECT_EQ(items[0].program, c.program) << c.exec;
  }
}

TEST(StartupItems, AUsersHiddenEntryTurnsOffTheSystemEntryOfItsName) {
  Fixture f;
  f.system("etc/xdg/autostart/tracker.desktop", "[Desktop Entry]\nExec=/usr/bin/tracker\n");
  f.system("etc/xdg/autostart/kept.desktop", "[Desktop Entry]\nExec=/usr/bin/kept\n");
  // Entries are paired by file name. The hidden one disappears from the list, and its effect shows
  // on the system entry, which stays listed but no longer starts.
  f.home.file(".config/autostart/tracker.desktop", "[Desktop Entry]\nHidden=true\n");
  // Hidden with no system entry to hide: an ordinary item that does not start.
  f.home.file(".config/autostart/alone.desktop", "[Desktop Entry]\nExec=/opt/a\nHidden=true\n");
  // Not hidden: both stay as they are.
  f.home.file(".config/autostart/kept.desktop", "[Desktop Entry]\nExec=/opt/kept\n");

  std::vector<std::tuple<std::string, std::string, bool>> seen;
  for (const StartupItem& item : f.items())
    seen.emplace_back(item.label, item.domain, item.runAtLoad);
  const std::vector<std::tuple<std::string, std::string, bool>> expected{
      {"alone", "User agent", false},
      {"kept", "System agent", true},
      {"kept", "User agent", true},
      {"tracker", "System agent", false},
  };
  // Sorted because this test is about which items exist and not about their order. Tuples compare
  // by label, then domain, then flag.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, expected);
}

TEST(StartupItems, FollowsXdgConfigHomeAndXdgConfigDirs) {
  Fixture f;
  const fs::path config = f.home.root() / "config";
  // Takes the place of ~/.config for both autostart entries and user units, so the two "usual"
  // files written below must not show up.
  test::ScopedEnv configHome("XDG_CONFIG_HOME", config.string());
  // Replaces the default /etc/xdg, so default.desktop is not found. The folders are looked up
  // under the fake root, the relative one is skipped, and the slash at the end of /second/ does no
  // harm.
  test::ScopedEnv configDirs("XDG_CONFIG_DIRS", "/first:relative:/second/");
  f.system("etc/xdg/autostart/default.desktop", "[Desktop Entry]\nExec=/usr/bin/d\n");
  f.system("first/autostart/one.desktop", "[Desktop Entry]\nExec=/usr/bin/1\n");
  f.system("second/autostart/two.desktop", "[Desktop Entry]\nExec=/usr/bin/2\n");
  f.system("second/autostart/off.desktop", "[Desktop Entry]\nExec=/usr/bin/off\n");
  f.home.file(".config/autostart/usual.desktop", "[Desktop Entry]\nExec=/usr/bin/u\n");
  f.home.file(".config/systemd/user/usual.service", "[Service]\nExecStart=/usr/bin/u\n");
  fs::create_directories(config / "autostart");
  fs::create_directories(config / "systemd/user");
  std::ofstream(config / "autostart/mine.desktop") << "[Desktop Entry]\nExec=/usr/bin/m\n";
  // Hiding works across the two variables: this entry switches off the off.desktop found in
  // /second.
  std::ofstream(config / "autostart/off.desktop") << "[Desktop Entry]\nHidden=true\n";
  std::ofstream(config / "systemd/user/mine.service") << "[Service]\nExecStart=/usr/bin/m\n";

  std::vector<std::tuple<std::string, std::string, bool>> seen;
  for (const StartupItem& item : f.items())
    seen.emplace_back(item.label, item.domain, item.runAtLoad);
  const std::vector<std::tuple<std::string, std::string, bool>> expected{
      {"mine", "User agent", false},  // the unit: nothing wants it
      {"mine", "User agent", true},  {"off", "System agent", false},
      {"one", "System agent", true}, {"two", "System agent", true},
  };
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, expected);
}

TEST(StartupItems, ReadsOnlyRegularFilesAndNeverBlocks) {
  Fixture f;
  const fs::path units = f.home.folder(".config/systemd/user");
  // Opening a FIFO for reading waits until something opens it for writing, which never happens
  // here, so a scan that simply opened the file would hang the test.
  ASSERT_EQ(::mkfifo((units / "fifo.service").c_str(), 0600), 0);
  // A link to /dev/null is how systemd masks a unit. The target is a device, so it gives no item.
  fs::create_symlink("/dev/null", units / "masked.service");
  // A folder can carry a unit's extension too, so the name alone must not be trusted.
  fs::create_directory(units / "folder.service");
  fs::create_directory(units / "default.target.wants");
  f.home.file(".config/systemd/user/real.service", "[Service]\nExecStart=/usr/bin/real\n");
  const fs::path launch = f.home.folder("Library/LaunchAgents");
  // Property lists need the same care as units.
  ASSERT_EQ(::mkfifo((launch / "fifo.plist").c_str(), 0600), 0);

  const std::vector<StartupItem> items = f.items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].label, "real");
}

TEST(StartupItems, KeepsTheModificationTime) {
  Fixture f;
  const fs::path unit = f.home.file(".config/systemd/user/agent.service", "[Service]\n");
  // Far enough in the past not to be mistaken for the time the file was written.
  const Date nineDaysAgo = test::daysAgo(9);
  ASSERT_TRUE(test::setModificationDate(unit, nineDaysAgo));
  const std::vector<StartupItem> items = f.items();
  ASSERT_EQ(items.size(), 1u);
  ASSERT_TRUE(items[0].modified.has_value());
  // Compared in whole seconds, because converting between clocks and file times may lose a
  // fraction. The cast cuts towards zero, so a difference of less than a second either way passes.
  EXPECT_EQ(
      std::chrono::duration_cast<std::chrono::seconds>(*items[0].modified - nineDaysAgo).count(),
      0);
}

TEST(StartupItems, NothingToListGivesNothing) {
  Fixture f;
  // Neither the system root nor the startup folders are created by this test, so missing folders
  // have to count as empty.
  EXPECT_TRUE(f.items().empty());
}

}  // namespace
}  // namespace quillbay::ProtectionScanner
