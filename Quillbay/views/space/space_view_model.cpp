#include "Quillbay/views/space/space_view_model.h"

#include <algorithm>

#include "Quillbay/base/qt_text.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/views/space/space_rules.h"
#include "Quillbay/views/view_text.h"
#include "core/platform/paths.h"
#include "core/scan/item_labels.h"

namespace quillbay {

namespace {

const RecordRoles<SpaceChildRow>& childRoles() {
  static const RecordRoles<SpaceChildRow> roles{
      {"path", [](const SpaceChildRow& row) { return QVariant(row.path); }},
      {"name", [](const SpaceChildRow& row) { return QVariant(row.name); }},
      {"size", [](const SpaceChildRow& row) { return QVariant(row.size); }},
      {"fraction", [](const SpaceChildRow& row) { return QVariant(row.fraction); }},
      {"dotColor", [](const SpaceChildRow& row) { return QVariant(row.color); }},
      {"chip", [](const SpaceChildRow& row) { return QVariant(row.chip); }},
      {"hasChildren", [](const SpaceChildRow& row) { return QVariant(row.hasChildren); }},
  };
  return roles;
}

const SpaceNode& emptyNode() {
  static const SpaceNode node;
  return node;
}

}  // namespace

SpaceViewModel::SpaceViewModel(AppModel& model, QObject* parent)
    : PageViewModel(model, parent),
      childrenList_([this]() -> const std::vector<SpaceChildRow>& { return children_; },
                    childRoles(), this) {
  auto& scan = model.scan();
  connect(&scan, &ScanState::deepChanged, this, &SpaceViewModel::refresh);
  connect(&scan, &ScanState::deepPhaseChanged, this, &SpaceViewModel::refresh);
  connect(&scan, &ScanState::findingsChanged, this, &SpaceViewModel::refresh);
  connect(&model.navigation(), &NavigationState::spacePathChanged, this, &SpaceViewModel::refresh);
  connect(&model.navigation(), &NavigationState::spaceTabChanged, this, &SpaceViewModel::changed);
  refresh();
}

SpaceViewModel::Face SpaceViewModel::face() const {
  if (model().scan().deep()) return Face::Result;
  return measuring() ? Face::Measuring : Face::Empty;
}

bool SpaceViewModel::measuring() const {
  return model().scan().deepPhase().isRunning();
}

QString SpaceViewModel::phaseLabel() const {
  return qtText(model().scan().deepPhase().label);
}

QString SpaceViewModel::summary() const {
  if (!model().scan().deep()) return {};
  const auto& deep = *model().scan().deep();
  return spaceSummary(deep.files, deep.duration);
}

QStringList SpaceViewModel::tabs() const {
  return {spaceTabTitle(SpaceTab::map), spaceTabTitle(SpaceTab::files),
          spaceTabTitle(SpaceTab::dups)};
}

QString SpaceViewModel::tab() const {
  return spaceTabTitle(spaceTabFromText(qtText(model().navigation().spaceTab())));
}

SpaceViewModel::Tab SpaceViewModel::tabShown() const {
  switch (spaceTabFromText(qtText(model().navigation().spaceTab()))) {
    case SpaceTab::files:
      return Tab::Files;
    case SpaceTab::dups:
      return Tab::Duplicates;
    case SpaceTab::map:
      break;
  }
  return Tab::Map;
}

void SpaceViewModel::setTab(const QString& title) {
  model().navigation().setSpaceTab(spaceTabTitle(spaceTabFromText(title)).toStdString());
}

QStringList SpaceViewModel::breadcrumb() const {
  QStringList titles;
  for (const auto& path : model().navigation().spacePath()) titles << breadcrumbTitle(path);
  return titles;
}

QString SpaceViewModel::shownPath() const {
  if (!model().scan().deep()) return {};
  return qtText(shownSpaceNode(model().scan().deep()->root, model().navigation().spacePath()).path);
}

double SpaceViewModel::shownBytes() const {
  if (!model().scan().deep()) return 0;
  return static_cast<double>(
      shownSpaceNode(model().scan().deep()->root, model().navigation().spacePath()).bytes);
}

void SpaceViewModel::attachChart(SunburstItem* chart) {
  chart_ = chart;
  updateChart();
}

void SpaceViewModel::goHome() {
  model().navigation().setSpacePath({});
}

void SpaceViewModel::openBreadcrumb(int k) {
  if (k < 0) return;
  model().navigation().setSpacePath(
      breadcrumbTarget(model().navigation().spacePath(), static_cast<std::size_t>(k)));
}

void SpaceViewModel::open(const QString& path, bool hasChildren) {
  if (!hasChildren) {
    emit revealRequested(path);
    return;
  }
  auto opened = model().navigation().spacePath();
  opened.push_back(path.toStdString());
  model().navigation().setSpacePath(std::move(opened));
}

void SpaceViewModel::back() {
  if (model().navigation().spacePath().empty()) return;
  auto opened = model().navigation().spacePath();
  opened.pop_back();
  model().navigation().setSpacePath(std::move(opened));
}

void SpaceViewModel::activateChild(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= children_.size()) return;
  const auto& row = children_[static_cast<std::size_t>(index)];
  if (row.hasChildren) open(row.path, true);
}

void SpaceViewModel::rescan() {
  if (!measuring()) model().scanRun().scanDeep();
}

void SpaceViewModel::refresh() {
  std::vector<SpaceChildRow> rows;
  if (model().scan().deep()) {
    const SpaceNode& shown =
        shownSpaceNode(model().scan().deep()->root, model().navigation().spacePath());
    int index = 0;
    for (const auto& child : shown.children) {
      SpaceChildRow row;
      row.path = qtText(child.path);
      row.name = qtText(child.name());
      row.size = bytesText(child.bytes);
      row.fraction = childFraction(child.bytes, shown.bytes);
      row.color = sunburstColor(index++);
      // Never more than the folder holds, even while findings and the tree disagree.
      const std::int64_t clearable =
          std::min(model().review().reclaimableBytes(child.path), child.bytes);
      row.chip = childClearableChip(clearable).value_or(QString());
      row.hasChildren = !child.children.empty();
      rows.push_back(std::move(row));
    }
  }
  assignList(childrenList_, children_, std::move(rows));
  updateChart();
  emit changed();
}

void SpaceViewModel::updateChart() {
  if (!chart_) return;
  if (!model().scan().deep()) {
    chart_->setNode(emptyNode());
    return;
  }
  AppModel* app = &model();
  chart_->setCleanable([app](const std::string& path) -> std::int64_t {
    return app->review().reclaimableBytes(path);
  });
  const auto& root = model().scan().deep()->root;
  chart_->setHome(qtText(displayHome().value_or(platform::homeFolder().string())));
  chart_->setAtTopLevel(model().navigation().spacePath().empty());
  chart_->setNode(shownSpaceNode(root, model().navigation().spacePath()));
}

}  // namespace quillbay
