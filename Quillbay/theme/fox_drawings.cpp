/*
 * Draws the fox from layered vector shapes, back to front, so the order of the fills decides what
 * covers what. Each paint method saves the painter, moves to the frame's corner through
 * beginCanvas, draws in proportion to the frame and restores. The face and the curled fox share
 * drawFoxHead, while the standing fox has its own profile head and takes its leg, body and tail
 * movement from FoxGait and foxLegAngle.
 */
#include "Quillbay/theme/fox_drawings.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "Quillbay/theme/art_paint.h"
#include "Quillbay/theme/color_mix.h"

namespace quillbay {

namespace {

using art::fillEllipse;
using art::fillPath;
using art::strokePath;
using art::withOpacity;

constexpr double kPi = std::numbers::pi;

QColor rgb(double r, double g, double b, double opacity = 1) {
  return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                          static_cast<float>(opacity));
}

double radians(double degrees) {
  return degrees * kPi / 180;
}

QLinearGradient linear(QPointF from, QPointF to, std::initializer_list<QColor> colors) {
  QLinearGradient gradient(from, to);
  int count = static_cast<int>(colors.size());
  int index = 0;
  for (const QColor& color : colors) {
    // Stops are spaced evenly: three colours land at 0, 0.5 and 1. A single colour goes to 0,
    // which avoids dividing by zero.
    gradient.setColorAt(count == 1 ? 0 : static_cast<double>(index) / (count - 1), color);
    ++index;
  }
  return gradient;
}

// Every drawing starts from the frame's top-left corner with antialiasing on.
void beginCanvas(QPainter& painter, const QRectF& frame) {
  // This changes the painter without saving it, so callers wrap it in save and restore.
  painter.translate(frame.topLeft());
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// A circular arc about `center` from angle `from` to `to` (degrees, growing clockwise on
// screen) as a polyline fine enough for any size the fox is drawn at.
QPainterPath arcPath(QPointF center, double radius, double from, double to) {
  QPainterPath path;
  // An arc of 150 degrees gets about 1.56 degrees per segment, straying from the true curve by
  // less than 0.01 % of the radius.
  const int steps = 96;
  for (int i = 0; i <= steps; ++i) {
    double a = radians(from + (to - from) * i / steps);
    QPointF p(center.x() + radius * std::cos(a), center.y() + radius * std::sin(a));
    if (i == 0) {
      path.moveTo(p);
    } else {
      path.lineTo(p);
    }
  }
  return path;
}

}  // namespace

namespace FoxPalette {

QColor foxFur() {
  static const QColor color = rgb(0.914, 0.573, 0.416);
  return color;
}
QColor foxShade() {
  static const QColor color = rgb(0.776, 0.427, 0.318);
  return color;
}
QColor foxCream() {
  static const QColor color = rgb(0.941, 0.933, 0.914);
  return color;
}
QColor foxInk() {
  static const QColor color = rgb(0.055, 0.082, 0.075);
  return color;
}

}  // namespace FoxPalette

using namespace FoxPalette;

void drawFoxHead(QPainter& painter, bool eyesClosed, bool happy, double centerX, double centerY,
                 double unit, double rotation) {
  painter.save();
  painter.translate(centerX, centerY);
  // The painter wants degrees, while the parameter is in radians. Translating, rotating and then
  // scaling lets the points below be written in head units about the head's centre.
  painter.rotate(rotation * 180 / kPi);
  painter.scale(unit, unit);
  // Widths with floors are given in points; the context is scaled by the head unit.
  const double fine = std::max(0.028 * unit, 0.6) / unit;
  // At unit 10 the plain width would be 0.75 points, so the floor applies and gives 0.1 units,
  // which scales back to 1 point. At unit 40 it stays 0.075 units, or 3 points.
  const double eyeWidth = std::max(0.075 * unit, 1.0) / unit;

  // The factor s mirrors each x, so one set of points gives both ears. They are drawn before the
  // head, which then covers their bases.
  for (double s : {-1.0, 1.0}) {
    QPainterPath outer;
    outer.moveTo(0.98 * s, -0.28);
    outer.quadTo(1.06 * s, -0.86, 0.84 * s, -1.34);
    outer.quadTo(0.5 * s, -1.08, 0.2 * s, -0.68);
    outer.closeSubpath();
    fillPath(painter, outer, linear({0.8 * s, -1.3}, {0.5 * s, -0.4}, {foxFur(), foxShade()}));

    QPainterPath inner;
    inner.moveTo(0.8 * s, -0.5);
    inner.quadTo(0.86 * s, -0.84, 0.78 * s, -1.1);
    inner.quadTo(0.56 * s, -0.94, 0.4 * s, -0.68);
    inner.closeSubpath();
    fillPath(painter, inner,
             linear({0.78 * s, -1.08}, {0.6 * s, -0.55},
                    {withOpacity(foxInk(), 0.85), withOpacity(foxShade(), 0.6)}));

    // Left open, so that only the outer edge of the ear catches the light.
    QPainterPath rim;
    rim.moveTo(0.98 * s, -0.3);
    rim.quadTo(1.06 * s, -0.86, 0.84 * s, -1.32);
    strokePath(painter, rim, withOpacity(foxCream(), 0.35), fine);
  }

  QPainterPath head;
  head.moveTo(-1.05, -0.42);
  head.quadTo(0, -0.98, 1.05, -0.42);
  head.quadTo(0.86, 0.36, 0, 0.92);
  head.quadTo(-0.86, 0.36, -1.05, -0.42);
  fillPath(painter, head, linear({0, -0.8}, {0, 0.9}, {foxFur(), foxShade()}));

  {
    painter.save();
    // The glow's ellipse reaches up to y −0.95, but the middle of the head's top edge is at about
    // −0.70, so the clip cuts off the spill. The restore below must come before the muzzle, whose
    // cheek points at ±1.1 lie outside the head.
    painter.setClipPath(head, Qt::IntersectClip);
    QRadialGradient glow(QPointF(0, -0.55), 0.6);
    QColor warm = rgb(0.98, 0.72, 0.55);
    glow.setColorAt(0, withOpacity(warm, 0.75));
    glow.setColorAt(1, withOpacity(warm, 0));
    fillEllipse(painter, QRectF(-0.6, -0.95, 1.2, 0.9), glow);
    painter.restore();
  }

  QPainterPath brow;
  brow.moveTo(-0.92, -0.46);
  brow.quadTo(0, -0.94, 0.92, -0.46);
  strokePath(painter, brow, withOpacity(foxCream(), 0.28), fine);

  QPainterPath muzzle;
  muzzle.moveTo(-1.02, -0.3);
  muzzle.lineTo(-1.1, -0.18);
  muzzle.lineTo(-0.96, -0.12);
  muzzle.lineTo(-1.02, 0);
  muzzle.lineTo(-0.86, 0.04);
  // The jaw curves meet at (0, 0.92), the same chin point as the head outline.
  muzzle.quadTo(-0.62, 0.48, 0, 0.92);
  muzzle.quadTo(0.62, 0.48, 0.86, 0.04);
  muzzle.lineTo(1.02, 0);
  muzzle.lineTo(0.96, -0.12);
  muzzle.lineTo(1.1, -0.18);
  muzzle.lineTo(1.02, -0.3);
  muzzle.quadTo(0.3, 0.05, 0, 0.3);
  muzzle.quadTo(-0.3, 0.05, -1.02, -0.3);
  fillPath(painter, muzzle, linear({0, 0.1}, {0, 0.92}, {foxCream(), rgb(0.88, 0.86, 0.83)}));

  fillEllipse(painter, QRectF(-0.13, 0.7, 0.26, 0.19), foxInk());
  fillEllipse(painter, QRectF(-0.06, 0.72, 0.07, 0.05), rgb(1, 1, 1, 0.55));

  for (double s : {-1.0, 1.0}) {
    double ex = 0.4 * s;
    if (happy) {
      QPainterPath arc;
      arc.moveTo(ex - 0.14, -0.08);
      // The control point lies above the ends, so the eye arches upwards, peaking at y −0.18; the
      // closed lid below has its control point underneath and sags instead.
      arc.quadTo(ex, -0.28, ex + 0.14, -0.08);
      strokePath(painter, arc, foxInk(), eyeWidth);
    } else if (eyesClosed) {
      QPainterPath lid;
      lid.moveTo(ex - 0.16, -0.13);
      lid.quadTo(ex, 0.03, ex + 0.14, -0.1);
      // A second subpath for the lash; multiplying by s puts it on the outer side of each eye.
      lid.moveTo(ex + 0.14 * s, -0.11);
      lid.lineTo(ex + 0.22 * s, -0.17);
      strokePath(painter, lid, foxInk(), eyeWidth);
    } else {
      fillEllipse(painter, QRectF(ex - 0.09, -0.26, 0.18, 0.25), foxInk());
      fillEllipse(painter, QRectF(ex - 0.03, -0.22, 0.06, 0.06), rgb(1, 1, 1, 0.9));
    }
  }
  painter.restore();
}

void FoxFace::paint(QPainter& painter, const QRectF& frame) const {
  painter.save();
  beginCanvas(painter, frame);
  double w = frame.width(), h = frame.height();
  // In a 100 × 100 frame the unit is 42 and the centre (50, 56), so the ear tips fall at about the
  // top edge and the chin at 94.6.
  drawFoxHead(painter, eyesClosed, happy, 0.5 * w, 0.56 * h, 0.42 * std::min(w, h), 0);
  painter.restore();
}

namespace {

// Shared by the colour table and the paint loop, so that index i means the same place along the
// ring in both.
constexpr int kCurlDiscs = 141;

// The discs' colours depend only on their place along the ring, so they are mixed once.
const std::array<QColor, kCurlDiscs>& curlColors() {
  // A function-local static is initialised once even when several threads paint at the same time.
  static const std::array<QColor, kCurlDiscs> colors = [] {
    std::array<QColor, kCurlDiscs> table;
    for (int i = 0; i < kCurlDiscs; ++i) {
      double d = static_cast<double>(i) / (kCurlDiscs - 1);
      // Discs 0 to 18 form the cream tail tip.
      if (d < 0.13) {
        table[i] = foxCream();
      } else {
        // Fur stays pure up to d = 0.35, then darkens quadratically to a 55 % share of the shade
        // at the last disc.
        double o = std::clamp((d - 0.35) / 0.65, 0.0, 1.0);
        table[i] = mixOklab(foxFur(), foxShade(), 0.55 * o * o);
      }
    }
    return table;
  }();
  return colors;
}

}  // namespace

void CurledFox::paint(QPainter& painter, const QRectF& frame) const {
  painter.save();
  beginCanvas(painter, frame);
  const double w = frame.width(), h = frame.height();
  const double m = std::min(w, h);
  const QPointF c(w / 2, h / 2);
  const double ring = (1 + 0.012 * breathe) * 0.33 * m;
  auto onRing = [&](double degrees, double radius) {
    double a = radians(degrees);
    return QPointF(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a));
  };

