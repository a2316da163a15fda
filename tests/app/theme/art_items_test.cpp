// The painted art items: their clocks on a manual scheduler (pauses, reduced motion,
// frozen time, springs) and what they paint.
#include "Quillbay/theme/art_items.h"

#include <gtest/gtest.h>

#include <functional>

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QTest>

#include "Quillbay/theme/accessibility.h"
#include "Quillbay/theme/animation_clock.h"
#include "tests/app/support/art_canvas.h"
#include "tests/app/support/manual_scheduler.h"

namespace quillbay {
namespace {

using testing::ManualScheduler;

using testing::kFoxInk;

// A shown window: the animated items draw frames only while they can be seen.
struct Stage {
  QQuickWindow window;
  Stage() {
    window.resize(200, 200);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void place(QQuickItem& item) { item.setParentItem(window.contentItem()); }
};

QImage paintItem(QQuickPaintedItem& item) {
  return testing::paintedCanvas(item.size().toSize(),
                                [&](QPainter& painter) { item.paint(&painter); });
}

TEST(ArtItemsTest, FoxClockRunsHoldsAndResumes) {
  ManualScheduler scheduler;
  Stage stage;
  FoxMascotItem fox;
  stage.place(fox);
  fox.setReduceMotion(false);
  fox.setFrozenTime(-1);
  scheduler.advance(1.0);
  EXPECT_NEAR(fox.time(), 1.0, 1.0 / 15 + 1e-9);
  fox.setPaused(true);  // idle user: a resting fox keeps its last frame
  double held = fox.time();
  scheduler.advance(5);
  EXPECT_DOUBLE_EQ(fox.time(), held);
  EXPECT_FALSE(fox.ticking());
  fox.setMood("running");  // nobody looks: work rests too, once the landing has played
  scheduler.advance(2);
  EXPECT_DOUBLE_EQ(fox.time(), held);
  EXPECT_FALSE(fox.ticking());
  fox.setPaused(false);
  fox.setReduceMotion(true);  // reduce motion still shows work running
  scheduler.advance(1);
  EXPECT_NEAR(fox.time(), 9.0, 1.0 / 60 + 1e-9);
  EXPECT_TRUE(fox.ticking());
}

// Frames run only while the item can be seen: off a window, in a hidden window or under a
// hidden parent the clock stops; seen again, it shows the time it is now and runs on.
TEST(ArtItemsTest, FramesOnlyWhileOnScreen) {
  struct Case {
    const char* where;
    std::function<void(Stage&, QQuickItem& parent, QQuickItem& item)> hide, show;
  };
  const Case cases[] = {
      {"off any window", [](Stage&, QQuickItem&, QQuickItem& item) { item.setParentItem(nullptr); },
       [](Stage&, QQuickItem& parent, QQuickItem& item) { item.setParentItem(&parent); }},
      {"hidden window", [](Stage& stage, QQuickItem&, QQuickItem&) { stage.window.hide(); },
       [](Stage& stage, QQuickItem&, QQuickItem&) {
         stage.window.show();
         EXPECT_TRUE(QTest::qWaitForWindowExposed(&stage.window));
       }},
      {"invisible parent", [](Stage&, QQuickItem& parent, QQuickItem&) { parent.setVisible(false); },
       [](Stage&, QQuickItem& parent, QQuickItem&) { parent.setVisible(true); }},
  };
  for (const auto& [where, hide, show] : cases) {
    ManualScheduler scheduler;
    Stage stage;
    QQuickItem parent;
    stage.place(parent);
    FoxMascotItem fox;
    fox.setReduceMotion(false);
    fox.setFrozenTime(-1);
    fox.setMood("running");
    EXPECT_FALSE(fox.ticking()) << where;  // not placed yet
    fox.setParentItem(&parent);
    EXPECT_TRUE(fox.onScreen()) << where;
    EXPECT_TRUE(fox.ticking()) << where;
    scheduler.advance(1);
    hide(stage, parent, fox);
    EXPECT_FALSE(fox.onScreen()) << where;
    EXPECT_FALSE(fox.ticking()) << where;
    const double held = fox.time();
    scheduler.advance(5);
    EXPECT_DOUBLE_EQ(fox.time(), held) << where;
    show(stage, parent, fox);
    EXPECT_TRUE(fox.ticking()) << where;
    EXPECT_NEAR(fox.time(), 6, 1e-9) << where;
    fox.setParentItem(nullptr);
  }
}

TEST(ArtItemsTest, ReducedMotionStillsRestNotWork) {
  struct Case {
    QString mode;
    bool moves;
  };
  for (const auto& [mode, moves] :
       {Case{"idle", false}, Case{"scanning", true}, Case{"cleaning", true}, Case{"done", true}}) {
    ManualScheduler scheduler;
    Stage stage;
    ParticleSphereItem sphere;
    stage.place(sphere);
    sphere.setFrozenTime(-1);
    sphere.setReduceMotion(true);
    sphere.setMode(mode);
    scheduler.advance(2);
    EXPECT_EQ(sphere.time() > 1.9, moves) << mode.toStdString();
    EXPECT_EQ(sphere.ticking(), moves) << mode.toStdString();
  }
}

TEST(ArtItemsTest, FrozenClockShowsItsTime) {
  ManualScheduler scheduler;
  FoxMascotItem fox;
  fox.setFrozenTime(7.2);
  fox.setMood("running");
  scheduler.advance(3);
  EXPECT_DOUBLE_EQ(fox.time(), 7.2);
  EXPECT_FALSE(fox.ticking());
}

TEST(ArtItemsTest, SwappingCurledAndStandingSpringsTheFrame) {
  ManualScheduler scheduler;
  Stage stage;
  FoxMascotItem fox;
  stage.place(fox);
  fox.setFrozenTime(-1);
  fox.setReduceMotion(false);
  fox.setFoxSize(100);
  fox.setMood("idle");
  scheduler.advance(2);
  EXPECT_DOUBLE_EQ(fox.frameHeight(), 80);
  fox.setMood("happy");  // standing to standing: no transition
  EXPECT_DOUBLE_EQ(fox.frameHeight(), 80);
  fox.setPaused(true);
  fox.setMood("asleep");
  EXPECT_DOUBLE_EQ(fox.frameHeight(), 80);
  EXPECT_TRUE(fox.ticking());  // the landing plays even while the clock rests
  double peak = 0;
  for (int i = 0; i < 60; ++i) {
    scheduler.advance(1.0 / 30);
    peak = std::max(peak, fox.frameHeight());
  }
  EXPECT_GT(peak, 100);
  EXPECT_NEAR(fox.frameHeight(), 100, 0.1);
  EXPECT_FALSE(fox.ticking());
}

TEST(ArtItemsTest, OrbitSpringsToANewProgress) {
  ManualScheduler scheduler;
  Stage stage;
  FoxOrbitItem orbit;
  stage.place(orbit);
  orbit.setFrozenTime(-1);
  orbit.setMood("running");
  orbit.setProgress(0.5);
  scheduler.advance(3);
  EXPECT_NEAR(orbit.foxRotation(), 180, 1e-6);
  orbit.setProgress(0.75);
  EXPECT_NEAR(orbit.foxRotation(), 180, 1e-6);
  scheduler.advance(0.1);
  EXPECT_GT(orbit.foxRotation(), 180);
  EXPECT_LT(orbit.foxRotation(), 270);
  scheduler.advance(2);
  EXPECT_NEAR(orbit.foxRotation(), 270, 0.1);
  EXPECT_DOUBLE_EQ(orbit.foxLift(), 100 + 28);

  orbit.setMood("idle");  // back to the top of the track, and the track fades
  scheduler.advance(3);
  EXPECT_NEAR(orbit.foxRotation(), 0, 0.1);
  EXPECT_NEAR(orbit.trackOpacity(), 0, 1e-3);
  EXPECT_FALSE(orbit.ticking());
}

TEST(ArtItemsTest, PaintedOnAFrozenClock) {
  ManualScheduler scheduler;
  // An idle fox of size 100 at t = 0: its 100 × 80 frame is centred in the padded item.
  FoxMascotItem fox;
  fox.setFrozenTime(0);
  fox.setMood("idle");
  fox.setFoxSize(100);
  const double pad = FoxMascotItem::padding(100);
  fox.setSize(QSizeF(100 + 2 * pad, 100 + 2 * pad));
  QImage image = paintItem(fox);
  const double left = pad, top = pad + 10;
  EXPECT_EQ(image.pixel(QPointF(left + 97, top + 29.7).toPoint()), kFoxInk);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);

