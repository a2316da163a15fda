#include "Quillbay/views/growth/growth_view_model.h"

#include "Quillbay/base/qt_text.h"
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

std::vector<GrowthListRow> rowsOf(const std::vector<GrowthEntry>& entries) {
  // The user's own home folder, as the rows name the folders on this disk.
  const std::string home = platform::homeFolder().string();
  const double maxDelta = growthMaxDelta(entries);
  std::vector<GrowthListRow> rows;
  for (const auto& entry : entries) {
    rows.push_back({growthRow(entry, maxDelta, home), qtText(entry.path)});
  }
  return rows;
}

}  // namespace

GrowthViewModel::GrowthViewModel(QObject* parent)
    : QObject(parent),
      grewList_([this]() -> const std::vector<GrowthListRow>& { return grew_; }, rowRoles(), this),
      shrankList_([this]() -> const std::vector<GrowthListRow>& { return shrank_; }, rowRoles(),
                  this) {}

void GrowthViewModel::setModel(AppModel* model) {
  if (model == model_) return;
  if (model_) {
    disconnect(&model_->scan(), nullptr, this, nullptr);
    disconnect(&model_->disk(), nullptr, this, nullptr);
  }
  model_ = model;
  if (model_) {
    auto& scan = model_->scan();
    connect(&scan, &ScanState::growthBaselineChanged, this, &GrowthViewModel::rebuild);
    connect(&scan, &ScanState::grewChanged, this, &GrowthViewModel::rebuild);
    connect(&scan, &ScanState::shrankChanged, this, &GrowthViewModel::rebuild);
    connect(&scan, &ScanState::deepChanged, this, &GrowthViewModel::changed);
    connect(&scan, &ScanState::deepPhaseChanged, this, &GrowthViewModel::changed);
    connect(&model_->disk(), &DiskState::freeHistoryChanged, this, &GrowthViewModel::changed);
    connect(&model_->disk(), &DiskState::volumeChanged, this, &GrowthViewModel::changed);
  }
  emit modelChanged();
  rebuild();
}

QString GrowthViewModel::subtitle() const {
  if (!model_) return growthSubtitle(std::nullopt, std::nullopt);
  return growthSubtitle(model_->scan().growthBaseline(), model_->disk().volume());
}

bool GrowthViewModel::measuring() const {
  return model_ && model_->scan().deepPhase().isRunning();
}

bool GrowthViewModel::showsIntroduction() const {
  if (!model_) return true;
  const auto& scan = model_->scan();
  return growthShowsIntroduction(scan.growthBaseline().has_value(), scan.grew(), scan.shrank(),
                                 scan.deep().has_value());
}

bool GrowthViewModel::showsFreeSpaceCard() const {
  return model_ && growthShowsFreeSpaceCard(model_->disk().freeHistory().size());
}

bool GrowthViewModel::showsShrank() const {
  return model_ && growthSections(model_->scan().grew(), model_->scan().shrank()).shrank;
}

bool GrowthViewModel::showsNoGrowthCard() const {
  return model_ && growthSections(model_->scan().grew(), model_->scan().shrank()).noGrowthCard;
}

void GrowthViewModel::measure() {
  if (model_ && !measuring()) model_->scanDeep();
}

void GrowthViewModel::rebuild() {
  std::vector<GrowthListRow> grew, shrank;
  if (model_) {
    grew = rowsOf(model_->scan().grew());
    shrank = rowsOf(model_->scan().shrank());
  }
  assignList(grewList_, grew_, std::move(grew));
  assignList(shrankList_, shrank_, std::move(shrank));
  emit changed();
}

}  // namespace quillbay
