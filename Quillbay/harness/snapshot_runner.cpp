#include "Quillbay/harness/snapshot_runner.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QRect>
#include <QScreen>
#include <QWindow>
#include <memory>
#include <system_error>

#include "Quillbay/base/launch_options.h"
#include "Quillbay/base/step_runner.h"
#include "Quillbay/harness/ai_shots.h"
#include "Quillbay/harness/apps_shots.h"
#include "Quillbay/harness/clean_shots.h"
#include "Quillbay/harness/pill_shots.h"
#include "Quillbay/harness/settings_shots.h"
#include "Quillbay/harness/shot_files.h"
#include "Quillbay/harness/shot_texts.h"
#include "Quillbay/harness/space_shots.h"
#include "Quillbay/harness/stop_test.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/page.h"
#include "Quillbay/shell/main_window.h"
#include "Quillbay/shell/quillbay_app.h"
#include "Quillbay/shell/window_frame.h"
#include "Quillbay/theme/art_exporter.h"
#include "core/platform/atomic_file.h"
#include "core/platform/file_ops.h"

namespace quillbay {

namespace {

constexpr int kSheetTries = 20;
constexpr double kSheetInterval = 0.15;
constexpr int kWelcomeTries = 33;

// With "--min-size": the window shrunk for the run and its frame before.
struct SavedWindow {
  QPointer<QWindow> window;
  QRect frame;
};
std::optional<SavedWindow> savedMainWindow;

// Whether the welcome's button row has faded in fully.
bool welcomeButtonsShown() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (!quick || !quick->contentItem()) continue;
    auto* button = quick->contentItem()->findChild<QQuickItem*>("startScanButton");
    if (!button) continue;
    return button->parentItem() && button->parentItem()->opacity() >= 1.0;
  }
  return true;
}

// The sheet on the first window titled "Quillbay" that is taller than 200.
QWindow* attachedSheet() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->title() != QLatin1String("Quillbay") || window->frameGeometry().height() <= 200) {
      continue;
    }
    return qobject_cast<QWindow*>(window->property("attachedSheet").value<QObject*>());
  }
  return nullptr;
}

void trySheet(std::string shot, std::filesystem::path folder, int tried,
              SnapshotRunner::Done done) {
  if (QWindow* sheet = attachedSheet()) {
    SnapshotRunner::requestCapture(shot, sheet->winId(), folder, std::move(done));
    return;
  }
  waitThen(kSheetInterval,
           [shot = std::move(shot), folder = std::move(folder), tried, done = std::move(done)] {
             if (tried + 1 >= kSheetTries) {
               SnapshotRunner::noteMissed(shot, "sheet never attached", folder);
               done();
               return;
             }
             trySheet(shot, folder, tried + 1, done);
           });
}

// Writes "<shot>.frame": the photographed window's frame (the window manager's decoration
// included) and its screen's available area, "x y width height" each on a line, for the
// check that every window fits its screen. Nothing when the window is not one of ours.
void noteFrame(const std::filesystem::path& folder, const std::string& shot,
               std::uint64_t windowNumber) {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->winId() != windowNumber || !window->screen()) continue;
    auto line = [](const QRect& r) {
      return std::to_string(r.x()) + " " + std::to_string(r.y()) + " " + std::to_string(r.width()) +
             " " + std::to_string(r.height()) + "\n";
    };
    platform::writeFileAtomically(
        folder / (shot + ".frame"),
        line(window->frameGeometry()) + line(window->screen()->availableGeometry()));
    return;
  }
}

// Requests the main window's picture and renders it here when no capturer served it.
void requestOrRender(QWindow* found, std::string shot, std::filesystem::path folder,
                     SnapshotRunner::Done done) {
  QPointer<QWindow> window(found);
  ShotTexts::write(folder, shot);
  noteFrame(folder, shot, window->winId());
  ShotFiles::writeRequest(folder, shot, window->winId());
  auto request = ShotFiles::requestPath(folder, shot);
  ShotFiles::waitForRequest(request, [window, request, shot, folder, done](bool served) {
    auto* quick = qobject_cast<QQuickWindow*>(window.data());
    if (served || !quick) {
      done();
      return;
    }
    platform::removeFile(request);  // a failure is ignored, as every harness file error
    // The client area: the title bar belongs to the window manager here.
    ArtExporter::writePng(quick->grabWindow(), folder / (shot + ".png"));
    done();
  });
}

}  // namespace

