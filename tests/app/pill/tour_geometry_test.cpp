/*
 * Checks where a 1280 by 800 window lands on a screen, the JSON that reports it, and the decimal
 * text of a start time. The JSON cases take their geometry from tourWindowFrame or by hand and
 * read the text back through parse, so key order does not matter. Rectangles in the JSON count
 * from the screen's own top left corner.
 */
#include "Quillbay/views/pill/tour_geometry.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace quillbay {
namespace {

QJsonObject parse(const QByteArray& text) {
  return QJsonDocument::fromJson(text).object();
}

QJsonObject rect(double x, double y, double w, double h) {
  return {{"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

TEST(TourGeometry, WindowCentredBelowTheTop) {
  // 1920 - 1280 leaves 640, so 320 on each side; the top is a fixed 128 below the screen's, where
  // true centring would give 200.
  EXPECT_EQ(tourWindowFrame(QRectF(0, 0, 1920, 1200)), QRectF(320, 128, 1280, 800));
  // A screen right of another: its own middle and top.
  EXPECT_EQ(tourWindowFrame(QRectF(1920, 50, 2560, 1440)), QRectF(2560, 178, 1280, 800));
}

TEST(TourGeometry, WindowJsonOnAPlainScreenWithoutATray) {
  const QRectF screen(0, 0, 1920, 1200);
  const TourScreenGeometry geometry{screen, screen, 1, tourWindowFrame(screen), {}, {}};
  const QByteArray text = tourWindowJson(geometry);
  EXPECT_FALSE(text.contains('\n'));
  const QJsonObject object = parse(text);
  EXPECT_EQ(object["screen"].toObject(), rect(0, 0, 1920, 1200));
  EXPECT_EQ(object["window"].toObject(), rect(320, 128, 1280, 800));
  EXPECT_EQ(object["scale"].toDouble(), 1);
  EXPECT_EQ(object["menuBar"].toDouble(), 0);
  // A missing rectangle leaves its key out; contains would be true even for a null value.
  EXPECT_FALSE(object.contains("statusItem"));
  EXPECT_FALSE(object.contains("rightOfNotch"));
}

TEST(TourGeometry, RectanglesRelativeToAnOffsetScreenWithATray) {
  const QRectF screen(1920, 40, 2560, 1440);
  // The screen's origin is subtracted: 2000 - 1920 = 80 and 100 - 40 = 60 for the window. The
  // scale of 2 does not multiply the rectangles.
  const TourScreenGeometry geometry{screen,
                                    screen.adjusted(0, 28, 0, 0),
                                    2,
                                    QRectF(2000, 100, 1280, 800),
                                    QRectF(4400, 42, 24, 24),
                                    {}};
  const QJsonObject object = parse(tourWindowJson(geometry));
  EXPECT_EQ(object["screen"].toObject(), rect(0, 0, 2560, 1440));
  EXPECT_EQ(object["window"].toObject(), rect(80, 60, 1280, 800));
  EXPECT_EQ(object["statusItem"].toObject(), rect(2480, 2, 24, 24));
  EXPECT_EQ(object["scale"].toDouble(), 2);
  EXPECT_EQ(object["menuBar"].toDouble(), 28);
}

TEST(TourGeometry, StartTimeShortestWithoutExponentOrLineEnd) {
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {
      {1765950000.25, "1765950000.25"},
      {1800000000, "1800000000"},
      {1765950000.123456, "1765950000.123456"},
      {0, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(tourStartText(c.seconds), c.text);
}

}  // namespace
}  // namespace quillbay
