/*
 * Turns dates and byte counts into the card's texts and axis numbers, keeping no state between
 * calls. A missing date, a non-finite value or a reversed range gets a defined result rather than
 * an error.
 */
#include "Quillbay/views/components/free_space_card_rules.h"

#include <algorithm>
#include <cmath>

namespace quillbay {

int daySpan(std::optional<Date> oldestPoint, Date now) {
  if (!oldestPoint) return 0;
  // Seconds as doubles, so the dates' full range cannot overflow.
  const double seconds = secondsSince1970(now) - secondsSince1970(*oldestPoint);
  // 36 hours give 1.5, so 2 days; the clamp below also keeps the cast to int in range.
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
    whole = static_cast<long long>(std::clamp(std::trunc(*value), -1e15, 1e15));
  }
  return QString::number(whole) + QStringLiteral(" GB");
}

std::vector<double> niceTicks(double low, double high, int count) {
  if (!std::isfinite(low) || !std::isfinite(high) || count < 2) return {};
  if (low > high) std::swap(low, high);
  if (high - low < 1e-9) {
    // A flat line still gets a scale: one step above (and, off zero, below) the value.
    const double pad = low == 0 ? 1 : std::abs(low) * 0.1;
    low = low == 0 ? 0 : low - pad;
    high += pad;
  }
  // Four marks enclose three gaps: 0 to 500 gives rough 166.7 and magnitude 100, so the step is
  // 200 and the marks are 0, 200, 400, 600.
  const double rough = (high - low) / (count - 1);
  const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
  // Stays in force when 5 × magnitude is still too small: rough 70 gives 100.
  double step = magnitude * 10;
  for (double factor : {1.0, 2.0, 5.0}) {
    if (factor * magnitude >= rough) {
      step = factor * magnitude;
      break;
    }
  }
  std::vector<double> ticks;
  // The 1e-9 stops rounding noise in a bound that already lies on a mark from adding another one.
  const double first = std::floor(low / step + 1e-9) * step;
  const double last = std::ceil(high / step - 1e-9) * step;
  for (double tick = first; tick <= last + step * 1e-6 && ticks.size() < 64; tick += step) {
    // Snapped to the step, so 0.30000000000000004 reads 0.3.
    ticks.push_back(std::round(tick / step) * step);
  }
  return ticks;
}

}  // namespace quillbay
