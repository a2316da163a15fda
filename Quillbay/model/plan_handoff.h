// The application's side of an agent's cleanup plan: the plan link, the rescan of the
// plan's recipes and its reconciliation for the review sheet, approval into the ordinary
// clean, and the declined and cleaned receipts. Plans and receipts live in the run's own
// data folder when a launch switch chose one (demo, harness). Main thread, except the
// rescan.
#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <string>

#include "Quillbay/model/scheduler.h"
#include "core/clean/clean_report.h"

namespace quillbay {

class AppModel;

class PlanHandoff {
 public:
  explicit PlanHandoff(AppModel& model) : model_(model) {}
  ~PlanHandoff();
  PlanHandoff(const PlanHandoff&) = delete;
  PlanHandoff& operator=(const PlanHandoff&) = delete;

  // The plan id of a link "quillbay://plan/<id>…": scheme and host exact, the first path
  // segment percent-decoded and a plan id (8 lowercase hexadecimal characters).
  static std::optional<std::string> planIdOf(const QString& link);
  static std::filesystem::path plansFolder();
  static std::filesystem::path receiptsFolder();

  // Loads the linked plan, rescans its recipes and holds the review; other links are
  // ignored, a missing or stale plan shows "Plan not found".
  void openPlan(const QString& link);
  void approvePlan();
  void declinePlan();
  // The clean sheet was dismissed: an approved plan whose clean never started is declined.
  void cancelActivePlan();
  // The end of every clean: the active plan's cleaned receipt.
  void writeCleanedReceipt(const CleanReport& report);
  // A review that replaces the pending lists: an approved plan waiting for its clean is
  // declined first, so a cleaned receipt only ever describes that plan's own clean.
  void dropActivePlanBeforeReview();

 private:
  void saveDeclined(const std::string& id);

  AppModel& model_;
  Scheduler::Handle sheetTimer_ = 0;
};

}  // namespace quillbay
