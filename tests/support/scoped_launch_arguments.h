// Replaces the process's recorded launch arguments ("--no-fda", "--no-prompts" …) for one
// test and puts the old ones back. Not thread-safe: the arguments are process-wide.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/platform/launch_args.h"

namespace quillbay::test {

class ScopedLaunchArguments {
 public:
  explicit ScopedLaunchArguments(std::vector<std::string> args)
      : saved_(platform::launchArguments()) {
    platform::setLaunchArguments(std::move(args));
  }
  ~ScopedLaunchArguments() { platform::setLaunchArguments(saved_); }
  ScopedLaunchArguments(const ScopedLaunchArguments&) = delete;
  ScopedLaunchArguments& operator=(const ScopedLaunchArguments&) = delete;

 private:
  std::vector<std::string> saved_;
};

}  // namespace quillbay::test
