#include "Quillbay/shell/tour_recorder.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickWindow>
#include <QScreen>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "Quillbay/base/step_runner.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/base/launch_options.h"
#include "Quillbay/model/page.h"
#include "Quillbay/shell/main_window.h"
#include "Quillbay/shell/quillbay_app.h"
#include "Quillbay/shell/tray_item.h"
#include "Quillbay/views/pill/pill_rules.h"
#include "core/platform/atomic_file.h"
#include "core/platform/clock.h"
#include "core/protection/demo_data.h"
#include "core/sessions/agent_handoff.h"
#include "core/sessions/plan_text.h"

namespace quillbay::TourRecorder {
namespace {

constexpr int kRecorderTries = 200;
constexpr double kRecorderInterval = 0.1;

// QUILLBAY_TOUR_PACE (above 0, at most 1) shortens every wait of the tour for the launch
// tests; a real recording runs at the tour's own pace.
double paced(double seconds) {
  static const double pace = [] {
    bool ok = false;
    double value = qEnvironmentVariable("QUILLBAY_TOUR_PACE").toDouble(&ok);
    return ok && value > 0 && value <= 1 ? value : 1.0;
  }();
  return seconds * pace;
}

double secondsNow() {
  return std::chrono::duration<double>(platform::systemClock().now().time_since_epoch()).count();
}

// Everything the tour keeps while it runs.
struct Tour {
  AppModel& model;
  std::filesystem::path folder;
  QPointer<QWindow> window;
  QRect savedFrame;
  QPointer<QScreen> screen;
  std::unique_ptr<QQuickWindow> backdrop;
  bool cursorHidden = false;
  double start = 0;
  QJsonArray steps;

