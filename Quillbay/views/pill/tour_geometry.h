// The tour recorder's geometry: where it puts the main window, and the "window.json" and
// "t0" texts an outside screen recorder reads. Rectangles are measured from the top-left
// corner of the screen's frame, in points. Pure functions of plain values; any thread.
#pragma once

#include <QByteArray>
#include <QRectF>
#include <optional>

namespace quillbay {

// What "window.json" describes, in Qt's global coordinates.
struct TourScreenGeometry {
  QRectF screen;                       // the screen's frame
  QRectF available;                    // the frame without panels and menu bars
  double scale = 1;                    // device pixels per point
  QRectF window;                       // the main window's frame
  std::optional<QRectF> statusItem;    // the tray item, when the tray reports it
  std::optional<QRectF> rightOfNotch;  // the band right of a camera housing; never on Linux
};

// The window during the tour: 1280 × 800, centred horizontally, its top 128 below the
// screen's top edge.
QRectF tourWindowFrame(const QRectF& screen);

// `rect` relative to the screen's top-left corner.
QRectF tourRect(const QRectF& rect, const QRectF& screen);

// The height of the bars along the top: available top − screen top, never below 0.
double tourMenuBarHeight(const QRectF& screen, const QRectF& available);

// One compact JSON object: "window", "screen" ({"x", "y", "w", "h"}), "scale", "menuBar",
// and "statusItem" and "rightOfNotch" only when known.
QByteArray tourWindowJson(const TourScreenGeometry& geometry);

// The tour's start as seconds since 1970: the shortest decimal text that reads back as the
// same number, without exponent and without a line end ("1765950000.25").
QByteArray tourStartText(double secondsSince1970);

}  // namespace quillbay
