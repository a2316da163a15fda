/*
 * Checks the conversions between a Date and ISO 8601 text, seconds since 1970 and seconds since
 * 2001, and addition that stops at the ends of the clock's range. Ordinary values must survive the
 * way there and back. Text of any other form is refused, while numbers out of range are clamped
 * or, for NaN and infinity, turned into the 1970 epoch.
 */
#include "core/platform/dates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillbay {
namespace {

using namespace std::chrono;

// Builds a Date from UTC calendar fields, with midnight as the default time. sys_days does not
// reject a bad month or day, so callers pass real dates.
Date utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
  return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

TEST(Dates, Iso8601RoundTrips) {
  struct Case {
    Date date;
    const char* text;
  };
  const Case cases[] = {
      {utc(2026, 12, 16, 7, 22, 7), "2026-12-16T07:22:07Z"},
      {utc(1970, 1, 1), "1970-01-01T00:00:00Z"},
      {utc(2001, 1, 1), "2001-01-01T00:00:00Z"},
      {utc(2024, 2, 29, 23, 59, 59), "2024-02-29T23:59:59Z"},
      {utc(1969, 7, 20, 20, 17, 40), "1969-07-20T20:17:40Z"},
      {utc(2199, 12, 31, 23, 59, 59), "2199-12-31T23:59:59Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toIso8601(c.date), c.text);
    auto parsed = parseIso8601(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(*parsed, c.date) << c.text;
  }
}

TEST(Dates, Iso8601DropsTheFractionTowardThePast) {
  EXPECT_EQ(toIso8601(utc(2026, 1, 2, 3, 4, 5) + milliseconds(999)), "2026-01-02T03:04:05Z");
  // Before 1970 the fraction still rounds down, not toward zero.
  EXPECT_EQ(toIso8601(utc(1970, 1, 1) - milliseconds(500)), "1969-12-31T23:59:59Z");
  // The ends of the clock's range.
  EXPECT_EQ(toIso8601(Date::min()), "1677-09-21T00:12:43Z");
  // The largest Date is 2^63 - 1 nanoseconds after 1970, about 292 years, and ends partway through
  // second 16; that fraction is dropped too.
  EXPECT_EQ(toIso8601(Date::max()), "2262-04-11T23:47:16Z");
}

// The only accepted form is the 20 characters YYYY-MM-DDTHH:MM:SSZ with real calendar fields. The
// last two texts have that form, but their dates do not fit into a Date, so they must give nothing
// rather than a wrapped value.
TEST(Dates, Iso8601ParseIsStrict) {
  const char* rejected[] = {
      "",
      "2026-12-16T07:22:07",        // no zone
      "2026-12-16T07:22:07+00:00",  // offset instead of Z
      "2026-12-16T07:22:07.5Z",     // fraction
      "2026-12-16 07:22:07Z",       // space separator
      "2026-12-16t07:22:07z",       // lowercase
      " 2026-12-16T07:22:07Z",      // leading space
      "2026-12-16T07:22:07Z ",      // trailing space
      "2026-1-16T07:22:07Z",        // one-digit month
      "+026-12-16T07:22:07Z",       // sign in the year
      "2026-13-01T00:00:00Z",       // month 13
      "2026-00-01T00:00:00Z",       // month 0
      "2026-02-30T00:00:00Z",       // no such day
      "2023-02-29T00:00:00Z",       // not a leap year
      "2026-12-00T00:00:00Z",       // day 0
      "2026-12-16T24:00:00Z",       // hour 24
      "2026-12-16T07:60:00Z",       // minute 60
      "2026-12-16T07:22:60Z",       // leap second
      "2026-12-16T07:2a:07Z",       // letter
      "2026/12/16T07:22:07Z",       // other separators
      "20261216T072207Z",           // basic format
      "9999-01-01T00:00:00Z",       // beyond the clock's range
      "1600-01-01T00:00:00Z",       // before it
  };
  for (const char* text : rejected) EXPECT_FALSE(parseIso8601(text)) << '"' << text << '"';
}

TEST(Dates, SecondsSince2001UseThe1970Offset) {
  // 978307200 is 11323 days of 86400 seconds: 31 years of 365 days and 8 leap days.
  EXPECT_EQ(secondsSince1970(utc(2001, 1, 1)), 978307200.0);
  EXPECT_EQ(secondsSince2001(utc(2001, 1, 1)), 0.0);
  EXPECT_EQ(secondsSince2001(utc(1970, 1, 1)), -978307200.0);
  EXPECT_EQ(dateFromSecondsSince2001(0), utc(2001, 1, 1));
  EXPECT_EQ(dateFromSecondsSince2001(-978307200), utc(1970, 1, 1));
  EXPECT_EQ(dateFromSecondsSince2001(86400.5), utc(2001, 1, 2) + milliseconds(500));
  EXPECT_EQ(secondsSince2001(utc(2001, 1, 1) - milliseconds(250)), -0.25);
  EXPECT_EQ(dateFromSecondsSince1970(1.75), Date{milliseconds(1750)});
}

TEST(Dates, SecondsRoundTripWithinAMicrosecond) {
  const double values[] = {0, 1, -1, 0.5, -0.5, 123456789.25, -86400.125, 2e9, 0.000001};
  for (double v : values) {
    // A double near 978307200 moves in steps of about 1.2e-7, so a shift between the two epochs
    // may change the last digits of a value such as 0.000001.
    EXPECT_NEAR(secondsSince2001(dateFromSecondsSince2001(v)), v, 1e-6) << v;
    EXPECT_NEAR(secondsSince1970(dateFromSecondsSince1970(v)), v, 1e-6) << v;
  }
  // Whole seconds come back exactly.
  for (double v : {0.0, 1.0, -1.0, 789012345.0, -978307200.0})
    EXPECT_EQ(secondsSince2001(dateFromSecondsSince2001(v)), v) << v;
}

TEST(Dates, OutlandishSecondsDoNotOverflow) {
  EXPECT_EQ(dateFromSecondsSince1970(std::nan("")), Date{});
  EXPECT_EQ(dateFromSecondsSince1970(std::numeric_limits<double>::infinity()), Date{});
  // Far outside the clock's range: clamped, still ordered, no undefined conversion.
  Date high = dateFromSecondsSince2001(1e300);
  Date low = dateFromSecondsSince2001(-1e300);
  EXPECT_GT(high, utc(2200, 1, 1));
  EXPECT_LT(low, utc(1700, 1, 1));
}

TEST(Dates, AddingSaturatedHoldsAtTheClocksEnds) {
  EXPECT_EQ(addingSaturated(utc(2025, 1, 1), -seconds(300)), utc(2024, 12, 31, 23, 55));
  EXPECT_EQ(addingSaturated(utc(2025, 1, 1), hours(1)), utc(2025, 1, 1, 1));
  EXPECT_EQ(addingSaturated(Date::min(), -seconds(300)), Date::min());
  EXPECT_EQ(addingSaturated(Date::max(), seconds(300)), Date::max());
  // Only 1 s of room is left for 300, so the result stops at the end; plain addition would
  // overflow a signed count, which is undefined.
  EXPECT_EQ(addingSaturated(Date::max() - seconds(1), seconds(300)), Date::max());
  // An end is not sticky: a step back into the range is ordinary addition.
  EXPECT_EQ(addingSaturated(Date::min(), seconds(300)), Date::min() + seconds(300));
}

}  // namespace
}  // namespace quillbay
