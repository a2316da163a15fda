/*
 * Takes a plan link through to a receipt. openPlan loads the plan and passes it to reviewPlan,
 * which rescans its recipes and stores a PlanReview. approvePlan turns the ticked items into the
 * pending clean and an ActivePlan, while declinePlan and cancelActivePlan end in a declined
 * receipt. cleanCheck and noteRecheck have to run before writeCleanedReceipt, because that call
 * clears the active plan they read.
 */
#include "Quillbay/model/plan_handoff.h"

#include <QByteArray>
#include <QRegularExpression>

#include "Quillbay/base/async.h"
#include "Quillbay/model/clean_sheet_opener.h"
#include "Quillbay/model/clean_state.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/data_folder.h"
#include "Quillbay/model/model_services.h"
#include "Quillbay/model/pill.h"
#include "Quillbay/model/plans_state.h"
#include "core/platform/file_name.h"
#include "core/scan/catalog.h"
#include "core/sessions/plan_receipt.h"

namespace quillbay {

namespace {

constexpr double kAlertSeconds = 6.0;

}  // namespace

std::optional<QString> PlanHandoff::planSegmentOf(const QString& link) {
  static const QString prefix = QStringLiteral("quillbay://plan/");
  if (!link.startsWith(prefix, Qt::CaseSensitive)) return std::nullopt;
  QString rest = link.mid(prefix.size());
  auto end = rest.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
  QString segment = end < 0 ? rest : rest.left(end);
  if (segment.isEmpty()) return std::nullopt;
  return segment;
}

std::optional<std::string> PlanHandoff::planIdOf(const QString& link) {
  auto segment = planSegmentOf(link);
  if (!segment) return std::nullopt;
  // Decoding comes after the cut, so an encoded slash (%2F) stays inside the segment, where
  // isPlanId rejects it, instead of shortening the id.
  auto id = QByteArray::fromPercentEncoding(segment->toUtf8()).toStdString();
  if (!platform::isPlanId(id)) return std::nullopt;
  return id;
}

std::filesystem::path PlanHandoff::plansFolder(const LaunchOptions& launch) {
  if (auto folder = DataFolder::chosen(launch)) return *folder / "plans";
  return CleanPlan::directory();
}

std::filesystem::path PlanHandoff::receiptsFolder(const LaunchOptions& launch) {
  if (auto folder = DataFolder::chosen(launch)) return *folder / "receipts";
  return PlanReceipt::directory();
}

void PlanHandoff::openPlan(const QString& link) {
  if (!services_.started()) return;
  auto segment = planSegmentOf(link);
  if (!segment) return;
  // The page comes up before the id is checked, so a malformed id and a failed load both alert
  // over the AI page.
  showPage_(Page::ai);
  auto id = planIdOf(link);
  if (!id) return showNotFound(shownName(*segment));
  // The file is read off the main thread: whatever sits at its name, the window stays live.
  auto load = [id = *id, folder = plansFolder(services_.launch),
               now = services_.core->now()]() -> std::optional<CleanPlan> {
    // The lambda holds its own copies of id, folder and time, so it touches no member off the main
    // thread. A throw and an id mismatch both end as nullopt, which leaves one not-found path.
    try {
      auto plan = CleanPlan::load(id, folder, now);
      if (plan.id == id) return plan;
    } catch (...) {
    }
    return std::nullopt;
  };
  Async::run(&plans_, std::move(load), [this, id = *id](std::optional<CleanPlan> plan) {
    if (!plan) return showNotFound(id);
    reviewPlan(std::move(*plan));
  });
}

std::string PlanHandoff::shownName(const QString& segment) {
  constexpr qsizetype kShown = 40;
  // As in the link, with every byte that is not a visible ASCII character percent-encoded:
  // whatever the link held shows as plain characters.
  QString text;
  for (unsigned char byte : segment.toUtf8()) {
    if (byte > 0x20 && byte < 0x7f) {
      text += QLatin1Char(static_cast<char>(byte));
    } else {
      // A space becomes %20 and a two-byte é becomes %C3%A9. A percent sign already in the link is
      // visible ASCII and stays, so encoded text is not encoded twice.
      text += QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    }
  }
  if (text.size() > kShown) text = text.left(kShown) + QChar(0x2026);
  return text.toStdString();
}

void PlanHandoff::showNotFound(const std::string& name) {
  pill_.flash(PillActivity::alert(
                  "Plan not found",
                  "Plan " + name + " is gone or more than a day old \u2014 ask for a new one."),
              kAlertSeconds);
}

std::vector<Recipe> PlanHandoff::recipesOf(const CleanPlan& plan) {
  std::vector<Recipe> recipes;
  // Walking the catalog gives the result catalog order, drops plan ids the catalog does not know
  // and adds nothing for an id the plan lists twice.
  for (const auto& recipe : Catalog::all()) {
    if (std::find(plan.recipes.begin(), plan.recipes.end(), recipe.id) != plan.recipes.end()) {
      recipes.push_back(recipe);
    }
  }
  return recipes;
}

void PlanHandoff::reviewPlan(CleanPlan plan) {
  auto& plans = plans_;
  // The sheet opens at once with planLoading set; the review itself lands when the rescan returns.
  plans.setPlanLoading(plan.id);
  plans.setShowPlanReview(true);
  auto recipes = recipesOf(plan);
  auto land = [this, plan](std::vector<Finding> fresh) {
    auto reconciled = plan.reconcile(fresh);
    std::set<std::string> ticked;
    for (const auto& selection : reconciled.selections) {
      // Only items of recipes marked safe start ticked; the others are listed but start unticked.
      if (selection.recipe.safety != Safety::safe) continue;
      for (const auto& item : selection.items) ticked.insert(item.id);
    }
    // Must come before setPlanReview, since it reads the id of the old review that call
    // overwrites.
    declineReplaced(plan.id);
    plans_.setPlanReview(PlanReview{plan, std::move(reconciled), std::move(ticked)});
    // Cleared after the review is stored, so there is no moment with neither a loading id nor a
    // review.
    plans_.setPlanLoading(std::nullopt);
  };
  auto* services = services_.core;
  Async::run(
      &plans_, [services, recipes] { return services->rescanRecipes(recipes); }, land);
}

void PlanHandoff::declineReplaced(const std::string& newId) {
  auto& plans = plans_;
  // An approved plan waiting for its clean is declined as a review of other lists declines
  // it; one whose clean runs keeps its review until its receipt is written.
  if (plans.activePlan() && plans.activePlan()->id != newId) cancelActivePlan();
  // A plan still active here has a running clean or is the same plan opened again, and neither
  // gets a declined receipt.
  if (plans.activePlan()) return;
  // cancelActivePlan clears the review of a plan it declines, so that plan is not declined a
  // second time here.
  if (plans.planReview() && plans.planReview()->plan.id != newId) {
    saveDeclined(plans.planReview()->plan.id);
  }
}

void PlanHandoff::approvePlan() {
  auto& plans = plans_;
  if (!plans.planReview()) return;
  const auto& review = *plans.planReview();
  std::vector<CleanSelection> chosen;
  std::vector<std::string> unticked;
  std::set<std::string> approved;
  for (const auto& selection : review.reconciled.selections) {
    CleanSelection kept{selection.recipe, {}};
    for (const auto& item : selection.items) {
      // With two of three items ticked, two go to the clean and into approved, and the third's id
      // goes into unticked for the receipt.
      if (review.ticked.count(item.id)) {
        kept.items.push_back(item);
        approved.insert(item.id);
      } else {
        unticked.push_back(item.id);
      }
    }
    if (!kept.items.empty()) chosen.push_back(std::move(kept));
  }
  // Approving with nothing ticked counts as declining, so no empty clean is opened.
  if (chosen.empty()) return declinePlan();
  // The active plan and the pending lists are set before the sheet opens. The last field, taken,
  // stays empty until noteRecheck fills it.
  plans.setActivePlan(ActivePlan{review.plan.id, std::move(unticked), review.reconciled.skipped,
                                 review.plan, std::move(approved), std::nullopt});
  auto& clean = clean_;
  clean.setPendingArtifacts({});
  clean.setPendingSelections(pendingOfSelections(std::move(chosen)));
  plans.setShowPlanReview(false);
  sheet_.open(true);
}

void PlanHandoff::declinePlan() {
  auto& plans = plans_;
  // The id is read before the review is reset. Without a review no receipt is written and the
  // sheet just closes.
  if (plans.planReview()) saveDeclined(plans.planReview()->plan.id);
  plans.setPlanReview(std::nullopt);
  plans.setShowPlanReview(false);
}

void PlanHandoff::cancelActivePlan() {
  auto& plans = plans_;
  if (!plans.activePlan()) return;
  // Once the clean runs the plan must stay active, or writeCleanedReceipt would find none and
  // write nothing.
  if (clean_.cleanPhase().isRunning()) return;
  // Copied out because the next line destroys the string it comes from.
  auto id = plans.activePlan()->id;
  plans.setActivePlan(std::nullopt);
  saveDeclined(id);
  plans.setPlanReview(std::nullopt);
}

std::optional<PlanHandoff::CleanCheck> PlanHandoff::cleanCheck() const {
  const auto& active = plans_.activePlan();
  if (!active) return std::nullopt;
  return CleanCheck{active->plan, active->approved, recipesOf(active->plan)};
}

void PlanHandoff::noteRecheck(const PlanRecheck& recheck) {
  auto& plans = plans_;
  if (!plans.activePlan()) return;
  auto active = *plans.activePlan();
  // A map insert keeps entries that exist, so an item skipped at review keeps its first reason.
  active.skipped.insert(recheck.skipped.begin(), recheck.skipped.end());
  active.taken = static_cast<std::int64_t>(recheck.itemCount());
  plans.setActivePlan(std::move(active));
}

void PlanHandoff::writeCleanedReceipt(const CleanReport& report) {
  auto& plans = plans_;
  // An ordinary clean has no active plan and leaves no receipt.
  if (!plans.activePlan()) return;
  auto active = *plans.activePlan();
  plans.setActivePlan(std::nullopt);
  auto failures = report.failures;
  failures.insert(report.refused.begin(), report.refused.end());  // a failure's text stays
  std::int64_t items = 0;
  for (const auto& selection : clean_.pendingSelections()) {
    items += static_cast<std::int64_t>(selection.items.size());
  }
  // The recheck's count wins over the pending lists. With 10 items pending, 8 taken and 1 failure,
  // approved becomes 8 - 1 = 7; more failures than items gives 0.
  items = active.taken.value_or(items);
  PlanReceipt receipt;
  receipt.plan = active.id;
  receipt.status = PlanReceipt::Status::cleaned;
  receipt.date = services_.core->now();
  receipt.approved = std::max<std::int64_t>(items - static_cast<std::int64_t>(failures.size()), 0);
  receipt.unticked = active.unticked;
  receipt.skipped = active.skipped;
  receipt.cleared = report.estimated;
  receipt.movedToTrash = report.movedToTrash;
  receipt.freeSpaceChange = report.verified;
  receipt.failures = std::move(failures);
  try {
    receipt.save(receiptsFolder(services_.launch));
  } catch (...) {
  }
  plans.setPlanReview(std::nullopt);
}

void PlanHandoff::saveDeclined(const std::string& id) {
  PlanReceipt receipt;
  receipt.plan = id;
  receipt.status = PlanReceipt::Status::declined;
  // A save that throws is swallowed below, so callers still go on to clear or replace the review.
  receipt.date = services_.core->now();
  try {
    receipt.save(receiptsFolder(services_.launch));
  } catch (...) {
  }
}

}  // namespace quillbay