  const auto& colors = curlColors();
  for (int i = 0; i < kCurlDiscs; ++i) {
    double d = static_cast<double>(i) / (kCurlDiscs - 1);
    // The chain runs from the tail tip at −310 degrees to the neck at 30, about 2.4 degrees per
    // disc. Later discs paint over earlier ones.
    double a = 340 * d - 310;
    // The flick acts in full at the tip, by half at d = 0.1 and not at all from 0.2 on, so the
    // tail bends without a break.
    if (d < 0.2) a += (0.2 - d) * tailFlick * 5;
    // Drives the thickness: it peaks near d = 0.43, where the disc is about 0.17 m across, and
    // holds at about 0.25 from d = 0.8, which leaves a neck of roughly 0.07 m.
    double e = std::sin(std::min(1.25 * d, 1.0) * kPi * 0.92);
    // Adds a bulge to the tail that is zero at both ends of its range, so the outline has no step.
    double g = d < 0.16 ? 0.05 * std::sin(d / 0.16 * kPi) : 0;
    double t = (0.135 * e + 0.035 + g) * m;
    QPointF p = onRing(a, ring);
    // At rest neighbours are about 0.014 m apart and the thinnest disc is 0.035 m wide, so they
    // overlap into a continuous band.
    fillEllipse(painter, QRectF(p.x() - t / 2, p.y() - t / 2, t, t), colors[i]);
  }

