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
#include "Quillbay/theme/animation_clock.h"

namespace quillbay {
namespace {

TEST(ThemeGallery, RendersEveryComponentAndKeepsAPicture) {
  static AppModel model;
  QuillbayApp::registerTypes(model);
  AnimationClock::shared().freeze(2);

  QQmlEngine engine;
  QQmlComponent component(&engine, QUrl("qrc:/qml/ThemeGallery.qml"));
  std::unique_ptr<QObject> object(component.create());
  ASSERT_TRUE(object) << component.errorString().toStdString();
  auto* gallery = qobject_cast<QQuickItem*>(object.get());
  ASSERT_NE(gallery, nullptr);

  QQuickWindow window;
  window.setColor(Qt::black);
  window.resize(static_cast<int>(gallery->width()), static_cast<int>(gallery->height()));
  gallery->setParentItem(window.contentItem());
  window.show();
  QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
  ASSERT_TRUE(swapped.wait(5000));

  QImage picture = window.grabWindow();
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.width(), 1200);
  QDir shots(QCoreApplication::applicationDirPath() + "/../shots");
  shots.mkpath(".");
  EXPECT_TRUE(picture.save(shots.filePath("gallery.png")));
  AnimationClock::shared().unfreeze();
}

}  // namespace
}  // namespace quillbay
