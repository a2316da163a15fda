/*
 * Paints a small animal in three poses and a pinecone from filled ellipses, path strings and
 * strokes. Each paint() fits a square design box into the frame, saves the painter, lays shapes
 * from back to front and restores it, so the order of the calls decides what covers what. Two
 * scales meet here: box.rect() and box.point() take 100-unit coordinates, while the path strings
 * and drawCone() take 200-unit ones, so a value moved from one to the other must be doubled or
 * halved.
 */
#include "Quillbay/theme/pip_drawings.h"

#include <QPainterPath>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "Quillbay/theme/art_paint.h"
#include "Quillbay/theme/color_mix.h"
#include "Quillbay/theme/path_string.h"

namespace quillbay {

namespace {

QColor rgb255(int r, int g, int b) {
  return QColor::fromRgbF(r / 255.0f, g / 255.0f, b / 255.0f);
}

// This and the colours below are built on first call, which C++ makes thread-safe, and then
// returned by reference.
const QColor& pipFur() {
  static const QColor c = rgb255(208, 134, 89);
  return c;
}
const QColor& pipFurDark() {
  static const QColor c = rgb255(169, 102, 63);
  return c;
}
const QColor& pipTan() {
  static const QColor c = rgb255(226, 162, 116);
  return c;
}
const QColor& pipCream() {
  static const QColor c = rgb255(241, 236, 228);
  return c;
}
const QColor& pipPink() {
  static const QColor c = rgb255(239, 163, 147);
  return c;
}
const QColor& pipNose() {
  static const QColor c = rgb255(28, 23, 20);
  return c;
}
const QColor& pipInk() {
  static const QColor c = QColor::fromRgbF(0.09f, 0.086f, 0.082f);
  return c;
}
const QColor& coneBody() {
  static const QColor c = rgb255(91, 58, 39);
  return c;
}
const QColor& coneScaleLight() {
  static const QColor c = rgb255(192, 142, 98);
  return c;
}
const QColor& coneScaleDark() {
  static const QColor c = rgb255(126, 85, 59);
  return c;
}

using art::fillEllipse;
using art::fillPath;
using art::rotateAbout;
using art::scaleAbout;
using art::strokePath;
using art::withOpacity;

// A soft ground shadow: the ellipse on a layer blurred with the given radius.
void fillBlurredEllipse(QPainter& painter, const QRectF& rect, const QColor& color, double radius) {
  art::drawBlurred(painter, rect, radius,
                   [&](QPainter& layer) { fillEllipse(layer, rect, color); });
}

}  // namespace

namespace PipArt {

// The shorter side sets the scale and the longer one is centred: a 300 × 200 frame at the origin
// gives u = 2, ox = 50, oy = 0.
Box Box::fit(const QRectF& frame) {
  const double u = std::min(frame.width(), frame.height()) / 100;
  return {frame.x() + (frame.width() - 100 * u) / 2, frame.y() + (frame.height() - 100 * u) / 2, u};
}

double eyeLineWidth(double r) {
  // The floor takes over for radii below about 1.07, where a proportional line would get too thin
  // to read.
  return std::max(0.75 * r, 0.8);
}

// An open eye is filled and returns early; the other states only build a curve, which the shared
// stroke at the end draws.
void drawEye(QPainter& painter, Eyes eyes, double cx, double cy, double r) {
  QPainterPath path;
  switch (eyes) {
    case Eyes::open:
      fillEllipse(painter, {cx - r, cy - 1.12 * r, 2 * r, 2.24 * r}, pipInk());
      fillEllipse(painter, {cx + 0.05 * r, cy - 0.85 * r, 0.7 * r, 0.7 * r},
                  withOpacity(Qt::white, 0.92));
      return;
    case Eyes::blink:
      path.moveTo(cx - 1.1 * r, cy);
      path.lineTo(cx + 1.1 * r, cy);
      break;
    case Eyes::happy:
      path.moveTo(cx - 1.2 * r, cy + 0.4 * r);
      // The control point lies above the ends, so the curve peaks at 0.45 r over the centre. The
      // asleep eye bends the other way, 0.45 r below it.
      path.quadTo(cx, cy - 1.3 * r, cx + 1.2 * r, cy + 0.4 * r);
      break;
    case Eyes::asleep:
      path.moveTo(cx - 1.2 * r, cy - 0.2 * r);
      path.quadTo(cx, cy + 1.1 * r, cx + 1.2 * r, cy - 0.2 * r);
      break;
  }
  strokePath(painter, path, pipInk(), eyeLineWidth(r));
}

void drawCone(QPainter& painter, const Box& box, double x, double y, double size, double angle) {
  // The outline is 32 units tall and `size` counts 200-unit steps of u / 2 each. With size 30 and
  // u = 2, k is 0.9375 and the body comes out 30 tall; the stem adds to that.
  const double k = size / 32 * box.u / 2;
  auto p = [k](double px, double py) { return QPointF(px * k, py * k); };
  painter.save();
  // Moving before rotating makes the cone turn about its own centre.
  painter.translate(box.ox + 0.5 * box.u * x, box.oy + 0.5 * box.u * y);
  painter.rotate(angle);

  QPainterPath outline;
  outline.moveTo(p(0, -16));
  outline.cubicTo(p(8, -16), p(12, -6), p(12, 3));
  outline.cubicTo(p(12, 11), p(6, 16), p(0, 16));
  outline.cubicTo(p(-6, 16), p(-12, 11), p(-12, 3));
  outline.cubicTo(p(-12, -6), p(-8, -16), p(0, -16));
  outline.closeSubpath();
  fillPath(painter, outline, coneBody());

  // This inner save holds only the clip that trims the scales to the body. It has to be dropped
  // before the stem, which lies above the outline.
  painter.save();
  painter.setClipPath(outline, Qt::IntersectClip);
  // Rows go from top to bottom, and each later row starts 2 units above the previous row's sy,
  // covering the tips that hang below that.
  for (int g = 0; g < 4; ++g) {
    const double sy = -7 + 9 * g;
    const QColor colour = mixOklab(coneScaleLight(), coneScaleDark(), 0.3 * g);
    // Odd rows shift by 5, half the spacing, to interlock like bricks. Both starts lie left of the
    // body's edge at -12, and four scales reach past its right edge at 12.
    const double start = g % 2 == 0 ? -20 : -15;
    for (int i = 0; i < 4; ++i) {
      const double sx = start + 10 * i;
      QPainterPath scale;
      scale.moveTo(p(sx + 0.8, sy - 11));
      scale.lineTo(p(sx + 0.8, sy - 3));
      scale.quadTo(p(sx + 5, sy + 4.5), p(sx + 9.2, sy - 3));
      scale.lineTo(p(sx + 9.2, sy - 11));
      scale.closeSubpath();
      fillPath(painter, scale, colour);
      QPainterPath shine;
      shine.moveTo(p(sx + 2.4, sy - 2.2));
      shine.quadTo(p(sx + 5, sy + 2.2), p(sx + 7.6, sy - 2.2));
      // The minimum width keeps the shine from vanishing on small cones.
      strokePath(painter, shine, withOpacity(Qt::white, 0.18), std::max(0.9 * k, 0.5));
    }
  }
  painter.restore();

  QPainterPath stem;
  stem.moveTo(p(0, -15));
  stem.quadTo(p(0, -20), p(5, -21));
  strokePath(painter, stem, coneBody(), std::max(2.2 * k, 0.6));
  painter.restore();
}

}  // namespace PipArt

using PipArt::Box;

namespace {

QPainterPath outline(const Box& box, std::string_view text) {
  return PipArt::path(text, box.ox, box.oy, box.u);
}

// Leaves one saved state open, which the caller must close with a restore() at its end. With no
// pen, filled shapes get no border.
void beginDrawing(QPainter& painter) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::NoBrush);
}

}  // namespace

