#include "core/disk/space_forecast.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillbay {
namespace {

constexpr std::int64_t GB = 1'000'000'000;
const Date kStart = *parseIso8601("2026-01-01T00:00:00Z");

Date hoursAfterStart(double hours) {
  return kStart + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                      std::chrono::duration<double>(hours * 3600));
}

// (hours after the start, free bytes) pairs.
std::vector<SpaceForecast::Point> timeline(
    const std::vector<std::pair<double, std::int64_t>>& points) {
  std::vector<SpaceForecast::Point> result;
  for (auto [hours, free] : points) result.push_back({hoursAfterStart(hours), free});
  return result;
}

// One point every `stepHours`, free space changing by `perStep` bytes each time.
std::vector<SpaceForecast::Point> steady(int count, double stepHours, std::int64_t start,
                                         std::int64_t perStep) {
  std::vector<std::pair<double, std::int64_t>> points;
  for (int i = 0; i < count; ++i) points.emplace_back(i * stepHours, start + i * perStep);
  return timeline(points);
}

SpaceForecast withDays(std::optional<double> days, double bytesPerDay = -1.0 * GB) {
  return SpaceForecast{bytesPerDay, days, 30 * GB, 10};
}

TEST(SpaceForecast, ThinDataGivesNoForecast) {
  const Date now = hoursAfterStart(24 * 30);
  struct Case {
    const char* name;
    std::vector<SpaceForecast::Point> points;
  };
  const std::vector<Case> cases = {
      {"five points over ten days", steady(5, 60, 100 * GB, -GB)},
      {"six points within two days", steady(6, 9, 100 * GB, -GB)},
      // Rates need neighbouring slots at most three days apart.
      {"one point a week", steady(10, 24 * 7, 100 * GB, -GB)},
      {"no points", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpaceForecast::make(c.points, 30 * GB, now, 365), std::nullopt) << c.name;
  }
}

TEST(SpaceForecast, OnlyPointsInsideTheWindowCount) {
  // Twelve-hourly points over six days, the newest at the start of day 6.
  auto points = steady(13, 12, 100 * GB, -GB);
  const Date now = hoursAfterStart(144);
  // A four-day window keeps nine points: enough.
  auto four = SpaceForecast::make(points, 30 * GB, now, 4);
  ASSERT_TRUE(four.has_value());
  EXPECT_DOUBLE_EQ(four->spanDays, 4);
  EXPECT_DOUBLE_EQ(four->bytesPerDay, -2.0 * GB);
  // A two-day window keeps five points although the older ones would be plenty.
  EXPECT_EQ(SpaceForecast::make(points, 30 * GB, now, 2), std::nullopt);
  // A point dated after now still counts: six in the window with it, five without.
  auto recent = steady(5, 12, 100 * GB, -GB);
  recent.push_back({hoursAfterStart(72), 95 * GB});
  EXPECT_NE(SpaceForecast::make(recent, 30 * GB, hoursAfterStart(48), 3), std::nullopt);
}

TEST(SpaceForecast, EachSixHourSlotHoldsItsNewestPoint) {
  // Twenty points inside the first slot: the newest reads 100 GB, the others 500 GB.
  std::vector<std::pair<double, std::int64_t>> points;
  for (int minute = 0; minute < 20; ++minute)
    points.emplace_back(minute / 60.0, minute == 19 ? 100 * GB : 500 * GB);
  // Slots 2, 4, 6, 8 (half a day apart): 105, 104.5, 104, 106.5 GB.
  for (auto [hours, free] : std::vector<std::pair<double, std::int64_t>>{
           {12, 105 * GB}, {24, 104'500'000'000}, {36, 104 * GB}, {48, 106'500'000'000}})
    points.emplace_back(hours, free);
  // Rates: +10, −1, −1, +5 GB a day; with the oldest point of the slot the first would be
  // −790 and the upper middle −1.
  auto forecast = SpaceForecast::make(timeline(points), 30 * GB, hoursAfterStart(48), 14);
  ASSERT_TRUE(forecast.has_value());
  EXPECT_DOUBLE_EQ(forecast->bytesPerDay, 5.0 * GB);
  EXPECT_EQ(forecast->daysToThreshold, std::nullopt);
  EXPECT_DOUBLE_EQ(forecast->spanDays, 2);

  // Hourly points from hour 0 to 59, one GB less each hour: ten slots of six hours each
  // lose 6 GB, i.e. 24 GB a day.
  auto hourly = SpaceForecast::make(steady(60, 1, 500 * GB, -GB), 30 * GB, hoursAfterStart(59), 14);
  ASSERT_TRUE(hourly.has_value());
  EXPECT_DOUBLE_EQ(hourly->bytesPerDay, -24.0 * GB);
  EXPECT_DOUBLE_EQ(hourly->spanDays, 59.0 / 24);
  // Free space at hour 59 is 441 GB; 411 GB above the threshold at 24 GB a day.
  EXPECT_DOUBLE_EQ(*hourly->daysToThreshold, 411.0 / 24);
}

