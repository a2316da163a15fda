// The disk-status shortcut's answer: "200 GB free of 500 GB. <trend sentence>" from one
// volume reading and the stored free-space timeline, forecast against a fixed 30 GB over 14
// days (the user's low-space setting is not read). Pure functions; any thread.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/disk/free_point.h"
#include "core/disk/space_forecast.h"
#include "core/platform/dates.h"
#include "core/platform/volume_status.h"

namespace quillbay {

constexpr std::int64_t kDiskStatusThreshold = 30'000'000'000;
constexpr double kDiskStatusWindowDays = 14;

struct DiskStatusAnswer {
  QString value;   // the shortcut's result
  QString dialog;  // what is shown or spoken, and what --intent disk-status prints

  bool operator==(const DiskStatusAnswer&) const = default;
};

// One (date, free) pair per point, in stored order.
std::vector<SpaceForecast::Point> diskStatusSamples(const std::vector<FreePoint>& history);

// The forecast of the timeline against the fixed threshold and window; nothing when the
// history is too thin.
std::optional<SpaceForecast> diskStatusForecast(const std::vector<FreePoint>& history, Date now);

// Without a reading: "Unknown" and "Couldn't read the disk.". Otherwise both are the free
// size, " free of ", the total, ". " and the forecast's summary (nothing without one), with
// spaces and tabs removed at both ends.
DiskStatusAnswer diskStatusText(const std::optional<VolumeStatus>& volume,
                                const std::optional<SpaceForecast>& forecast);

}  // namespace quillbay
