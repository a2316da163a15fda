#include "Quillbay/views/components/tidy_bar_view_model.h"

#include "Quillbay/model/app_model.h"
#include "Quillbay/views/components/tidy_bar.h"

namespace quillbay {

TidyBarViewModel::TidyBarViewModel(QObject* parent)
    : TidyBarViewModel(AppModel::forQml(), parent) {}

TidyBarViewModel::TidyBarViewModel(AppModel& model, QObject* parent)
    : QObject(parent), model_(model) {
  connect(&model_.scan(), &ScanState::findingsChanged, this, &TidyBarViewModel::changed);
  connect(&model_.clean(), &CleanState::selectedChanged, this, &TidyBarViewModel::changed);
  connect(&model_.clean(), &CleanState::cleanPhaseChanged, this, &TidyBarViewModel::changed);
}

double TidyBarViewModel::selectedBytes() const {
  return static_cast<double>(model_.review().selectedCount());
}

QString TidyBarViewModel::groupsText() const {
  return selectedGroupsText(static_cast<std::size_t>(model_.review().selectedGroupCount()));
}

bool TidyBarViewModel::reviewEnabled() const {
  return reviewTidyEnabled(model_.review().selectedCount(), model_.clean().cleanPhase());
}

void TidyBarViewModel::selectSafeOnly() {
  model_.review().selectSafeOnly();
}

void TidyBarViewModel::reviewTidy() {
  if (reviewEnabled()) model_.reviewTidySelection();
}

}  // namespace quillbay
