/*
 * Blends two colours by converting both from sRGB to linear light and on to OKLab, interpolating
 * there and converting back. Alpha bypasses the conversion and is interpolated on its own.
 */
#include "Quillbay/theme/color_mix.h"

#include <algorithm>
#include <cmath>

namespace quillbay {
namespace {

struct Lab {
  double l, a, b;
};

double toLinear(double c) {
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double toGamma(double c) {
  // A mix can land outside the sRGB range; clamping first also keeps a negative base away from the
  // fractional power, which would give NaN.
  c = std::clamp(c, 0.0, 1.0);
  return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

Lab toLab(const QColor& color) {
  double r = toLinear(color.redF()), g = toLinear(color.greenF()), b = toLinear(color.blueF());
  double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

QColor fromLab(const Lab& lab, double alpha) {
  // Cubing undoes the cube roots taken in toLab, so the two sets of matrices must be changed
  // together.
  double l = std::pow(lab.l + 0.3963377774 * lab.a + 0.2158037573 * lab.b, 3);
  double m = std::pow(lab.l - 0.1055613458 * lab.a - 0.0638541728 * lab.b, 3);
  double s = std::pow(lab.l - 0.0894841775 * lab.a - 1.2914855480 * lab.b, 3);
  double r = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
  double g = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
  double b = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;
  return QColor::fromRgbF(static_cast<float>(toGamma(r)), static_cast<float>(toGamma(g)),
                          static_cast<float>(toGamma(b)), static_cast<float>(alpha));
}

}  // namespace

QColor mixOklab(const QColor& from, const QColor& to, double fraction) {
  double t = std::clamp(fraction, 0.0, 1.0);
  // The ends come back exactly, not through the round trip.
  if (t == 0) return from;
  if (t == 1) return to;
  Lab a = toLab(from), b = toLab(to);
  // Colour is not weighted by alpha: halfway between an opaque and a fully transparent colour both
  // count equally, and the alpha is 0.5.
  Lab mixed{a.l + (b.l - a.l) * t, a.a + (b.a - a.a) * t, a.b + (b.b - a.b) * t};
  return fromLab(mixed, from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

}  // namespace quillbay