  {
    QPainterPath fold = arcPath(c, ring - 0.045 * m, -228, -78);
    // The margin of 0.03 m is twice the stroke's half width, leaving room for the blur around it.
    QRectF bounds = fold.boundingRect().adjusted(-0.03 * m, -0.03 * m, 0.03 * m, 0.03 * m);
    art::drawBlurred(painter, bounds, 0.012 * m, [&](QPainter& layer) {
      strokePath(layer, fold, withOpacity(foxShade(), 0.55), 0.03 * m);
    });
  }

  strokePath(
      painter, arcPath(c, ring + 0.045 * m, -200, -30),
      linear({c.x() - ring, c.y()}, {c.x() + ring, c.y()},
             {withOpacity(foxCream(), 0), rgb(1, 0.85, 0.72, 0.55), withOpacity(foxCream(), 0)}),
      std::max(0.008 * m, 0.8));

  {
    double u = radians(tailFlick - 310);
    QPointF tip = onRing(tailFlick - 310, ring);
    // Discs advance towards u + π/2, so this opposite direction points off the free end of the
    // tail.
    double phi0 = u - kPi / 2;
    for (double phi : {phi0 - 0.45, phi0, phi0 + 0.45}) {
      // The exact comparison holds because the list contains an unmodified copy of phi0; the
      // middle spike is the longer one.
      double length = phi == phi0 ? 0.062 * m : 0.05 * m;
      QPainterPath spike;
      spike.moveTo(tip + 0.022 * m * QPointF(std::cos(phi + 1.2), std::sin(phi + 1.2)));
      spike.lineTo(tip + length * QPointF(std::cos(phi), std::sin(phi)));
      spike.lineTo(tip + 0.022 * m * QPointF(std::cos(phi - 1.2), std::sin(phi - 1.2)));
      spike.closeSubpath();
      fillPath(painter, spike, foxCream());
    }
  }

