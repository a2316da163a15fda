// The launch switches read into one value: a switch with a value takes the argument after
// its first appearance and nothing when it is last; a flag counts anywhere.
#include "Quillbay/base/launch_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillbay::testing {
namespace {

TEST(LaunchOptions, ReadsEachSwitchOnce) {
  struct Case {
    // An empty list stands for a launch with no switches at all.
    std::vector<std::string> arguments;  // after the program's name
    std::optional<std::string> snapshots;
    std::optional<std::string> tour;
    bool demo;
  };
  // The sixth row shows that a value is taken as it stands: "--snapshots" is followed by "--demo",
  // so snapshots becomes "--demo", and the same argument still sets the demo flag. In the last row
  // a single dash, a capital letter and the "=x" form match nothing, so spelling must be exact.
  const Case cases[] = {
      {{}, std::nullopt, std::nullopt, false},
      {{"--demo"}, std::nullopt, std::nullopt, true},
      {{"--snapshots", "/tmp/a"}, "/tmp/a", std::nullopt, false},
      {{"--snapshots", "/tmp/a", "--snapshots", "/tmp/b"}, "/tmp/a", std::nullopt, false},
      {{"--snapshots"}, std::nullopt, std::nullopt, false},
      {{"--demo", "--tour", "out", "--snapshots", "--demo"}, "--demo", "out", true},
      {{"--tour", "--demo"}, std::nullopt, "--demo", true},
      {{"demo", "-demo", "--Demo", "--snapshots=x"}, std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    // parse receives the program's name in front, as on a real command line, so the first case is
    // a list of one.
    std::vector<std::string> arguments{"quillbay"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto options = LaunchOptions::parse(arguments);
    std::string trace;
    for (const auto& argument : c.arguments) trace += argument + " ";
    SCOPED_TRACE(trace);
    EXPECT_EQ(options.snapshots, c.snapshots);
    EXPECT_EQ(options.tour, c.tour);
    EXPECT_EQ(options.demo, c.demo);
  }
}

TEST(LaunchOptions, EverySwitchHasItsField) {
  const auto none = LaunchOptions::parse({"quillbay"});
  // "--island-film" is the one switch whose field has another name: it sets pillFilm. The two
  // switches with values come last, each followed by its value.
  const auto all = LaunchOptions::parse({"quillbay", "--welcome", "--slowmo", "--stop-test",
                                         "--no-scan", "--min-size", "--filmstrip", "--island-film",
                                         "--launched-at-login", "--front", "--start-hidden",
                                         "--stall-log", "stalls.txt", "--render-art", "art"});
  // Pointers to members let one loop read the same field from both results; the name is there for
  // the failure message.
  const std::pair<bool LaunchOptions::*, const char*> flags[] = {
      {&LaunchOptions::welcome, "welcome"},   {&LaunchOptions::slowmo, "slowmo"},
      {&LaunchOptions::stopTest, "stopTest"}, {&LaunchOptions::noScan, "noScan"},
      {&LaunchOptions::minSize, "minSize"},   {&LaunchOptions::filmstrip, "filmstrip"},
      {&LaunchOptions::pillFilm, "pillFilm"}, {&LaunchOptions::launchedAtLogin, "launchedAtLogin"},
      {&LaunchOptions::front, "front"},       {&LaunchOptions::startHidden, "startHidden"},
  };
  for (const auto& [flag, name] : flags) {
    EXPECT_FALSE(none.*flag) << name;
    EXPECT_TRUE(all.*flag) << name;
  }
  // "--demo" is the one flag left out of the long list, so it must stay false while its neighbours
  // are set.
  EXPECT_FALSE(all.demo);
  EXPECT_EQ(none.stallLog, std::nullopt);
  EXPECT_EQ(none.renderArt, std::nullopt);
  EXPECT_EQ(all.stallLog, "stalls.txt");
  EXPECT_EQ(all.renderArt, "art");
}

}  // namespace
}  // namespace quillbay::testing
