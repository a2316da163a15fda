#include "Quillbay/views/date_text.h"

#include <gtest/gtest.h>

#include "tests/app/support/scoped_locale.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

// One format per kind in every locale: an abbreviated date without the weekday, the time
// of day without seconds (the C locale's short time has them), the two joined as the locale's
// date-and-time format joins them (no English word in German), and the day and month alone.
TEST(DateText, OneFormatPerKindInTheUsersLocale) {
  const QDateTime moment(QDate(2026, 6, 10), QTime(14, 5, 23));
  struct Case {
    QLocale locale;
    QString date;
    QString time;
    QString monthDay;
  } cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), "Jun 10, 2026", "2:05 PM", "Jun 10"},
      {QLocale(QLocale::English, QLocale::UnitedKingdom), "10 Jun 2026", "14:05", "10 Jun"},
      {QLocale::c(), "10 Jun 2026", "14:05", "10 Jun"},
      {QLocale(QLocale::German, QLocale::Germany), "10. Juni 2026", "14:05", "10. Juni"},
      {QLocale(QLocale::French, QLocale::France), "10 juin 2026", "14:05", "10 juin"},
  };
  for (const auto& c : cases) {
    const QString name = c.locale.name();
    EXPECT_EQ(dateText(moment.date(), c.locale), c.date) << name.toStdString();
    EXPECT_EQ(timeText(moment.time(), c.locale), c.time) << name.toStdString();
    EXPECT_EQ(dateTimeText(moment, c.locale), c.date + " " + c.time) << name.toStdString();
    EXPECT_EQ(monthDayText(moment.date(), c.locale), c.monthDay) << name.toStdString();
  }
}

TEST(DateText, DatesAreShownInTheLocalZoneAndTheDefaultLocale) {
  test::ScopedEnv zone("TZ", "Europe/Berlin");
  test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
  const Date date = parseIso8601("2026-12-17T23:30:00Z").value();
  // Half past midnight the next day in Berlin.
  EXPECT_EQ(dateTimeText(date), "Dec 18, 2026 12:30 AM");
  EXPECT_EQ(timeText(date), "12:30 AM");
}

}  // namespace
}  // namespace quillbay
