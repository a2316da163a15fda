/*
 * Connects the cleanup page to the scan and navigation state. New findings or a new filter rebuild
 * the rows and filter choices before changed() is emitted; a phase change or a new minute only
 * emits it, since the face, subtitle and progress are computed on read. User actions go to the
 * model and come back through its signals.
 */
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
      fieldRole("kind", &CleanupRow::kind),           fieldRole("title", &CleanupRow::title),
      fieldRole("findingId", &CleanupRow::findingId), fieldRole("symbol", &CleanupRow::symbol),
      fieldRole("reason", &CleanupRow::reason),       fieldRole("gap", &CleanupRow::gap),
  };
  return roles;
}

}  // namespace

CleanupViewModel::CleanupViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      navigation_(model.navigation()),
      scan_(model.scan()),
      scanRun_(model.scanRun()),
      services_(model.modelServices()),
      rowsList_([this]() -> const std::vector<CleanupRow>& { return rows_; }, cleanupRowRoles(),
                this) {
  // The rows are refreshed before the signal, so whoever reads rows() or filters() on changed()
  // sees the new state.
  auto refresh = [this] {
    refreshRows();
    emit changed();
  };
  connect(&model.scan(), &ScanState::findingsChanged, this, refresh);
  connect(&model.scan(), &ScanState::scanPhaseChanged, this, &CleanupViewModel::changed);
  connect(&model.navigation(), &NavigationState::cleanupFilterChanged, this, refresh);
  // Fills the rows from findings the model may already hold, and filters_ as well, without which
  // chooseFilter would reject each index.
  refreshRows();
  minutes_.setActive(true, false);
}

CleanupViewModel::Face CleanupViewModel::face() const {
  return cleanupPageState(!scan_.findings().empty(), scan_.scanPhase());
}

// Reads the clock on each call, which is why the minute refresh only has to emit changed() to
// update the relative date.
QString CleanupViewModel::subtitle() const {
  Date now = clockNow(services_.core);
  return cleanupSubtitle(scan_.scanPhase(), now);
}

QString CleanupViewModel::firstRunMessage() const {
  // The places that can find something here: macOS-only recipes are not counted.
  const auto& recipes = Catalog::all();
  return cleanupFirstRunMessage(static_cast<std::size_t>(std::count_if(
      recipes.begin(), recipes.end(),
      [](const Recipe& recipe) { return !platform::recipeFindsNothingHere(recipe.id); })));
}

double CleanupViewModel::progressValue() const {
  return cleanupProgressValue(scan_.scanPhase());
}

QString CleanupViewModel::progressLabel() const {
  return qtText(scan_.scanPhase().label);
}

bool CleanupViewModel::scanning() const {
  return scan_.scanPhase().isRunning();
}

bool CleanupViewModel::hasFindings() const {
  return !scan_.findings().empty();
}

void CleanupViewModel::scan() {
  scanRun_.scanCleanup();
}

void CleanupViewModel::chooseFilter(int index) {
  if (index < 0 || index >= static_cast<int>(filters_.size())) return;
  // Nothing is updated here directly: the rows and the chosen mark follow from
  // cleanupFilterChanged, so a filter set elsewhere takes the same path.
  navigation_.setCleanupFilter(filters_[static_cast<std::size_t>(index)].filter);
}

void CleanupViewModel::refreshRows() {
  // One filter value feeds both the rows and the choices, so the marked choice matches what the
  // list shows.
  const auto& filter = navigation_.cleanupFilter();
  assignListByRow(rowsList_, rows_, cleanupRows(scan_.findings(), filter));
  filters_ = cleanupFilterChoices(filter);
}

}  // namespace quillbay
