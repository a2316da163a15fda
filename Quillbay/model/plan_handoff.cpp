#include "Quillbay/model/plan_handoff.h"

#include <QByteArray>
#include <QRegularExpression>

#include "Quillbay/model/app_model.h"
#include "Quillbay/model/async.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/data_folder.h"
#include "core/platform/file_name.h"
#include "core/scan/catalog.h"
#include "core/sessions/plan_receipt.h"

namespace quillbay {

namespace {

constexpr double kCleanSheetDelay = 0.35;
constexpr double kAlertSeconds = 6.0;

}  // namespace

PlanHandoff::~PlanHandoff() {
  if (sheetTimer_) Scheduler::main().cancel(sheetTimer_);
}

std::optional<std::string> PlanHandoff::planIdOf(const QString& link) {
  static const QString prefix = QStringLiteral("quillbay://plan/");
  if (!link.startsWith(prefix, Qt::CaseSensitive)) return std::nullopt;
  QString rest = link.mid(prefix.size());
  auto end = rest.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
  QString segment = end < 0 ? rest : rest.left(end);
  auto id = QByteArray::fromPercentEncoding(segment.toUtf8()).toStdString();
  if (!platform::isPlanId(id)) return std::nullopt;
  return id;
}

std::filesystem::path PlanHandoff::plansFolder() {
  if (auto folder = DataFolder::chosen()) return *folder / "plans";
  return CleanPlan::directory();
}

std::filesystem::path PlanHandoff::receiptsFolder() {
  if (auto folder = DataFolder::chosen()) return *folder / "receipts";
  return PlanReceipt::directory();
}

void PlanHandoff::openPlan(const QString& link) {
  auto id = planIdOf(link);
  if (!id) return;
  model_.showMainWindow(Page::ai);
  std::optional<CleanPlan> plan;
  try {
    plan = CleanPlan::load(*id, plansFolder(), model_.services()->now());
  } catch (...) {
  }
  if (!plan || plan->id != *id) {
    model_.flash(IslandActivity::alert(
                     "Plan not found",
                     "Plan " + *id + " is gone or more than a day old \u2014 ask for a new one."),
                 kAlertSeconds);
    return;
  }
  auto& plans = model_.plans();
  plans.setPlanLoading(*id);
  plans.setShowPlanReview(true);
  std::vector<Recipe> recipes;
  for (const auto& recipe : Catalog::all()) {
    if (std::find(plan->recipes.begin(), plan->recipes.end(), recipe.id) != plan->recipes.end()) {
      recipes.push_back(recipe);
    }
  }
  auto land = [this, plan = *plan](std::vector<Finding> fresh) {
    auto reconciled = plan.reconcile(fresh);
    std::set<std::string> ticked;
    for (const auto& selection : reconciled.selections) {
      if (selection.recipe.safety != Safety::safe) continue;
      for (const auto& item : selection.items) ticked.insert(item.id);
    }
    model_.plans().setPlanReview(PlanReview{plan, std::move(reconciled), std::move(ticked)});
    model_.plans().setPlanLoading(std::nullopt);
  };
  if (AppModel::isDemo()) {
    auto findings = model_.scan().findings();
    Scheduler::main().after(0, [land, findings] { land(findings); });
    return;
  }
  auto* services = model_.services();
  Async::run(
      &model_, [services, recipes] { return services->rescanRecipes(recipes); }, land);
}

void PlanHandoff::approvePlan() {
  auto& plans = model_.plans();
  if (!plans.planReview()) return;
  const auto& review = *plans.planReview();
  std::vector<CleanSelection> chosen;
  std::vector<std::string> unticked;
  for (const auto& selection : review.reconciled.selections) {
    CleanSelection kept{selection.recipe, {}};
    for (const auto& item : selection.items) {
      if (review.ticked.count(item.id)) {
        kept.items.push_back(item);
      } else {
        unticked.push_back(item.id);
      }
    }
    if (!kept.items.empty()) chosen.push_back(std::move(kept));
  }
  if (chosen.empty()) return declinePlan();
  plans.setActivePlan(ActivePlan{review.plan.id, std::move(unticked), review.reconciled.skipped});
  auto& clean = model_.clean();
  clean.setPendingArtifacts({});
  clean.setPendingSelections(std::move(chosen));
  clean.setCleanPhase(Phase::idle());
  plans.setShowPlanReview(false);
  if (sheetTimer_) Scheduler::main().cancel(sheetTimer_);
  sheetTimer_ = Scheduler::main().after(kCleanSheetDelay, [this] {
    sheetTimer_ = 0;
    model_.clean().setShowCleanSheet(true);
  });
}

void PlanHandoff::declinePlan() {
  auto& plans = model_.plans();
  if (plans.planReview()) saveDeclined(plans.planReview()->plan.id);
  plans.setPlanReview(std::nullopt);
  plans.setShowPlanReview(false);
}

void PlanHandoff::cancelActivePlan() {
  auto& plans = model_.plans();
  if (!plans.activePlan()) return;
  if (model_.clean().cleanPhase().isRunning()) return;
  auto id = plans.activePlan()->id;
  plans.setActivePlan(std::nullopt);
  saveDeclined(id);
  plans.setPlanReview(std::nullopt);
}

void PlanHandoff::dropActivePlanBeforeReview() {
  cancelActivePlan();
}

void PlanHandoff::writeCleanedReceipt(const CleanReport& report) {
  auto& plans = model_.plans();
  if (!plans.activePlan()) return;
  auto active = *plans.activePlan();
  plans.setActivePlan(std::nullopt);
  auto failures = report.failures;
  failures.insert(report.refused.begin(), report.refused.end());  // a failure's text stays
  std::int64_t items = 0;
  for (const auto& selection : model_.clean().pendingSelections()) {
    items += static_cast<std::int64_t>(selection.items.size());
  }
  PlanReceipt receipt;
  receipt.plan = active.id;
  receipt.status = PlanReceipt::Status::cleaned;
  receipt.date = model_.services()->now();
  receipt.approved = std::max<std::int64_t>(items - static_cast<std::int64_t>(failures.size()), 0);
  receipt.unticked = active.unticked;
  receipt.skipped = active.skipped;
  receipt.cleared = report.estimated;
  receipt.movedToTrash = report.movedToTrash;
  receipt.freeSpaceChange = report.verified;
  receipt.failures = std::move(failures);
  try {
    receipt.save(receiptsFolder());
  } catch (...) {
  }
  plans.setPlanReview(std::nullopt);
}

void PlanHandoff::saveDeclined(const std::string& id) {
  PlanReceipt receipt;
  receipt.plan = id;
  receipt.status = PlanReceipt::Status::declined;
  receipt.date = model_.services()->now();
  try {
    receipt.save(receiptsFolder());
  } catch (...) {
  }
}

}  // namespace quillbay
