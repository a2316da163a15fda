// The particle sphere: seeded dots on a Fibonacci sphere, rates and pauses per mode, and
// painted frames probed pixel by pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "Quillbay/theme/palette.h"
#include "Quillbay/theme/particle_sphere.h"
#include "tests/app/support/art_canvas.h"

namespace quillbay {
namespace {

using Sphere = ParticleSphere;

Sphere made(int count, double freeFraction = 0.3, Sphere::Mode mode = Sphere::Idle{}) {
  Sphere sphere{freeFraction, mode, count, {}, {}};
  sphere.generate();
  return sphere;
}

QImage render(const Sphere& sphere, double t, int side = 200) {
  return testing::paintedCanvas(
      QSize(side, side), [&](QPainter& painter) { sphere.render(painter, QSizeF(side, side), t); });
}

int maxAlpha(const QImage& image) {
  int most = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) most = std::max(most, qAlpha(image.pixel(x, y)));
  }
  return most;
}

TEST(ParticleSphereTest, SeedsAreTheSameAtEveryLaunch) {
  Sphere first = made(760), second = made(760);
  ASSERT_EQ(first.seeds.size(), 760u);
  EXPECT_EQ(first.seeds, second.seeds);
  EXPECT_EQ(first.points, second.points);
  // SplitMix64 from the state 7.
  EXPECT_DOUBLE_EQ(first.seeds[0], 0.3898297483912715);
  EXPECT_DOUBLE_EQ(first.seeds[1], 0.01678829452815611);
  EXPECT_DOUBLE_EQ(first.seeds[2], 0.9007606806068834);
  for (double seed : first.seeds) {
    EXPECT_GE(seed, 0);
    EXPECT_LT(seed, 1);
  }
}

TEST(ParticleSphereTest, PointsRunFromPoleToPoleOnTheUnitSphere) {
  struct Case {
    int count;
    std::size_t points;
  };
  for (auto [count, expected] : {Case{0, 0}, Case{-3, 0}, Case{1, 1}, Case{2, 2}, Case{760, 760}}) {
    Sphere sphere = made(count);
    ASSERT_EQ(sphere.points.size(), expected) << count;
    ASSERT_EQ(sphere.seeds.size(), expected) << count;
    if (expected == 0) continue;
    // The first dot, and a lone dot, sits on the top pole.
    EXPECT_NEAR(sphere.points.front()[0], 0, 1e-12);
    EXPECT_NEAR(sphere.points.front()[1], 1, 1e-12);
    EXPECT_NEAR(sphere.points.front()[2], 0, 1e-12);
    if (expected > 1) {
      EXPECT_NEAR(sphere.points.back()[1], -1, 1e-12);
    }
    for (const auto& p : sphere.points) {
      EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1, 1e-9);
    }
  }
}

TEST(ParticleSphereTest, RatesAndPausesPerMode) {
  struct Case {
    Sphere::Mode mode;
    double spin;
    double interval;
    bool pausesForReduceMotion;
  };
  for (const auto& c :
       {Case{Sphere::Idle{}, 0.1, 0.05, true}, Case{Sphere::Scanning{}, 0.42, 1.0 / 60, false},
        Case{Sphere::Done{}, 0.16, 1.0 / 60, false},
        Case{Sphere::Cleaning{0.4}, 0.24, 1.0 / 60, false}}) {
    EXPECT_DOUBLE_EQ(Sphere::spinRate(c.mode), c.spin);
    EXPECT_DOUBLE_EQ(Sphere::frameInterval(c.mode), c.interval);
    EXPECT_EQ(Sphere::pauses(c.mode, true, false, false), c.pausesForReduceMotion);
    // Nobody looks (the user away, the window covered): every mode stops drawing, the
    // globe after a scan included.
    EXPECT_TRUE(Sphere::pauses(c.mode, false, true, false));
    EXPECT_TRUE(Sphere::pauses(c.mode, false, false, true));
    EXPECT_FALSE(Sphere::pauses(c.mode, false, false, false));
  }
  EXPECT_EQ(Sphere::Mode(Sphere::Cleaning{0.5}), Sphere::Mode(Sphere::Cleaning{0.5}));
  EXPECT_NE(Sphere::Mode(Sphere::Cleaning{0.5}), Sphere::Mode(Sphere::Cleaning{0.6}));
}

TEST(ParticleSphereTest, NoDotsDrawNothingNotEvenTheWireframe) {
  EXPECT_EQ(maxAlpha(render(made(0), 1.5)), 0);
  Sphere unmade{0.3, Sphere::Idle{}, 760, {}, {}};
  EXPECT_EQ(maxAlpha(render(unmade, 1.5)), 0);
}

TEST(ParticleSphereTest, ALoneFreeDotShinesAtTheTopPole) {
  // At t = 0 the globe is turned by nothing and tilted by 0.38 rad.
  const double tilt = 0.38, radius = 0.36 * 200;
  const double depth = std::sin(tilt), k = 3.2 / (3.2 - depth);
  const int y = static_cast<int>(std::lround(100 - std::cos(tilt) * k * radius));
  QImage image = render(made(1, 1.0), 0);
  QRgb dot = image.pixel(100, y);
  EXPECT_GT(qAlpha(dot), 60);
  EXPECT_GT(qGreen(dot), qRed(dot));  // the accent colour, not paper
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(image.pixel(100, 195)), 0);  // below the globe
}

TEST(ParticleSphereTest, ModesOnTheFirstFrame) {
  // Nothing has turned at t = 0, so a clean that has not begun looks idle.
  EXPECT_EQ(render(made(760, 0.3, Sphere::Cleaning{0}), 0), render(made(760, 0.3), 0));
  // The sweep band brightens the equator while scanning.
  EXPECT_NE(render(made(760, 0.3, Sphere::Scanning{}), 0), render(made(760, 0.3), 0));
  // Right after a clean no used-space dot is left: with no free space only the faint
  // wireframe remains (its lines overlap at the poles).
  EXPECT_LT(maxAlpha(render(made(760, 0, Sphere::Done{}), 0)), 70);
  EXPECT_GT(maxAlpha(render(made(760, 0, Sphere::Idle{}), 0)), 100);
  // Halfway through a clean some used-space dots are gone but not all.
  int idle = maxAlpha(render(made(760, 0, Sphere::Idle{}), 0));
  int cleaning = maxAlpha(render(made(760, 0, Sphere::Cleaning{0.5}), 0));
  EXPECT_GT(cleaning, 70);
  EXPECT_LE(cleaning, idle);
}

TEST(ParticleSphereTest, EveryFrameStaysInsideItsCanvas) {
  QImage image = testing::clearCanvas(QSize(300, 300));
  {
    QPainter painter(&image);
    painter.translate(100, 100);
    for (double progress : {0.3, 0.6, 0.8, 0.95}) {
      made(760, 0.2, Sphere::Cleaning{progress}).render(painter, QSizeF(100, 100), 4.0);
    }
  }
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 300; ++x) {
      if (x >= 100 && x < 200 && y >= 100 && y < 200) continue;
      ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace quillbay
