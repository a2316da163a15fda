// The agent plans group of the App model: the plan under review, its sheet, the plan being
// loaded and the approved plan whose clean is pending or running. QML reads it as App.plans.
// Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/clean/clean_plan.h"
#include "core/clean/plan_reconciliation.h"

namespace quillbay {

// An agent plan under review; no equality.
struct PlanReview {
  CleanPlan plan;
  CleanPlan::Reconciled reconciled;
  std::set<std::string> ticked;
};

// The approved plan whose clean is pending or running.
struct ActivePlan {
  std::string id;
  std::vector<std::string> unticked;
  std::map<std::string, std::string> skipped;
  // What its clean holds against the disk again right before removing anything.
  CleanPlan plan;
  std::set<std::string> approved;  // the ids handed to the clean sheet
  // Items the clean really took after that last check; nothing until it has run.
  std::optional<std::int64_t> taken;
};

class PlansState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("a group of the App model")
  Q_PROPERTY(
      bool showPlanReview READ showPlanReview WRITE setShowPlanReview NOTIFY showPlanReviewChanged)

 public:
  using QObject::QObject;
  const std::optional<PlanReview>& planReview() const { return planReview_; }
  void setPlanReview(std::optional<PlanReview> value);  // notifies on every assignment
  bool showPlanReview() const { return showPlanReview_; }
  void setShowPlanReview(bool value);
  const std::optional<std::string>& planLoading() const { return planLoading_; }
  const std::optional<ActivePlan>& activePlan() const { return activePlan_; }
  void setActivePlan(std::optional<ActivePlan> value);  // notifies on every assignment

 signals:
  void planReviewChanged();
  void showPlanReviewChanged();
  void planLoadingChanged();
  void activePlanChanged();

 public:
  // Written by the plan hand-off.
  void setPlanLoading(std::optional<std::string> value);

 private:
  std::optional<PlanReview> planReview_;
  bool showPlanReview_ = false;
  std::optional<std::string> planLoading_;
  std::optional<ActivePlan> activePlan_;
};

}  // namespace quillbay
