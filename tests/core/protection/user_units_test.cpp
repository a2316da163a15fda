// Which user service is stopped before a startup item's file moves to the Trash: only a
// name systemctl reads as exactly one unit, never a pattern.
#include "core/protection/user_units.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/platform/paths.h"
#include "core/platform/shell.h"
#include "tests/support/fake_runner.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

// A unit name needs a known type suffix, something before it and at most 255 characters. Spaces,
// non-ASCII bytes and the pattern characters * ? [ ] are refused, because systemctl could match a
// pattern against several units.
TEST(UserUnits, UnitNamesAreSystemdsAndNeverPatterns) {
  struct Case {
    std::string name;
    bool unit;
  };
  const std::vector<Case> cases{
      {"backup.service", true},
      {"sync-agent.service", true},
      {"a_b:c.d\\x2d.service", true},
      {"getty@tty1.service", true},
      {"x@a@b.service", true},
      {"backup.timer", true},
      {std::string(247, 'a') + ".service", true},   // 255 characters
      {std::string(248, 'a') + ".service", false},  // 256
      {"[a-z]*.service", false},
      {"*.service", false},
      {"back?p.service", false},
      {"a]b.service", false},
      {"has space.service", false},
      {"caf\xc3\xa9.service", false},
      {"backup@.service", false},  // a template: no running unit has that name
      {"@x.service", false},
      {".service", false},
      {"backup", false},
      {"backup.unknown", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(UserUnits::isUnitName(c.name), c.unit) << c.name;
}

// Three outcomes are told apart: a unit to stop, a template whose instances have to be looked up,
// and the flag for a service file whose name can't be used. An empty Stop means that the path is
// no service file directly in the user's unit folder, so there is nothing to stop or to report.
TEST(UserUnits, OnlyUnitNamedServiceFilesInTheUsersUnitFolderAreStopped) {
  test::TempHome home;
  const std::string units = (platform::configHome() / "systemd/user/").string();
  using Stop = UserUnits::Stop;
  struct Case {
    std::string path;
    Stop stop;
  };
  // A leading hyphen is refused for templates and plain services alike, since a command line could
  // take such a name for an option.
  const std::vector<Case> cases{
      {units + "backup.service", {"backup.service", false}},
      {units + "sync@.service", {std::nullopt, false, "sync@.service"}},
      {units + "-sync@.service", {std::nullopt, true}},
      {units + "s*@.service", {std::nullopt, true}},
      {units + "@.service", {std::nullopt, true}},
      {units + "[a-z]*.service", {std::nullopt, true}},
      {units + "*.service", {std::nullopt, true}},
      {units + "-x.service", {std::nullopt, true}},
      {units + ".service", {std::nullopt, true}},
      {units + "backup.timer", {}},
      {units + "nested/backup.service", {}},
      {"/etc/systemd/user/backup.service", {}},
      {(platform::configHome() / "autostart/backup.desktop").string(), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(UserUnits::serviceToStop(c.path), c.stop) << c.path;
}

// An instance starts with the template's text up to the @, has something after it and ends in the
// same suffix. Thus async@x, which only contains "sync@", the bare template and the timer are left
// out. The bullet that systemctl puts before a failed unit is skipped, and the listing's order is
// kept.
TEST(UserUnits, ATemplatesInstancesAreItsExactNamesInTheListing) {
  const std::string listing =
      "sync@home.service      loaded active running Sync home\n"
      "syncthing.service      loaded active running Syncthing\n"
      "\u25cf sync@bad.service   loaded failed failed  Sync bad\n"
      "async@x.service        loaded active running Other\n"
      "sync@.service          loaded active running Odd\n"
      "sync@a@b.service       loaded active running Nested\n"
      "sync@x.timer           loaded active waiting Timer\n";
  EXPECT_EQ(UserUnits::instancesOf("sync@.service", listing),
            (std::vector<std::string>{"sync@home.service", "sync@bad.service",
                                      "sync@a@b.service"}));
  // A text without an @ is no template and matches nothing, not even the services whose names end
  // with it.
  EXPECT_TRUE(UserUnits::instancesOf(".service", listing).empty());
  EXPECT_TRUE(UserUnits::instancesOf("", listing).empty());
}

// What the removal's log line says after "Moved “…” to the Trash", and what systemctl was
// asked: a template's file says what became of its instances.
TEST(UserUnits, StoppingBeforeTheMoveSaysWhatHappened) {
  test::TempHome home;
  const std::string units = (platform::configHome() / "systemd/user/").string();
  // The options make the output fit for parsing: no header or footer lines and no shortened unit
  // names.
  const std::vector<std::string> list{"--user",   "list-units",  "--type=service",
                                      "--plain", "--no-legend", "--full"};
  const Shell::Output running{0, "sync@a.service loaded active running A\n"
                                 "sync@b.service loaded active running B\n"
                                 "other.service loaded active running O\n", ""};
  // All instances go into one stop call, and "--" ends the options so that no name can be read as
  // one.
  const std::vector<std::string> stopBoth{"--user", "stop", "--", "sync@a.service",
                                          "sync@b.service"};
  struct Case {
    const char* name;
    std::string path;
    std::optional<Shell::Output> listed;  // nothing: systemctl is not there
    std::optional<Shell::Output> stopped;
    std::string note;
    std::vector<std::vector<std::string>> calls;
  };
  // A plain service that stops gives an empty note, since the log line needs no addition. When
  // systemctl fails, its error text goes into the note without the final line break.
  const std::vector<Case> cases{
      {"plain service", units + "backup.service", std::nullopt, Shell::Output{}, "",
       {{"--user", "stop", "--", "backup.service"}}},
      {"no unit name", units + "*.service", std::nullopt, std::nullopt,
       "; nothing was stopped: its name is not a service name", {}},
      {"instances stopped", units + "sync@.service", running, Shell::Output{},
       "; stopped its instances sync@a.service, sync@b.service", {list, stopBoth}},
      {"none running", units + "sync@.service", Shell::Output{0, "other.service loaded\n", ""},
       std::nullopt, "; none of its instances was running", {list}},
      {"cannot list", units + "sync@.service", std::nullopt, std::nullopt,
       "; its instances were left running: systemctl couldn't list them (systemctl: not found)",
       {list}},
      {"cannot stop", units + "sync@.service", running,
       Shell::Output{1, "", "Failed to connect to bus: No medium found\n"},
       "; its instances may still be running: systemctl couldn't stop them (Failed to connect "
       "to bus: No medium found)",
       {list, stopBoth}},
      {"autostart entry", (platform::configHome() / "autostart/a.desktop").string(), std::nullopt,
       std::nullopt, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FakeRunner runner;
    if (c.listed) runner.script("systemctl", list, *c.listed);
    if (c.stopped) {
      // The expected calls also serve as the script: each one but the listing gets the `stopped`
      // answer. A call with other arguments finds no answer and then fails the comparison of
      // calls.
      for (const auto& args : c.calls)
        if (args != list) runner.script("systemctl", args, *c.stopped);
    }
    std::string note;
    {
      // The inner block ends the replacement of the runner before the results are checked; the
      // note is declared outside so that it outlives the block.
      platform::ScopedSeam<CommandRunner> seam(runner);
      note = UserUnits::stopBeforeMove(c.path);
    }
    EXPECT_EQ(note, c.note);
    std::vector<std::vector<std::string>> calls;
    for (const auto& call : runner.calls()) {
      EXPECT_EQ(call.executable, "systemctl");
      // Only the arguments are collected, so the calls' remaining value is left open by this test.
      calls.push_back(call.args);
    }
    EXPECT_EQ(calls, c.calls);
  }
}

}  // namespace
}  // namespace quillbay
