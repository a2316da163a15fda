// The fox drawn in code: a front-view head, the fox asleep curled into a ring and the fox
// standing in profile. Each drawing is a plain value whose picture is a pure function of its
// fields, painted into whatever frame the caller gives; the clock that animates them lives
// in fox_mascot.h. Colours are sRGB constants made once. Main thread or any thread with its
// own QPainter.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <functional>
#include <optional>

namespace quillbay {

// The fox's four colours.
namespace FoxPalette {
QColor foxFur();
QColor foxShade();
QColor foxCream();
QColor foxInk();
}  // namespace FoxPalette

// Draws the front-view head centred on (centerX, centerY) with head unit `unit` (the head
// spans about ±1.1 units across, −1.34 to 0.92 down), turned by `rotation` radians. The
// painter's state is restored afterwards.
void drawFoxHead(QPainter& painter, bool eyesClosed, bool happy, double centerX, double centerY,
                 double unit, double rotation);

// The head alone.
struct FoxFace {
  bool eyesClosed = false;
  bool happy = false;  // wins over eyesClosed

  void paint(QPainter& painter, const QRectF& frame) const;
  bool operator==(const FoxFace&) const = default;
};

// The fox asleep, curled into a ring with its tail around its nose.
struct CurledFox {
  double breathe = 0;    // −1 … 1, scales the ring
  double tailFlick = 0;  // tail-tip deflection in degrees
  bool eyesClosed = true;

  void paint(QPainter& painter, const QRectF& frame) const;
  bool operator==(const CurledFox&) const = default;
};

// The fox standing in profile, facing right, in a 100 × 80 box letterboxed into the frame.
struct StandingFox {
  std::optional<double> run;  // run phase in turns, [0, 1); absent = standing still
  double wag = 0;             // tail angle in degrees
  bool blink = false;
  bool happy = false;   // wins over blink
  double headTilt = 0;  // degrees

  void paint(QPainter& painter, const QRectF& frame) const;
  bool operator==(const StandingFox&) const = default;
};

// The gait of a standing fox for a run phase: stride shift c, body bob d, phase angle a and
// swing amplitude (radians); all zero while standing still.
struct FoxGait {
  double angle = 0;
  double stride = 0;
  double bob = 0;
  double swing = 0;

  static FoxGait forRun(std::optional<double> run);
};

// Swing angle in radians of leg 0 … 3 (far hind, far front, near hind, near front).
double foxLegAngle(const FoxGait& gait, int leg);

}  // namespace quillbay
