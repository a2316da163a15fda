// The fox: poses as functions of mood and time, the landing effect, the orbit, and the
// painted drawings probed pixel by pixel.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "Quillbay/theme/art_paint.h"
#include "Quillbay/theme/fox_drawings.h"
#include "Quillbay/theme/fox_mascot.h"
#include "Quillbay/theme/particle_sphere.h"
#include "tests/app/support/art_canvas.h"

namespace quillbay {
namespace {

using Mood = FoxMascot::Mood;

using testing::clearCanvas;
using testing::kFoxInk;

// Hands the drawing a frame that fills the whole canvas, so canvas pixels and frame coordinates
// are the same. The probes below rely on this, and a frame of another shape than the drawing shows
// how it is centred.
template <typename Drawing>
QImage render(const Drawing& drawing, int width, int height) {
  return testing::paintedCanvas(QSize(width, height), [&](QPainter& painter) {
    drawing.paint(painter, QRectF(0, 0, width, height));
  });
}

// Only the asleep pose holds a CurledFox. std::get throws std::bad_variant_access if the pose ever
// holds another drawing, so a wrong pose fails the test instead of being read as something else.
CurledFox curled(double t) {
  return std::get<CurledFox>(FoxMascot::pose(Mood::asleep, t, 100).drawing);
}
// For the moods drawn standing; asking for asleep would make std::get throw. The size of 100
// matches the one curled() uses.
StandingFox standing(Mood mood, double t) {
  return std::get<StandingFox>(FoxMascot::pose(mood, t, 100).drawing);
}

// The peek runs from 7 s up to, but not including, 7.9 s of each 11 s cycle. The later rows check
// the wrap: 18.2 falls at 7.2 in the second cycle and is open, 17.9 falls at 6.9 and 19 at 8, both
// closed.
TEST(FoxMascotTest, AsleepEyesOpenOnlyForAPeekEveryElevenSeconds) {
  struct Case {
    double t;
    bool closed;
  };
  for (auto [t, closed] :
       {Case{0, true}, Case{6.99, true}, Case{7, false}, Case{7.5, false}, Case{7.89, false},
        Case{7.9, true}, Case{17.9, true}, Case{18.2, false}, Case{19, true}}) {
    EXPECT_EQ(curled(t).eyesClosed, closed) << "t = " << t;
  }
}

// The flick rises from 0 to 8 at 0.3 s and is back at exactly 0 by 0.6 s, then rests until the
// next cycle. 7.3 s is 0.3 s into the second cycle, so it must give the same 8. Breathing runs on
// its own rate of 1.3 radians per second, so t = 2 gives sin(2.6).
TEST(FoxMascotTest, AsleepBreathesAndFlicksItsTailInTheFirstPartOfEverySevenSeconds) {
  EXPECT_DOUBLE_EQ(curled(0).tailFlick, 0);
  EXPECT_NEAR(curled(0.3).tailFlick, 8, 1e-9);
  EXPECT_NEAR(curled(7.3).tailFlick, 8, 1e-9);
  EXPECT_DOUBLE_EQ(curled(0.6).tailFlick, 0);
  EXPECT_DOUBLE_EQ(curled(3).tailFlick, 0);
  EXPECT_NEAR(curled(2).breathe, std::sin(2.6), 1e-12);
}

// The blink ends between 0.13 and 0.14 s into each 3.9 s cycle. In the second cycle 4.0 lies 0.1 s
// in and still blinks, while 4.05 lies 0.15 s in and does not. A cycle starts with the eyes shut,
// so t = 0 is a blink.
TEST(FoxMascotTest, IdleBlinksForAFractionOfASecondEveryThreePointNineSeconds) {
  struct Case {
    double t;
    bool blink;
  };
  for (auto [t, blink] : {Case{0, true}, Case{0.13, true}, Case{0.14, false}, Case{2, false},
                          Case{3.9, true}, Case{4.0, true}, Case{4.05, false}}) {
    EXPECT_EQ(standing(Mood::idle, t).blink, blink) << "t = " << t;
  }
}

TEST(FoxMascotTest, PosesOfEachMood) {
  // At t = 1 the arguments of the sines are the rates themselves: the idle tail swings up to 6 at
  // 1.4 radians per second and the head up to 3 at 0.5.
  StandingFox idle = standing(Mood::idle, 1);
  EXPECT_FALSE(idle.run.has_value());
  EXPECT_NEAR(idle.wag, 6 * std::sin(1.4), 1e-12);
  EXPECT_NEAR(idle.headTilt, 3 * std::sin(0.5), 1e-12);
  EXPECT_FALSE(idle.happy);

  StandingFox running = standing(Mood::running, 1);
  // Has to stop the test here, since the next line dereferences the optional. A standing mood
  // leaves run empty, which is how the drawing tells standing from running.
  ASSERT_TRUE(running.run.has_value());
  EXPECT_NEAR(*running.run, 0.8, 1e-12);
  EXPECT_NEAR(running.wag, 5 * std::sin(7.0), 1e-12);
  EXPECT_FALSE(running.blink);
  EXPECT_DOUBLE_EQ(running.headTilt, 0);

  // The whole pose is kept here, because the lift belongs to the pose and not to the drawing. The
  // absolute value makes each half wave a hop upwards: at 0.3 s the lift is 8 · |sin 1.2|, about
  // 7.46, and it never goes below the ground.
  auto happy = FoxMascot::pose(Mood::happy, 0.3, 100);
  const auto& fox = std::get<StandingFox>(happy.drawing);
  EXPECT_TRUE(fox.happy);
  EXPECT_FALSE(fox.run.has_value());
  EXPECT_NEAR(fox.wag, 16 * std::sin(2.7), 1e-12);
  EXPECT_NEAR(fox.headTilt, 3 * std::sin(0.6) - 6, 1e-12);
  EXPECT_NEAR(happy.lift, 8 * std::abs(std::sin(1.2)), 1e-12);
  EXPECT_DOUBLE_EQ(FoxMascot::pose(Mood::idle, 0.3, 100).lift, 0);
}

// A curled fox fills a square, while a standing one is a fifth less tall. Each mood's name must
// parse back to the same mood, and parsing is case sensitive: "Asleep" gives nothing.
TEST(FoxMascotTest, FrameSizeRateAndPauses) {
  EXPECT_EQ(FoxMascot::frameSize(Mood::asleep, 100), QSizeF(100, 100));
  EXPECT_EQ(FoxMascot::frameSize(Mood::idle, 100), QSizeF(100, 80));
  EXPECT_DOUBLE_EQ(FoxMascot::frameInterval(Mood::running), 1.0 / 60);
  EXPECT_DOUBLE_EQ(FoxMascot::frameInterval(Mood::asleep), 1.0 / 15);
  for (auto mood : {Mood::asleep, Mood::idle, Mood::running, Mood::happy}) {
    EXPECT_EQ(parseFoxMood(toString(mood)), mood);
  }
  EXPECT_FALSE(parseFoxMood("Asleep").has_value());
}

// A fox draws only while that changes what is seen: with the user away or the window
// covered every mood rests, the running one included; reduce motion stills all but work.
TEST(FoxMascotTest, PausesWhileNothingItShowsIsSeen) {
  // The flags stand in the order pauses() takes them, with the expected answer last, so each row
  // of cases reads as a call and its result.
  struct Case {
    Mood mood;
    bool reduceMotion, idleStill, windowOccluded;
    bool pauses;
  };
  const Case cases[] = {
      {Mood::asleep, false, false, false, false}, {Mood::running, false, false, false, false},
      {Mood::idle, true, false, false, true},     {Mood::happy, true, false, false, true},
      {Mood::running, true, false, false, false}, {Mood::asleep, false, true, false, true},
      {Mood::running, false, true, false, true},  {Mood::happy, false, false, true, true},
      {Mood::running, false, false, true, true},  {Mood::running, true, true, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FoxMascot::pauses(c.mood, c.reduceMotion, c.idleStill, c.windowOccluded), c.pauses)
        << toString(c.mood).toStdString() << " " << c.reduceMotion << c.idleStill
        << c.windowOccluded;
  }
}

// Scale and offset are straight lines through the phase and are not clamped, so a spring that
// overshoots carries through to the shape. At 1.1 the width is 1.18 - 0.18 · 1.1 = 0.982 and the
// offset -26 · (1 - 1.1) = 2.6, a small squeeze past rest. Opacity rises faster, already 0.5 at
// phase 0.2, and stops at 1.
TEST(LandModifierTest, Phases) {
  struct Case {
    double phase, scaleX, scaleY, offsetY, opacity;
  };
  for (auto c : {Case{0, 1.18, 0.78, -26, 0}, Case{0.2, 1.144, 0.824, -20.8, 0.5},
                 Case{1, 1, 1, 0, 1}, Case{1.1, 0.982, 1.022, 2.6, 1}}) {
    LandModifier land{c.phase};
    EXPECT_NEAR(land.scaleX(), c.scaleX, 1e-12) << c.phase;
    EXPECT_NEAR(land.scaleY(), c.scaleY, 1e-12) << c.phase;
    EXPECT_NEAR(land.offsetY(), c.offsetY, 1e-12) << c.phase;
    EXPECT_NEAR(land.opacity(), c.opacity, 1e-12) << c.phase;
  }
}

// The second argument is the damping: 0.6 swings past the target and 1.0 does not. A standard
// spring damped at 0.6 overshoots by about 9.5 %, well over the 5 % asked for here. Sampling every
// 0.01 s up to 1.99 s is fine enough to catch that peak.
TEST(LandModifierTest, TheFoxSpringOvershootsAndSettles) {
  EXPECT_DOUBLE_EQ(springValue(0.55, 0.6, 0), 0);
  double peak = 0;
  for (int i = 1; i < 200; ++i) peak = std::max(peak, springValue(0.55, 0.6, i * 0.01));
  EXPECT_GT(peak, 1.05);
  EXPECT_NEAR(springValue(0.55, 0.6, 3), 1, 1e-3);
  // Critically damped springs never pass their target.
  for (int i = 1; i < 200; ++i) EXPECT_LE(springValue(0.5, 1.0, i * 0.01), 1.0);
}

// A lap without progress takes 6 s, so t = 3 is position 0.5. The angle is position · 360 - 90,
// with -90 at the top, and the fox turns by angle + 90, here 180. The trail starts 0.22 behind the
// fox but not before 0, giving 0.28 to 0.5. Its end is held at 0.001 or more, so at t = 0 the arc
// is not quite empty.
TEST(FoxOrbitTest, Frames) {
  struct Case {
    Mood mood;
    std::optional<double> progress;
    double t;
    FoxOrbit::Frame expected;
  };
  const double r = 100;
  for (const auto& c : {
           // Circling: the trail grows from nothing at the top to 0.22 of a lap.
           Case{Mood::running, std::nullopt, 0, {0, -90, true, 0, 0.001, r + 28, 0}},
           Case{Mood::running, std::nullopt, 3, {0.5, 90, true, 0.28, 0.5, r + 28, 180}},
           // With a measure of progress the arc grows from the top to the fox.
           Case{Mood::running, 0.5, 9, {0.5, 90, true, 0, 0.5, r + 28, 180}},
           Case{Mood::running, 0.75, 0, {0.75, 180, true, 0, 0.75, r + 28, 270}},
           // Any other mood: no track, the fox at the top.
           Case{Mood::idle, 0.5, 3, {0.5, -90, false, 0, 0.5, r + 28, 0}},
           Case{Mood::asleep, std::nullopt, 0, {0, -90, false, 0, 0.001, r + 30, 0}},
       }) {
    FoxOrbit orbit{c.mood, c.progress, r};
    FoxOrbit::Frame frame = orbit.frame(c.t);
    EXPECT_NEAR(frame.position, c.expected.position, 1e-12) << c.t;
    EXPECT_NEAR(frame.angle, c.expected.angle, 1e-9) << c.t;
    EXPECT_EQ(frame.showsTrack, c.expected.showsTrack) << c.t;
    EXPECT_NEAR(frame.trimFrom, c.expected.trimFrom, 1e-12) << c.t;
    EXPECT_NEAR(frame.trimTo, c.expected.trimTo, 1e-12) << c.t;
    EXPECT_DOUBLE_EQ(frame.foxLift, c.expected.foxLift) << c.t;
    EXPECT_NEAR(frame.foxRotation, c.expected.foxRotation, 1e-9) << c.t;
    // Only the running mood moves the fox round the track, so every other mood lets the orbit's
    // clock rest, even when a progress is given.
    EXPECT_EQ(orbit.pauses(), c.mood != Mood::running);
  }
}

// Legs 0 and 2 are the hind pair and swing against each other, -0.6 and 0.6 at a quarter stride.
// Legs 1 and 3 are at their resting angles at that moment, so a mix-up of leg indexes or signs
// shows in the numbers. Without a run the legs keep a splay of 0.05 to either side.
TEST(StandingFoxTest, GaitAtAQuarterStride) {
  FoxGait still = FoxGait::forRun(std::nullopt);
  EXPECT_DOUBLE_EQ(still.stride, 0);
  EXPECT_DOUBLE_EQ(still.bob, 0);
  EXPECT_NEAR(foxLegAngle(still, 0), 0.05, 1e-12);
  EXPECT_NEAR(foxLegAngle(still, 1), -0.05, 1e-12);
  EXPECT_NEAR(foxLegAngle(still, 2), -0.05, 1e-12);
  EXPECT_NEAR(foxLegAngle(still, 3), 0.05, 1e-12);

  FoxGait quarter = FoxGait::forRun(0.25);
  EXPECT_NEAR(quarter.stride, 2.5, 1e-12);
  EXPECT_NEAR(quarter.bob, 0, 1e-12);
  EXPECT_NEAR(foxLegAngle(quarter, 0), -0.6, 1e-12);  // far hind
  EXPECT_NEAR(foxLegAngle(quarter, 1), -0.05, 1e-12);
  EXPECT_NEAR(foxLegAngle(quarter, 2), 0.6, 1e-12);  // near hind
  EXPECT_NEAR(foxLegAngle(quarter, 3), 0.05, 1e-12);
}

// Where each drawing's nose lies in a frame, from the drawing's own geometry.
TEST(FoxDrawingsTest, NosesAreInkAndCornersTransparent) {
  // Worked through for the 200 pixel frame: the ring radius is 66 and the head unit 30, so the
  // head centre is near (130.4, 157.1). The nose lies 23.85 below it, and turning that by -28
  // degrees adds about (11.2, 21.1). The probe therefore lands on pixel (142, 178).
  const double rot = -28 * std::numbers::pi / 180;
  const double m = 200, ring = 0.33 * m, unit = 0.15 * m;
  const double headX = 100 + 0.98 * ring * std::cos(62 * std::numbers::pi / 180);
  const double headY = 100 + 0.98 * ring * std::sin(62 * std::numbers::pi / 180);
  // The nose centre sits 0.795 head units below the head centre, turned with the head.
  const QPointF curledNose(headX - 0.795 * unit * std::sin(rot),
                           headY + 0.795 * unit * std::cos(rot));
  struct Case {
    const char* name;
    QImage image;
    QPointF nose;
  };
  // The face probe is (106.72, 178.78), pixel (107, 179). In the 300 wide frames the drawing keeps
  // its size and is centred, which moves every x by (300 - 200) / 2 = 50. The standing fox is
  // described in a 100 × 80 box, hence the factor of 2 at 200 × 160.
  const Case cases[] = {
      // Right of centre, clear of the shine.
      {"face", render(FoxFace{}, 200, 200), {100 + 0.08 * 84, 112 + 0.795 * 84}},
      {"face in a wide frame",
       render(FoxFace{true, false}, 300, 200),
       {150 + 0.08 * 84, 112 + 0.795 * 84}},
      {"curled", render(CurledFox{0, 0, true}, 200, 200), curledNose},
      {"standing", render(StandingFox{}, 200, 160), {97 * 2, 29.7 * 2}},
      {"standing letterboxed", render(StandingFox{}, 300, 160), {50 + 97 * 2, 29.7 * 2}},
  };
  for (const auto& c : cases) {
    QPoint nose = c.nose.toPoint();
    EXPECT_EQ(c.image.pixel(nose), kFoxInk) << c.name << " at " << nose.x() << "," << nose.y();
    const int w = c.image.width() - 1, h = c.image.height() - 1;
    for (QPoint corner : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)}) {
      EXPECT_EQ(qAlpha(c.image.pixel(corner)), 0) << c.name;
    }
  }
}

