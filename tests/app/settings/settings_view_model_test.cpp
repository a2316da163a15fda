// The settings form's view models on a temporary home: the login item's autostart entry, the
// "Coding sessions" section connecting and disconnecting Claude Code, and the connect
// sheet's preview.
#include "Quillbay/views/settings/settings_view_model.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Quillbay/demo/demo_core_services.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/data_folder.h"
#include "Quillbay/model/pill_state.h"
#include "Quillbay/model/settings_state.h"
#include "Quillbay/views/settings/session_settings_view_model.h"
#include "core/platform/defaults.h"
#include "core/platform/launch_args.h"
#include "core/sessions/claude_hooks.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

// A missing or unreadable file gives an empty string instead of an error, so a later search finds
// nothing and a JSON parse throws.
std::string readText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts entries by the start of their name only. The folder must exist, or the iterator throws.
int backups(const fs::path& folder) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with("settings.json.quillbay-backup-")) ++count;
  }
  return count;
}

// Fixture with a temporary home and, at first, a launch without options. A test that needs a demo
// or harness run calls launchWith() before it builds a view model, because services() chooses by
// the launch's demo flag at the moment it is called.
class SettingsViewModelTest : public ::testing::Test {
 protected:
  // The launch arguments belong to the whole process and outlive the fixture, so a plain launch is
  // put back; otherwise a --demo would carry over into the next test.
  ~SettingsViewModelTest() override {
    platform::setLaunchArguments(std::vector<std::string>{"quillbay"});
  }
  // Puts the program's name in front, as in a real argument list. Parsing comes first, because the
  // list is then moved away.
  void launchWith(std::vector<std::string> args) {
    args.insert(args.begin(), "quillbay");
    launch = LaunchOptions::parse(args);
    platform::setLaunchArguments(std::move(args));
  }
  fs::path claudeSettings() const { return home.home() / ".claude/settings.json"; }
  // The services main() would hand this launch.
  CoreServices& services() { return launch.demo ? demoServices : CoreServices::real(); }

  // Declared first, so the temporary home is in place before the services below are built and goes
  // away after them.
  test::TempHome home;
  LaunchOptions launch;
  DemoCoreServices demoServices{CoreServices::real()};
};

TEST_F(SettingsViewModelTest, LoginItemWritesReportsAndRemovesItsEntry) {
  SettingsViewModel settings(services());
  settings.setProgram("/opt/quillbay/bin/quillbay");
  const fs::path entry = home.home() / ".config/autostart/quillbay.desktop";
  settings.refreshLoginItem();
  EXPECT_FALSE(settings.loginItem());

  settings.setLoginItem(true);
  EXPECT_TRUE(settings.loginItem());
  EXPECT_TRUE(settings.loginError().isEmpty());
  EXPECT_NE(readText(entry).find("Exec=\"/opt/quillbay/bin/quillbay\" --launched-at-login"),
            std::string::npos);

  // A new view model shares no members with the first, so its switch has to come from the stored
  // login item.
  SettingsViewModel reopened(services());
  reopened.refreshLoginItem();
  EXPECT_TRUE(reopened.loginItem());

  settings.setLoginItem(false);
  EXPECT_FALSE(settings.loginItem());
  // Switching off removes the file itself; no disabled entry stays behind.
  EXPECT_FALSE(fs::exists(entry));
}

