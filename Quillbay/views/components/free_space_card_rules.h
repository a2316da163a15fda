// The free-space card's rules: how many days its header names, the header text, where a
// reading sits on the vertical axis and how an axis mark is labelled. Pure functions of
// plain values; any thread.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/platform/dates.h"

namespace quillbay {

// 0 without points; otherwise the whole days, rounded up, from the oldest point to `now`,
// never below 1 (a point from the future also gives 1).
int daySpan(std::optional<Date> oldestPoint, Date now);
// "last 0 days", "last 1 day", "last 2 days".
QString daySpanText(int days);

// The vertical position of a reading: free bytes ÷ 1,000,000,000.
double freeGigabytes(std::int64_t freeBytes);
// "120 GB": the mark's value truncated toward zero; a mark without a number reads "0 GB".
QString freeAxisLabel(std::optional<double> value);

// Axis marks at a "nice" step (1, 2 or 5 times a power of ten) covering low…high with at
// most about `count` marks, from the step's multiple at or below low to the one at or above
// high. Empty when the range is not finite or count is below 2; a flat range gets one step
// around its value (from 0 when the value is 0).
std::vector<double> niceTicks(double low, double high, int count);

}  // namespace quillbay
