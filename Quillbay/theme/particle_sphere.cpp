/*
 * Builds a globe of dots and paints one frame of it for a given time. generate() must run first:
 * it fills the positions and the seeds, two lists matched by index, and render() draws nothing
 * without positions. render() turns the time and the mode into spin, tilt and clearing, strokes
 * the front of a wire grid, then draws the dots through the same projection. A dot's seed settles
 * both whether it counts as free space and when it flies off during cleaning.
 */
#include "Quillbay/theme/particle_sphere.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "Quillbay/theme/palette.h"

namespace quillbay {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kGoldenAngle = 2.399963229728653;

// depth runs from -1 at the back to 1 at the front for a unit point. height is the tilted y before
// scale and lift, so the scan band can be compared with it directly.
struct Projected {
  double x, y, depth, perspective, height;
};

struct View {
  double cosA, sinA, cosT, sinT, cx, cy, radius;

  // Spins about the vertical axis, tilts, then applies perspective from an eye 3.2 radii away. At
  // scale 1 a front point (d = 1) gets k = 3.2 / 2.2, about 1.45, and a rear one 3.2 / 4.2, about
  // 0.76. Screen y is subtracted because it grows downwards.
  Projected project(const std::array<double, 3>& p, double scale, double lift) const {
    double x1 = p[0] * cosA + p[2] * sinA;
    double z1 = p[2] * cosA - p[0] * sinA;
    double y2 = p[1] * cosT - z1 * sinT;
    double d = z1 * cosT + p[1] * sinT;
    // A dot pushed out past the eye point has no place on screen; it is left out.
    double k = 3.2 - d * scale > 0 ? 3.2 / (3.2 - d * scale) : 0;
    return {cx + x1 * scale * k * radius, cy - (lift + y2 * scale) * k * radius, d, k, y2};
  }
};

double clearAmount(const ParticleSphere::Mode& mode) {
  if (auto* cleaning = std::get_if<ParticleSphere::Cleaning>(&mode)) return cleaning->progress;
  return std::holds_alternative<ParticleSphere::Done>(mode) ? 1 : 0;
}

}  // namespace

void ParticleSphere::generate() {
  // A negative count becomes an empty globe instead of a huge reserve().
  const int n = std::max(count, 0);
  std::vector<std::array<double, 3>> newPoints;
  newPoints.reserve(n);
  for (int i = 0; i < n; ++i) {
    double theta = i * kGoldenAngle;
    // A lone dot sits at the top pole: the spacing 2 / (n − 1) has no meaning for one.
    double y = n > 1 ? 1 - 2.0 * i / (n - 1) : 1;
    double r = std::sqrt(std::max(0.0, 1 - y * y));
    newPoints.push_back({r * std::cos(theta), y, r * std::sin(theta)});
  }
  std::vector<double> newSeeds;
  newSeeds.reserve(n);
  // The fixed start value makes the SplitMix64 sequence below repeat exactly; unsigned overflow
  // wraps by definition.
  std::uint64_t state = 7;
  for (int i = 0; i < n; ++i) {
    state += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z = z ^ (z >> 31);
    // The top 53 bits fill a double's precision exactly, so the result can never round up to 1.
    newSeeds.push_back(static_cast<double>(z >> 11) * 0x1.0p-53);
  }
  points = std::move(newPoints);
  seeds = std::move(newSeeds);
}

double ParticleSphere::spinRate(const Mode& mode) {
  struct Rate {
    double operator()(const Idle&) const { return 0.1; }
    double operator()(const Scanning&) const { return 0.42; }
    double operator()(const Done&) const { return 0.16; }
    double operator()(const Cleaning&) const { return 0.24; }
  };
  return std::visit(Rate{}, mode);
}

double ParticleSphere::frameInterval(const Mode& mode) {
  return std::holds_alternative<Idle>(mode) ? 0.05 : 1.0 / 60;
}

bool ParticleSphere::pauses(const Mode& mode, bool reduceMotion, bool idleStill,
                            bool windowOccluded) {
  if (idleStill || windowOccluded) return true;
  return reduceMotion && std::holds_alternative<Idle>(mode);
}