std::optional<std::filesystem::path> SnapshotRunner::directory(const LaunchOptions& options) {
  if (!options.snapshots) return std::nullopt;
  return std::filesystem::absolute(*options.snapshots);
}

void SnapshotRunner::start(AppModel& model, const LaunchOptions& options) {
  auto folder = directory(options);
  if (!folder) return;
  std::error_code ignored;
  std::filesystem::create_directories(*folder, ignored);
  auto quit = [] { QCoreApplication::quit(); };
  if (options.stopTest) {
    StopTest::run(model, *folder, quit);
    return;
  }
  runScript(model, *folder, options, quit);
}

namespace {

// With "--min-size": the window shrunk to its smallest content size for the run (the
// designed minimum, or less on a screen too small for it).
void addShrink(StepRunner& script) {
  script.then([](SnapshotRunner::Done done) {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (MainWindow::isPanel(*window) || !window->isVisible()) continue;
      savedMainWindow = SavedWindow{window, window->geometry()};
      window->resize(window->minimumSize());
      waitThen(0.6, std::move(done));
      return;
    }
    done();
  });
}

// With "--welcome" the first-run welcome shows over the window: photographed first, then
// put away for the rest of the run.
void addWelcomeShot(StepRunner& script, AppModel& model, const std::filesystem::path& folder) {
  script.then([&model, folder](SnapshotRunner::Done done) {
    if (!model.navigation().showWelcome()) {
      done();
      return;
    }
    // Its rows fade in one after another; a slow software renderer can stretch that well
    // past the launch wait, so the picture waits for the buttons (at most 5 s) and then for
    // the renderer to show that frame.
    auto tries = std::make_shared<int>(0);
    pollWhileThen([tries] { return !welcomeButtonsShown() && ++*tries < kWelcomeTries; },
                  kSheetInterval,
                  [&model, folder, done] {
                    waitThen(0.8, [&model, folder, done] {
                      SnapshotRunner::capture(model, "0w-welcome", folder, [&model, done] {
                        model.dismissWelcome();
                        waitThen(0.6, done);
                      });
                    });
                  });
  });
}

// The scan: one shot a second after it started, then the run waits for its end.
void addScanPictures(StepRunner& script, AppModel& model, const std::filesystem::path& folder,
                     bool filmstrip) {
  script.act([&model] { model.scanRun().startScan(); });
  script.wait(1);
  script.then([&model, folder](SnapshotRunner::Done done) {
    SnapshotRunner::capture(model, "1-scanning", folder, std::move(done));
  });
  PillShots::addScanShots(script, model, folder, filmstrip);
  script.then([&model](SnapshotRunner::Done done) {
    pollWhileThen([&model] { return model.isBusy(); }, 0.3, std::move(done));
  });
  script.wait(1.5);
}

// The page tour: every page in order, each photographed after it settled.
void addPageTour(StepRunner& script, AppModel& model, const std::filesystem::path& folder) {
  int place = 0;
  for (Page page : PageInfo::allCases()) {
    std::string shot = std::to_string(place++ + 2) + "-" + std::string(PageInfo::rawValue(page));
    script.act([&model, page] {
      model.navigation().setSection(page);
      if (page == Page::cleanup) {
        for (const auto& finding : model.scan().findings()) {
          if (finding.recipe.safety == Safety::safe && finding.isActionable()) {
            model.navigation().setExpanded({finding.id()});
            break;
          }
        }
      } else if (page == Page::ai) {
        model.navigation().setExpanded({});
        model.sessionsWork().refreshStrays();
      }
    });
    if (page == Page::apps) {
      script.then(
          [&model](SnapshotRunner::Done done) { AppsShots::readApps(model, std::move(done)); });
    }
    script.wait(1.4);
    script.then([&model, shot, folder](SnapshotRunner::Done done) {
      SnapshotRunner::capture(model, shot, folder, std::move(done));
    });
    if (page == Page::ai) AIShots::addWorkspaceShots(script, model, folder);
  }
}