TEST(SpaceForecast, TheUpperMiddleRateIsTheTrend) {
  // Daily points; the day rates are −5, −1, 2 and 7 GB, given out of order.
  auto forecast = SpaceForecast::make(timeline({{0, 100 * GB},
                                                {24, 107 * GB},
                                                {48, 102 * GB},
                                                {72, 101 * GB},
                                                {96, 103 * GB},
                                                {96.5, 103 * GB}}),
                                      30 * GB, hoursAfterStart(100), 14);
  ASSERT_TRUE(forecast.has_value());
  // The sixth point shares the last slot; it adds no rate.
  EXPECT_DOUBLE_EQ(forecast->bytesPerDay, 2.0 * GB);
  EXPECT_EQ(forecast->daysToThreshold, std::nullopt);
  EXPECT_EQ(forecast->threshold, 30 * GB);
}

TEST(SpaceForecast, FreeSpaceBelowTheThresholdLeavesNoRoom) {
  struct Case {
    std::int64_t perDay;
    std::string summary;
  };
  const std::vector<Case> cases = {
      {-GB, "Free space is shrinking about 1 GB a day — already near 30 GB."},
      {-100'000'000, "Free space has held steady over the last 3 days."},
  };
  for (const auto& c : cases) {
    // Twelve-hourly points from 30 GB down past the 30 GB threshold.
    auto forecast =
        SpaceForecast::make(steady(7, 12, 30 * GB, c.perDay / 2), 30 * GB, hoursAfterStart(72), 14);
    ASSERT_TRUE(forecast.has_value());
    EXPECT_EQ(forecast->daysToThreshold, std::optional<double>(0));
    EXPECT_EQ(forecast->runwayText(), "Almost out of room");
    EXPECT_EQ(forecast->summary(), c.summary);
  }
}

TEST(SpaceForecast, RunwayTextSwitchesToWeeksAboveThirteenDays) {
  struct Case {
    std::optional<double> days;
    std::optional<std::string> text;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt},         {0.99, "Almost out of room"},
      {1.4, "About 1 day of room left"},    {13.4, "About 13 days of room left"},
      {13.6, "About 2 weeks of room left"}, {38.5, "About 6 weeks of room left"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(withDays(c.days).runwayText(), c.text) << c.days.value_or(-1);
  }
}

TEST(SpaceForecast, SummaryWordsTheTrend) {
  struct Case {
    double bytesPerDay;
    std::optional<double> days;
    std::string text;
  };
  const std::vector<Case> cases = {
      {199'999'999, std::nullopt, "Free space has held steady over the last 10 days."},
      {-199'999'999, 3, "Free space has held steady over the last 10 days."},
      {1.5 * GB, std::nullopt, "Free space is growing about 1.5 GB a day."},
      {-1.5 * GB, std::nullopt, "Free space is shrinking about 1.5 GB a day."},
      {-1.5 * GB, 0.5, "Free space is shrinking about 1.5 GB a day — already near 30 GB."},
      {-1.5 * GB, 1.2, "Shrinking about 1.5 GB a day — below 30 GB in about 1 day."},
      {-1.5 * GB, 13.6, "Shrinking about 1.5 GB a day — below 30 GB in about 14 days."},
      {-1.5 * GB, 14, "Shrinking about 1.5 GB a day — below 30 GB in about 2 weeks."},
      {-1.5 * GB, 365, "Shrinking about 1.5 GB a day — below 30 GB in about 52 weeks."},
      {-1.5 * GB, 400, "Free space is shrinking slowly (1.5 GB a day) — no rush."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(withDays(c.days, c.bytesPerDay).summary(), c.text) << c.text;
  }
}

TEST(SpaceForecast, AlertsNeedThreeDaysOfSpanAndADayBetweenThem) {
  const Date now = hoursAfterStart(1000);
  SpaceForecast forecast{-GB, 5, 30 * GB, 3};
  EXPECT_TRUE(forecast.shouldAlert(std::nullopt, now, 14));
  EXPECT_FALSE(forecast.shouldAlert(hoursAfterStart(999), now, 14));
  EXPECT_TRUE(forecast.shouldAlert(hoursAfterStart(976), now, 14));
  EXPECT_FALSE(forecast.shouldAlert(std::nullopt, now, 4.9));  // not within the days asked

  SpaceForecast shortSpan{-GB, 5, 30 * GB, 2.9};
  EXPECT_FALSE(shortSpan.shouldAlert(std::nullopt, now, 14));
  SpaceForecast growing{GB, std::nullopt, 30 * GB, 10};
  EXPECT_FALSE(growing.shouldAlert(std::nullopt, now, 14));
}

}  // namespace
}  // namespace quillbay