void PipFace::paint(QPainter& painter, const QRectF& frame) const {
  const Box box = Box::fit(frame);
  beginDrawing(painter);
  // Right-hand ear shapes mirror the left ones about x = 100, so 44 pairs with 156; a change to
  // one side needs the same change on the other.
  fillPath(painter, outline(box, "M44 86 C34 64 36 40 48 22 C62 40 70 62 68 82 Z"), pipFur());
  fillPath(painter, outline(box, "M156 86 C166 64 164 40 152 22 C138 40 130 62 132 82 Z"),
           pipFur());
  fillPath(painter, outline(box, "M50 78 C44 62 46 46 52 36 C60 48 62 62 61 74 Z"),
           withOpacity(pipPink(), 0.75));
  fillPath(painter, outline(box, "M150 78 C156 62 154 46 148 36 C140 48 138 62 139 74 Z"),
           withOpacity(pipPink(), 0.75));
  fillPath(painter, outline(box, "M48 24 C44 14 46 6 54 0 C54 10 55 16 52 24 Z"), pipFurDark());
  fillPath(painter, outline(box, "M152 24 C156 14 154 6 146 0 C146 10 145 16 148 24 Z"),
           pipFurDark());
  // Drawn after the ears so the head hides their lower ends.
  fillEllipse(painter, box.rect(13, 25, 74, 66), pipFur());
  // The two muzzle halves overlap between x = 46 and 54 and read as one shape.
  fillEllipse(painter, box.rect(24, 61, 30, 22), pipCream());
  fillEllipse(painter, box.rect(46, 61, 30, 22), pipCream());
  fillEllipse(painter, box.rect(24, 60, 10, 6), withOpacity(pipPink(), 0.55));
  fillEllipse(painter, box.rect(66, 60, 10, 6), withOpacity(pipPink(), 0.55));
  fillPath(painter, outline(box, "M90 124 Q100 118 110 124 Q100 138 90 124 Z"), pipNose());
  // drawEye() works in painter coordinates, so both the centre and the radius are converted here.
  const QPointF left = box.point(35, 52), right = box.point(65, 52);
  PipArt::drawEye(painter, eyes, left.x(), left.y(), 4.5 * box.u);
  PipArt::drawEye(painter, eyes, right.x(), right.y(), 4.5 * box.u);
  painter.restore();
}

