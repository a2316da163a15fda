/*
 * Checks how a process's command line is recorded and queried. setLaunchArguments replaces one
 * process-wide record, which launchArguments and hasLaunchFlag then read, so a test that needs an
 * empty record has to run in a fresh process.
 */
#include "core/platform/launch_args.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace quillbay::platform {
namespace {

TEST(LaunchArgs, RecordedArgumentsAreReturnedInOrder) {
  // The count of 5 sets the length, so the null entry becomes an empty string and "--json" after
  // it is still kept.
  const char* argv[] = {"quillbay-cli", "scan", "--no-fda", nullptr, "--json"};
  setLaunchArguments(5, argv);
  EXPECT_EQ(launchArguments(),
            (std::vector<std::string>{"quillbay-cli", "scan", "--no-fda", "", "--json"}));
}

TEST(LaunchArgs, FlagsMatchWholeArgumentsOnly) {
  setLaunchArguments({"prog", "--no-fda=1", "--no-fdax", "-no-fda", "x--no-prompts"});
  EXPECT_FALSE(hasLaunchFlag("--no-fda"));
  EXPECT_FALSE(hasLaunchFlag("--no-prompts"));
  setLaunchArguments({"prog", "deep", "--no-prompts"});
  EXPECT_TRUE(hasLaunchFlag("--no-prompts"));
  EXPECT_FALSE(hasLaunchFlag("--no-fda"));
  EXPECT_FALSE(hasLaunchFlag(""));
}

TEST(LaunchArgs, WithoutRecordingTheProcessCommandLineIsRead) {
  // A re-executed child starts with nothing recorded, so it must read /proc/self/cmdline,
  // where gtest put its own internal flag.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto args = launchArguments();
        bool sawFlag = std::any_of(args.begin(), args.end(), [](const std::string& a) {
          return a.starts_with("--gtest_internal_run_death_test");
        });
        bool named = !args.empty() && args[0].find("core_platform_tests") != std::string::npos;
        std::exit(sawFlag && named ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quillbay::platform
