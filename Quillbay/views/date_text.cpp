#include "Quillbay/views/date_text.h"

#include <QRegularExpression>
#include <chrono>

namespace quillbay {

QString dateText(const QDate& date, const QLocale& locale) {
  // No medium format in QLocale: the long one ("dddd, MMMM d, yyyy") loses its weekday
  // and the month's full name.
  QString format = locale.dateFormat(QLocale::LongFormat);
  static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
  format.remove(weekday);
  format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
  return locale.toString(date, format.trimmed());
}

QString timeText(const QTime& time, const QLocale& locale) {
  QString format = locale.timeFormat(QLocale::ShortFormat);
  static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
  format.remove(seconds);
  return locale.toString(time, format);
}

namespace {

// What the locale puts between a date and a time: its own date-and-time pattern is its date
// format, this joiner and its time format.
QString dateTimeJoiner(const QLocale& locale) {
  const QString date = locale.dateFormat(QLocale::LongFormat);
  const QString time = locale.timeFormat(QLocale::LongFormat);
  const QString both = locale.dateTimeFormat(QLocale::LongFormat);
  if (both.size() < date.size() + time.size() || !both.startsWith(date) || !both.endsWith(time)) {
    return QStringLiteral(" ");
  }
  return both.mid(date.size(), both.size() - date.size() - time.size());
}

}  // namespace

QString dateTimeText(const QDateTime& moment, const QLocale& locale) {
  return dateText(moment.date(), locale) + dateTimeJoiner(locale) + timeText(moment.time(), locale);
}

QString monthDayText(const QDate& date, const QLocale& locale) {
  // dateText's pattern without the year and the punctuation that joins it on.
  QString format = locale.dateFormat(QLocale::LongFormat);
  static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
  static const QRegularExpression year(QStringLiteral("[,./-]?\\s*y+[.年]?"));
  format.remove(weekday);
  format.remove(year);
  format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
  return locale.toString(date, format.trimmed());
}

QDateTime localDateTime(Date date) {
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
  return QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
}

QString dateText(Date date, const QLocale& locale) {
  return dateText(localDateTime(date).date(), locale);
}

QString timeText(Date date, const QLocale& locale) {
  return timeText(localDateTime(date).time(), locale);
}

QString dateTimeText(Date date, const QLocale& locale) {
  return dateTimeText(localDateTime(date), locale);
}

}  // namespace quillbay
