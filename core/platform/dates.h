// Dates of the whole system: a system-clock time point, with ISO-8601 text (UTC, whole
// seconds, "Z") for JSON stores and seconds since 2001-01-01 for the trash log and the
// provider cache. Pure functions; thread-safe.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillbay {

using Date = std::chrono::system_clock::time_point;

// "2026-12-16T07:22:07Z": UTC, fraction dropped (truncated toward the past).
std::string toIso8601(Date date);

// Strict parse of "YYYY-MM-DDTHH:MM:SSZ"; nothing for any other text (also for
// out-of-range fields such as month 13 or an offset other than "Z").
std::optional<Date> parseIso8601(std::string_view text);

// Seconds since 2001-01-01T00:00:00Z (negative before it), with sub-second precision.
double secondsSince2001(Date date);
Date dateFromSecondsSince2001(double seconds);

// Seconds since 1970 as a double, and back. The way back takes a non-finite number as 0
// and clamps the rest to the range the clock holds (about 1678 to 2262).
double secondsSince1970(Date date);
Date dateFromSecondsSince1970(double seconds);

// The date in the local time zone (TZ read afresh on each call), whole seconds, written with
// a strftime(3) format such as "%Y%m%d-%H%M%S", in the C locale's English names ("%b %-d, %Y"
// gives "Mar 14, 2025"). Empty when the date cannot be converted.
std::string localTimeText(Date date, const char* format);

// The date moved by `offset`, held at the earliest or latest date the clock can hold instead
// of wrapping around, so a distant-past or far-future date can be widened safely.
Date addingSaturated(Date date, std::chrono::nanoseconds offset);

}  // namespace quillbay
