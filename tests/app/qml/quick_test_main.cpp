// The QML tests' entry: "App" is a model of the tests' own, never started; the engine finds
// the application's QML module in the resources.
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>

#include "Quillbay/model/app_model.h"
#include "Quillbay/shell/quillbay_app.h"
#include "Quillbay/theme/symbols.h"
#include "tests/app/qml/test_hooks.h"

Q_IMPORT_QML_PLUGIN(QuillbayPlugin)

class Setup : public QObject {
  Q_OBJECT
 public slots:
  void applicationAvailable() {
    // Settings the tests switch are written to a folder of their own, never the user's.
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    quillbay::AppModel::useInQml(&model_);
    quillbay::Symbols::installFonts();
  }
  void qmlEngineAvailable(QQmlEngine* engine) {
    quillbay::addQmlModulePath(*engine);
    engine->rootContext()->setContextProperty("TestHooks", &hooks_);
  }

 private:
  QTemporaryDir config_;
  quillbay::AppModel model_;
  TestHooks hooks_{model_};
};

QUICK_TEST_MAIN_WITH_SETUP(quillbay_qml, Setup)

#include "quick_test_main.moc"
