/*
 * Estimates how fast free space changes and when it will reach a threshold. make filters and sorts
 * the readings, thins them to slots, turns neighbouring slots into daily rates and takes the
 * median, returning nothing as soon as a step leaves too little data. shouldAlert, runwayText and
 * summary only read the finished forecast, and the first two give no alert and no text when
 * daysToThreshold is absent.
 */
#include "core/disk/space_forecast.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

constexpr std::size_t kMinimumPoints = 6;
constexpr double kMinimumSpanDays = 2;
constexpr std::size_t kMinimumRates = 4;
constexpr double kLargestGapDays = 3;
// Stricter than kMinimumSpanDays: a forecast over 2.5 days is made and can be shown, but raises no
// alert.
constexpr double kAlertSpanDays = 3;

// Halves away from zero, held inside the 64-bit range so huge figures cannot overflow.
long long rounded(double value) {
  constexpr double kLimit = 9.2e18;
  return static_cast<long long>(std::clamp(std::round(value), -kLimit, kLimit));
}

std::string bytesText(double bytes) {
  constexpr double kLimit = 9.2e18;
  return ByteFormat::string(static_cast<std::int64_t>(std::min(std::trunc(bytes), kLimit)));
}

}  // namespace

std::optional<SpaceForecast> SpaceForecast::make(const std::vector<Point>& points,
                                                 std::int64_t threshold, Date now,
                                                 double windowDays) {
  std::vector<Point> kept;
  for (const Point& point : points) {
    if (secondsSince1970(now) - secondsSince1970(point.date) <= windowDays * kDaySeconds)
      kept.push_back(point);
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const Point& a, const Point& b) { return a.date < b.date; });
  if (kept.size() < kMinimumPoints) return std::nullopt;

  const double first = secondsSince1970(kept.front().date);
  const double span = (secondsSince1970(kept.back().date) - first) / kDaySeconds;
  if (span < kMinimumSpanDays) return std::nullopt;

  // Each slot keeps the free space of the newest point that falls into it.
  std::vector<std::pair<std::int64_t, std::int64_t>> slots;  // (slot number, free bytes)
  for (const Point& point : kept) {
    // Slots count from the oldest kept point, not from midnight: points at 0 h, 5 h and 7 h fall
    // into slots 0, 0 and 1, and slot 0 ends with the 5 h figure. The sort above is what makes
    // comparing with the last slot enough.
    auto slot = static_cast<std::int64_t>(
        std::floor((secondsSince1970(point.date) - first) / kSlotSeconds));
    if (slots.empty() || slots.back().first != slot) {
      slots.emplace_back(slot, point.free);
    } else {
      slots.back().second = point.free;
    }
  }

  std::vector<double> rates;
  for (std::size_t i = 0; i + 1 < slots.size(); ++i) {
    const double gap =
        static_cast<double>(slots[i + 1].first - slots[i].first) * kSlotSeconds / kDaySeconds;
    if (gap <= 0 || gap > kLargestGapDays) continue;
    std::int64_t change = 0;
    if (__builtin_sub_overflow(slots[i + 1].second, slots[i].second, &change)) {
      change = slots[i + 1].second > slots[i].second ? std::numeric_limits<std::int64_t>::max()
                                                     : std::numeric_limits<std::int64_t>::min();
    }
    // Neighbouring slots are 0.25 days apart, so a loss of 1 GB between them becomes -4 GB a day.
    rates.push_back(static_cast<double>(change) / gap);
  }
  if (rates.size() < kMinimumRates) return std::nullopt;

  // The upper of the two middle values for an even count.
  std::sort(rates.begin(), rates.end());
  SpaceForecast forecast;
  // With sorted rates -4, -2, -1 and 3 the index is 2, giving -1. A median keeps one large
  // download or clean from swaying the trend.
  forecast.bytesPerDay = rates[rates.size() / 2];
  forecast.threshold = threshold;
  forecast.spanDays = span;
  if (forecast.bytesPerDay < 0) {
    // 50 GB above the threshold at -5 GB a day gives 10 days. Free space already at or under the
    // threshold gives 0, not a negative count.
    const double margin = static_cast<double>(kept.back().free) - static_cast<double>(threshold);
    forecast.daysToThreshold = margin < 1 ? 0 : margin / -forecast.bytesPerDay;
  }
  return forecast;
}

bool SpaceForecast::shouldAlert(std::optional<Date> lastAlert, Date now, double withinDays) const {
  if (spanDays < kAlertSpanDays) return false;
  if (!daysToThreshold || *daysToThreshold > withinDays) return false;
  return !lastAlert || secondsSince1970(now) - secondsSince1970(*lastAlert) >= kDaySeconds;
}

std::optional<std::string> SpaceForecast::runwayText() const {
  if (!daysToThreshold) return std::nullopt;
  const double days = *daysToThreshold;
  if (days < 1) return "Almost out of room";
  // Rounding comes before the choice of unit: 13.4 days reads as 13 days, while 13.6 rounds to 14
  // and reads as 2 weeks.
  const long long count = rounded(days);
  if (count > 13) return fmt::format("About {} weeks of room left", rounded(days / 7));
  return fmt::format("About {} day{} of room left", count, count == 1 ? "" : "s");
}

std::string SpaceForecast::summary() const {
  const std::string rate = bytesText(std::fabs(bytesPerDay));
  const std::string limit = ByteFormat::string(threshold);
  // Tested before the sign, so a zero rate or a small drift either way reads as steady, even when
  // daysToThreshold is set.
  if (std::fabs(bytesPerDay) < kSteadyBytesPerDay) {
    return fmt::format("Free space has held steady over the last {} days.", rounded(spanDays));
  }
  if (bytesPerDay > 0) return fmt::format("Free space is growing about {} a day.", rate);
  if (!daysToThreshold) return fmt::format("Free space is shrinking about {} a day.", rate);
  const double days = *daysToThreshold;
  if (days < 1) {
    return fmt::format("Free space is shrinking about {} a day — already near {}.", rate, limit);
  }
  if (days > 365) return fmt::format("Free space is shrinking slowly ({} a day) — no rush.", rate);
  std::string when;
  if (days < 14) {
    const long long count = rounded(days);
    when = fmt::format("{} day{}", count, count == 1 ? "" : "s");
  } else {
    when = fmt::format("{} weeks", rounded(days / 7));
  }
  return fmt::format("Shrinking about {} a day — below {} in about {}.", rate, limit, when);
}

}  // namespace quillbay
