// The QML tests' entry: "App" is a model of the tests' own, never started; the engine finds
// the application's QML module and the developer module (the theme gallery) in the resources.
// A delegate whose required property its model lacks fails the run: Qt only warns and leaves
// the row out, so a role named otherwise than its delegate's property would pass unseen.
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>
#include <cstdio>

#include "Quillbay/model/app_model.h"
#include "Quillbay/shell/quillbay_app.h"
#include "Quillbay/theme/symbols.h"
#include "tests/app/qml/test_hooks.h"

Q_IMPORT_QML_PLUGIN(QuillbayPlugin)
Q_IMPORT_QML_PLUGIN(QuillbayDevPlugin)

// Data the space pages' tests put into the tests' model ("SpaceTestData" in QML).
class SpaceTestData : public QObject {
  Q_OBJECT
 public:
  explicit SpaceTestData(quillbay::AppModel& model) : model_(model) {}
  // Two large files, the second kept by an application.
  Q_INVOKABLE void largeFiles() {
    quillbay::DeepScanResult deep;
    deep.largeFiles = {{"/home/me/Downloads/disk.iso", 3'000'000'000, {}, false},
                       {"/home/me/.cache/blob.bin", 2'000'000'000, {}, true}};
    model_.scan().setDeep(deep);
  }
  // A home of 1000 bytes: Library (700, holding Caches) and Movies (300), in that order.
  Q_INVOKABLE void spaceTree() {
    quillbay::DeepScanResult deep;
    deep.root = {"/h", 1000, {{"/h/Library", 700, {{"/h/Library/Caches", 700, {}}}},
                              {"/h/Movies", 300, {}}}};
    model_.scan().setDeep(deep);
  }
  // `count` free-space samples.
  Q_INVOKABLE void freePoints(int count) {
    model_.disk().setFreeHistory(std::vector<quillbay::FreePoint>(static_cast<std::size_t>(count)));
  }

 private:
  quillbay::AppModel& model_;
};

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
    connect(engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError>& warnings) {
      for (const QQmlError& warning : warnings) {
        const QString text = warning.description();
        if (text.startsWith("Required property") && text.endsWith("was not initialized")) {
          missingRoles_ << warning.toString();
        }
      }
    });
    engine->rootContext()->setContextProperty("TestHooks", &hooks_);
    engine->rootContext()->setContextProperty("SpaceTestData", &spaceData_);
  }

 public:
  // The delegates' required properties no model role gave, one line each.
  const QStringList& missingRoles() const { return missingRoles_; }

 private:
  QTemporaryDir config_;
  QStringList missingRoles_;
  quillbay::AppModel model_;
  TestHooks hooks_{model_};
  SpaceTestData spaceData_{model_};
};

int main(int argc, char** argv) {
  QTEST_SET_MAIN_SOURCE_PATH
  Setup setup;
  const int failed =
      quick_test_main_with_setup(argc, argv, "quillbay_qml", QUICK_TEST_SOURCE_DIR, &setup);
  for (const QString& line : setup.missingRoles()) {
    std::fprintf(stderr, "FAIL!  : a delegate's required property has no role: %s\n",
                 qPrintable(line));
  }
  return failed != 0 ? failed : static_cast<int>(setup.missingRoles().size());
}

#include "quick_test_main.moc"
