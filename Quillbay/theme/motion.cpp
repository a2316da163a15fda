/*
 * Approximates springs with Qt easing curves and hands the results to QML as maps. springEasing()
 * does the conversion; the Motion methods only repack its result and those of ThemeMetrics under
 * the key names that QML reads.
 */
#include "Quillbay/theme/motion.h"

#include <QtQml>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Quillbay/theme/metrics.h"

namespace quillbay {

SpringEasing springEasing(double response, double dampingFraction) {
  // 1200 is 1.2 periods in milliseconds: a response of 0.5 lasts 600 ms. A negative response gives
  // 0.
  int duration = static_cast<int>(std::lround(std::max(response, 0.0) * 1200));
  if (dampingFraction >= 1) return {QEasingCurve::OutCubic, 0, duration};
  // The floor limits the bounce to about 85 % of the way. Damping 0.7 overshoots by about 4.6 %,
  // giving an OutBack overshoot near 0.78.
  double zeta = std::max(dampingFraction, 0.05);
  double overshootFraction = std::exp(-zeta * std::numbers::pi / std::sqrt(1 - zeta * zeta));
  // OutBack's default 1.70158 overshoots by 10 %; the curve's overshoot grows about linearly.
  double overshoot = 17.0158 * overshootFraction;
  return {QEasingCurve::OutBack, overshoot, duration};
}

QVariantMap Motion::spring(double response, double dampingFraction) const {
  SpringEasing easing = springEasing(response, dampingFraction);
  // The enum goes out as a plain int, which QML can assign to easing.type.
  return {{"type", static_cast<int>(easing.type)},
          {"overshoot", easing.overshoot},
          {"duration", easing.durationMs}};
}

// In seconds, unlike the duration from spring(), which is in milliseconds.
double Motion::staggerDelay(int index, double step, bool reduceMotion) const {
  return ThemeMetrics::staggerDelay(index, step, reduceMotion);
}

QVariantMap Motion::staggerLook(double progress, bool reduceMotion) const {
  auto look = ThemeMetrics::staggerLook(progress, reduceMotion);
  return {{"opacity", look.opacity}, {"offsetY", look.offsetY}, {"blur", look.blur}};
}

QVariantMap Motion::dissolveLook(double t) const {
  auto look = ThemeMetrics::dissolveLook(t);
  return {{"opacity", look.opacity},
          {"blur", look.blur},
          {"scale", look.scale},
          {"offsetY", look.offsetY}};
}

}  // namespace quillbay
