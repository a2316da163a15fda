// The tray item's text: the free space in whole decimal gigabytes ("123 GB") when the user
// asked for it and a reading exists. Pure functions of plain values; any thread.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "core/platform/volume_status.h"

namespace quillbay {

// bytes ÷ 1,000,000,000, rounded to the nearest whole number, halves away from zero.
long long wholeGigabytes(std::int64_t bytes);

// "123 GB" (no grouping) when `showsFree` and a reading exists; empty otherwise, so the
// item shows only its icon.
QString menuBarFreeText(bool showsFree, const std::optional<VolumeStatus>& volume);

}  // namespace quillbay