void ParticleSphere::render(QPainter& painter, const QSizeF& size, double t) const {
  if (points.empty()) return;
  const double spin = spinRate(mode) * t;
  const double tilt = 0.38 + 0.05 * std::sin(0.13 * t);
  const double sweep = 0.95 * std::sin(1.1 * t);
  const double clear = clearAmount(mode);
  const bool scanning = std::holds_alternative<Scanning>(mode);
  const bool done = std::holds_alternative<Done>(mode);
  const double breathing = 1 + 0.012 * std::sin(0.9 * t);
  const View view{std::cos(spin),
                  std::sin(spin),
                  std::cos(tilt),
                  std::sin(tilt),
                  size.width() / 2,
                  size.height() / 2,
                  0.36 * std::min(size.width(), size.height())};

  // The clip set below intersects the caller's, and restore() at the end undoes it. The early
  // return for an empty globe therefore has to stay above this save.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);

  QPainterPath wire;
  auto addCircle = [&](auto pointAt) {
    bool drawing = false;
    // Steps of 5 degrees; j = 72 repeats the starting angle, which closes a circle that is wholly
    // visible.
    for (int j = 0; j <= 72; ++j) {
      double theta = j / 72.0 * 2 * kPi;
      Projected p = view.project(pointAt(theta), breathing, 0);
      // Cuts off the rear of the grid. The next visible point then begins with moveTo, otherwise a
      // straight chord would cross the globe.
      if (p.depth < -0.05) {
        drawing = false;
        continue;
      }
      if (drawing) {
        wire.lineTo(p.x, p.y);
      } else {
        wire.moveTo(p.x, p.y);
        drawing = true;
      }
    }
  };
  for (double degrees : {-60.0, -30.0, 0.0, 30.0, 60.0}) {
    double phi = degrees * kPi / 180;
    addCircle([phi](double theta) {
      return std::array<double, 3>{std::cos(theta) * std::cos(phi), std::sin(phi),
                                   std::sin(theta) * std::cos(phi)};
    });
  }
  // Each is a full circle through both poles, so six of them give twelve meridian halves 30
  // degrees apart.
  for (double degrees : {0.0, 30.0, 60.0, 90.0, 120.0, 150.0}) {
    double lambda = degrees * kPi / 180;
    addCircle([lambda](double theta) {
      return std::array<double, 3>{std::cos(theta) * std::cos(lambda), std::sin(theta),
                                   std::cos(theta) * std::sin(lambda)};
    });
  }
  QColor wireColor = Theme::accent();
  wireColor.setAlphaF(0.07f);
  painter.strokePath(wire, QPen(wireColor, 0.6));

  // Additive dots: overlapping dots brighten rather than cover each other.
  painter.setCompositionMode(QPainter::CompositionMode_Plus);
  painter.setPen(Qt::NoPen);
  const QColor accent = Theme::accent(), paper = Theme::paper();
  // Both lists are public fields, so the shorter one sets the limit.
  const std::size_t dots = std::min(points.size(), seeds.size());
  for (std::size_t i = 0; i < dots; ++i) {
    const double sigma = seeds[i];
    // Seeds are spread evenly over [0, 1), so a freeFraction of 0.25 marks about a quarter of the
    // dots.
    const bool isFree = freeFraction > sigma;
    double fade = 1, lift = 0, scale = breathing;
    if (clear > 0 && !isFree) {
      double u = std::max(1 - freeFraction, 0.0001);
      // Used dots leave in seed order. With freeFraction 0.4 and seed 0.7 the dot is halfway
      // through the used range: it starts at clear = 0.425 and is gone about 0.31 later. The floor
      // on u prevents division by zero on an entirely free disk.
      double f = ((sigma - freeFraction) / u * (-0.85) + clear) * 3.2;
      double kappa = std::min(f, 1.0);
      if (kappa > 0) {
        // At clear = 1 the highest seeds have only reached about 0.48 of their flight, so Done
        // drops used dots outright instead of fading them.
        if (done) continue;
        fade = 1 - kappa;
        if (fade <= 0.01) continue;
        // Fast start, slow end: halfway through, eased is already 0.875. Higher seeds rise and
        // spread further.
        double eased = 1 - std::pow(1 - kappa, 3);
        lift = (sigma + 0.5) * eased * 0.6;
        scale = breathing + (1.6 * sigma + 0.9) * eased;
      }
    }
    Projected p = view.project(points[i], scale, lift);
    if (p.perspective <= 0) continue;
    double b = (p.depth + 1) / 2;
    double opacity = (0.95 * b * b + 0.04) * fade;
    double diameter = (0.6 * b + 0.55) * (isFree ? 2.5 : 1.6) * p.perspective;
    if (scanning) {
      double g = std::abs(p.height - sweep);
      if (g < 0.14) {
        // Full strength at the band's centre, zero at 0.14: a distance of 0.07 adds 0.3 opacity
        // and 0.7 to the diameter.
        double w = 1 - g / 0.14;
        opacity += 0.6 * w;
        diameter += 1.4 * w;
      }
    }
    QColor color = isFree ? accent : paper;
    // The scan band can push opacity past 1, hence the cap before it becomes an alpha value.
    color.setAlphaF(static_cast<float>(std::min(isFree ? opacity : 0.55 * opacity, 1.0)));
    painter.setBrush(color);
    painter.drawEllipse(QRectF(p.x - diameter / 2, p.y - diameter / 2, diameter, diameter));
  }
  painter.restore();
}

}  // namespace quillbay
