// Pip, the second mascot, and its pinecone: stateless drawings whose pictures are pure
// functions of their fields. Each lays out a 100 × 100 design box fitted (centred) into
// the frame it is given; outlines come from path strings in a 200-unit box. Paint on the
// thread that owns the painter; the drawings share nothing mutable.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <string>

namespace quillbay {

namespace PipArt {

enum class Eyes { open, blink, happy, asleep };

// The fitted design box of a frame: box point (x, y) lands at (ox + u·x, oy + u·y).
struct Box {
  double ox = 0, oy = 0, u = 1;
  static Box fit(const QRectF& frame);
  QPointF point(double x, double y) const { return {ox + u * x, oy + u * y}; }
  QRectF rect(double x, double y, double w, double h) const {
    return {ox + u * x, oy + u * y, u * w, u * h};
  }
};

// The line width of the stroked eyes for a radius (never below 0.8).
double eyeLineWidth(double r);
// One eye centred at (cx, cy) with radius r, in the painter's coordinates.
void drawEye(QPainter& painter, Eyes eyes, double cx, double cy, double r);
// The pinecone centred at (x, y) of the 200-unit box, `size` box units tall, rotated by
// `angle` degrees clockwise.
void drawCone(QPainter& painter, const Box& box, double x, double y, double size, double angle);

}  // namespace PipArt

// The head alone, front view.
struct PipFace {
  PipArt::Eyes eyes = PipArt::Eyes::open;
  void paint(QPainter& painter, const QRectF& frame) const;
};

// Pip asleep, curled around a pinecone.
struct CurledPip {
  double breathe = 0;    // scales the whole drawing by 1.5 % per unit
  double tailFlick = 0;  // tail rotation, 0.4° per unit
  PipArt::Eyes eyes = PipArt::Eyes::asleep;
  void paint(QPainter& painter, const QRectF& frame) const;
};

// Pip sitting in profile, facing right, holding up a pinecone.
struct SittingPip {
  PipArt::Eyes eyes = PipArt::Eyes::open;
  double tailBend = 0;  // degrees
  double headTilt = 0;  // degrees
  double breathe = 0;   // vertical stretch, 1.2 % per unit
  double coneLift = 0;  // drawing units
  bool showsCone = true;
  double squash = 0;  // squash and stretch, 10 % per unit, area kept
  void paint(QPainter& painter, const QRectF& frame) const;

  // The arm's path string for a cone lift: its paw end rises with the cone.
  static std::string armPath(double coneLift);
};

// The pinecone alone, as a mark.
struct PineconeMark {
  void paint(QPainter& painter, const QRectF& frame) const;
};

}  // namespace quillbay
