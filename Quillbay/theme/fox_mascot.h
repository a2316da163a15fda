// The living fox: the drawing and pose for a mood at a time since the view appeared, the
// landing effect played when the fox swaps between curled and standing, and the orbit that
// carries a fox around a circular track. All pure functions of their inputs; the items in
// art_items.h own the clocks. Main thread.
#pragma once

#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <variant>

#include "Quillbay/theme/fox_drawings.h"

namespace quillbay {

struct FoxMascot {
  enum class Mood { asleep, idle, running, happy };

  // One frame of the fox: which drawing with which values, and how far it hops up (points).
  struct Pose {
    std::variant<CurledFox, StandingFox> drawing;
    double lift = 0;
    bool operator==(const Pose&) const = default;
  };

  Mood mood = Mood::asleep;
  double size = 84;

  // The pose `t` seconds after the fox appeared.
  static Pose pose(Mood mood, double t, double size);
  // size × size while asleep, size × 0.8 · size otherwise.
  static QSizeF frameSize(Mood mood, double size);
  // Shortest time between two frames.
  static double frameInterval(Mood mood);
  // Whether the clock stops (the last frame stays): with the user away or the window
  // covered always, under reduce motion unless the fox runs.
  static bool pauses(Mood mood, bool reduceMotion, bool idleStill, bool windowOccluded);
  // Draws `pose` in `frame` (the fox's own frame, before any hop).
  static void paintPose(QPainter& painter, const QRectF& frame, const Pose& pose);
};

QString toString(FoxMascot::Mood mood);
std::optional<FoxMascot::Mood> parseFoxMood(const QString& text);

// The landing of a fox that replaces another: 0 at the start, 1 when landed, above 1 while
// the spring overshoots.
struct LandModifier {
  double phase = 1;

  double scaleX() const { return 1 + 0.18 * (1 - phase); }
  double scaleY() const { return 1 - 0.22 * (1 - phase); }
  // Downward offset in points (negative = up).
  double offsetY() const { return -26 * (1 - phase); }
  double opacity() const;
  // Applies the effect to content occupying `bounds`: scale about its bottom centre, then
  // the offset and the opacity.
  void apply(QPainter& painter, const QRectF& bounds) const;
};

// A spring from 0 toward 1, `t` seconds after it was let go, with a response (period of the
// undamped spring) and a damping fraction (1 = critically damped).
double springValue(double response, double dampingFraction, double t);

// The fox on its circular track.
struct FoxOrbit {
  FoxMascot::Mood mood = FoxMascot::Mood::idle;
  std::optional<double> progress;  // 0 … 1; absent = the fox circles
  double radius = 100;

  struct Frame {
    double position = 0;  // turns
    double angle = -90;   // degrees, −90 is the top of the track
    bool showsTrack = false;
    double trimFrom = 0;  // track fractions, clockwise from the top
    double trimTo = 0.001;
    double foxLift = 0;      // how far above the centre the fox's frame centre sits
    double foxRotation = 0;  // degrees about the track's centre
    bool operator==(const Frame&) const = default;
  };

  static constexpr double kFoxSize = 84;

  Frame frame(double t) const;
  // Only a running fox moves along the track.
  bool pauses() const { return mood != FoxMascot::Mood::running; }
  // The glowing trail of `frame` in a 2 · radius square `bounds`.
  void paintTrack(QPainter& painter, const QRectF& bounds, const Frame& frame) const;
};

}  // namespace quillbay
