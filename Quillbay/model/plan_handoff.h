// The application's side of an agent's cleanup plan: the plan link, the rescan of the
// plan's recipes and its reconciliation for the review sheet, approval into the ordinary
// clean, and the declined and cleaned receipts. Plans and receipts live in the run's own
// data folder when a launch switch chose one (demo, harness). Main thread, except the
// rescan.
#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Quillbay/base/launch_options.h"
#include "Quillbay/base/scheduler.h"
#include "Quillbay/model/page.h"
#include "core/clean/clean_plan.h"
#include "core/clean/clean_report.h"
#include "core/clean/plan_recheck.h"
#include "core/vocabulary/recipe.h"

namespace quillbay {

class CleanSheetOpener;
class CleanState;
class Pill;
class PlansState;
struct ModelServices;

class PlanHandoff {
 public:
  // The groups and operations must outlive the hand-off; `showPage` brings the main window
  // forward on a page.
  PlanHandoff(PlansState& plans, CleanState& clean, CleanSheetOpener& sheet, Pill& pill,
              const ModelServices& services, std::function<void(Page)> showPage)
      : plans_(plans),
        clean_(clean),
        sheet_(sheet),
        pill_(pill),
        services_(services),
        showPage_(std::move(showPage)) {}
  PlanHandoff(const PlanHandoff&) = delete;
  PlanHandoff& operator=(const PlanHandoff&) = delete;

  // The plan id of a link "quillbay://plan/<id>…": scheme and host exact, the first path
  // segment percent-decoded and a plan id (8 lowercase hexadecimal characters).
  static std::optional<std::string> planIdOf(const QString& link);
  // The first path segment of a "quillbay://plan/<segment>…" link as it stands (not
  // decoded); nothing for another link or an empty segment.
  static std::optional<QString> planSegmentOf(const QString& link);
  // Where plans and receipts lie for a run launched with `launch`.
  static std::filesystem::path plansFolder(const LaunchOptions& launch);
  static std::filesystem::path receiptsFolder(const LaunchOptions& launch);

  // Loads the linked plan off the main thread, rescans its recipes and holds the review,
  // declining the review it replaces; other links are ignored. A plan link whose segment is
  // not a plan id, or whose plan is missing or stale, shows "Plan not found" on the AI page
  // (no path is made of a segment that is not a plan id).
  void openPlan(const QString& link);
  void approvePlan();
  void declinePlan();
  // The clean sheet was dismissed, or a review replaces the pending lists: an approved plan
  // whose clean never started is declined, so a cleaned receipt only ever describes that
  // plan's own clean.
  void cancelActivePlan();
  // What the clean of the approved plan holds against a fresh scan right before removing:
  // the plan, the approved ids and the plan's recipes; nothing when no plan is active.
  struct CleanCheck {
    CleanPlan plan;
    std::set<std::string> approved;
    std::vector<Recipe> recipes;
  };
  std::optional<CleanCheck> cleanCheck() const;
  // That check's outcome: what it set aside joins the receipt's skipped items, and the
  // receipt counts what the clean was really handed.
  void noteRecheck(const PlanRecheck& recheck);
  // The end of every clean: the active plan's cleaned receipt.
  void writeCleanedReceipt(const CleanReport& report);

 private:
  void saveDeclined(const std::string& id);
  void reviewPlan(CleanPlan plan);
  void declineReplaced(const std::string& newId);
  void showNotFound(const std::string& name);
  // How a segment that is not a plan id is named in the alert: percent-encoded, cut short.
  static std::string shownName(const QString& segment);
  static std::vector<Recipe> recipesOf(const CleanPlan& plan);

  PlansState& plans_;
  CleanState& clean_;
  CleanSheetOpener& sheet_;
  Pill& pill_;
  const ModelServices& services_;
  std::function<void(Page)> showPage_;
};

}  // namespace quillbay