// A demo run's settings and login item live in the demo's folder: the user's own settings are
// neither read nor written, and no autostart entry of theirs appears.
TEST_F(SettingsViewModelTest, DemoKeepsItsSettingsAndLoginItemInItsOwnFolder) {
  // The demo's folder goes to the test's own TMPDIR; the process's settings go back after.
  struct Restore {
    // Empty if the variable was not set before the test; then it simply stays unset.
    std::optional<std::string> runtime;
    // A destructor, so that the defaults store and the variable are put back even when the ASSERT
    // below leaves the test early.
    ~Restore() {
      platform::DefaultsStore::keepOwnDomainIn(std::nullopt);
      if (runtime) setenv("XDG_RUNTIME_DIR", runtime->c_str(), 1);
    }
  } restore{std::getenv("XDG_RUNTIME_DIR") ? std::optional<std::string>(std::getenv("XDG_RUNTIME_DIR"))
                                           : std::nullopt};
  // Only after the old value has been copied above, or there would be nothing to restore.
  unsetenv("XDG_RUNTIME_DIR");
  const fs::path config = home.home() / ".config";
  const fs::path own = config / "Quillbay/defaults.json";
  fs::create_directories(own.parent_path());
  // The project root serves as a marker: seeing it in the demo's state would mean the user's file
  // was read. The whole text is compared again at the end to show that it was not written.
  const std::string stored = "{\"projectRoots\": [\"/srv/private-code\"]}\n";
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the demo launch starts.
  std::ofstream(own) << stored;

  launchWith({"--demo"});
  // Has to happen before the state is loaded, since load() must already read from the demo's
  // folder.
  ASSERT_TRUE(DataFolder::keepSettingsApart(launch));
  const fs::path demoConfig = DataFolder::demoFolder() / "config";

  PillState pill;
  SettingsState state(pill);
  state.load();
  EXPECT_EQ(std::find(state.projectRoots().begin(), state.projectRoots().end(),
                      "/srv/private-code"),
            state.projectRoots().end());
  state.setTrayShowsFree(true);
  state.setProjectRoots({"/home/demo/Projects"});

  SettingsViewModel settings(services());
  settings.setProgram("/opt/quillbay/bin/quillbay");
  settings.setLoginItem(true);
  EXPECT_TRUE(settings.loginItem());
  // A message does not mean a refusal here: the switch is on, and the text only says that the step
  // was acted out.
  EXPECT_EQ(settings.loginError(),
            "Demo mode \u2014 the login item is only acted out (nothing on disk changed)");
  EXPECT_TRUE(fs::exists(demoConfig / "autostart/quillbay.desktop"));
  // The tray choice made above is looked for under its stored key, menuBarShowsFree.
  EXPECT_NE(readText(demoConfig / "Quillbay/defaults.json").find("menuBarShowsFree"),
            std::string::npos);
  settings.setLoginItem(false);
  EXPECT_FALSE(settings.loginItem());

  // The user's config folder holds what it held: their settings file, nothing else.
  EXPECT_EQ(readText(own), stored);
  EXPECT_FALSE(fs::exists(config / "autostart"));
  std::vector<fs::path> inConfig;
  for (const auto& entry : fs::recursive_directory_iterator(config)) inConfig.push_back(entry);
  // Directory iteration has no fixed order, so the list is sorted; the folder then comes before
  // the file inside it.
  std::sort(inConfig.begin(), inConfig.end());
  EXPECT_EQ(inConfig, (std::vector<fs::path>{config / "Quillbay", own}));
}

TEST_F(SettingsViewModelTest, RefusedLoginItemShowsWhyAndTheToggleFollowsTheStatus) {
  // A file where the autostart folder belongs: the entry cannot be written.
  const fs::path blocker = home.file("~/.config/autostart", "not a folder");
  SettingsViewModel settings(services());
  settings.setLoginItem(true);
  // The switch shows the status found after the attempt, not the value that was asked for.
  EXPECT_FALSE(settings.loginItem());
  EXPECT_TRUE(settings.loginError().startsWith("The system didn't allow it: "))
      << settings.loginError().toStdString();

  // Turning it off succeeds once nothing is in the way, and clears the message.
  fs::remove(blocker);
  settings.setLoginItem(false);
  EXPECT_TRUE(settings.loginError().isEmpty());
}

TEST_F(SettingsViewModelTest, FormTexts) {
  SettingsViewModel settings(services());
  EXPECT_EQ(settings.lowSpaceLabel(30), "Warn below 30 GB");
  EXPECT_EQ(settings.lowSpaceLabel(42.5), "Warn below 42 GB");
  EXPECT_EQ(settings.lowSpaceMinimum(), 10);
  EXPECT_EQ(settings.lowSpaceMaximum(), 200);
  EXPECT_EQ(settings.lowSpaceStep(), 5);
  // Only the closing bracket is checked, so this test need not change with the version number.
  EXPECT_TRUE(settings.versionText().endsWith(")"));
}

TEST_F(SettingsViewModelTest, ConnectingTwiceKeepsOneHookPerEventAndTheOtherKeys) {
  // The user's own SessionStart hook and an unrelated key, both of which must survive connecting
  // and disconnecting.
  home.file("~/.claude/settings.json",
            R"({"model": "opus", "hooks": {"SessionStart": [{"hooks": [{"type": "command",
               "command": "echo hi"}]}]}})");
  SessionSettingsViewModel section(launch, services());
  // The second argument says whether the path is stable; with false, connecting does nothing.
  section.setToolPath("/opt/quillbay/bin/quillbay-cli", true);
  EXPECT_FALSE(section.connected());
  EXPECT_EQ(section.button(), "Connect Claude Code…");
  EXPECT_TRUE(section.buttonEnabled());

  section.setConfirming(true);
  section.connectClaude();
  // The second call must not add another pair of hooks: SessionStart ends with two entries, the
  // user's and ours, and SessionEnd with one.
  section.connectClaude();
  EXPECT_FALSE(section.confirming());
  EXPECT_TRUE(section.connected());
  EXPECT_EQ(section.button(), "Disconnect Claude Code");
  EXPECT_EQ(section.message(), "Connected. New Claude Code sessions are recorded from now on.");

  const auto settings = nlohmann::json::parse(readText(claudeSettings()));
  EXPECT_EQ(settings["model"], "opus");
  // ASSERT instead of EXPECT, since the lines below index into the array and must not run on an
  // empty one.
  ASSERT_EQ(settings["hooks"]["SessionStart"].size(), 2u) << "the user's own hook and ours";
  EXPECT_EQ(settings["hooks"]["SessionStart"][0]["hooks"][0]["command"], "echo hi");
  ASSERT_EQ(settings["hooks"]["SessionEnd"].size(), 1u);
  EXPECT_EQ(settings["hooks"]["SessionEnd"][0]["hooks"][0]["command"],
            ClaudeHooks::command("/opt/quillbay/bin/quillbay-cli", "end"));
  // At least one, as the number of backups left by two connects in a row is not fixed here.
  EXPECT_GE(backups(claudeSettings().parent_path()), 1);

  section.disconnectClaude();
  EXPECT_FALSE(section.connected());
  EXPECT_EQ(section.message(),
            "Removed Quillbay's two hooks. A backup of your settings is next to them.");
  const auto after = nlohmann::json::parse(readText(claudeSettings()));
  EXPECT_EQ(after["hooks"]["SessionStart"].size(), 1u);
  // SessionEnd held nothing but our hook, so the key goes with it, while SessionStart keeps the
  // user's entry.
  EXPECT_FALSE(after["hooks"].contains("SessionEnd"));
  EXPECT_EQ(after["model"], "opus");
}

