// The globe of dots at the centre of the overview: a seeded Fibonacci sphere of dots over
// a faint wireframe, turned and tilted with time; free-space dots are larger and in the
// accent colour. Every frame is a pure function of the fields and the time; the item in
// art_items.h owns the clock. Main thread or any thread with its own QPainter.
#pragma once

#include <QPainter>
#include <QSizeF>
#include <array>
#include <variant>
#include <vector>

namespace quillbay {

struct ParticleSphere {
  struct Cleaning {
    double progress = 0;
    bool operator==(const Cleaning&) const = default;
  };
  struct Idle {
    bool operator==(const Idle&) const = default;
  };
  struct Scanning {
    bool operator==(const Scanning&) const = default;
  };
  struct Done {
    bool operator==(const Done&) const = default;
  };
  using Mode = std::variant<Cleaning, Idle, Scanning, Done>;

  double freeFraction = 0;
  Mode mode = Idle{};
  int count = 760;
  std::vector<std::array<double, 3>> points;  // on the unit sphere, top pole first
  std::vector<double> seeds;                  // [0, 1), one per point

  // Fills points and seeds for `count` dots; the seeds are the same at every launch.
  void generate();
  // Draws the frame `t` seconds after the view appeared; nothing while points is empty.
  void render(QPainter& painter, const QSizeF& size, double t) const;

  // Radians per second the globe turns in `mode`.
  static double spinRate(const Mode& mode);
  static double frameInterval(const Mode& mode);
  // With the user away or the window covered the globe stops in every mode; under reduce
  // motion only at rest.
  static bool pauses(const Mode& mode, bool reduceMotion, bool idleStill, bool windowOccluded);
};

}  // namespace quillbay
