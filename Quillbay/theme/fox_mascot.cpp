/*
 * Turns a mood and a time into fox drawings, and works out the landing and orbit motion around
 * them. A caller takes a Pose from pose() and hands it to paintPose() with a frame from
 * frameSize(); frameInterval() and pauses() tell its clock how often to tick and when to stop.
 * FoxOrbit::frame() likewise yields plain numbers that paintTrack() draws. No state is kept
 * between calls, so the same inputs give the same frame and a skipped tick does no harm.
 */
#include "Quillbay/theme/fox_mascot.h"

#include <QConicalGradient>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Quillbay/theme/art_paint.h"
#include "Quillbay/theme/palette.h"

namespace quillbay {

namespace {

// Truncating remainder, as the poses are written for t ≥ 0.
double remainder(double x, double y) {
  return std::fmod(x, y);
}

}  // namespace

FoxMascot::Pose FoxMascot::pose(Mood mood, double t, double size) {
  switch (mood) {
    case Mood::asleep: {
      // The tail moves only in the first 0.6 s of each 7 s: half a sine wave that starts and ends
      // at 0 and peaks at 8 when f is 0.3, so it never jumps.
      double f = remainder(t, 7);
      CurledFox fox;
      fox.breathe = std::sin(1.3 * t);
      fox.tailFlick = f < 0.6 ? 8 * std::sin(f / 0.6 * std::numbers::pi) : 0;
      // The offset of 4 keeps the eyes shut at t = 0. They first open from t = 7 to 7.9, then
      // again every 11 s.
      fox.eyesClosed = remainder(t + 4, 11) >= 0.9;
      return {fox, 0};
    }
    case Mood::idle: {
      StandingFox fox;
      fox.wag = 6 * std::sin(1.4 * t);
      fox.blink = remainder(t, 3.9) < 0.14;
      fox.headTilt = 3 * std::sin(0.5 * t);
      return {fox, 0};
    }
    case Mood::running: {
      StandingFox fox;
      double strides = 1.8 * t;
      // Only the fraction of the stride count is kept, so run loops through 0 … 1. At t = 1 there
      // are 1.8 strides and run is 0.8.
      fox.run = strides - std::floor(strides);
      fox.wag = 5 * std::sin(7 * t);
      return {fox, 0};
    }
    case Mood::happy: {
      StandingFox fox;
      fox.wag = 16 * std::sin(9 * t);
      fox.happy = true;
      fox.headTilt = 3 * std::sin(2 * t) - 6;
      // The absolute value folds the sine into repeated hops, so lift never drops below 0. At size
      // 84 the top of a hop is 6.72 points, and one hop takes about 0.79 s.
      return {fox, 0.08 * size * std::abs(std::sin(4 * t))};
    }
  }
  // Reached only by a value outside the enum. Without a default label, compilers can warn when a
  // new mood has no case.
  return {CurledFox{}, 0};
}

QSizeF FoxMascot::frameSize(Mood mood, double size) {
  return {size, mood == Mood::asleep ? size : 0.8 * size};
}

double FoxMascot::frameInterval(Mood mood) {
  // In seconds. Running gets 60 frames a second, about 33 for each stride at 1.8 strides a second;
  // the other moods make do with 15.
  return mood == Mood::running ? 1.0 / 60 : 1.0 / 15;
}

bool FoxMascot::pauses(Mood mood, bool reduceMotion, bool idleStill, bool windowOccluded) {
  // Nobody looking, nothing to show: work too stops drawing. Reduce motion keeps a running
  // fox going, as it shows that something runs.
  if (idleStill || windowOccluded) return true;
  return reduceMotion && mood != Mood::running;
}

void FoxMascot::paintPose(QPainter& painter, const QRectF& frame, const Pose& pose) {
  // Painter y grows downwards, so a positive lift is subtracted to move the fox up.
  QRectF moved = frame.translated(0, -pose.lift);
  std::visit([&](const auto& fox) { fox.paint(painter, moved); }, pose.drawing);
}

QString toString(FoxMascot::Mood mood) {
  switch (mood) {
    case FoxMascot::Mood::asleep:
      return QStringLiteral("asleep");
    case FoxMascot::Mood::idle:
      return QStringLiteral("idle");
    case FoxMascot::Mood::running:
      return QStringLiteral("running");
    case FoxMascot::Mood::happy:
      return QStringLiteral("happy");
  }
  return {};
}

// Compares against toString() of each listed mood, so the match is exact and case-sensitive. A new
// mood must join this list as well as toString(), or its name will not parse.
std::optional<FoxMascot::Mood> parseFoxMood(const QString& text) {
  for (auto mood : {FoxMascot::Mood::asleep, FoxMascot::Mood::idle, FoxMascot::Mood::running,
                    FoxMascot::Mood::happy}) {
    if (toString(mood) == text) return mood;
  }
  return std::nullopt;
}

double LandModifier::opacity() const {
  // Full opacity comes early, at phase 0.4; phase 0.2 gives 0.5. The upper clamp also holds it at
  // 1 while the spring overshoots.
  return std::clamp(2.5 * phase, 0.0, 1.0);
}

// Changes the painter's transform and opacity and leaves them changed, so the caller must save and
// restore around it. Painter transforms act on content in reverse order: the bottom centre moves
// to the origin, is scaled, moves back, and only then is shifted, which keeps the offset unscaled.
// At phase 0 the content is 1.18 times as wide, 0.78 times as high and 26 points up.
void LandModifier::apply(QPainter& painter, const QRectF& bounds) const {
  QPointF bottomCentre(bounds.center().x(), bounds.bottom());
  painter.translate(0, offsetY());
  painter.translate(bottomCentre);
  painter.scale(scaleX(), scaleY());
  painter.translate(-bottomCentre);
  painter.setOpacity(painter.opacity() * opacity());
}

// Solves the damped spring in closed form, so no step depends on an earlier one. A response of 0
// or less counts as arrived at once, which also avoids dividing by it. Damping above 1 uses the
// critical curve too, keeping the square root below real and non-zero. With response 0.5 and
// damping 0.5 the value peaks near 1.16 at about 0.29 s, then settles to 1.
double springValue(double response, double dampingFraction, double t) {
  if (t <= 0) return 0;
  if (response <= 0) return 1;
  const double omega = 2 * std::numbers::pi / response;
  const double zeta = dampingFraction;
  if (zeta >= 1) return 1 - std::exp(-omega * t) * (1 + omega * t);
  const double damped = omega * std::sqrt(1 - zeta * zeta);
  return 1 - std::exp(-zeta * omega * t) *
                 (std::cos(damped * t) + zeta * omega / damped * std::sin(damped * t));
}

// Without progress, one turn takes 6 s: at t = 1.5 a running fox is at position 0.25, angle 0 and
// rotation 90, with a trail from 0.03 to 0.25. Other moods stay at the top with no track, though
// position is still filled in.
FoxOrbit::Frame FoxOrbit::frame(double t) const {
  const bool running = mood == FoxMascot::Mood::running;
  Frame result;
  result.position = progress ? *progress : t / 6 - std::floor(t / 6);
  result.angle = running ? 360 * result.position - 90 : -90;
  result.showsTrack = running;
  double b = result.position;
  double a = progress ? 0 : b - 0.22;
  // The trail does not wrap over the top. At position 0.1 its start would be −0.12, so it is cut
  // to 0 and grows again after each lap.
  result.trimFrom = std::max(a, 0.0);
  result.trimTo = std::max(b, 0.001);
  result.foxLift = radius + (mood == FoxMascot::Mood::asleep ? 30 : 28);
  result.foxRotation = result.angle + 90;
  return result;
}

void FoxOrbit::paintTrack(QPainter& painter, const QRectF& bounds, const Frame& frame) const {
  if (!frame.showsTrack || frame.trimTo <= frame.trimFrom) return;
  const QPointF centre = bounds.center();
  // The radius comes from bounds, not from the radius field that foxLift uses, so the two match
  // only when bounds is the 2 · radius square.
  const double r = std::min(bounds.width(), bounds.height()) / 2;
  // Trim positions run clockwise from the top; the arc is a fine polyline.
  QPainterPath arc;
  // 240 segments make a full circle, 1.5° each; a trail of 0.22 gets 52.
  const int steps = std::max(2, static_cast<int>((frame.trimTo - frame.trimFrom) * 240));
  for (int i = 0; i <= steps; ++i) {
    double f = frame.trimFrom + (frame.trimTo - frame.trimFrom) * i / steps;
    double a = 2 * std::numbers::pi * f - std::numbers::pi / 2;
    QPointF p(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
    if (i == 0) {
      arc.moveTo(p);
    } else {
      arc.lineTo(p);
    }
  }
  // Qt's conical gradient turns counter-clockwise from 3 o'clock: start it at the fox's
  // end so the colour fades going back along the trail.
  const double a = 360 * (progress ? 0.0 : frame.position - 0.22);
  const double b = 360 * frame.position;
  QColor accent = Theme::accent();
  QColor clear = accent;
  clear.setAlphaF(0);
  QConicalGradient gradient(centre, 90 - b);
  // The fade length ignores the cut at the top, so a shortened trail keeps the same gradient: at
  // position 0.1 its tail still has about 55 % alpha. The lower bound keeps the two stops apart
  // when progress is 0.
  double span = std::clamp((b - a) / 360, 0.001, 1.0);
  gradient.setColorAt(0, accent);
  gradient.setColorAt(span, clear);
  // The round cap at the fox's end reaches just ahead of the gradient's start, where positions are
  // close to 1, so the accent must return there. On a full circle this stop would replace the
  // clear one.
  if (span < 1) gradient.setColorAt(1, accent);
  QPen pen(QBrush(gradient), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);

  QColor glow = accent;
  glow.setAlphaF(0.7f);
  art::drawBlurred(painter, arc.boundingRect().adjusted(-3, -3, 3, 3), 6, [&](QPainter& layer) {
    // The shadow takes the shape's alpha in the glow colour.
    layer.strokePath(arc, pen);
    layer.setCompositionMode(QPainter::CompositionMode_SourceIn);
    layer.fillRect(arc.boundingRect().adjusted(-4, -4, 4, 4), glow);
  });
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.strokePath(arc, pen);
  painter.restore();
}

}  // namespace quillbay
