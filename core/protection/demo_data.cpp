#include "core/protection/demo_data.h"

#include <chrono>

#include "core/platform/clock.h"
#include "core/protection/demo_data_values.h"

namespace quillbay::DemoData {

namespace detail {

Date before(Date reference, std::int64_t seconds) {
  return addingSaturated(reference, -std::chrono::seconds(seconds));
}

Date ago(std::int64_t seconds) {
  return before(now(), seconds);
}

std::string homePath(std::string_view relative) {
  std::string path(home);
  if (!relative.empty()) {
    path += '/';
    path += relative;
  }
  return path;
}

std::string tildePath(std::string_view path) {
  if (path == home) return "~";
  if (path.starts_with(home) && path.substr(home.size()).starts_with('/')) {
    return "~" + std::string(path.substr(home.size()));
  }
  return std::string(path);
}

}  // namespace detail

// Function-local statics: the first caller makes the value while any other first caller
// waits, so every thread sees the same clock reading.
Date now() {
  static const Date reading = platform::systemClock().now();
  return reading;
}

const VolumeStatus& volume() {
  // Linux has no purgeable space: available for important use is the free space.
  static const VolumeStatus status{994'662'584'320, 420'660'000'000, 420'660'000'000,
                                   platform::systemClock().now()};
  return status;
}

const SpaceForecast& forecast() {
  static const SpaceForecast value{-1'400'000'000, 112, 30'000'000'000, 12};
  return value;
}

const std::vector<SessionRecord::Proc>& liveProcesses() {
  static const std::vector<SessionRecord::Proc> processes = [] {
    const Date clock = platform::systemClock().now();
    const Date first = detail::before(clock, 4'200);
    return std::vector<SessionRecord::Proc>{
        {60110, first, "claude"},
        {61000, detail::before(first, -600), "node node_modules/.bin/playwright test --headed"},
        {61002, detail::before(first, -610),
         "/home/demo/.cache/ms-playwright/chromium-1200/chrome-linux/chrome "
         "--user-data-dir=/tmp/playwright_chromiumdev_profile-Zr9p2c"},
    };
  }();
  return processes;
}

}  // namespace quillbay::DemoData
