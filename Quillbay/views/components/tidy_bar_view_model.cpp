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
  return static_cast<double>(
      quillbay::selectedBytes(model_.scan().findings(), model_.clean().selected()));
}

QString TidyBarViewModel::groupsText() const {
  return selectedGroupsText(
      selectedGroupCount(model_.scan().findings(), model_.clean().selected()));
}

bool TidyBarViewModel::reviewEnabled() const {
  return reviewTidyEnabled(
      quillbay::selectedBytes(model_.scan().findings(), model_.clean().selected()),
      model_.clean().cleanPhase());
}

void TidyBarViewModel::selectSafeOnly() {
  model_.review().selectSafeOnly();
}

void TidyBarViewModel::reviewTidy() {
  if (reviewEnabled()) model_.reviewTidySelection();
}

}  // namespace quillbay
