#include "Quillbay/views/cleanup/cleanup_view_model.h"

#include <algorithm>

#include "Quillbay/base/qt_text.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/core_services.h"
#include "core/platform/linux_absent.h"
#include "core/scan/catalog.h"

namespace quillbay {
namespace {

const RecordRoles<CleanupRow>& cleanupRowRoles() {
  static const RecordRoles<CleanupRow> roles = {
      {"kind", [](const CleanupRow& row) { return QVariant(row.kind); }},
      {"title", [](const CleanupRow& row) { return QVariant(row.title); }},
      {"findingId", [](const CleanupRow& row) { return QVariant(row.findingId); }},
      {"symbol", [](const CleanupRow& row) { return QVariant(row.symbol); }},
      {"reason", [](const CleanupRow& row) { return QVariant(row.reason); }},
      {"gap", [](const CleanupRow& row) { return QVariant(row.gap); }},
  };
  return roles;
}

}  // namespace

CleanupViewModel::CleanupViewModel(AppModel& model, QObject* parent)
    : PageViewModel(model, parent),
      rowsList_([this]() -> const std::vector<CleanupRow>& { return rows_; }, cleanupRowRoles(),
                this) {
  auto refresh = [this] {
    refreshRows();
    emit changed();
  };
  connect(&model.scan(), &ScanState::findingsChanged, this, refresh);
  connect(&model.scan(), &ScanState::scanPhaseChanged, this, &CleanupViewModel::changed);
  connect(&model.navigation(), &NavigationState::cleanupFilterChanged, this, refresh);
  refreshRows();
  minutes_.setActive(true, false);
}

CleanupViewModel::Face CleanupViewModel::face() const {
  switch (cleanupPageState(!model().scan().findings().empty(), model().scan().scanPhase())) {
    case CleanupPageState::list:
      return List;
    case CleanupPageState::progress:
      return Progress;
    case CleanupPageState::firstRun:
      break;
  }
  return FirstRun;
}

QString CleanupViewModel::subtitle() const {
  Date now = model().services() ? model().services()->now() : std::chrono::system_clock::now();
  return cleanupSubtitle(model().scan().scanPhase(), now);
}

QString CleanupViewModel::firstRunMessage() const {
  // The places that can find something here: macOS-only recipes are not counted.
  const auto& recipes = Catalog::all();
  return cleanupFirstRunMessage(static_cast<std::size_t>(std::count_if(
      recipes.begin(), recipes.end(),
      [](const Recipe& recipe) { return !platform::recipeFindsNothingHere(recipe.id); })));
}

double CleanupViewModel::progressValue() const {
  return cleanupProgressValue(model().scan().scanPhase());
}

QString CleanupViewModel::progressLabel() const {
  return qtText(model().scan().scanPhase().label);
}

bool CleanupViewModel::scanning() const {
  return model().scan().scanPhase().isRunning();
}

bool CleanupViewModel::hasFindings() const {
  return !model().scan().findings().empty();
}

void CleanupViewModel::scan() {
  model().scanRun().scanCleanup();
}

void CleanupViewModel::chooseFilter(int index) {
  if (index < 0 || index >= static_cast<int>(filters_.size())) return;
  model().navigation().setCleanupFilter(filters_[static_cast<std::size_t>(index)].filter);
}

void CleanupViewModel::refreshRows() {
  const auto& filter = model().navigation().cleanupFilter();
  assignListByRow(rowsList_, rows_, cleanupRows(model().scan().findings(), filter));
  filters_ = cleanupFilterChoices(filter);
}

}  // namespace quillbay
