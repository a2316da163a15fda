// The program entry: one instance per data folder, then the model, the scenes and the
// launch sequence on the event loop's first turn.
#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <QSurfaceFormat>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdio>

#include "Quillbay/harness/sheet_trace.h"
#include "Quillbay/harness/slow_home.h"
#include "Quillbay/harness/snapshot_runner.h"
#include "Quillbay/harness/stall_watch.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/data_folder.h"
#include "Quillbay/demo/demo_core_services.h"
#include "Quillbay/base/launch_options.h"
#include "Quillbay/shell/app_delegate.h"
#include "Quillbay/shell/intents.h"
#include "Quillbay/shell/quillbay_app.h"
#include "Quillbay/shell/single_instance.h"
#include "Quillbay/theme/art_exporter.h"
#include "core/platform/launch_args.h"

// The static QML modules' types and files: the product's, and the developer module the
// screenshot harness takes its single shots from.
Q_IMPORT_QML_PLUGIN(QuillbayPlugin)
Q_IMPORT_QML_PLUGIN(QuillbayDevPlugin)

int main(int argc, char** argv) {
  quillbay::platform::setLaunchArguments(argc, argv);
  // The switches, read once here and handed to each part that acts on them.
  const auto options = quillbay::LaunchOptions::parse(quillbay::platform::launchArguments());
  // A demo run keeps its settings, login item and markers in its own folder.
  quillbay::DataFolder::keepSettingsApart(options);
  // The core services the model runs on: the real ones, held back for a harness run that
  // asks for a slow home folder; a demo run only acts its removals out.
  auto& services = quillbay::SlowHome::wrapIfAsked(quillbay::CoreServices::real(), options);
  if (options.demo) {
    static quillbay::DemoCoreServices demoServices(services);
    quillbay::AppModel::useServices(demoServices, options);
  } else {
    quillbay::AppModel::useServices(services, options);
  }
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // The disk status shortcut answers without a window, a model or another instance: on
  // standard output, and as a notification for a desktop launcher that shows no output.
  const auto intent = quillbay::Intents::requested(arguments);
  if (intent == QLatin1String(quillbay::Intents::kDiskStatus)) {
    QCoreApplication application(argc, argv);  // for the session bus
    const QString dialog = quillbay::Intents::diskStatusDialog();
    std::puts(qPrintable(dialog));
    std::fflush(stdout);
    quillbay::Intents::notifyDiskStatus(dialog);
    return 0;
  }

  // Every window gets the pill's pixel format, with an alpha channel. The basic render loop
  // (chosen by Qt on drivers without threaded OpenGL, or by QSG_RENDER_LOOP=basic) draws all
  // windows with one OpenGL context, made for the first window shown, and that context cannot
  // draw into a window of another format: the main window stayed blank beside the pill.
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setAlphaBufferSize(8);
  QSurfaceFormat::setDefaultFormat(format);

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillbay"));
  QApplication::setDesktopFileName(QStringLiteral("quillbay"));
  QApplication::setWindowIcon(quillbay::ArtExporter::applicationIcon());
  // Closing the last window leaves the application running.
  QApplication::setQuitOnLastWindowClosed(false);

  // An art export is a one-off developer run: it neither hands over to a running instance
  // nor opens links.
  const bool exporting = quillbay::ArtExporter::directory(options).has_value();
  quillbay::SingleInstance instance(quillbay::DataFolder::effective(options));
  auto messages = quillbay::handOffMessages(QApplication::arguments().mid(1));
  const auto intentMessage = quillbay::Intents::handOffMessage(arguments);
  if (intentMessage) messages << *intentMessage;
  if (!exporting && instance.handOffOrListen(messages)) {
    if (instance.handOffFailure().isEmpty()) return 0;
    // The link would otherwise be lost without a word.
    std::fprintf(stderr, "quillbay: could not hand this launch to the running Quillbay: %s\n",
                 qUtf8Printable(instance.handOffFailure()));
    return 1;
  }

  quillbay::QuillbayApp app(options);
  if (!app.loadScenes()) return 1;
  // A scripted run reads the clean sheet's faces from the log.
  quillbay::SheetTrace sheetTrace;
  // The developer runs around the launch sequence: the stall watch from its start, the
  // screenshot harness once the windows are up.
  app.delegate().launchStarting = [&options] { quillbay::StallWatch::start(options); };
  app.delegate().launchFinished = [&app, &options] {
    quillbay::SnapshotRunner::start(app.model(), options);
  };
  QObject::connect(&instance, &quillbay::SingleInstance::messageReceived, &app.delegate(),
                   &quillbay::AppDelegate::handleMessage);
  QStringList links;
  for (const auto& message : exporting ? QStringList() : messages) {
    if (message.startsWith(QLatin1String("open "))) links << message.mid(5);
  }
  QTimer::singleShot(0, &app, [&app, links, intentMessage] {
    app.delegate().finishLaunching();
    app.delegate().openLinks(links);
    if (intentMessage) app.delegate().handleMessage(*intentMessage);
  });
  return QApplication::exec();
}
