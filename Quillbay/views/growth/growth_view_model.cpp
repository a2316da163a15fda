/*
 * Connects the growth rules to the scan and disk state and offers the results to QML. Changes to
 * the baseline or the two lists lead to rebuild, which makes new rows and then emits changed;
 * other changes emit changed alone, since no row depends on them. The face, subtitle and flags are
 * worked out from the current state at each read, so nothing but the rows has to be kept up to
 * date.
 */
#include "Quillbay/views/growth/growth_view_model.h"

#include "core/platform/paths.h"

namespace quillbay {

namespace {

const RecordRoles<GrowthListRow>& rowRoles() {
  // Here "path" is the full folder path and "shownPath" the one shortened with "~"; a delegate
  // that acts on the folder needs the first.
  static const RecordRoles<GrowthListRow> roles{
      {"symbol", [](const GrowthListRow& row) { return QVariant(row.view.symbol); }},
      {"fraction", [](const GrowthListRow& row) { return QVariant(row.view.fraction); }},
      {"name", [](const GrowthListRow& row) { return QVariant(row.view.name); }},
      {"shownPath", [](const GrowthListRow& row) { return QVariant(row.view.path); }},
      {"change", [](const GrowthListRow& row) { return QVariant(row.view.change); }},
      {"beforeAfter", [](const GrowthListRow& row) { return QVariant(row.view.beforeAfter); }},
      fieldRole("path", &GrowthListRow::fullPath),
  };
  return roles;
}

}  // namespace

// The getters hand the lists a reference to the row vectors, which the class declares first so
// that they outlive the lists.
GrowthViewModel::GrowthViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      disk_(model.disk()),
      scan_(model.scan()),
      scanRun_(model.scanRun()),
      grewList_([this]() -> const std::vector<GrowthListRow>& { return grew_; }, rowRoles(), this),
      shrankList_([this]() -> const std::vector<GrowthListRow>& { return shrank_; }, rowRoles(),
                  this) {
  auto& scan = model.scan();
  connect(&scan, &ScanState::growthBaselineChanged, this, &GrowthViewModel::rebuild);
  connect(&scan, &ScanState::grewChanged, this, &GrowthViewModel::rebuild);
  connect(&scan, &ScanState::shrankChanged, this, &GrowthViewModel::rebuild);
  // From here on signal is tied to signal: these values reach the subtitle, the face, the button
  // or the free-space card, but no row, so the lists are left alone.
  connect(&scan, &ScanState::deepChanged, this, &GrowthViewModel::changed);
  connect(&scan, &ScanState::deepPhaseChanged, this, &GrowthViewModel::changed);
  connect(&model.disk(), &DiskState::freeHistoryChanged, this, &GrowthViewModel::changed);
  connect(&model.disk(), &DiskState::volumeChanged, this, &GrowthViewModel::changed);
  // Fills the lists from what the model already holds, before any signal arrives.
  rebuild();
}

GrowthViewModel::Face GrowthViewModel::face() const {
  const auto& scan = scan_;
  // Uses the scan state's own lists rather than the row copies, so the answer does not depend on
  // rebuild having run.
  return growthShowsIntroduction(scan.growthBaseline().has_value(), scan.grew(), scan.shrank(),
                                 scan.deep().has_value())
             ? Introduction
             : Lists;
}

QString GrowthViewModel::subtitle() const {
  return growthSubtitle(scan_.growthBaseline(), disk_.volume());
}

bool GrowthViewModel::measuring() const {
  return scan_.deepPhase().isRunning();
}

bool GrowthViewModel::showsFreeSpaceCard() const {
  return growthShowsFreeSpaceCard(disk_.freeHistory().size());
}

bool GrowthViewModel::showsShrank() const {
  // Both flags go through growthSections, which keeps the choice of sections in one place.
  return growthSections(scan_.grew(), scan_.shrank()).shrank;
}

bool GrowthViewModel::showsNoGrowthCard() const {
  return growthSections(scan_.grew(), scan_.shrank()).noGrowthCard;
}

void GrowthViewModel::measure() {
  // A second press during a measurement does nothing. The button's text changes when the model
  // reports the new phase, not here.
  if (!measuring()) scanRun_.scanDeep();
}

void GrowthViewModel::rebuild() {
  // The user's own home folder, as the rows name the folders on this disk.
  const std::string home = platform::homeFolder().string();
  // Both lists are remade whichever signal came, each scaled to its own largest change: a 2 GB
  // loss fills its bar even beside a 10 GB growth.
  assignList(grewList_, grew_, growthListRows(scan_.grew(), home));
  assignList(shrankList_, shrank_, growthListRows(scan_.shrank(), home));
  // Sent last, so that QML reads the flags when the new rows are in place.
  emit changed();
}

}  // namespace quillbay
