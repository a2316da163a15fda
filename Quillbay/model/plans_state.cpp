/*
 * Stores the plan values and emits their signals. The review and the active plan use assignAlways,
 * since PlanReview has no equality to compare by; the others notify only when observed::assign
 * returns true.
 */
#include "Quillbay/model/plans_state.h"

#include "Quillbay/base/observed.h"

namespace quillbay {

void PlansState::setPlanReview(std::optional<PlanReview> value) {
  if (observed::assignAlways(planReview_, std::move(value))) emit planReviewChanged();
}

void PlansState::setShowPlanReview(bool value) {
  if (observed::assign(showPlanReview_, value)) emit showPlanReviewChanged();
}

void PlansState::setPlanLoading(std::optional<std::string> value) {
  if (observed::assign(planLoading_, std::move(value))) emit planLoadingChanged();
}

void PlansState::setActivePlan(std::optional<ActivePlan> value) {
  if (observed::assignAlways(activePlan_, std::move(value))) emit activePlanChanged();
}

}  // namespace quillbay
