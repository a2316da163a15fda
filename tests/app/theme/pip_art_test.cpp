/*
 * Checks the app icon, the Pip drawings and the tray icon by their geometry and by probing painted
 * pixels, without stored reference pictures. Pure calculations such as the tile, the line width
 * and the arm's path string are compared with worked values. Most drawings go through paintInto,
 * which gives them a whole transparent canvas as their frame. Size and movement are then read from
 * the bounds of opaque or changed pixels, with small tolerances because those bounds are whole
 * pixels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>

#include "Quillbay/theme/app_icon_art.h"
#include "Quillbay/theme/path_string.h"
#include "Quillbay/theme/pip_drawings.h"
#include "Quillbay/theme/tray_icon_template.h"
#include "tests/app/support/art_canvas.h"

namespace quillbay {
namespace {

// The frame starts at the origin and covers the canvas, so a size that is not square also tests
// how a drawing centres its box.
QImage paintInto(QSize size, const std::function<void(QPainter&, const QRectF&)>& draw) {
  return testing::paintedCanvas(
      size, [&](QPainter& painter) { draw(painter, QRectF(QPointF(0, 0), QSizeF(size))); });
}

// The smallest rectangle holding every pixel more opaque than the threshold.
QRect opaqueBounds(const QImage& image, int threshold = 64) {
  // Starts as a null rectangle. Uniting with it gives the other rectangle, so the first pixel
  // found sets the bounds, and an image without such pixels returns null. In a QRect bottom() and
  // right() are the last pixels inside.
  QRect bounds;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) > threshold) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

// The tile's side is the shorter side of the frame: 100 × 60 gives 60, starting at (100 - 60) / 2
// = 20. The corner radius is 0.225 of the side, so 60 gives 13.5.
TEST(AppIconArt, FitsASquareTileCentredInItsFrame) {
  struct Case {
    QRectF frame;
    QRectF tile;
    double corner;
  } cases[] = {
      {{0, 0, 100, 60}, {20, 0, 60, 60}, 13.5},
      {{10, 20, 40, 100}, {10, 50, 40, 40}, 9},
      {{0, 0, 1024, 1024}, {0, 0, 1024, 1024}, 230.4},
  };
  for (const auto& c : cases) {
    const QRectF tile = AppIconArt::tileRect(c.frame);
    EXPECT_EQ(tile, c.tile);
    EXPECT_DOUBLE_EQ(AppIconArt::cornerRadius(tile.width()), c.corner);
  }
}

// The tile covers x from 20 to 80. With a corner radius of 13.5 the middle of pixel (21, 1) is
// about 17 from the centre of the rounding, so it stays clear although it is inside the square.
TEST(AppIconArt, PaintsOnlyInsideTheTile) {
  for (bool fox : {true, false}) {
    SCOPED_TRACE(fox);
    const QImage image =
        paintInto({100, 60}, [fox](QPainter& p, const QRectF& f) { AppIconArt{fox}.paint(p, f); });
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(18, 30)), 0);   // left of the tile
    EXPECT_EQ(qAlpha(image.pixel(81, 30)), 0);   // right of it
    EXPECT_EQ(qAlpha(image.pixel(21, 1)), 0);    // cut off by the rounded corner
    EXPECT_EQ(qAlpha(image.pixel(50, 2)), 255);  // the tile itself is opaque
    EXPECT_EQ(qAlpha(image.pixel(22, 30)), 255);
  }
}

// The width is 0.75 · r but at least 0.8. A radius of 1 would give 0.75 and is raised, while 2
// gives 1.5 unchanged.
TEST(PipArt, EyeLineWidthHasAFloor) {
  struct Case {
    double r, width;
  } cases[] = {{1, 0.8}, {0.2, 0.8}, {2, 1.5}, {4.5, 3.375}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(PipArt::eyeLineWidth(c.r), c.width);
}

// Lift moves just the second control point and the end of the arm, by twice its value: 6 turns 126
// and 122 into 114 and 110. The shoulder end stays put. The numbers are compared exactly after
// parsing, so the text must keep every digit that matters.
TEST(PipArt, ArmFollowsTheConeLiftAndReadsBack) {
  struct Case {
    double lift;
    std::string path;
  } cases[] = {
      {0, "M134 112 C138 124 146 126 154 122"},
      {6, "M134 112 C138 124 146 114 154 110"},
      {0.1, "M134 112 C138 124 146 125.8 154 121.8"},
      {-2.5, "M134 112 C138 124 146 131 154 127"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SittingPip::armPath(c.lift), c.path);
    auto commands = PipArt::parseCommands(SittingPip::armPath(c.lift));
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].numbers[3], 126 - 2 * c.lift);
    EXPECT_EQ(commands[1].numbers[5], 122 - 2 * c.lift);
  }
}

TEST(PipDrawings, FitTheirBoxAndLeaveTheRestTransparent) {
  // The face's nose lies at box point (50, 62.5); a 300 × 100 frame centres the box.
  const QImage face =
      paintInto({300, 100}, [](QPainter& p, const QRectF& f) { PipFace{}.paint(p, f); });
  // The box spans x from 100 to 199 here, so the nose is at 100 + 50 = 150, and pixel 99 is the
  // last one left of the box.
  EXPECT_EQ(face.pixelColor(150, 62).name(), "#1c1714");
  EXPECT_EQ(qAlpha(face.pixel(0, 50)), 0);
  EXPECT_EQ(qAlpha(face.pixel(99, 50)), 0);
  EXPECT_EQ(qAlpha(face.pixel(299, 99)), 0);
  const QImage cone =
      paintInto({100, 100}, [](QPainter& p, const QRectF& f) { PineconeMark{}.paint(p, f); });
  const QRect bounds = opaqueBounds(cone);
  // 60 % of the box wide, its body ending at 94: slightly below the middle.
  EXPECT_NEAR(bounds.width(), 60, 2);
  // The body ends at 94, so the last pixel inside is 93.
  EXPECT_NEAR(bounds.bottom(), 93, 1.5);
}

TEST(PipDrawings, SquashAndBreathingScaleAboutTheirPoints) {
  auto boundsOf = [](auto art) {
    return opaqueBounds(
        paintInto({400, 400}, [&art](QPainter& p, const QRectF& f) { art.paint(p, f); }));
  };
  SittingPip upright;
  SittingPip squashed;
  squashed.squash = -0.6;
  const QRect a = boundsOf(upright), b = boundsOf(squashed);
  // Negative squash stretches: the height grows by 1.06 and the width shrinks by the same factor.
  // The cast keeps the division from being cut to a whole number.
  EXPECT_NEAR(double(b.width()) / a.width(), 1 / 1.06, 0.01);
  EXPECT_NEAR(double(b.height()) / a.height(), 1.06, 0.01);

  CurledPip resting, breathing;
  breathing.breathe = 1;
  const QRect c = boundsOf(resting), d = boundsOf(breathing);
  EXPECT_NEAR(double(d.width()) / c.width(), 1.015, 0.006);
  EXPECT_NEAR(double(d.height()) / c.height(), 1.015, 0.006);
}

TEST(PipDrawings, ConeLiftRaisesTheHeldCone) {
  // What the cone and paws add to the picture, found as the pixels that change when they
  // are shown; at 400 × 400 a box unit is 4 pixels.
  auto coneArea = [](double lift) {
    // Both foxes get the same lift, so body and arm cancel out in the comparison and just the cone
    // and paws remain.
    SittingPip with, without;
    with.coneLift = without.coneLift = lift;
    without.showsCone = false;
    auto paint = [](const SittingPip& pip) {
      return paintInto({400, 400}, [&pip](QPainter& p, const QRectF& f) { pip.paint(p, f); });
    };
    const QImage a = paint(with), b = paint(without);
    QRect changed;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        if (a.pixel(x, y) != b.pixel(x, y)) changed |= QRect(x, y, 1, 1);
      }
    }
    return changed;
  };
  // The arm's path is in half box units, so a lift of 6 moves it 12 there, which is 6 box units or
  // 24 pixels, and the cone must rise by as much. Unchanged left and right edges show that it goes
  // straight up.
  const QRect rest = coneArea(0), lifted = coneArea(6);
  ASSERT_FALSE(rest.isEmpty());
  EXPECT_NEAR(lifted.top(), rest.top() - 24, 1);
  EXPECT_NEAR(lifted.bottom(), rest.bottom() - 24, 1);
  EXPECT_NEAR(lifted.left(), rest.left(), 1);
  EXPECT_NEAR(lifted.right(), rest.right(), 1);
}

TEST(TrayIconTemplate, IsAOneColourTemplateOfTheCurledFox) {
  const QImage& icon = trayIconTemplate();
  EXPECT_EQ(icon.size(), QSize(36, 36));
  EXPECT_EQ(icon.devicePixelRatio(), 2);
  int covered = 0;
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) {
      const QRgb p = icon.pixel(x, y);
      // The template's shape is carried by alpha alone and every pixel's colour is black, so that
      // tinting can replace the colour.
      EXPECT_EQ(p & 0x00ffffff, 0u) << x << "," << y;
      if (qAlpha(p) > 0) ++covered;
    }
  }
  EXPECT_GT(covered, 100);
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);

  const QImage white = tintedTemplate(icon, Qt::white);
  EXPECT_EQ(white.devicePixelRatio(), 2);
  for (int y = 0; y < icon.height(); ++y) {
    for (int x = 0; x < icon.width(); ++x) {
      const QColor c = white.pixelColor(x, y);
      EXPECT_EQ(c.alpha(), qAlpha(icon.pixel(x, y)));
      // A fully transparent pixel shows no colour, and premultiplied formats cannot keep one, so
      // just its alpha is compared.
      if (c.alpha() > 0) {
        EXPECT_EQ(c.rgb() & 0x00ffffff, 0x00ffffffu);
      }
    }
  }
}

}  // namespace
}  // namespace quillbay
