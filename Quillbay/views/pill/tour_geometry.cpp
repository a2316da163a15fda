/*
 * Works out the tour window's place and writes the texts for the outside recorder. Each rectangle
 * in the JSON is shifted by the screen's origin before it is written, so the output doesn't depend
 * on where the screen lies in the virtual desktop.
 */
#include "Quillbay/views/pill/tour_geometry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace quillbay {
namespace {

QJsonObject rectObject(const QRectF& rect) {
  return {{"x", rect.x()}, {"y", rect.y()}, {"w", rect.width()}, {"h", rect.height()}};
}

}  // namespace

QRectF tourWindowFrame(const QRectF& screen) {
  // 640 is half the width of 1280: on a 1920-point-wide screen starting at x = 0, the left edge is
  // 960 − 640 = 320.
  return {screen.center().x() - 640, screen.top() + 128, 1280, 800};
}

QRectF tourRect(const QRectF& rect, const QRectF& screen) {
  return rect.translated(-screen.topLeft());
}

double tourMenuBarHeight(const QRectF& screen, const QRectF& available) {
  return std::max(0.0, available.top() - screen.top());
}

QByteArray tourWindowJson(const TourScreenGeometry& geometry) {
  const QRectF& screen = geometry.screen;
  QJsonObject object{
      {"window", rectObject(tourRect(geometry.window, screen))},
      {"screen", rectObject(tourRect(screen, screen))},
      {"scale", geometry.scale},
      {"menuBar", tourMenuBarHeight(screen, geometry.available)},
  };
  if (geometry.statusItem)
    object["statusItem"] = rectObject(tourRect(*geometry.statusItem, screen));
  if (geometry.rightOfNotch) {
    object["rightOfNotch"] = rectObject(tourRect(*geometry.rightOfNotch, screen));
  }
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray tourStartText(double secondsSince1970) {
  // Infinity and NaN have no decimal digits, so they become "0".
  if (!std::isfinite(secondsSince1970)) return "0";
  // Fixed notation of a double needs at most 309 digits before the point.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, secondsSince1970, std::chars_format::fixed);
  // to_chars writes no terminating zero, so the length comes from its end pointer.
  return QByteArray(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

}  // namespace quillbay
