/*
 * Photographs the main window, the pill and the tray panel as steps of a capture script. The two
 * film series are chains of callbacks: a frame requests its capture, waits once that has called
 * back, and then calls its own function with the next number until a stopping rule calls done. The
 * pill shots share the controller's one panel and the model's island state, so the resting steps
 * set that state and wait before they take a picture.
 */
#include "Quillbay/harness/island_shots.h"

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
#include "Quillbay/shell/island_controller.h"
#include "Quillbay/views/tray/tray_rules.h"

namespace quillbay::IslandShots {
namespace {

// Frames count from 0, so a film strip has at most fourteen of them.
constexpr int kLastFilmStripFrame = 13;
constexpr double kFilmStripInterval = 3;
constexpr double kIslandFilmInterval = 0.25;

std::string numbered(const char* pattern, int frame) {
  char name[16];
  // The number is padded to two digits, so "f%02d" with 3 gives "f03". The buffer holds 15
  // characters and a terminator, and snprintf cuts off a longer name.
  std::snprintf(name, sizeof name, pattern, frame);
  return name;
}

// A picture of the pill when it shows; nothing (and no note) when it does not.
void islandShot(const std::string& shot, const std::filesystem::path& folder,
                StepRunner::Done done) {
  QWindow* panel = islandPanel();
  if (!panel) {
    done();
    return;
  }
  SnapshotRunner::requestCapture(shot, panel->winId(), folder, std::move(done));
}

// Takes the main window and then the pill under the same number, as in f03 and i03, so the
// pictures pair up. The busy state is asked after the wait, so work that ends during it gets no
// further frame. A hidden pill leaves a gap in the i series without stopping the strip.
void filmStripFrame(AppModel& model, std::filesystem::path folder, int frame,
                    StepRunner::Done done) {
  SnapshotRunner::capture(model, numbered("f%02d", frame), folder, [&model, folder, frame, done] {
    islandShot(numbered("i%02d", frame), folder, [&model, folder, frame, done] {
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

void islandFilmFrames(std::filesystem::path folder, int frame, int last, StepRunner::Done done) {
  if (frame > last) {
    done();
    return;
  }
  // The panel is fetched anew for each frame. Unlike islandShot, this requests a capture even when
  // the panel is hidden, or with window id 0 when there is none, so no number in the range is
  // passed over.
  QWindow* panel = IslandController::shared().panel();
  SnapshotRunner::requestCapture(
      numbered("ix%02d", frame), panel ? panel->winId() : 0, folder, [folder, frame, last, done] {
        waitThen(kIslandFilmInterval,
                 [folder, frame, last, done] { islandFilmFrames(folder, frame + 1, last, done); });
      });
}

void menuBarShot(const std::filesystem::path& folder, StepRunner::Done done) {
  constexpr std::string_view kShot = "9b-menubar";
  QWindow* main = SnapshotRunner::mainWindow();
  QQmlEngine* engine = main ? qmlEngine(main) : nullptr;
  if (!engine) {
    done();
    return;
  }
  std::shared_ptr<QQuickView> view = SnapshotRunner::shotWindow(
      *engine, {320, 330}, false,
      QUrl(QStringLiteral("qrc:/qt/qml/Quillbay/qml/tray/MenuBarPanel.qml")), true);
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
      // The aligned rectangle rounds outwards, so fractions do not crop the panel: edges at 10.4
      // and 20.6 become 10 and 21.
      view->setGeometry(
          trayPanelRect(view->size(), std::nullopt, screen->availableGeometry()).toAlignedRect());
    }
    // The second wait gives the window time to take its new size and place before the picture.
    waitThen(0.2, [view, folder, done] {
      SnapshotRunner::requestCapture(kShot, view->winId(), folder, [view, done] {
        view->hide();
        done();
      });
    });
  });
}

}  // namespace

// Null stands both for a panel not yet made and for a hidden one, and callers cannot tell the two
// apart.
QWindow* islandPanel() {
  QWindow* panel = IslandController::shared().panel();
  return panel && panel->isVisible() ? panel : nullptr;
}

void addScanShots(StepRunner& script, AppModel& model, const std::filesystem::path& folder,
                  bool filmstrip) {
  if (filmstrip) {
    script.then([&model, folder](StepRunner::Done done) {
      // Asked when the step runs, because the busy state while the script is being built says
      // nothing about that moment.
      if (!model.isBusy()) {
        done();
        return;
      }
      filmStripFrame(model, folder, 0, std::move(done));
    });
  }
  script.then(
      [folder](StepRunner::Done done) { islandShot("1b-island", folder, std::move(done)); });
}

void addRestingShots(StepRunner& script, AppModel& model, const std::filesystem::path& folder,
                     bool islandFilm) {
  script.act([&model] { model.pill().setIsland(IslandActivity::resting()); });
  script.wait(0.9);
  script.then([folder](StepRunner::Done done) {
    islandShot("9c-island-resting", folder, std::move(done));
  });
  if (islandFilm) {
    script.then([folder](StepRunner::Done done) {
      // Only once the controller made its window; whether it shows is not asked.
      if (!IslandController::shared().panel()) {
        done();
        return;
      }
      // Frames 0 to 5 follow the opening and 6 to 9 the closing, numbered on so that ix00 to ix09
      // read as one film. The collapse starts only after ix05 has been captured and its wait is
      // over.
      IslandController::shared().setExpanded(true);
      islandFilmFrames(folder, 0, 5, [folder, done] {
        IslandController::shared().setExpanded(false);
        islandFilmFrames(folder, 6, 9, done);
      });
    });
  }
  script.then([folder](StepRunner::Done done) { menuBarShot(folder, std::move(done)); });
}

}  // namespace quillbay::IslandShots
