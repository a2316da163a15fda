// The application tests' entry: a QApplication on the offscreen platform (unless the
// environment names another), then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdlib>

Q_IMPORT_QML_PLUGIN(QuillbayPlugin)
Q_IMPORT_QML_PLUGIN(QuillbayDevPlugin)

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
