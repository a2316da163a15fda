/*
 * Checks the English wording of a moment relative to a given present, for past and future,
 * singular and plural.
 */
#include "Quillbay/views/relative_date.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

// Less than a second either way reads as "just now", so 900 ms ago is not rounded up to a second.
// Exactly one second is the first to be counted.
TEST(RelativeDate, EnglishTextBothWays) {
  test::ScopedEnv zone("TZ", "UTC");
  const Date now = parseIso8601("2026-06-10T12:00:00Z").value();
  struct Case {
    Date date;
    const char* text;
  } cases[] = {
      {now - minutes(5), "5 minutes ago"},
      {now + hours(48), "in 2 days"},
      {now - hours(1), "1 hour ago"},
      {now, "just now"},
      {now - std::chrono::milliseconds(900), "just now"},
      {now + std::chrono::milliseconds(500), "just now"},
      {now - std::chrono::seconds(1), "1 second ago"},
  };
  for (const auto& c : cases) EXPECT_EQ(relativeDate(c.date, now).toStdString(), c.text);
}

}  // namespace
}  // namespace quillbay
