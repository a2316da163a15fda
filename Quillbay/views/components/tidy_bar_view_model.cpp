#include "Quillbay/views/components/tidy_bar_view_model.h"

#include "Quillbay/model/app_model.h"
#include "Quillbay/views/components/tidy_bar_rules.h"

namespace quillbay {

TidyBarViewModel::TidyBarViewModel(AppModel& model, QObject* parent)
    : PageViewModel(model, parent) {
  connect(&model.scan(), &ScanState::findingsChanged, this, &TidyBarViewModel::changed);
  connect(&model.clean(), &CleanState::selectedChanged, this, &TidyBarViewModel::changed);
  connect(&model.clean(), &CleanState::cleanPhaseChanged, this, &TidyBarViewModel::changed);
}

double TidyBarViewModel::selectedBytes() const {
  return static_cast<double>(model().review().selectedCount());
}

QString TidyBarViewModel::groupsText() const {
  return selectedGroupsText(static_cast<std::size_t>(model().review().selectedGroupCount()));
}

bool TidyBarViewModel::reviewEnabled() const {
  return reviewTidyEnabled(model().review().selectedCount(), model().clean().cleanPhase());
}

void TidyBarViewModel::selectSafeOnly() {
  model().review().selectSafeOnly();
}

void TidyBarViewModel::reviewTidy() {
  if (reviewEnabled()) model().review().reviewTidySelection();
}

}  // namespace quillbay
