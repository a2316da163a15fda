/*
 * Tests the rules behind the free-space card: how the age of the oldest point becomes a day count
 * and header, how bytes become axis labels, and how a value range becomes evenly spaced marks. The
 * tables also pin awkward input such as missing points, NaN, infinity and reversed bounds.
 */
#include "Quillbay/views/components/free_space_card_rules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <vector>

namespace quillbay {

namespace {

using std::chrono::hours;
using std::chrono::seconds;

TEST(FreeSpaceDaySpan, WholeDaysRoundedUpAndNeverBelowOne) {
  const Date now = dateFromSecondsSince1970(1'800'000'000);
  // A started day counts as a full one, so 36 hours is 1.5 days and gives 2. Zero is kept for
  // having no points; a point taken now or dated in the future still gives 1.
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
  // Labels drop the fraction instead of rounding, while negative, missing and NaN values fall to
  // 0.
  EXPECT_EQ(freeAxisLabel(57.9).toStdString(), "57 GB");
  EXPECT_EQ(freeAxisLabel(-0.5).toStdString(), "0 GB");
  EXPECT_EQ(freeAxisLabel(std::nullopt).toStdString(), "0 GB");
  EXPECT_EQ(freeAxisLabel(std::numeric_limits<double>::quiet_NaN()).toStdString(), "0 GB");
}

TEST(FreeSpaceAxis, NiceMarksCoverTheRange) {
  // Marks sit on multiples of the step and reach past the range where needed: 412 to 433 in steps
  // of 10 runs from 410 to 440.
  struct Case {
    const char* name;
    double low, high;
    int count;
    std::vector<double> marks;
  } cases[] = {
      {"steps of 100 up to 200", 0, 171.3, 4, {0, 100, 200}},
      {"steps of 20", 0, 57.4, 4, {0, 20, 40, 60}},
      {"a range off zero", 412, 433, 4, {410, 420, 430, 440}},
      {"small values step by 0.2", 0, 0.5, 4, {0, 0.2, 0.4, 0.6}},
      {"reversed bounds", 60, 0, 4, {0, 20, 40, 60}},
      {"a flat zero gets 0 to 1", 0, 0, 4, {0, 0.5, 1}},
      {"not finite", 0, std::numeric_limits<double>::infinity(), 4, {}},
      {"too few marks asked", 0, 10, 1, {}},
  };
  for (const Case& c : cases) {
    const auto marks = niceTicks(c.low, c.high, c.count);
    // A fatal check, because the loop indexes c.marks by the length of the result.
    ASSERT_EQ(marks.size(), c.marks.size()) << c.name;
    for (std::size_t i = 0; i < marks.size(); ++i)
      EXPECT_NEAR(marks[i], c.marks[i], 1e-9) << c.name;
  }
  // A flat value off zero still gets marks on both sides of it.
  const auto flat = niceTicks(120, 120, 4);
  ASSERT_GE(flat.size(), 2u);
  EXPECT_LT(flat.front(), 120);
  EXPECT_GT(flat.back(), 120);
}

}  // namespace

}  // namespace quillbay