  // Painted last, so the head lies over both the neck end at 30 degrees and the tail tip, which
  // rests at 50.
  const QPointF head = onRing(62, 0.98 * ring);
  {
    QRectF shadow(head.x() - 0.13 * m, head.y() - 0.02 * m, 0.26 * m, 0.12 * m);
    art::drawBlurred(painter, shadow, 0.025 * m,
                     [&](QPainter& layer) { fillEllipse(layer, shadow, rgb(0, 0, 0, 0.28)); });
  }
  drawFoxHead(painter, eyesClosed, false, head.x(), head.y(), 0.15 * m, radians(-28));
  painter.restore();
}

FoxGait FoxGait::forRun(std::optional<double> run) {
  // An all-zero gait leaves foxLegAngle with only its ±0.05 radian offsets, so the standing legs
  // are almost straight.
  if (!run) return {};
  double a = 2 * kPi * *run;
  // The body bobs twice per turn, the stride once: at run 0.25 the stride is at its peak of 2.5
  // and the bob is back at zero.
  return {a, 2.5 * std::sin(a), 1.6 * std::sin(2 * a), 0.65};
}

double foxLegAngle(const FoxGait& gait, int leg) {
  const double a = gait.angle, swing = gait.swing;
  // The four legs are spaced a quarter turn apart. At run 0, legs 1 and 3 are at about 0.6 and
  // −0.6 radians while legs 0 and 2 are near vertical.
  switch (leg) {
    case 0:
      return swing * std::sin(a + kPi) + 0.05;
    case 1:
      return swing * std::sin(a + kPi / 2) - 0.05;
    case 2:
      return swing * std::sin(a) - 0.05;
    default:
      return swing * std::sin(a + 3 * kPi / 2) + 0.05;
  }
}

