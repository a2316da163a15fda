// The process's launch arguments, looked up where a switch is needed ("--no-fda",
// "--no-prompts"). There is no central option parser. Thread-safe after start-up:
// setLaunchArguments is called once by main before any other thread starts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay::platform {

// Records argv (main calls this first). Without it, /proc/self/cmdline is read.
void setLaunchArguments(int argc, const char* const* argv);
// Replaces the recorded arguments (tests).
void setLaunchArguments(std::vector<std::string> args);

// The arguments, program name first.
std::vector<std::string> launchArguments();

// True when any argument equals the flag exactly.
bool hasLaunchFlag(std::string_view flag);

// The argument after the first one that equals `flag` exactly; nothing when the flag is
// absent or last (a later occurrence is not looked at). "--flag=value" does not count.
std::optional<std::string> launchValue(std::string_view flag);

}  // namespace quillbay::platform
