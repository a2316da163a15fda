/*
 * Builds script steps that bring the app model into a state, give the interface time to follow,
 * photograph it and close the sheets they opened. Steps run later and in order, and each must call
 * its done exactly once or the script stops there. Where the shots depend on the data, a step
 * fills an inner script when it runs and hands its own done to that script. The model is captured
 * by reference and has to outlive the script, while the folder is copied into the closures.
 */
#include "Quillbay/harness/ai_shots.h"

#include <QColor>
#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QVariantMap>
#include <map>
#include <memory>

#include "Quillbay/harness/snapshot_runner.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/page.h"
#include "Quillbay/model/plan_handoff.h"
#include "Quillbay/theme/palette.h"
#include "Quillbay/views/components/why_view_model.h"
#include "core/protection/demo_data.h"
#include "core/sessions/agent_handoff.h"
#include "core/sessions/plan_text.h"

namespace quillbay::AIShots {

namespace {

using Done = StepRunner::Done;

// Sets the anchor, waits and photographs the main window.
void anchorShot(StepRunner& script, AppModel& model, const std::filesystem::path& folder,
                const char* anchor, const char* shot) {
  // Both text pointers are captured as they are and read when the steps run, so they must outlive
  // the script, as the string literals passed in this code do.
  script.act(
      [&model, anchor] { model.navigation().setScrollAnchorText(QString::fromUtf8(anchor)); });
  script.wait(0.9);
  script.then([&model, folder, shot](Done done) {
    SnapshotRunner::capture(model, shot, folder, std::move(done));
  });
}

// Shows the session review, photographs the sheet and puts it away.
void sessionSheetShot(AppModel& model, const std::filesystem::path& folder, const char* shot,
                      Done done) {
  // The sheet is closed only after the capture has called back, and done waits once more, so the
  // next step does not photograph a sheet that is still leaving.
  model.sessions().setShowSessionReview(true);
  waitThen(1.2, [&model, folder, shot, done] {
    SnapshotRunner::captureSheet(shot, folder, [&model, done] {
      model.sessions().setShowSessionReview(false);
      waitThen(0.8, done);
    });
  });
}

// The popover alone in a fitted shot window, on the window's colour.
std::shared_ptr<QQuickView> popoverWindow(QQmlEngine& engine, WhyPopoverContent shown) {
  auto view = std::make_shared<QQuickView>(&engine, nullptr);
  // Owned by the window, so it outlives the view's bindings.
  auto* content = new WhyPopoverModel(view.get());
  content->setContent(std::move(shown));
  view->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  view->setColor(Theme::ink());
  view->setResizeMode(QQuickView::SizeRootObjectToView);
  // Initial properties count only for a root object created afterwards, so they are set before
  // setSource, which creates it.
  view->setInitialProperties({{QStringLiteral("content"), QVariant::fromValue(content)}});
  view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/QuillbayDev/WhyShot.qml")));
  // Null tells the caller that the QML did not load; the view and the content it owns go with the
  // last shared pointer.
  if (view->status() != QQuickView::Ready || !view->rootObject()) return nullptr;
  QSize fit(qRound(view->rootObject()->implicitWidth()),
            qRound(view->rootObject()->implicitHeight()));
  // A size is empty when either side is zero or less, so an implicit size of 500 by 0 also falls
  // back to 380 by 300.
  view->resize(fit.isEmpty() ? QSize(380, 300) : fit);
  view->setPosition(80, 80);
  view->show();
  return view;
}

// Photographs one popover once its holders are known. The number only names the shot, so 2 gives
// "13-why-2".
void whyShot(AppModel& model, const std::filesystem::path& folder, WhyEntry entry, int number,
             Done done) {
  std::string shot = "13-why-" + std::to_string(number);
  auto take = [&model, folder, entry, shot, done](std::optional<std::vector<Holder>> holders) {
    // The popover borrows the main window's QML engine. Without one there is nothing to load it
    // with, so the shot is skipped and the script goes on.
    QWindow* main = SnapshotRunner::mainWindow();
    QQmlEngine* engine = main ? qmlEngine(main) : nullptr;
    if (!engine) {
      done();
      return;
    }
    auto view = popoverWindow(
        *engine, whyPopover(entry.attribution, entry.path, holders, clockNow(model.services())));
    if (!view) {
      SnapshotRunner::noteMissed(shot, "the why popover did not load", folder);
      done();
      return;
    }
    waitThen(0.5, [view, shot, folder, done] {
      // The closures hold the shared view, which keeps its window alive until the capture has
      // called back.
      SnapshotRunner::requestCapture(shot, view->winId(), folder, [view, done] {
        view->hide();
        done();
      });
    });
  };
  // No path means no lookup: nullopt says that holders were not asked for, while an empty vector
  // would say that the lookup found none.
  if (!entry.path) {
    take(std::nullopt);
    return;
  }
  auto* context = QCoreApplication::instance();
  model.sessionsLookup().holders(*entry.path, context,
                                 [take](std::vector<Holder> found) { take(std::move(found)); });
}

}  // namespace

void addWorkspaceShots(StepRunner& script, AppModel& model, const std::filesystem::path& folder) {
  script.then([&model, folder](Done done) {
    if (model.sessions().strays().empty()) {
      done();
      return;
    }
    auto shots = StepRunner::make();
    anchorShot(*shots, model, folder, "running", "4b-ai-running");
    anchorShot(*shots, model, folder, "models", "4c-ai-models");
    anchorShot(*shots, model, folder, "projects", "4d-ai-projects");
    shots->act([&model] {
      model.navigation().setScrollAnchorText(QString());
      model.navigation().setAiByProject(true);
      model.sessionsWork().refreshProjects();
    });
    shots->wait(1.4);
    shots->then([&model, folder](Done next) {
      SnapshotRunner::capture(model, "4e-ai-byproject", folder, std::move(next));
    });
    // Later steps share this navigation state, so the project view and the anchor are both cleared
    // before the inner script ends.
    shots->act([&model] {
      model.navigation().setAiByProject(false);
      model.navigation().setScrollAnchorText(QString());
    });
    shots->run(std::move(done));
  });
}

void addSessionAndPlanShots(StepRunner& script, AppModel& model,
                            const std::filesystem::path& folder) {
  script.then([&model, folder](Done done) {
    model.navigation().setSection(Page::ai);
    sessionSheetShot(model, folder, "14-sessions", std::move(done));
  });
  script.then([&model, folder](Done done) {
    // Only the first running session is photographed. The return directly after done is moved
    // keeps it from being used again, and the call below the loop serves the case where no session
    // runs.
    for (const auto& review : model.sessionsLookup().sessionReviews()) {
      if (!review.session.isRunning()) continue;
      model.sessions().setSessionReviewFocus(review.session.id());
      sessionSheetShot(model, folder, "14b-sessions-running", std::move(done));
      return;
    }
    done();
  });
  script.then([&model, folder](Done done) {
    if (!model.modelServices().launch.demo) {
      done();
      return;
    }
    auto plan = demoPlan(model, clockNow(model.services()));
    try {
      plan.save(PlanHandoff::plansFolder(model.modelServices().launch));
    } catch (...) {
      // The link is opened anyway; a plan that cannot load shows no sheet, noted as missed.
    }
    // The link is built from the plan's id alone, so the plan has to be saved to the plans folder
    // before this call.
    model.planHandoff().openPlan(QString::fromStdString(AgentHandoff::openURL(plan.id)));
    waitThen(1.5, [&model, folder, done] {
      SnapshotRunner::captureSheet("15-plan", folder, [&model, done] {
        // The sheet is told to close before its plan is dropped, so it is not left open over an
        // empty review.
        model.plans().setShowPlanReview(false);
        model.plans().setPlanReview(std::nullopt);
        waitThen(0.6, done);
      });
    });
  });
}

void addWhyShots(StepRunner& script, AppModel& model, const std::filesystem::path& folder) {
  script.then([&model, folder](Done done) {
    if (!model.modelServices().launch.demo) {
      done();
      return;
    }
    model.sessionsWork().refreshSessions();
    // The entries are gathered after the wait, so that they reflect the reloaded sessions rather
    // than those known when the script was built.
    waitThen(0.6, [&model, folder, done] {
      auto shots = StepRunner::make();
      int number = 0;
      for (auto& entry : whyEntries(model)) {
        // The entry and number are copied, because the list and the counter are gone by the time
        // these steps run.
        shots->then([&model, folder, entry, number](Done next) {
          whyShot(model, folder, entry, number, std::move(next));
        });
        ++number;
      }
      shots->run(done);
    });
  });
}

CleanPlan demoPlan(const AppModel& model, Date now) {
  const auto& findings = model.scan().findings();
  auto lists = AgentHandoff::makePlan(findings, std::string(DemoData::home) + "/Projects/Orchard",
                                      std::nullopt,
                                      [&model](const FindingItem& item, const std::string& recipe) {
                                        return model.sessionsLookup().attribution(item, recipe);
                                      });
  // The planned items come as one flat list and are regrouped by recipe id: A1, B1, A2 become A
  // with A1 and A2, and B with B1. The walk over the findings then sets the order, since the map
  // alone would sort by id. A group whose recipe has no finding is left out.
  std::map<std::string, std::vector<FindingItem>> byRecipe;
  for (const auto& planned : lists.items) byRecipe[planned.recipe].push_back(planned.item);
  std::vector<Finding> selections;
  for (const auto& finding : findings) {
    auto group = byRecipe.find(finding.recipe.id);
    if (group == byRecipe.end()) continue;
    selections.emplace_back(finding.recipe, group->second);
    byRecipe.erase(group);  // a recipe's items go into one selection
  }
  return CleanPlan(CleanPlan::newId(), now, selections);
}

std::vector<WhyEntry> whyEntries(const AppModel& model) {
  static const char* const kNames[] = {"playwright_chromiumdev_profile",
                                       "remotion-webpack-bundle-Qe81ka", "Orchard-agent-3"};
  std::vector<WhyEntry> entries;
  for (const auto& finding : model.scan().findings()) {
    if (finding.recipe.category != RecipeCategory::ai) continue;
    // Kept items are searched too, so a named item gets its popover whichever of the two lists
    // holds it.
    for (const auto* list : {&finding.items, &finding.kept}) {
      for (const auto& item : *list) {
        bool named = false;
        // A name may stand anywhere in the id. The matches are joined into one flag, so an id that
        // contains two of the names still adds a single entry.
        for (const char* name : kNames) named = named || item.id.find(name) != std::string::npos;
        if (!named) continue;
        std::optional<std::string> path;
        if (item.url) path = *item.url;
        entries.push_back({model.sessionsLookup().attribution(item, finding.recipe.id), path});
      }
    }
  }
  if (!model.sessions().strays().empty()) {
    // The stray is entered without a path, so whyShot takes its picture without asking for
    // holders.
    entries.push_back(
        {model.sessionsLookup().attribution(model.sessions().strays().front()), std::nullopt});
  }
  return entries;
}

}  // namespace quillbay::AIShots
