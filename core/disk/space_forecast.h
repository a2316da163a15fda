// The trend of free space: free-space points thinned to one per six-hour slot, day rates
// between slots at most three days apart, their median as the daily change, and how many
// days are left until free space reaches a threshold. Also when a low-space alert is due
// and the trend in words. Pure computation over values; thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/dates.h"

namespace quillbay {

struct SpaceForecast {
  // One reading of the timeline: when, and the free bytes then.
  struct Point {
    Date date{};
    std::int64_t free = 0;
  };

  double bytesPerDay = 0;                 // typical change of free space; negative shrinks
  std::optional<double> daysToThreshold;  // present exactly when bytesPerDay is negative
  std::int64_t threshold = 0;             // bytes the forecast was made against
  double spanDays = 0;                    // days between the oldest and newest point used

  bool operator==(const SpaceForecast&) const = default;

  static constexpr double kSlotSeconds = 21'600;
  static constexpr double kDaySeconds = 86'400;
  static constexpr double kSteadyBytesPerDay = 200'000'000;

  // The forecast of the points (any order) no older than `windowDays` before `now` (later
  // ones count). Nothing when the data are too thin: fewer than 6 points, less than 2 days
  // of span, or fewer than 4 day rates.
  static std::optional<SpaceForecast> make(const std::vector<Point>& points, std::int64_t threshold,
                                           Date now, double windowDays);

  // True when the span is at least 3 days, the threshold is at most `withinDays` away and
  // the previous alert (if any) is at least a day old.
  bool shouldAlert(std::optional<Date> lastAlert, Date now, double withinDays) const;

  // "About 3 days of room left" and the like; nothing without daysToThreshold.
  std::optional<std::string> runwayText() const;

  // One sentence on the trend, e.g. "Free space is growing about 1.5 GB a day."
  std::string summary() const;
};

}  // namespace quillbay
