/*
 * Keeps one process-wide argument list behind a mutex and answers flag lookups from it. The list
 * is either set by main or filled from /proc on the first query.
 */
#include "core/platform/launch_args.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "core/platform/atomic_file.h"

namespace quillbay::platform {

namespace {

std::mutex argsMutex;
// Empty means nothing was recorded yet, which differs from a recorded list with no arguments.
std::optional<std::vector<std::string>> recorded;  // guarded by argsMutex

std::vector<std::string> readProcCmdline() {
  std::vector<std::string> args;
  auto bytes = readFile("/proc/self/cmdline", nullptr, kLargeForeignFileCap);
  if (!bytes) return args;
  std::string current;
  for (char c : *bytes) {
    // Each argument ends in a NUL, so two in a row yield an empty argument instead of being
    // dropped.
    if (c == '\0') {
      args.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) args.push_back(current);
  return args;
}

}  // namespace

void setLaunchArguments(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  setLaunchArguments(std::move(args));
}

void setLaunchArguments(std::vector<std::string> args) {
  std::lock_guard lock(argsMutex);
  recorded = std::move(args);
}

std::vector<std::string> launchArguments() {
  std::lock_guard lock(argsMutex);
  // A failed read also records an empty list, so /proc is not tried again.
  if (!recorded) recorded = readProcCmdline();
  return *recorded;
}

bool hasLaunchFlag(std::string_view flag) {
  auto args = launchArguments();
  return std::find(args.begin(), args.end(), flag) != args.end();
}

std::optional<std::string> launchValue(std::string_view flag) {
  auto args = launchArguments();
  auto found = std::find(args.begin(), args.end(), flag);
  if (found == args.end() || std::next(found) == args.end()) return std::nullopt;
  // The next argument is returned whatever it looks like, even another flag.
  return *std::next(found);
}

}  // namespace quillbay::platform
