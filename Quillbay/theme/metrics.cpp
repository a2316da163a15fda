/*
 * Computes sizes, fractions and animation looks from plain arguments, with limits that keep odd
 * input drawable. Nothing is stored, and the QML singletons forward to these functions, so C++ and
 * QML get the same numbers.
 */
#include "Quillbay/theme/metrics.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quillbay::ThemeMetrics {

double sizeTextUnitSize(double size) {
  return std::max(0.3 * size, 10.0);
}

OrbFractions orbFractions(const std::optional<VolumeStatus>& volume) {
  if (!volume) return {};
  // At least 1, so an empty volume does not divide by zero. With total 500, free 100 and 150
  // available, the result is 0.2 free and 0.1 purgeable.
  double total = static_cast<double>(std::max<std::int64_t>(volume->total, 1));
  double purgeable =
      static_cast<double>(std::max<std::int64_t>(volume->availableForImportant - volume->free, 0));
  return {static_cast<double>(volume->free) / total, purgeable / total};
}

double proportionBarFill(double width, double fraction) {
  double fill = fraction < 1 ? width * fraction : width;
  return std::max(fill, 3.0);
}

double staggerDelay(int index, double step, bool reduceMotion) {
  if (reduceMotion) return 0;
  // Rows from index 10 on enter together, so a long list does not keep its end waiting: with step
  // 0.04, index 25 waits 0.4 s.
  return std::min(std::max(index, 0), 10) * step;
}

EntranceLook staggerLook(double progress, bool reduceMotion) {
  double p = std::clamp(progress, 0.0, 1.0);
  // Reduced motion keeps the fade but drops the movement and blur.
  if (reduceMotion) return {p, 0, 0};
  return {p, 14 * (1 - p), 6 * (1 - p)};
}

DissolveLook dissolveLook(double t) {
  // t is used unclamped, unlike in staggerLook(). The negative offset sends a leaving row up,
  // while an entering one comes from below.
  return {t, 10 * (1 - t), 0.94 + 0.06 * t, -10 * (1 - t)};
}

double textStyleSize(const QString& style) {
  // The platform's default sizes of its named text styles, in points.
  static constexpr std::array<std::pair<const char*, double>, 11> kSizes{{
      {"largeTitle", 26},
      {"title", 22},
      {"title2", 17},
      {"title3", 15},
      {"headline", 13},
      {"body", 13},
      {"callout", 12},
      {"subheadline", 11},
      {"footnote", 10},
      {"caption", 10},
      {"caption2", 10},
  }};
  for (const auto& [name, size] : kSizes) {
    if (style == QLatin1String(name)) return size;
  }
  return 13;
}

}  // namespace quillbay::ThemeMetrics
