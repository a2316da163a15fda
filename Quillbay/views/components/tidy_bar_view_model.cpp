/*
 * Joins the scan, the ticks and the clean phase into one changed signal for the tidy bar. Values
 * are read from the model on each call, so the model has to outlive this object.
 */
#include "Quillbay/views/components/tidy_bar_view_model.h"

#include "Quillbay/model/app_model.h"
#include "Quillbay/views/components/tidy_bar_rules.h"

namespace quillbay {

TidyBarViewModel::TidyBarViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent), clean_(model.clean()), review_(model.review()) {
  // Findings matter as well as ticks, since a new scan can change the figures.
  connect(&model.scan(), &ScanState::findingsChanged, this, &TidyBarViewModel::changed);
  connect(&model.clean(), &CleanState::selectedChanged, this, &TidyBarViewModel::changed);
  connect(&model.clean(), &CleanState::cleanPhaseChanged, this, &TidyBarViewModel::changed);
}

double TidyBarViewModel::selectedBytes() const {
  return static_cast<double>(review_.selectedCount());
}

QString TidyBarViewModel::groupsText() const {
  return selectedGroupsText(static_cast<std::size_t>(review_.selectedGroupCount()));
}

bool TidyBarViewModel::reviewEnabled() const {
  return reviewTidyEnabled(review_.selectedCount(), clean_.cleanPhase());
}

void TidyBarViewModel::selectSafeOnly() {
  review_.selectSafeOnly();
}

void TidyBarViewModel::reviewTidy() {
  // Checked again here because QML can call this whatever the button shows.
  if (reviewEnabled()) review_.reviewTidySelection();
}

}  // namespace quillbay
