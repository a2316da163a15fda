// The pill's outline: a body hanging from the screen's top edge with a concave ear at each
// top corner and rounded bottom corners, in the pill's own coordinates (origin top-left,
// y down). Pure; any thread.
#pragma once

#include <QPainterPath>
#include <QSizeF>

namespace quillbay {

// The bottom corners' radius: the smallest of the height, half the body's width (the width
// without both ears) and `radius`; never below 0.
double islandCornerRadius(QSizeF size, double ear, double radius);

// The radius the pill asks for: 28 expanded, half the band collapsed.
double islandOutlineRadius(double bandHeight, bool expanded);

// Left ear, down the body's left side, the bottom corners, up the right side, the right
// ear, and the straight top edge back to the start.
QPainterPath islandShapePath(QSizeF size, double ear, double radius);

}  // namespace quillbay
