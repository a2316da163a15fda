/*
 * Pins down the English text that relativeTimeText gives for a date seen from a reference moment,
 * such as "2 hours ago" or "in 5 minutes". The first test runs a table of dates against one fixed
 * moment, so no result depends on the real clock. The second keeps the instants and changes only
 * TZ, which shows that days are counted on the local calendar. The zone has to be set before any
 * text is asked for, because it decides the answer.
 */
#include "core/platform/relative_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

Date at(const char* iso) {
  // value() throws when the text does not parse, so a mistyped date fails the test instead of
  // comparing a wrong moment.
  return parseIso8601(iso).value();
}

struct Case {
  const char* behaviour;
  Date date;
  const char* expected;
};

TEST(RelativeTimeText, NamesTheLargestWholeCalendarUnit) {
  test::ScopedEnv zone("TZ", "UTC");
  const Date now = at("2025-03-31T12:00:00Z");
  // Units are whole and cut toward zero. The last case lies two years and 12 hours ahead and still
  // gives "in 2 years". One month back from 31 March lands on 28 February, while 1 March is 30
  // days back, which is 30 / 7 = 4 whole weeks.
  const Case cases[] = {
      {"the same moment", now, "in 0 seconds"},
      {"a fraction of a second is dropped", now + milliseconds(1900), "in 1 second"},
      {"one second, singular", now - seconds(1), "1 second ago"},
      {"seconds", now - seconds(59), "59 seconds ago"},
      {"a minute", now - seconds(60), "1 minute ago"},
      {"whole hours only", now - hours(1) - minutes(59), "1 hour ago"},
      {"hours", now - hours(2), "2 hours ago"},
      {"a day", now - hours(24), "1 day ago"},
      {"six days and more", now - hours(7 * 24 - 1), "6 days ago"},
      {"a week", now - hours(7 * 24), "1 week ago"},
      {"a week and six days", now - hours(13 * 24), "1 week ago"},
      {"two weeks", now - hours(14 * 24), "2 weeks ago"},
      {"March 31 back to the last day of February", at("2025-02-28T12:00:00Z"), "1 month ago"},
      {"30 days that are not a calendar month", at("2025-03-01T12:00:00Z"), "4 weeks ago"},
      {"a year", at("2024-03-31T12:00:00Z"), "1 year ago"},
      {"a day short of a year", at("2024-04-01T12:00:00Z"), "11 months ago"},
      {"future minutes", now + minutes(5), "in 5 minutes"},
      {"future day", now + hours(24), "in 1 day"},
      {"future years", at("2027-04-01T00:00:00Z"), "in 2 years"},
  };
  for (const Case& c : cases) EXPECT_EQ(relativeTimeText(c.date, now), c.expected) << c.behaviour;
}

TEST(RelativeTimeText, CountsDaysOnTheLocalCalendar) {
  // New York's rules as a POSIX zone string: no time-zone database needed.
  test::ScopedEnv zone("TZ", "EST5EDT,M3.2.0,M11.1.0");
  // Noon on the first day of summer time, and noon the day before: 23 hours apart.
  // Summer time began on 9 March 2025.
  const Date now = at("2025-03-09T16:00:00Z");
  // 17:00Z is noon at UTC-5 and 16:00Z the next day is noon at UTC-4, so a full calendar day has
  // passed in 23 hours.
  EXPECT_EQ(relativeTimeText(at("2025-03-08T17:00:00Z"), now), "1 day ago");
  // This starts at 13:00 local time, an hour short of a calendar day, so the elapsed hours are
  // named.
  EXPECT_EQ(relativeTimeText(at("2025-03-08T18:00:00Z"), now), "22 hours ago");

  // Without a clock change the same pair of instants falls short of a day.
  test::ScopedEnv utc("TZ", "UTC");
  EXPECT_EQ(relativeTimeText(at("2025-03-08T17:00:00Z"), now), "23 hours ago");
}

}  // namespace
}  // namespace quillbay::platform