void CurledPip::paint(QPainter& painter, const QRectF& frame) const {
  const Box box = Box::fit(frame);
  const double u = box.u;
  beginDrawing(painter);
  const double s = 1 + 0.015 * breathe;
  // Scaling about a point low in the body makes breathing swell the whole picture, shadow
  // included; breathe = 1 gives 1.5 % more.
  scaleAbout(painter, box.point(50, 70), s, s);

  fillBlurredEllipse(painter, box.rect(22, 84.5, 60, 5), withOpacity(Qt::black, 0.3), 2.4 * u);
  fillEllipse(painter, box.rect(27, 43, 50, 44), pipFur());
  fillEllipse(painter, box.rect(30, 68.5, 22, 17), mixOklab(pipFur(), pipFurDark(), 0.55));
  // Position and size are in 200-unit coordinates, so the centre is (64, 80) in the box. The head
  // comes next and overlaps the cone's upper part.
  PipArt::drawCone(painter, box, 128, 160, 24, 62);

  fillEllipse(painter, box.rect(62, 61.5, 22, 19), pipFur());
  fillEllipse(painter, box.rect(75.5, 69.75, 11, 8.5), pipFur());
  fillEllipse(painter, box.rect(75.5, 74.5, 9, 5), pipCream());
  fillEllipse(painter, box.rect(84.8, 72.05, 2.4, 1.9), pipNose());
  const QPointF eye = box.point(77, 69);
  PipArt::drawEye(painter, eyes, eye.x(), eye.y(), 1.55 * u);

  // The rotation must affect the tail alone, so it has a state of its own. A tailFlick of 10 turns
  // it 4 degrees about its base.
  painter.save();
  rotateAbout(painter, box.point(34, 80), 0.4 * tailFlick);
  const QPainterPath tail = outline(
      box,
      "M70 168 C30 168 14 130 28 100 C42 70 86 58 118 68 C144 76 156 98 146 114 C138 126 122 "
      "122 124 110 C126 102 134 102 136 108 C130 92 104 86 84 94 C62 104 56 132 70 150 C76 158 "
      "80 164 70 168 Z");
  fillPath(painter, tail, pipTan());
  // The shading shape runs slightly beyond the tail, and the clip trims it. Restoring drops the
  // clip but keeps the rotation for the highlight stroke.
  painter.save();
  painter.setClipPath(tail, Qt::IntersectClip);
  fillPath(painter,
           outline(box,
                   "M66 172 C26 170 12 132 28 100 C24 120 30 146 56 160 C64 164 72 166 78 "
                   "166 Z"),
           pipFur());
  painter.restore();
  strokePath(painter, outline(box, "M34 128 C26 106 40 80 70 70 C88 64 106 64 120 70"),
             withOpacity(pipCream(), 0.42), std::max(0.6 * u, 0.5));
  painter.restore();

  // The ear comes last because the curled tail reaches the same spot and would cover it.
  fillPath(painter, outline(box, "M140 126 C136 114 138 104 144 96 C150 106 152 116 150 124 Z"),
           pipFur());
  fillPath(painter, outline(box, "M144 98 C142 92 143 87 147 83 C147 89 148 93 146 99 Z"),
           pipFurDark());
  painter.restore();
}