  FoxFaceItem face;
  face.setSize(QSizeF(200, 200));
  EXPECT_EQ(paintItem(face).pixel(107, 179), kFoxInk);

  // A running orbit at t = 0 has a trail of nothing; at t = 3 the trail glows at the bottom.
  FoxOrbitItem orbit;
  orbit.setMood("running");
  orbit.setSize(QSizeF(200, 200));
  orbit.setFrozenTime(3);
  QImage track = paintItem(orbit);
  EXPECT_GT(qAlpha(track.pixel(100, 199)), 100);
  EXPECT_EQ(qAlpha(track.pixel(100, 0)), 0);
  EXPECT_EQ(qAlpha(track.pixel(100, 100)), 0);
}

TEST(ArtItemsTest, SphereItemMakesItsDotsOnceOnFirstPaint) {
  ManualScheduler scheduler;
  ParticleSphereItem sphere;
  sphere.setFrozenTime(0);
  sphere.setSize(QSizeF(120, 120));
  sphere.setCount(10);
  EXPECT_TRUE(sphere.sphere().points.empty());
  paintItem(sphere);
  EXPECT_EQ(sphere.sphere().points.size(), 10u);
  sphere.setCount(760);
  paintItem(sphere);
  EXPECT_EQ(sphere.sphere().points.size(), 10u);
}

}  // namespace
}  // namespace quillbay

