/*
 * Supplies the numbers and labels of the free-space chart: the days its points span, sizes in
 * decimal gigabytes and the axis texts.
 */
#include "Quillbay/views/free_space_card.h"

#include <algorithm>
#include <cmath>

namespace quillbay {

int daySpan(std::optional<Date> oldestPoint, Date now) {
  if (!oldestPoint) return 0;
  // Seconds as doubles, so the dates' full range cannot overflow.
  const double seconds = secondsSince1970(now) - secondsSince1970(*oldestPoint);
  // A started day counts in full: 90,000 seconds are 1.04 days and give 2. An oldest point at or
  // after now gives 1.
  const double days = std::ceil(seconds / 86'400);
  return static_cast<int>(std::clamp(days, 1.0, 1'000'000.0));
}

QString daySpanText(int days) {
  return QStringLiteral("last ") + QString::number(days) +
         (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

double freeGigabytes(std::int64_t freeBytes) {
  return static_cast<double>(freeBytes) / 1'000'000'000;
}

QString freeAxisLabel(std::optional<double> value) {
  long long whole = 0;
  if (value && std::isfinite(*value)) {
    // Clamped before the cast, which is undefined for a double outside the integer's range; 12.9
    // becomes 12.
    whole = static_cast<long long>(std::clamp(std::trunc(*value), -1e15, 1e15));
  }
  return QString::number(whole) + QStringLiteral(" GB");
}

}  // namespace quillbay
