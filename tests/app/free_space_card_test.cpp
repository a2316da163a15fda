/*
 * Checks the small conversions behind the free-space chart: the age of the oldest reading as whole
 * days for the header, and byte counts as gigabyte axis labels. Both must give sensible text for
 * missing or odd input.
 */
#include "Quillbay/views/free_space_card.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace quillbay {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

TEST(FreeSpaceDaySpan, WholeDaysRoundedUpAndNeverBelowOne) {
  const Date now = dateFromSecondsSince1970(1'800'000'000);
  struct Case {
    const char* behaviour;
    std::optional<Date> oldest;
    int days;
    const char* header;
  } cases[] = {
      {"no points", std::nullopt, 0, "last 0 days"},
      {"36 hours: the ceiling, not the rounding", now - hours(36), 2, "last 2 days"},
      {"under a day", now - hours(5), 1, "last 1 day"},
      {"exactly a day", now - hours(24), 1, "last 1 day"},
      {"a point taken now", now, 1, "last 1 day"},
      {"a clock set back", now + hours(50), 1, "last 1 day"},
      {"a day and a second", now - hours(24) - seconds(1), 2, "last 2 days"},
  };
  for (const auto& c : cases) {
    const int days = daySpan(c.oldest, now);
    EXPECT_EQ(days, c.days) << c.behaviour;
    EXPECT_EQ(daySpanText(days).toStdString(), c.header) << c.behaviour;
  }
  // The clock's earliest date lies about 350 years back; nothing overflows.
  EXPECT_GT(daySpan(Date::min(), now), 100'000);
}

TEST(FreeSpaceAxis, GigabytesAndWholeNumberLabels) {
  EXPECT_DOUBLE_EQ(freeGigabytes(57'400'000'000), 57.4);
  EXPECT_EQ(freeAxisLabel(120.0).toStdString(), "120 GB");
  EXPECT_EQ(freeAxisLabel(57.9).toStdString(), "57 GB");
  EXPECT_EQ(freeAxisLabel(-0.5).toStdString(), "0 GB");
  EXPECT_EQ(freeAxisLabel(std::nullopt).toStdString(), "0 GB");
  EXPECT_EQ(freeAxisLabel(std::numeric_limits<double>::quiet_NaN()).toStdString(), "0 GB");
}

}  // namespace
}  // namespace quillbay
