#include "Quillbay/views/growth/growth_view_model.h"

#include "core/platform/paths.h"

namespace quillbay {

namespace {

const RecordRoles<GrowthListRow>& rowRoles() {
  static const RecordRoles<GrowthListRow> roles{
      {"symbol", [](const GrowthListRow& row) { return QVariant(row.view.symbol); }},
      {"fraction", [](const GrowthListRow& row) { return QVariant(row.view.fraction); }},
      {"name", [](const GrowthListRow& row) { return QVariant(row.view.name); }},
      {"shownPath", [](const GrowthListRow& row) { return QVariant(row.view.path); }},
      {"change", [](const GrowthListRow& row) { return QVariant(row.view.change); }},
      {"beforeAfter", [](const GrowthListRow& row) { return QVariant(row.view.beforeAfter); }},
      {"path", [](const GrowthListRow& row) { return QVariant(row.fullPath); }},
  };
  return roles;
}

}  // namespace

GrowthViewModel::GrowthViewModel(AppModel& model, QObject* parent)
    : PageViewModel(model, parent),
      grewList_([this]() -> const std::vector<GrowthListRow>& { return grew_; }, rowRoles(), this),
      shrankList_([this]() -> const std::vector<GrowthListRow>& { return shrank_; }, rowRoles(),
                  this) {
  auto& scan = model.scan();
  connect(&scan, &ScanState::growthBaselineChanged, this, &GrowthViewModel::rebuild);
  connect(&scan, &ScanState::grewChanged, this, &GrowthViewModel::rebuild);
  connect(&scan, &ScanState::shrankChanged, this, &GrowthViewModel::rebuild);
  connect(&scan, &ScanState::deepChanged, this, &GrowthViewModel::changed);
  connect(&scan, &ScanState::deepPhaseChanged, this, &GrowthViewModel::changed);
  connect(&model.disk(), &DiskState::freeHistoryChanged, this, &GrowthViewModel::changed);
  connect(&model.disk(), &DiskState::volumeChanged, this, &GrowthViewModel::changed);
  rebuild();
}

GrowthViewModel::Face GrowthViewModel::face() const {
  const auto& scan = model().scan();
  return growthShowsIntroduction(scan.growthBaseline().has_value(), scan.grew(), scan.shrank(),
                                 scan.deep().has_value())
             ? Introduction
             : Lists;
}

QString GrowthViewModel::subtitle() const {
  return growthSubtitle(model().scan().growthBaseline(), model().disk().volume());
}

bool GrowthViewModel::measuring() const {
  return model().scan().deepPhase().isRunning();
}

bool GrowthViewModel::showsFreeSpaceCard() const {
  return growthShowsFreeSpaceCard(model().disk().freeHistory().size());
}

bool GrowthViewModel::showsShrank() const {
  return growthSections(model().scan().grew(), model().scan().shrank()).shrank;
}

bool GrowthViewModel::showsNoGrowthCard() const {
  return growthSections(model().scan().grew(), model().scan().shrank()).noGrowthCard;
}

void GrowthViewModel::measure() {
  if (!measuring()) model().scanRun().scanDeep();
}

void GrowthViewModel::rebuild() {
  // The user's own home folder, as the rows name the folders on this disk.
  const std::string home = platform::homeFolder().string();
  assignList(grewList_, grew_, growthListRows(model().scan().grew(), home));
  assignList(shrankList_, shrank_, growthListRows(model().scan().shrank(), home));
  emit changed();
}

}  // namespace quillbay