namespace quillbay {
namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) { qputenv(name, value); }
  ~ScopedEnv() { qunsetenv(name_); }

 private:
  const char* name_;
};

TEST(ArtItemsTest, ReduceMotionFromTheEnvironmentHoldsRestingArtStill) {
  ScopedEnv reduce("QUILLBAY_REDUCE_MOTION", "1");
  Accessibility::shared().readEnvironment();
  testing::ManualScheduler scheduler;
  Stage stage;
  FoxMascotItem fox;
  stage.place(fox);
  fox.setSize(QSizeF(200, 200));
  ParticleSphereItem sphere;
  stage.place(sphere);
  sphere.setSize(QSizeF(200, 200));
  EXPECT_TRUE(fox.reduceMotion());
  scheduler.advance(0.5);
  QImage foxBefore = paintItem(fox), sphereBefore = paintItem(sphere);
  scheduler.advance(1);
  EXPECT_EQ(paintItem(fox), foxBefore);
  EXPECT_EQ(paintItem(sphere), sphereBefore);
  EXPECT_FALSE(fox.ticking());
  EXPECT_FALSE(sphere.ticking());
  // Turned off while they rest, the art moves again.
  Accessibility::shared().setReduceMotion(false);
  EXPECT_FALSE(fox.reduceMotion());
  EXPECT_TRUE(fox.ticking());
  EXPECT_TRUE(sphere.ticking());
}

TEST(ArtItemsTest, FrozenTimeFromTheEnvironment) {
  struct Case {
    const char* text;
    std::optional<double> seconds;
  };
  for (const auto& [text, seconds] : {Case{"7.5", 7.5}, Case{"0", 0.0}, Case{"", std::nullopt},
                                      Case{"soon", std::nullopt}, Case{"-2", std::nullopt}}) {
    ScopedEnv freeze("QUILLBAY_FREEZE_TIME", text);
    EXPECT_EQ(AnimationClock::frozenTimeFromEnvironment(), seconds) << text;
  }
  ScopedEnv freeze("QUILLBAY_FREEZE_TIME", "7.5");
  AnimationClock::shared().readEnvironment();
  testing::ManualScheduler scheduler;
  FoxMascotItem fox;
  scheduler.advance(2);
  EXPECT_DOUBLE_EQ(fox.time(), 7.5);
  // At 7.5 s the sleeping fox peeks.
  EXPECT_FALSE(
      std::get<CurledFox>(FoxMascot::pose(fox.foxMood(), fox.time(), 84).drawing).eyesClosed);
  AnimationClock::shared().unfreeze();
}

TEST(ArtItemsTest, ArtFollowsTheSharedClockWhenItFreezesAndRuns) {
  testing::ManualScheduler scheduler;
  Stage stage;
  FoxMascotItem fox;
  stage.place(fox);
  fox.setReduceMotion(false);
  ParticleSphereItem pinned;
  stage.place(pinned);
  pinned.setFrozenTime(1.5);
  scheduler.advance(1);
  AnimationClock::shared().freeze(4);
  scheduler.advance(2);
  EXPECT_DOUBLE_EQ(fox.time(), 4);
  EXPECT_FALSE(fox.ticking());
  AnimationClock::shared().freeze(9);
  EXPECT_DOUBLE_EQ(fox.time(), 9);
  EXPECT_DOUBLE_EQ(pinned.time(), 1.5);  // an item's own frozen time wins
  AnimationClock::shared().unfreeze();
  EXPECT_TRUE(fox.ticking());
  scheduler.advance(0.5);
  EXPECT_NEAR(fox.time(), 3.5, 1.0 / 15 + 1e-9);  // time since the fox appeared
  EXPECT_DOUBLE_EQ(pinned.time(), 1.5);
}

}  // namespace
}  // namespace quillbay
