// The one way the pages write an absolute date: an abbreviated date ("Jun 10, 2026" in US
// English, "10 juin 2026" in French), a time of day without seconds ("2:05 PM", "14:05") and
// the two together joined as the locale joins them, all in the user's locale (QLocale(): the
// system's, unless the application set another default) and, for a Date, the local time
// zone. Pure; any thread that does not write TZ.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include "core/platform/dates.h"

namespace quillbay {

// The date in the locale's long date format with the weekday left out and the month's
// name abbreviated.
QString dateText(const QDate& date, const QLocale& locale = QLocale());
// The time of day in the locale's short time format, seconds left out.
QString timeText(const QTime& time, const QLocale& locale = QLocale());
// dateText, the locale's joiner of a date and a time (as its date-and-time format has it),
// timeText.
QString dateTimeText(const QDateTime& moment, const QLocale& locale = QLocale());
// dateText without the year ("Jun 10", "10. Juni"): the chart's axis labels.
QString monthDayText(const QDate& date, const QLocale& locale = QLocale());

// A Date in the local time zone.
QDateTime localDateTime(Date date);
QString dateText(Date date, const QLocale& locale = QLocale());
QString timeText(Date date, const QLocale& locale = QLocale());
QString dateTimeText(Date date, const QLocale& locale = QLocale());

}  // namespace quillbay