// The unequal pair shows that closing the eyes does change the picture of a face that is not
// happy. Without it the first comparison would also pass if that flag were ignored.
TEST(FoxDrawingsTest, HappyEyesWinOverClosedOrBlinkingOnes) {
  EXPECT_EQ(render(FoxFace{true, true}, 120, 120), render(FoxFace{false, true}, 120, 120));
  EXPECT_NE(render(FoxFace{true, false}, 120, 120), render(FoxFace{false, false}, 120, 120));
  StandingFox both;
  both.happy = true;
  both.blink = true;
  StandingFox happy;
  happy.happy = true;
  EXPECT_EQ(render(both, 100, 80), render(happy, 100, 80));
}

TEST(FoxDrawingsTest, CurledFoxBreathesAndItsTrayIconStillHasShape) {
  // A larger ring reaches further out along the middle row.
  auto widthOf = [](const QImage& image) {
    // Measures from the first to the last clearly opaque pixel, so the ring's hole between them
    // does not matter. A row with no such pixel gives 0, since both ends stay at -1.
    int y = image.height() / 2, first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) > 128) {
        if (first < 0) first = x;
        last = x;
      }
    }
    return last - first;
  };
  EXPECT_GT(widthOf(render(CurledFox{1, 0, true}, 400, 400)),
            widthOf(render(CurledFox{0, 0, true}, 400, 400)));

  // At a device pixel ratio of 2 the 36 × 36 pixels are 18 × 18 units to the painter, so the
  // drawing below fills the icon. The probes after it use real pixels, where (18, 18) is the
  // centre.
  QImage icon = clearCanvas(QSize(36, 36));
  icon.setDevicePixelRatio(2);
  {
    // The block ends the painter before the pixels are read.
    QPainter painter(&icon);
    CurledFox{0, 0, true}.paint(painter, QRectF(0, 0, 18, 18));
  }
  int opaque = 0;
  for (int y = 0; y < 36; ++y) {
    for (int x = 0; x < 36; ++x) opaque += qAlpha(icon.pixel(x, y)) > 200;
  }
  EXPECT_GT(opaque, 200);
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(icon.pixel(18, 18)), 0);  // the ring's hole
}

