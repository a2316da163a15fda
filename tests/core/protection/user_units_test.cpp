// Which user service is stopped before a startup item's file moves to the Trash: only a
// name systemctl reads as exactly one unit, never a pattern.
#include "core/protection/user_units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/paths.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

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

TEST(UserUnits, OnlyUnitNamedServiceFilesInTheUsersUnitFolderAreStopped) {
  test::TempHome home;
  const std::string units = (platform::configHome() / "systemd/user/").string();
  using Stop = UserUnits::Stop;
  struct Case {
    std::string path;
    Stop stop;
  };
  const std::vector<Case> cases{
      {units + "backup.service", {"backup.service", false}},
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

}  // namespace
}  // namespace quillbay
