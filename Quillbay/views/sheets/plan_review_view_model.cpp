/*
 * Presents the plan review held by the plans state and keeps only the two row vectors of its own.
 * Signals from the plans and sessions states, and the minute refresh, lead to rebuild, which
 * recomputes both vectors, hands them to their list models and emits changed. The scalar
 * properties are computed from the stored review each time they are read. User actions go the
 * other way: toggle writes an edited review back to the plans state, while decline and approve
 * pass to the plan handoff.
 */
#include "Quillbay/views/sheets/plan_review_view_model.h"

#include "Quillbay/base/qt_text.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/views/view_text.h"

namespace quillbay {

namespace {

const RecordRoles<PlanItemRow>& itemRoles() {
  // Built on first use and kept for the life of the program, so the returned reference stays valid
  // for the list models.
  static const RecordRoles<PlanItemRow> roles{
      fieldRole("itemId", &PlanItemRow::id),
      fieldRole("label", &PlanItemRow::label),
      fieldRole("chipKind", &PlanItemRow::chipKind),
      fieldRole("attribution", &PlanItemRow::attribution),
      fieldRole("sizeText", &PlanItemRow::sizeText),
      fieldRole("path", &PlanItemRow::path),
      fieldRole("ticked", &PlanItemRow::ticked),
  };
  return roles;
}

const RecordRoles<PlanLeftAloneRow>& leftAloneRoles() {
  static const RecordRoles<PlanLeftAloneRow> roles{
      fieldRole("itemId", &PlanLeftAloneRow::id),
      fieldRole("label", &PlanLeftAloneRow::label),
      fieldRole("reason", &PlanLeftAloneRow::reason),
  };
  return roles;
}

}  // namespace

PlanReviewViewModel::PlanReviewViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      plans_(model.plans()),
      sessionsLookup_(model.sessionsLookup()),
      planHandoff_(model.planHandoff()),
      services_(model.modelServices()),
      itemsList_([this]() -> const std::vector<PlanItemRow>& { return items_; }, itemRoles(), this),
      leftAloneList_([this]() -> const std::vector<PlanLeftAloneRow>& { return leftAlone_; },
                     leftAloneRoles(), this) {
  auto update = [this] { rebuild(); };
  // Attributions come from the sessions lookup, so session and project index changes rebuild the
  // rows as well as plan changes. Passing this as context ends the connections when the view model
  // is destroyed.
  connect(&model.plans(), &PlansState::planReviewChanged, this, update);
  connect(&model.plans(), &PlansState::planLoadingChanged, this, update);
  connect(&model.sessions(), &SessionsState::sessionsChanged, this, update);
  connect(&model.sessions(), &SessionsState::projectIndexChanged, this, update);
  rebuild();
  minutes_.setActive(true, false);
}

Date PlanReviewViewModel::now() const {
  return clockNow(services_.core);
}

void PlanReviewViewModel::rebuild() {
  const auto& review = plans_.planReview();
  std::vector<PlanItemRow> items;
  std::vector<PlanLeftAloneRow> leftAlone;
  if (review) {
    // The callback runs inside planItemRows, so capturing by reference is fine. The summary takes
    // the current time, which is why the rows are rebuilt as minutes pass.
    items = planItemRows(review->reconciled, review->ticked, [&](const PlanRow& row) {
      return qtText(sessionsLookup_.attribution(row.item, row.recipe).summary(now()));
    });
    leftAlone = planLeftAloneRows(review->plan, review->reconciled);
  }
  // Without a review the new vectors are empty, so both lists lose their rows.
  assignList(itemsList_, items_, std::move(items));
  assignList(leftAloneList_, leftAlone_, std::move(leftAlone));
  // Emitted even if the rows came out the same, because the title's age, the total and the button
  // state are not stored here and bindings reread them on this signal.
  emit changed();
}

bool PlanReviewViewModel::loading() const {
  // Depends on the review alone, so this is also true when no plan id is being loaded.
  return !plans_.planReview().has_value();
}

QString PlanReviewViewModel::loadingText() const {
  return planLoadingText(plans_.planLoading());
}

QString PlanReviewViewModel::sectionTitle() const {
  const auto& review = plans_.planReview();
  return review ? planSectionTitle(review->plan, now()) : QString();
}

double PlanReviewViewModel::total() const {
  const auto& review = plans_.planReview();
  // A double holds whole numbers exactly up to 2^53, so larger totals may be rounded.
  return review ? static_cast<double>(planTotal(review->reconciled, review->ticked)) : 0;
}

bool PlanReviewViewModel::approveEnabled() const {
  const auto& review = plans_.planReview();
  return review && planApproveEnabled(review->ticked);
}

void PlanReviewViewModel::toggle(const QString& itemId) {
  // This is a copy, so the stored review is untouched until setPlanReview replaces it whole.
  auto review = plans_.planReview();
  if (!review) return;
  // The tick set is moved out and the result assigned straight back, so it must not be read in
  // between.
  review->ticked = togglePlanTick(std::move(review->ticked), itemId.toStdString());
  plans_.setPlanReview(std::move(review));
}

void PlanReviewViewModel::decline() {
  if (plans_.planReview()) planHandoff_.declinePlan();
}

void PlanReviewViewModel::approve() {
  // Checks the button's condition again, so a call with no review or no ticks does nothing.
  if (approveEnabled()) planHandoff_.approvePlan();
}

std::optional<Attribution> PlanReviewViewModel::whyAttribution(const QString& key) const {
  const auto& review = plans_.planReview();
  if (!review) return std::nullopt;
  auto id = key.toStdString();
  // Searches the plan rows only, and the first match wins. An id that appears only among the rows
  // left alone gives no attribution.
  for (const auto& entry : planRows(review->reconciled)) {
    if (entry.item.id == id) return sessionsLookup_.attribution(entry.item, entry.recipe);
  }
  return std::nullopt;
}

}  // namespace quillbay