void StandingFox::paint(QPainter& painter, const QRectF& frame) const {
  painter.save();
  beginCanvas(painter, frame);
  const double w = frame.width(), h = frame.height();
  const double k = std::min(w / 100, h / 80);
  // Centres the box: a 200 × 200 frame gives k = 2 and a band of 20 above and below.
  painter.translate((w - 100 * k) / 2, (h - 80 * k) / 2);
  painter.scale(k, k);

  const FoxGait gait = FoxGait::forRun(run);
  const double c = gait.stride, d = gait.bob;

  struct Leg {
    QPointF hip;
    QColor color;
  };
  // The order must match the indices in foxLegAngle. Far legs come first, in the darker colour, so
  // the near ones overlap them. Hind hips move by −c and front hips by +c, in step with the body,
  // which widens by 2c.
  const std::array<Leg, 4> legs = {{{{36 - c, 50 + d}, foxShade()},
                                    {{62 + c, 50 + d}, foxShade()},
                                    {{40 - c, 50 + d}, foxFur()},
                                    {{66 + c, 50 + d}, foxFur()}}};
  for (int i = 0; i < 4; ++i) {
    double phi = foxLegAngle(gait, i);
    QPointF hip = legs[i].hip;
    // The angle is measured from straight down, so a positive one swings the foot forwards, to the
    // right.
    QPointF foot = hip + 17 * QPointF(std::sin(phi), std::cos(phi));
    QPainterPath leg;
    leg.moveTo(hip);
    leg.lineTo(foot);
    strokePath(painter, leg, legs[i].color, 4.2);
    QPainterPath paw;
    // Repaints the last 30 % of the leg, 5.1 of its 17 units, in ink.
    paw.moveTo(hip + 0.7 * (foot - hip));
    paw.lineTo(foot);
    strokePath(painter, paw, withOpacity(foxInk(), 0.85), 4.2);
  }

  {
    QPainterPath tail;
    tail.moveTo(32, 37 + d);
    tail.cubicTo(14, 50 + d, 0, 34 + d, 2, 16 + d);
    tail.cubicTo(12, 8 + d, 24, 30 + d, 33, 46 + d);
    tail.closeSubpath();
    QTransform turn;
    // These calls reach the points in reverse order: the tail root moves to the origin, the tail
    // turns, then moves back. Running subtracts 12 degrees, which lowers the tail.
    turn.translate(30, 42 + d);
    turn.rotate(wag - (run ? 12 : 0));
    turn.translate(-30, -(42 + d));
    QPainterPath turned = turn.map(tail);
    fillPath(painter, turned, foxFur());
    QPainterPath tipCircle;
    tipCircle.addEllipse(QRectF(-6, 6 + d, 18, 18));
    painter.save();
    // The circle goes through the same transform as the tail, so the cream tip follows every wag,
    // and filling the tail shape again keeps its outline.
    painter.setClipPath(turn.map(tipCircle), Qt::IntersectClip);
    fillPath(painter, turned, foxCream());
    painter.restore();
  }

  {
    QPainterPath body;
    body.addRoundedRect(QRectF(28 - c, 34 + d, 44 + 2 * c, 20), 10, 10);
    fillPath(painter, body, linear({50, 34}, {50, 56}, {foxFur(), foxShade()}));
    QPainterPath back;
    back.moveTo(33 - c, 34.6 + d);
    back.lineTo(66 + c, 34.6 + d);
    strokePath(
        painter, back,
        linear({30, 34}, {70, 34},
               {withOpacity(foxCream(), 0), rgb(1, 0.86, 0.74, 0.6), withOpacity(foxCream(), 0)}),
        0.8);
    QPainterPath chest;
    chest.moveTo(66 + c, 33 + d);
    chest.quadTo(76 + c, 44 + d, 64 + c, 52 + d);
    chest.quadTo(60 + c, 40 + d, 66 + c, 33 + d);
    fillPath(painter, chest, foxCream());
  }

  painter.save();
  // The head follows the front of the body and tilts about its own point (72, 30).
  painter.translate(72 + c, 30 + d);
  painter.rotate(headTilt);
  painter.translate(-72, -30);  // the head's own points, shifted by (c, d)
  {
    QPainterPath ears;
    ears.addPolygon(QPolygonF({{66, 22}, {68, 6}, {75, 19}}));
    ears.closeSubpath();
    ears.addPolygon(QPolygonF({{74, 19}, {80, 5}, {83, 21}}));
    ears.closeSubpath();
    fillPath(painter, ears, foxShade());
    QPainterPath inner;
    inner.addPolygon(QPolygonF({{68.5, 18}, {69, 10}, {72.5, 17}}));
    inner.closeSubpath();
    inner.addPolygon(QPolygonF({{77, 17}, {80, 9}, {81, 18}}));
    inner.closeSubpath();
    fillPath(
        painter, inner,
        linear({74, 9}, {74, 19}, {withOpacity(foxInk(), 0.85), withOpacity(foxShade(), 0.5)}));

    QPainterPath head;
    head.moveTo(64, 26);
    head.quadTo(70, 14, 84, 18);
    head.lineTo(97, 30);
    head.quadTo(84, 38, 70, 38);
    head.quadTo(62, 34, 64, 26);
    fillPath(painter, head, foxFur());
    QPainterPath muzzle;
    // Repeats the head's jaw curve in the same coordinates, so the cream ends exactly on the
    // outline.
    muzzle.moveTo(97, 30);
    muzzle.quadTo(84, 38, 70, 38);
    muzzle.quadTo(76, 30, 82, 27);
    muzzle.closeSubpath();
    fillPath(painter, muzzle, foxCream());
    fillEllipse(painter, QRectF(95, 28, 4, 3.4), foxInk());

    if (happy) {
      QPainterPath arc;
      arc.moveTo(77, 25);
      arc.quadTo(80, 21, 83, 25);
      strokePath(painter, arc, foxInk(), 1.6);
    } else if (blink) {
      QPainterPath line;
      line.moveTo(77, 24.5);
      line.lineTo(83, 24.5);
      strokePath(painter, line, foxInk(), 1.4);
    } else {
      fillEllipse(painter, QRectF(78, 21.5, 3.6, 4.4), foxInk());
      fillEllipse(painter, QRectF(79.3, 22.4, 1.2, 1.2), rgb(1, 1, 1, 0.9));
    }
  }
  // Drops the head's tilt; the next restore undoes the box scaling and the frame offset.
  painter.restore();
  painter.restore();
}

}  // namespace quillbay