TEST_F(SettingsViewModelTest, UnreadableSettingsAreReportedAndLeftAlone) {
  struct Case {
    const char* name;
    bool folder;  // a folder where the file belongs: it cannot be read
    const char* contents;
    // Null where the wording of the reason is not checked, as for the folder.
    const char* detail;
  };
  for (const Case& c : {Case{"not JSON", false, "{ not json", "not valid JSON"},
                        Case{"a folder", true, "", nullptr}}) {
    SCOPED_TRACE(c.name);
    // A fresh home for each case, so the folder made for one cannot stand in the way of the
    // other's file.
    test::TempHome caseHome;
    const fs::path file = caseHome.home() / ".claude/settings.json";
    if (c.folder) {
      fs::create_directories(file);
    } else {
      caseHome.file("~/.claude/settings.json", c.contents);
    }
    SessionSettingsViewModel section(launch, services());
    section.setToolPath("/usr/bin/quillbay-cli", true);
    section.connectClaude();
    EXPECT_FALSE(section.connected());
    const std::string message = section.message().toStdString();
    EXPECT_TRUE(message.starts_with("Quillbay couldn't read ~/.claude/settings.json (")) << message;
    EXPECT_TRUE(message.ends_with(") — it was left unchanged.")) << message;
    if (c.detail) {
      EXPECT_NE(message.find(c.detail), std::string::npos);
    }
    // A folder has no text to compare, so only the file case checks that the contents are
    // unchanged.
    if (!c.folder) {
      EXPECT_EQ(readText(file), c.contents);
    }
    EXPECT_EQ(section.button(), "Connect Claude Code…");
  }
}

TEST_F(SettingsViewModelTest, AToolThatMayMoveIsNeverHookedUp) {
  SessionSettingsViewModel section(launch, services());
  section.setToolPath("/tmp/quillbay/quillbay-cli", false);
  section.connectClaude();
  // Not even the folder is created, and no message appears: the call returns without trying.
  EXPECT_FALSE(fs::exists(home.home() / ".claude"));
  EXPECT_TRUE(section.message().isEmpty());
}

TEST_F(SettingsViewModelTest, DemoAndHarnessRunsNeverTouchClaudeSettings) {
  struct Case {
    std::vector<std::string> args;
    bool connected;
  };
  // Both runs leave the hooks alone, but the demo reads as connected and the snapshot run as not
  // connected.
  for (const Case& c : {Case{{"--demo"}, true}, Case{{"--snapshots", "/tmp/shots"}, false}}) {
    SCOPED_TRACE(c.args.front());
    launchWith(c.args);
    SessionSettingsViewModel section(launch, services());
    section.setToolPath("/usr/bin/quillbay-cli", true);
    EXPECT_TRUE(section.hooksLeftAlone());
    EXPECT_EQ(section.connected(), c.connected);
    EXPECT_FALSE(section.buttonEnabled());
    // Called directly although the button is disabled: the methods themselves must hold back, not
    // just the form.
    section.connectClaude();
    section.disconnectClaude();
    EXPECT_FALSE(fs::exists(home.home() / ".claude"));
    EXPECT_TRUE(section.message().isEmpty());
  }
}

TEST_F(SettingsViewModelTest, RecordedSessionsAreCounted) {
  // A plain launch in an empty home has no recorded sessions.
  SessionSettingsViewModel empty(launch, services());
  EXPECT_EQ(empty.recorded(), 0);
  launchWith({"--demo"});
  // Built after the switch to the demo, so that it gets the demo's services. Their exact number of
  // sessions is left open.
  SessionSettingsViewModel demo(launch, services());
  EXPECT_GT(demo.recorded(), 0);
}

}  // namespace
}  // namespace quillbay
