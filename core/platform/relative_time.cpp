#include "core/platform/relative_time.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace quillbay::platform {
namespace {

constexpr std::array<const char*, 7> kUnits = {"year", "month",  "week",  "day",
                                               "hour", "minute", "second"};

bool isLeapYear(long year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(long year, int month) {
  constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 1 && isLeapYear(year) ? 29 : days[month];
}

// `base` moved by whole years, months and days of the local calendar. The day of the month is
// held at the last day of a shorter month (January 31 plus a month is February 28), and the
// wall-clock time stays as far as the zone has it. Nothing when the result is out of range.
std::optional<std::time_t> shifted(const std::tm& base, long years, long months, long days) {
  std::tm moved = base;
  const long total = long(base.tm_year) * 12 + base.tm_mon + years * 12 + months;
  const long year = total >= 0 ? total / 12 : -((-total + 11) / 12);
  moved.tm_year = static_cast<int>(year);
  moved.tm_mon = static_cast<int>(total - year * 12);
  moved.tm_mday = std::min(moved.tm_mday, daysInMonth(year + 1900, moved.tm_mon));
  moved.tm_mday += static_cast<int>(days);
  moved.tm_isdst = -1;
  // mktime's -1 is also a valid time; an untouched tm_wday tells the failure apart.
  moved.tm_wday = -1;
  const std::time_t result = ::mktime(&moved);
  if (moved.tm_wday == -1) return std::nullopt;
  return result;
}

// The most steps, from `upper` down, that stay on this side of `target` (reaching it counts).
template <typename At>
long mostSteps(long upper, At at, std::time_t target, int sign) {
  for (long n = upper; n > 0; --n) {
    const std::optional<std::time_t> reached = at(n);
    if (reached && (sign > 0 ? *reached <= target : *reached >= target)) return n;
  }
  return 0;
}

std::string phrase(std::int64_t count, const char* unit, int sign) {
  std::string text = std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
  return sign < 0 ? text + " ago" : "in " + text;
}

}  // namespace

std::string relativeTimeText(Date date, Date now) {
  const std::time_t target =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(date));
  const std::time_t from =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(now));
  const int sign = target < from ? -1 : 1;

  ::tzset();
  std::tm base{};
  std::tm goal{};
  if (::localtime_r(&from, &base) == nullptr || ::localtime_r(&target, &goal) == nullptr)
    return phrase(std::llabs(std::int64_t(target) - std::int64_t(from)), "second", sign);

  const long years = mostSteps(
      std::labs(long(goal.tm_year) - base.tm_year),
      [&](long n) { return shifted(base, sign * n, 0, 0); }, target, sign);
  const long months = mostSteps(
      12, [&](long n) { return shifted(base, sign * years, sign * n, 0); }, target, sign);
  const std::optional<std::time_t> anchor = shifted(base, sign * years, sign * months, 0);
  const long dayBound = anchor ? std::labs(long(target - *anchor)) / 86400 + 1 : 0;
  const long days = mostSteps(
      dayBound, [&](long n) { return shifted(base, sign * years, sign * months, sign * n); },
      target, sign);
  const std::optional<std::time_t> reached =
      shifted(base, sign * years, sign * months, sign * days);
  const std::int64_t rest = std::llabs(std::int64_t(target) - std::int64_t(reached.value_or(from)));

  const std::array<std::int64_t, 7> counts = {years,       months,           days / 7, days % 7,
                                              rest / 3600, rest % 3600 / 60, rest % 60};
  for (std::size_t i = 0; i < counts.size(); ++i)
    if (counts[i] != 0) return phrase(counts[i], kUnits[i], sign);
  return phrase(0, "second", 1);
}

}  // namespace quillbay::platform