// Puts back the frame the window had before "--min-size" shrank it.
void addFrameRestore(StepRunner& script) {
  script.act([] {
    if (!savedMainWindow) return;
    if (QWindow* window = savedMainWindow->window) {
      window->setGeometry(savedMainWindow->frame);
      saveWindowFrame(savedMainWindow->frame);
    }
  });
}

}  // namespace

void SnapshotRunner::runScript(AppModel& model, const std::filesystem::path& folder,
                               const LaunchOptions& options, Done finished) {
  auto script = StepRunner::make();
  script->wait(1.2);
  if (options.minSize) addShrink(*script);
  addWelcomeShot(*script, model, folder);
  script->then([&model, folder](Done done) { capture(model, "0-home", folder, std::move(done)); });
  if (!options.noScan) addScanPictures(*script, model, folder, options.filmstrip);
  addPageTour(*script, model, folder);
  AIShots::addSessionAndPlanShots(*script, model, folder);
  SpaceShots::addDuplicates(*script, model, folder);
  addConfirmShot(*script, model, folder);
  PillShots::addRestingShots(*script, model, folder, options.pillFilm);
  AIShots::addWhyShots(*script, model, folder);
  script->then([folder](Done done) { SettingsShots::capture(folder, std::move(done)); });
  addFrameRestore(*script);
  script->run(std::move(finished));
}

QWindow* SnapshotRunner::mainWindow() {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    bool named = window->objectName() == QLatin1String("main") ||
                 window->title() == QLatin1String("Quillbay");
    if (!named || MainWindow::isPanel(*window)) continue;
    if (!qobject_cast<QQuickWindow*>(window)) continue;  // no content to show
    if (window->frameGeometry().height() <= 200) continue;
    return window;
  }
  return nullptr;
}

void SnapshotRunner::capture(AppModel& model, std::string_view shot,
                             const std::filesystem::path& folder, Done done) {
  std::string name(shot);
  QWindow* window = mainWindow();
  if (window && window->isVisible() && !(window->windowStates() & Qt::WindowMinimized)) {
    requestOrRender(window, name, folder, std::move(done));
    return;
  }
  model.showMainWindow(model.navigation().section());
  if (window) window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
  waitThen(0.8, [name, folder, done = std::move(done)] {
    QWindow* again = mainWindow();
    if (!again) {
      noteMissed(name, "no main window", folder);
      done();
      return;
    }
    requestOrRender(again, name, folder, done);
  });
}

void SnapshotRunner::captureSheet(std::string_view shot, const std::filesystem::path& folder,
                                  Done done) {
  trySheet(std::string(shot), folder, 0, std::move(done));
}

void SnapshotRunner::requestCapture(std::string_view shot, std::uint64_t windowNumber,
                                    const std::filesystem::path& folder, Done done) {
  ShotTexts::write(folder, shot);
  noteFrame(folder, std::string(shot), windowNumber);
  ShotFiles::writeRequest(folder, shot, windowNumber);
  ShotFiles::waitForRequest(ShotFiles::requestPath(folder, shot),
                            [done = std::move(done)](bool) { done(); });
}

void SnapshotRunner::noteMissed(std::string_view shot, std::string_view reason,
                                const std::filesystem::path& folder) {
  ShotFiles::noteMissed(folder, shot, reason);
}

std::unique_ptr<QQuickView> SnapshotRunner::shotWindow(QQmlEngine& engine, QSize size, bool titled,
                                                       const QUrl& source, bool fitted) {
  auto view = std::make_unique<QQuickView>(&engine, nullptr);
  view->setFlags(titled ? (Qt::Window | Qt::WindowTitleHint | Qt::WindowDoesNotAcceptFocus)
                        : (Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus));
  view->setResizeMode(QQuickView::SizeRootObjectToView);
  view->setSource(source);
  if (view->status() != QQuickView::Ready || !view->rootObject()) return nullptr;
  QSize fit(qRound(view->rootObject()->implicitWidth()),
            qRound(view->rootObject()->implicitHeight()));
  view->resize(fitted && !fit.isEmpty() ? fit : size);
  view->setPosition(80, 80);
  // Kept on a small screen too, as the application's own windows are.
  if (QScreen* screen = view->screen()) {
    view->setGeometry(frameOnScreen(view->geometry(), {screen->availableGeometry()}, QSize(1, 1)));
  }
  view->show();
  return view;
}

}  // namespace quillbay
