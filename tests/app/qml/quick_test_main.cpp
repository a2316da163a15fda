// The QML tests' entry: each test file gets a fresh model registered as the "App" singleton.
#include <QQmlEngine>
#include <QtQuickTest>

#include "Quillbay/model/app_model.h"
#include "Quillbay/shell/quillbay_app.h"

class Setup : public QObject {
  Q_OBJECT
 public slots:
  void applicationAvailable() { quillbay::QuillbayApp::registerTypes(model_); }

 private:
  quillbay::AppModel model_;
};

QUICK_TEST_MAIN_WITH_SETUP(quillbay_qml, Setup)

#include "quick_test_main.moc"
