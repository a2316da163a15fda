// Renders the theme gallery in a window and keeps a picture of it in build/shots/gallery.png
// (next to the test executable's folder) for people to look at; under Xvfb with a GPU-less
// OpenGL the blur and shadow effects show too, on the offscreen platform they drop out.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include "Quillbay/model/app_model.h"
#include "Quillbay/shell/quillbay_app.h"
#include "Quillbay/theme/accessibility.h"
#include "Quillbay/theme/animation_clock.h"
#include "Quillbay/theme/symbols.h"
#include "tests/app/support/manual_scheduler.h"

namespace quillbay {
namespace {

// QML's "App" is a model of its own, never started; the fonts are the application's.
void prepareQmlOnce() {
  static AppModel model;
  AppModel::useInQml(&model);
  Symbols::installFonts();
}

// The gallery shown in a window of its own size, drawn once.
struct ShownGallery {
  QQmlEngine engine;
  std::unique_ptr<QObject> object;
  QQuickItem* gallery = nullptr;
  QQuickWindow window;

  void show() {
    addQmlModulePath(engine);
    QQmlComponent component(&engine, QUrl("qrc:/qt/qml/QuillbayDev/ThemeGallery.qml"));
    object.reset(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    gallery = qobject_cast<QQuickItem*>(object.get());
    ASSERT_NE(gallery, nullptr);
    window.setColor(Qt::black);
    window.resize(static_cast<int>(gallery->width()), static_cast<int>(gallery->height()));
    gallery->setParentItem(window.contentItem());
    window.show();
    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    ASSERT_TRUE(swapped.wait(5000));
  }

  // The part of `picture` under the named item.
  QImage area(const QImage& picture, const char* name) const {
    auto* item = gallery->findChild<QQuickItem*>(name);
    if (!item) return {};
    return picture.copy(item->mapRectToScene(item->boundingRect()).toAlignedRect());
  }
};

TEST(ThemeGallery, RendersEveryComponentAndKeepsAPicture) {
  prepareQmlOnce();
  AnimationClock::shared().freeze(2);

  ShownGallery shown;
  ASSERT_NO_FATAL_FAILURE(shown.show());

  QImage picture = shown.window.grabWindow();
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.width(), 1200);
  QDir shots(QCoreApplication::applicationDirPath() + "/../shots");
  shots.mkpath(".");
  QString out = qEnvironmentVariable("QUILLBAY_GALLERY_SHOT", shots.filePath("gallery.png"));
  EXPECT_TRUE(picture.save(out));
  AnimationClock::shared().unfreeze();
}

// On a running clock, reduced motion holds the resting fox and sphere still; without it the
// same second moves them (so the clock does run through the scheduler).
TEST(ThemeGallery, ReducedMotionKeepsTheArtStillOverASecond) {
  prepareQmlOnce();
  for (bool reduce : {true, false}) {
    qputenv("QUILLBAY_REDUCE_MOTION", reduce ? "1" : "0");
    Accessibility::shared().readEnvironment();
    AnimationClock::shared().unfreeze();
    testing::ManualScheduler scheduler;
    ShownGallery shown;
    ASSERT_NO_FATAL_FAILURE(shown.show());
    scheduler.advance(0.1);
    QImage before = shown.window.grabWindow();
    scheduler.advance(1);
    QImage after = shown.window.grabWindow();
    for (const char* name : {"foxMoods", "sphereSlot", "foxSlot"}) {
      QImage then = shown.area(before, name), now = shown.area(after, name);
      ASSERT_FALSE(then.isNull()) << name;
      EXPECT_EQ(then == now, reduce) << name << (reduce ? " moved" : " stood still");
    }
  }
  qunsetenv("QUILLBAY_REDUCE_MOTION");
  Accessibility::shared().readEnvironment();
}

}  // namespace
}  // namespace quillbay