  void mark(const char* name) {
    steps.append(QJsonObject{{QStringLiteral("name"), QString::fromLatin1(name)},
                             {QStringLiteral("t"), secondsNow() - start}});
  }
  void showCursor() {
    if (!cursorHidden) return;
    cursorHidden = false;
    QGuiApplication::restoreOverrideCursor();
  }
};

void writeFile(const std::filesystem::path& file, const QByteArray& bytes) {
  // Every file error of the tour is ignored: the recorder sees a missing file.
  platform::writeFileAtomically(file, std::string_view(bytes.constData(), bytes.size()));
}

void writeWindowGeometry(const Tour& tour) {
  TourScreenGeometry geometry;
  geometry.screen = tour.screen->geometry();
  geometry.available = tour.screen->availableGeometry();
  geometry.scale = tour.screen->devicePixelRatio();
  geometry.window = tour.window ? QRectF(tour.window->geometry()) : QRectF();
  if (TrayItem* tray = TrayItem::current()) {
    if (auto item = tray->geometry()) geometry.statusItem = QRectF(*item);
  }
  writeFile(tour.folder / "window.json", tourWindowJson(geometry));
}

// The first safe, actionable finding opens its row on the tidy page.
void expandFirstSafe(AppModel& model) {
  for (const auto& finding : model.scan().findings()) {
    if (finding.recipe.safety == Safety::safe && finding.isActionable()) {
      model.navigation().setExpanded({finding.id()});
      return;
    }
  }
}

// An agent's plan over the demo findings for the demo project, saved where the model
// loads plans from and opened through its link, as an agent opens one.
void openDemoPlan(AppModel& model) {
  const auto& sessions = model.sessions().sessions();
  try {
    auto result = AgentHandoff::planFromFindings(
        model.scan().findings(), std::string(DemoData::home) + "/Projects/Orchard", std::nullopt,
        model.sessions().projectIndex(), sessions,
        PlanHandoff::plansFolder(model.modelServices().launch));
    model.planHandoff().openPlan(QString::fromStdString(AgentHandoff::openURL(result.plan.id)));
  } catch (const std::exception&) {
    // A plan that cannot be saved shows no review; the tour goes on.
  }
}

void finish(const std::shared_ptr<Tour>& tour) {
  tour->mark("end");
  writeFile(tour->folder / "tour.json", QJsonDocument(tour->steps).toJson(QJsonDocument::Indented));
  writeFile(tour->folder / "done", {});
  tour->showCursor();
  if (tour->backdrop) tour->backdrop->hide();
  if (tour->window) {
    tour->window->setGeometry(tour->savedFrame);
    saveWindowFrame(tour->savedFrame);
  }
  waitThen(paced(1.5), [] { QCoreApplication::quit(); });
}

using Script = std::shared_ptr<StepRunner>;
using TourPointer = std::shared_ptr<Tour>;

// A named step: `before` (if any), the mark, then a wait of `wait` seconds at the tour's pace.
void step(const Script& script, const TourPointer& tour, const char* name,
          std::function<void()> before, double wait) {
  script->act([tour, name, before = std::move(before)] {
    if (before) before();
    tour->mark(name);
  });
  script->wait(paced(wait));
}

// Home, the scan, and the sessions it found.
void addOpening(const Script& script, const TourPointer& tour) {
  AppModel& model = tour->model;
  script->act([tour, &model] {
    tour->start = secondsNow();
    writeFile(tour->folder / "t0", tourStartText(tour->start));
    tour->steps = {};
    model.navigation().setSection(Page::overview);
    tour->mark("home");
  });
  script->wait(paced(3.5));
  script->act([tour, &model] {
    tour->mark("scan");
    model.scanRun().startScan();
  });
  script->wait(paced(1));
  script->then([&model](StepRunner::Done done) {
    pollWhileThen([&model] { return model.isBusy(); }, 0.1, std::move(done));
  });
  step(script, tour, "scanned", nullptr, 3.5);
  step(
      script, tour, "sessions",
      [&model] {
        model.sessions().setSessionReviewFocus(std::nullopt);
        model.sessions().setShowSessionReview(true);
      },
      5.5);
  script->act([&model] { model.sessions().setShowSessionReview(false); });
  script->wait(paced(0.7));
  // Only while a session the review lists still runs.
  script->then([tour, &model](StepRunner::Done done) {
    for (const auto& review : model.sessionsLookup().sessionReviews()) {
      const SessionRecord& session = review.session;
      if (!session.isRunning()) continue;
      model.sessions().setSessionReviewFocus(session.id());
      model.sessions().setShowSessionReview(true);
      tour->mark("running");
      waitThen(paced(4.5), [&model, done] {
        model.sessions().setShowSessionReview(false);
        waitThen(paced(0.7), done);
      });
      return;
    }
    done();
  });
}

// The tidy page, the AI page and an agent's plan.
void addTidyAndAI(const Script& script, const TourPointer& tour) {
  AppModel& model = tour->model;
  auto& nav = model.navigation();
  step(
      script, tour, "tidy",
      [&nav] {
        nav.setSection(Page::cleanup);
        nav.setExpanded({});
      },
      2);
  step(
      script, tour, "tidy-detail", [&model] { expandFirstSafe(model); }, 3.5);
  step(
      script, tour, "ai",
      [&nav, &model] {
        nav.setSection(Page::ai);
        nav.setExpanded({});
        model.sessionsWork().refreshStrays();
      },
      3);
  step(
      script, tour, "ai-models", [&nav] { nav.setScrollAnchorText(QStringLiteral("models")); }, 3);
  step(
      script, tour, "plan",
      [&nav, &model] {
        nav.setScrollAnchorText({});
        openDemoPlan(model);
      },
      5);
  script->act([&model] {
    model.plans().setShowPlanReview(false);
    model.plans().setPlanReview(std::nullopt);
  });
  script->wait(paced(0.7));
}

// Space and growth, then the review and the clean of the tidy selection.
void addSpaceAndClean(const Script& script, const TourPointer& tour) {
  AppModel& model = tour->model;
  auto& nav = model.navigation();
  step(
      script, tour, "space", [&nav] { nav.setSection(Page::space); }, 3.5);
  step(
      script, tour, "growth", [&nav] { nav.setSection(Page::growth); }, 3);
  script->act([&nav] {
    nav.setSection(Page::cleanup);
    nav.setExpanded({});
  });
  script->wait(paced(0.6));
  step(
      script, tour, "review", [&model] { model.review().reviewTidySelection(); }, 4);
  script->act([tour, &model] {
    tour->mark("clean");
    // Only demo data is ever cleaned by the tour.
    if (model.modelServices().launch.demo) model.cleanRun().clean();
  });
  script->wait(paced(0.5));
  script->then([&model](StepRunner::Done done) {
    pollWhileThen([&model] { return model.clean().cleanPhase().isRunning(); }, 0.1,
                  std::move(done));
  });
  step(script, tour, "cleaned", nullptr, 4);
  step(
      script, tour, "home-after",
      [&model, &nav] {
        model.clean().setShowCleanSheet(false);
        nav.setSection(Page::overview);
      },
      3.5);
}

// The tray's panel (only with a tray item: a click opens it, a second closes it) and the
// resting pill.
void addEnding(const Script& script, const TourPointer& tour) {
  AppModel& model = tour->model;
  script->then([tour](StepRunner::Done done) {
    TrayItem* tray = TrayItem::current();
    if (!tray) {
      done();
      return;
    }
    tray->activate();
    tour->mark("menubar");
    waitThen(paced(4.5), [done] {
      if (TrayItem* again = TrayItem::current()) again->activate();
      waitThen(paced(0.6), done);
    });
  });
  step(
      script, tour, "island-resting",
      [&model] { model.pill().setActivity(PillActivity::resting()); }, 3);
}

void runSteps(const TourPointer& tour) {
  auto script = StepRunner::make();
  addOpening(script, tour);
  addTidyAndAI(script, tour);
  addSpaceAndClean(script, tour);
  addEnding(script, tour);
  script->run([tour] { finish(tour); });
}

void start(AppModel& model, const std::filesystem::path& folder) {
  auto tour = std::make_shared<Tour>(Tour{model, folder, {}, {}, {}, {}, false, 0, {}});
  // The pointer comes back on every way out, also when the application quits mid-tour.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [tour] { tour->showCursor(); });
  auto script = StepRunner::make();
  script->wait(paced(1));
  script->then([tour](StepRunner::Done done) {
    QWindow* window = MainWindow::find();
    QScreen* screen =
        window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!window || !screen) {
      QCoreApplication::quit();
      return;
    }
    tour->window = window;
    tour->screen = screen;
    tour->savedFrame = window->geometry();

    // The backdrop: the whole screen in the tour's dark green, never in the pointer's way.
    tour->backdrop = std::make_unique<QQuickWindow>();
    tour->backdrop->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                             Qt::WindowDoesNotAcceptFocus);
    tour->backdrop->setColor(QColor::fromRgbF(0.035f, 0.055f, 0.052f, 1));
    tour->backdrop->setGeometry(screen->geometry());
    tour->backdrop->show();

    window->setGeometry(tourWindowFrame(screen->geometry()).toAlignedRect());
    window->show();
    window->raise();
    window->requestActivate();
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    tour->cursorHidden = true;
    waitThen(paced(0.8), done);
  });
  script->then([tour](StepRunner::Done done) {
    writeWindowGeometry(*tour);
    // Up to 200 looks for the recorder's "rec", 0.1 s apart; then the tour runs anyway.
    auto tries = std::make_shared<int>(0);
    pollWhileThen(
        [tour, tries] {
          std::error_code ignored;
          return !std::filesystem::exists(tour->folder / "rec", ignored) &&
                 ++*tries < kRecorderTries;
        },
        kRecorderInterval, [done] { waitThen(paced(0.7), done); });
  });
  script->run([tour] { runSteps(tour); });
}

}  // namespace

std::optional<std::filesystem::path> directory(const LaunchOptions& options) {
  if (!options.demo) return std::nullopt;
  auto folder = options.tour;
  if (!folder) return std::nullopt;
  return std::filesystem::absolute(*folder);
}

void launch(AppModel& model, const LaunchOptions& options) {
  auto folder = directory(options);
  if (!folder) return;
  std::error_code ignored;
  std::filesystem::create_directories(*folder, ignored);
  start(model, *folder);
}

}  // namespace quillbay::TourRecorder