// One opaque pixel in the middle shows the reach directly: with a radius of 3 some ink must arrive
// 3 pixels away and none at the corner. The left and right sides may differ by 1 at most, which
// leaves room for rounding.
TEST(FoxDrawingsTest, BoxBlurSpreadsAndKeepsTheAmountOfInk) {
  QImage image = clearCanvas(QSize(41, 41));
  image.setPixel(20, 20, qRgba(255, 255, 255, 255));
  art::boxBlur(image, 3);
  EXPECT_LT(qAlpha(image.pixel(20, 20)), 255);
  EXPECT_GT(qAlpha(image.pixel(23, 20)), 0);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_LT(std::abs(qAlpha(image.pixel(17, 20)) - qAlpha(image.pixel(23, 20))), 2);
}

// Every mood of the fox, the face and the sphere's modes on one sheet, to be looked at.
TEST(FoxGalleryTest, WritesTheGallery) {
  // Three rows of four cells, 880 × 660 pixels: moods, then faces and curled foxes, then sphere
  // modes. The test checks just that the sheet can be written.
  const int cell = 220;
  QImage sheet(cell * 4, cell * 3, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(QColor(18, 24, 23));
  QPainter painter(&sheet);
  int column = 0;
  // The times are picked to show something: at 7.3 s the sleeping fox peeks and flicks its tail at
  // once.
  for (auto [mood, t] : {std::pair{Mood::asleep, 7.3}, std::pair{Mood::idle, 1.0},
                         std::pair{Mood::running, 0.14}, std::pair{Mood::happy, 0.4}}) {
    QSizeF size = FoxMascot::frameSize(mood, 180);
    // Frames are aligned at the bottom, so lower ones stand on the same line as the square one. A
    // frame 144 high starts at 20 + 36 = 56 and ends at 200, like one 180 high.
    QRectF frame(column * cell + 20, 20 + (180 - size.height()), size.width(), size.height());
    FoxMascot::paintPose(painter, frame, FoxMascot::pose(mood, t, 180));
    ++column;
  }
  FoxFace{}.paint(painter, QRectF(20, cell + 20, 180, 180));
  FoxFace{true, false}.paint(painter, QRectF(cell + 20, cell + 20, 180, 180));
  FoxFace{false, true}.paint(painter, QRectF(2 * cell + 20, cell + 20, 180, 180));
  CurledFox{0, 0, true}.paint(painter, QRectF(3 * cell + 20, cell + 20, 18, 18));
  CurledFox{0, 8, false}.paint(painter, QRectF(3 * cell + 50, cell + 20, 160, 160));
  column = 0;
  for (ParticleSphere::Mode mode : {ParticleSphere::Mode{ParticleSphere::Idle{}},
                                    ParticleSphere::Mode{ParticleSphere::Scanning{}},
                                    ParticleSphere::Mode{ParticleSphere::Cleaning{0.5}},
                                    ParticleSphere::Mode{ParticleSphere::Done{}}}) {
    ParticleSphere sphere{0.35, mode, 760, {}, {}};
    sphere.generate();
    // The sphere is given a size but no position, so the painter is moved to the cell instead.
    // Without the restore the moves would add up and push later spheres out of their cells.
    painter.save();
    painter.translate(column * cell, 2 * cell);
    sphere.render(painter, QSizeF(cell, cell), 2.0);
    painter.restore();
    ++column;
  }
  // The painter would otherwise stay active on the sheet until the end of the test, past the point
  // where it is saved.
  painter.end();
  QDir shots(QCoreApplication::applicationDirPath() + "/../shots");
  // Creates the folder and also succeeds if it is already there. Saving does not create folders
  // itself, so there is no point in going on without it.
  ASSERT_TRUE(shots.mkpath("."));
  EXPECT_TRUE(sheet.save(shots.filePath("fox-gallery.png")));
}

}  // namespace
}  // namespace quillbay
