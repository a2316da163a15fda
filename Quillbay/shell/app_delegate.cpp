#include "Quillbay/shell/app_delegate.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QWindow>

#include "Quillbay/base/scheduler.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/shell/intents.h"
#include "Quillbay/shell/main_window.h"
#include "Quillbay/shell/pill_controller.h"
#include "Quillbay/shell/tour_recorder.h"
#include "Quillbay/shell/tray_item.h"
#include "Quillbay/theme/art_exporter.h"

namespace quillbay {

AppDelegate::AppDelegate(AppModel& model, LaunchOptions options, QObject* parent)
    : QObject(parent), model_(model), options_(std::move(options)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::finishLaunching() {
  if (launchStarting) launchStarting();
  // Scripted runs (the screenshot harness, the tour) keep the pill from going idle.
  if (!options_.snapshots && !options_.tour) model_.pillOps().startIdleWatch();
  // Input of any of the application's windows counts; the filter passes every event on.
  qApp->installEventFilter(this);
  QWindow* mainWindow = MainWindow::find();
  if (mainWindow) trackMainWindow(*mainWindow);
  // The pill and the tray item load their QML in the main window's engine.
  if (QQmlEngine* engine = mainWindow ? qmlEngine(mainWindow) : nullptr) {
    PillController::shared().attach(model_, *engine, options_.slowmo);
    if (!ArtExporter::directory(options_)) tray_ = std::make_unique<TrayItem>(model_, *engine);
  }
  // "--render-art <folder>": export the art and quit; nothing else of the launch runs.
  if (ArtExporter::directory(options_)) {
    ArtExporter::run(options_);
    return;
  }

  auto& scheduler = Scheduler::main();
  if (options_.front) {
    // Brings the main window forward, showing it when it is hidden or minimised.
    scheduler.after(0.5, [this] { model_.showMainWindow(); });
  }
  if (auto page = options_.page ? PageInfo::fromRawValue(*options_.page) : std::nullopt) {
    scheduler.after(0.5, [this, page] { model_.showMainWindow(page); });
  }
  if (options_.launchedAtLogin || options_.startHidden) {
    scheduler.after(0.5, [this] {
      if (!windowAsked_) MainWindow::closeAll();
    });
  } else {
    scheduler.after(0.3, [this] { showMainWindowIfHidden(); });
  }
  if (launchFinished) launchFinished();
  TourRecorder::launch(model_, options_);
}

void AppDelegate::showMainWindowIfHidden() {
  QWindow* window = MainWindow::find();
  if (window && window->isVisible()) return;
  model_.showMainWindow();
}

void AppDelegate::handleReopen() {
  // Unlike the launch's own check, a minimised or covered window counts as hidden here:
  // the user asked to see it.
  model_.showMainWindow();
}

void AppDelegate::openLinks(const QStringList& links) {
  if (!links.isEmpty()) windowAsked_ = true;
  for (const auto& link : links) model_.planHandoff().openPlan(link);
}

void AppDelegate::handleMessage(const QString& message) {
  windowAsked_ = true;
  if (message == QLatin1String("reopen")) {
    handleReopen();
  } else if (message.startsWith(QLatin1String("open "))) {
    openLinks({message.mid(5)});
  } else if (message.startsWith(QLatin1String("intent "))) {
    Intents::perform(model_, message.mid(7));
  }
}

void AppDelegate::trackMainWindow(QWindow& window) {
  if (trackedWindow_ == &window) return;
  trackedWindow_ = &window;
  connect(&window, &QWindow::activeChanged, this, [this, &window] {
    model_.pill().setWindowOccluded(!window.isExposed());
    if (window.isActive()) model_.pillOps().noteUserInput();
  });
  connect(&window, &QWindow::visibleChanged, this,
          [this, &window] { model_.pill().setWindowOccluded(!window.isExposed()); });
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto button = static_cast<QMouseEvent*>(event)->button();
      if (button == Qt::LeftButton || button == Qt::RightButton) model_.pillOps().noteUserInput();
      break;
    }
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::Wheel:
      model_.pillOps().noteUserInput();
      break;
    case QEvent::Expose:
      if (watched == trackedWindow_) model_.pill().setWindowOccluded(!trackedWindow_->isExposed());
      break;
    default:
      break;
  }
  return false;
}

}  // namespace quillbay
