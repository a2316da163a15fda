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

QString dateTimeText(const QDateTime& moment, const QLocale& locale) {
  return dateText(moment.date(), locale) + QStringLiteral(" at ") +
         timeText(moment.time(), locale);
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
