/*
 * Adds the pill and tray pictures to a harness script as asynchronous steps that call `done` once
 * their picture is finished or skipped. Repeated frames come from functions that call themselves
 * again out of a timer callback, so the pill can go on moving between them. The callbacks hold
 * their own copy of the folder but a reference to the model, which must therefore outlive the
 * script's run. The pill is photographed in the shared controller's own window, the tray panel in
 * a temporary one.
 */
#include "Quillbay/harness/pill_shots.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QUrl>
#include <cstdio>
#include <memory>
#include <string>

#include "Quillbay/harness/snapshot_runner.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/shell/pill_controller.h"
#include "Quillbay/views/tray/tray_rules.h"

namespace quillbay::PillShots {
namespace {

constexpr int kLastFilmStripFrame = 13;
// Counted from the end of the pill's shot, so two frames lie further apart than this by the time
// their captures take.
constexpr double kFilmStripInterval = 3;
constexpr double kPillFilmInterval = 0.25;

std::string numbered(const char* pattern, int frame) {
  char name[16];
  std::snprintf(name, sizeof name, pattern, frame);
  return name;
}

// A picture of the pill when it shows; nothing (and no note) when it does not.
void pillShot(const std::string& shot, const std::filesystem::path& folder, StepRunner::Done done) {
  QWindow* panel = pillPanel();
  if (!panel) {
    done();
    return;
  }
  SnapshotRunner::requestCapture(shot, panel->winId(), folder, std::move(done));
}

// Takes one pair, main window first and pill second, then waits and decides whether to go on. The
// scan is tested after the wait: if it ends while frame 4 waits, frame 5 is not taken. Frame 13 is
// the last, which makes 14 pairs at most.
void filmStripFrame(AppModel& model, std::filesystem::path folder, int frame,
                    StepRunner::Done done) {
  SnapshotRunner::capture(model, numbered("f%02d", frame), folder, [&model, folder, frame, done] {
    pillShot(numbered("i%02d", frame), folder, [&model, folder, frame, done] {
      waitThen(kFilmStripInterval, [&model, folder, frame, done] {
        if (model.isBusy() && frame < kLastFilmStripFrame) {
          filmStripFrame(model, folder, frame + 1, done);
        } else {
          done();
        }
      });
    });
  });
}

// Takes the frames from `frame` to `last`, both included, and waits after the last one too before
// it calls `done`.
void pillFilmFrames(std::filesystem::path folder, int frame, int last, StepRunner::Done done) {
  if (frame > last) {
    done();
    return;
  }
  QWindow* panel = PillController::shared().panel();
  SnapshotRunner::requestCapture(
      numbered("ix%02d", frame), panel ? panel->winId() : 0, folder, [folder, frame, last, done] {
        waitThen(kPillFilmInterval,
                 [folder, frame, last, done] { pillFilmFrames(folder, frame + 1, last, done); });
      });
}

void trayShot(const std::filesystem::path& folder, StepRunner::Done done) {
  constexpr std::string_view kShot = "9b-menubar";
  QWindow* main = SnapshotRunner::mainWindow();
  QQmlEngine* engine = main ? qmlEngine(main) : nullptr;
  if (!engine) {
    done();
    return;
  }
  // Shared ownership lets the callbacks below keep the window alive until its picture is taken.
  std::shared_ptr<QQuickView> view = SnapshotRunner::shotWindow(
      *engine, {320, 330}, false,
      QUrl(QStringLiteral("qrc:/qt/qml/Quillbay/qml/tray/TrayPanel.qml")), true);
  if (!view) {
    SnapshotRunner::noteMissed(kShot, "the tray panel did not load", folder);
    done();
    return;
  }
  waitThen(0.8, [view, folder, done] {
    // The panel's rows arrive after it loaded: fitted again to what it holds now.
    if (QQuickItem* root = view->rootObject()) {
      view->resize(qRound(root->implicitWidth()), qRound(root->implicitHeight()));
    }
    // Placed as the tray places the panel: inside the screen, shrunk to it when taller.
    if (QScreen* screen = view->screen()) {
      // Works from the view's current size, so the fitting above has to come first.
      view->setGeometry(
          trayPanelRect(view->size(), std::nullopt, screen->availableGeometry()).toAlignedRect());
    }
    waitThen(0.2, [view, folder, done] {
      SnapshotRunner::requestCapture(kShot, view->winId(), folder, [view, done] {
        view->hide();
        done();
      });
    });
  });
}

}  // namespace

QWindow* pillPanel() {
  QWindow* panel = PillController::shared().panel();
  return panel && panel->isVisible() ? panel : nullptr;
}

void addScanShots(StepRunner& script, AppModel& model, const std::filesystem::path& folder,
                  bool filmstrip) {
  if (filmstrip) {
    script.then([&model, folder](StepRunner::Done done) {
      // Asked when the step runs, not when the script is built: the scan may have ended by then.
      if (!model.isBusy()) {
        done();
        return;
      }
      filmStripFrame(model, folder, 0, std::move(done));
    });
  }
  script.then([folder](StepRunner::Done done) { pillShot("1b-island", folder, std::move(done)); });
}

void addRestingShots(StepRunner& script, AppModel& model, const std::filesystem::path& folder,
                     bool pillFilm) {
  script.act([&model] { model.pill().setActivity(PillActivity::resting()); });
  script.wait(0.9);
  script.then(
      [folder](StepRunner::Done done) { pillShot("9c-island-resting", folder, std::move(done)); });
  if (pillFilm) {
    script.then([folder](StepRunner::Done done) {
      // Only once the controller made its window; whether it shows is not asked.
      if (!PillController::shared().panel()) {
        done();
        return;
      }
      PillController::shared().setExpanded(true);
      // Frames 0 to 5 follow the opening and 6 to 9 the closing. The collapse starts in the
      // callback, so it cannot begin before frame 5 is done.
      pillFilmFrames(folder, 0, 5, [folder, done] {
        PillController::shared().setExpanded(false);
        pillFilmFrames(folder, 6, 9, done);
      });
    });
  }
  script.then([folder](StepRunner::Done done) { trayShot(folder, std::move(done)); });
}

}  // namespace quillbay::PillShots