// Only the last control point and the paw end move; the shoulder stays put. The lift counts double
// because the string is in 200-unit coordinates: a lift of 3 ends the text with "146 120 154 116".
std::string SittingPip::armPath(double coneLift) {
  // Shortest text that reads back as the same double.
  auto number = [](double value) {
    // The shortest form of a double needs at most 24 characters, so 32 cannot overflow. to_chars
    // ignores the locale; a decimal comma would be read as a separator by the path parser.
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
  };
  return "M134 112 C138 124 146 " + number(126 - 2 * coneLift) + " 154 " +
         number(122 - 2 * coneLift);
}

void SittingPip::paint(QPainter& painter, const QRectF& frame) const {
  const Box box = Box::fit(frame);
  const double u = box.u, lift = coneLift;
  beginDrawing(painter);
  // Width is divided by c and height multiplied by it: squash = 1 gives about 1.11 by 0.9, the
  // same area. The fixed point sits at ground level so the feet stay down. squash has to stay
  // below 10, where c reaches zero.
  const double c = 1 - 0.1 * squash;
  scaleAbout(painter, box.point(60, 89), 1 / c, (1 + 0.012 * breathe) * c);

  fillBlurredEllipse(painter, box.rect(34, 88.25, 44, 4.5), withOpacity(Qt::black, 0.3), 2 * u);

  // The tail is drawn before the body, which hides its base, and bends in its own saved state.
  painter.save();
  rotateAbout(painter, box.point(50, 84), tailBend);
  const QPainterPath tail = outline(
      box,
      "M100 172 C52 178 16 146 22 102 C27 64 50 30 88 24 C118 20 130 46 116 62 C106 73 88 66 93 "
      "52 C96 44 104 44 106 50 C96 46 74 58 70 86 C66 116 80 146 104 150 Z");
  fillPath(painter, tail, pipTan());
  painter.save();
  painter.setClipPath(tail, Qt::IntersectClip);
  fillPath(painter,
           outline(box,
                   "M100 176 C52 180 14 146 22 102 C24 86 30 70 38 58 C33 78 34 102 46 124 "
                   "C58 148 80 160 106 158 Z"),
           pipFur());
  painter.restore();
  strokePath(painter, outline(box, "M30 128 C20 104 26 70 50 44 C64 30 80 25 92 25"),
             withOpacity(pipCream(), 0.45), std::max(0.6 * u, 0.5));
  painter.restore();

  const QPainterPath body = outline(
      box,
      "M104 176 C84 176 80 150 88 128 C96 108 114 98 130 100 C148 103 156 126 151 148 C147 166 "
      "132 177 112 177 Z");
  fillPath(painter, body, pipFur());
  painter.save();
  // The clip is set before the rotation so that it matches the upright body; only the belly patch
  // is tilted.
  painter.setClipPath(body, Qt::IntersectClip);
  rotateAbout(painter, box.point(70, 71), -14);
  fillEllipse(painter, box.rect(64, 58, 12, 26), pipCream());
  painter.restore();

  fillPath(painter,
           outline(box,
                   "M86 152 C86 136 104 130 117 139 C128 147 126 168 111 173 C98 177 86 166 "
                   "86 152 Z"),
           mixOklab(pipFur(), pipFurDark(), 0.55));
  fillEllipse(painter, box.rect(56.5, 86.9, 15, 4.2), pipFurDark());

  // The arm is a single stroke 4 box units thick, ending where the paws are drawn.
  strokePath(painter, outline(box, armPath(lift)), pipFur(), 4 * u);

  if (showsCone) {
    // The cone takes 200-unit coordinates while the paws are halved into box units. With a lift of
    // 3 the cone's centre is at 62 and the paws' at 57.5 and 65, so they grip it from above and
    // below. They follow the cone to lie over it.
    PipArt::drawCone(painter, box, 161, 130 - 2 * lift, 30, 14);
    fillEllipse(painter, box.rect(74.4, (121 - 2 * lift) / 2 - 1.7, 4.2, 3.4), pipFur());
    fillEllipse(painter, box.rect(75.5, (136 - 2 * lift) / 2 - 1.6, 4, 3.2), pipFur());
  }

  // No save goes with this rotation, so it holds until the final restore. Whatever is drawn after
  // it tilts with the head, and parts of the body belong above.
  rotateAbout(painter, box.point(66, 50), headTilt);
  // The far ear and its tuft go behind the head; the near ear follows after the head is filled.
  fillPath(painter, outline(box, "M117 76 C112 68 113 58 118 52 C123 58 127 66 127 74 Z"),
           pipFurDark());
  fillPath(painter, outline(box, "M118 53 C114 48 114 42 118 37 C120 42 122 47 120 53 Z"),
           pipFurDark());
  fillEllipse(painter, box.rect(54.5, 31.25, 25, 22.5), pipFur());
  fillEllipse(painter, box.rect(71.25, 42, 11.5, 9), pipFur());
  fillEllipse(painter, box.rect(70.25, 47, 10.5, 6), pipCream());
  fillEllipse(painter, box.rect(66.5, 46.6, 5, 2.8), withOpacity(pipPink(), 0.55));
  strokePath(painter, outline(box, "M113 80 C114 68 126 62 138 62"), withOpacity(pipCream(), 0.4),
             std::max(0.6 * u, 0.5));
  fillPath(painter, outline(box, "M124 72 C120 62 123 52 131 45 C137 52 140 62 138 71 Z"),
           pipFur());
  fillPath(painter, outline(box, "M127 68 C125 61 127 54 131 50 C134 55 135 61 134.5 67 Z"),
           withOpacity(pipPink(), 0.75));
  fillPath(painter, outline(box, "M131 46 C126.5 41 126.5 34 131 28 C133.5 34 136 40 133.5 46 Z"),
           pipFurDark());
  const QPointF eye = box.point(73.5, 40.5);
  PipArt::drawEye(painter, eyes, eye.x(), eye.y(), 1.8 * u);
  fillEllipse(painter, box.rect(81.15, 43.95, 2.7, 2.1), pipNose());
  painter.restore();
}

void PineconeMark::paint(QPainter& painter, const QRectF& frame) const {
  beginDrawing(painter);
  // Placing the centre at 108 instead of 100 makes room for the stem: the body spans 28 to 188 and
  // the stem's line ends at 3.
  PipArt::drawCone(painter, Box::fit(frame), 100, 108, 160, 0);
  painter.restore();
}

}  // namespace quillbay
