#include "Quillbay/views/space/space_view_model.h"

#include "Quillbay/model/app_model.h"
#include "Quillbay/base/qt_text.h"
#include "Quillbay/views/space/space_page.h"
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

SpaceViewModel::SpaceViewModel(QObject* parent)
    : QObject(parent),
      childrenList_([this]() -> const std::vector<SpaceChildRow>& { return children_; },
                    childRoles(), this) {}

void SpaceViewModel::setModel(AppModel* model) {
  if (model == model_) return;
  if (model_) disconnect(model_, nullptr, this, nullptr);
  model_ = model;
  if (model_) {
    auto& scan = model_->scan();
    connect(&scan, &ScanState::deepChanged, this, &SpaceViewModel::refresh);
    connect(&scan, &ScanState::deepPhaseChanged, this, &SpaceViewModel::refresh);
    connect(&scan, &ScanState::findingsChanged, this, &SpaceViewModel::refresh);
    connect(&model_->navigation(), &NavigationState::spacePathChanged, this,
            &SpaceViewModel::refresh);
    connect(&model_->navigation(), &NavigationState::spaceTabChanged, this,
            &SpaceViewModel::changed);
  }
  emit modelChanged();
  refresh();
}

QString SpaceViewModel::state() const {
  if (model_ && model_->scan().deep()) return QStringLiteral("result");
  return measuring() ? QStringLiteral("measuring") : QStringLiteral("empty");
}

bool SpaceViewModel::measuring() const {
  return model_ && model_->scan().deepPhase().isRunning();
}

QString SpaceViewModel::phaseLabel() const {
  return model_ ? qtText(model_->scan().deepPhase().label) : QString();
}

QString SpaceViewModel::summary() const {
  if (!model_ || !model_->scan().deep()) return {};
  const auto& deep = *model_->scan().deep();
  return spaceSummary(deep.files, deep.duration);
}

QStringList SpaceViewModel::tabs() const {
  return {spaceTabTitle(SpaceTab::map), spaceTabTitle(SpaceTab::files),
          spaceTabTitle(SpaceTab::dups)};
}

QString SpaceViewModel::tab() const {
  if (!model_) return spaceTabTitle(SpaceTab::map);
  return spaceTabTitle(spaceTabFromText(qtText(model_->navigation().spaceTab())));
}

void SpaceViewModel::setTab(const QString& title) {
  if (model_)
    model_->navigation().setSpaceTab(spaceTabTitle(spaceTabFromText(title)).toStdString());
}

QStringList SpaceViewModel::breadcrumb() const {
  QStringList titles;
  if (!model_) return titles;
  for (const auto& path : model_->navigation().spacePath()) titles << breadcrumbTitle(path);
  return titles;
}

QString SpaceViewModel::shownPath() const {
  if (!model_ || !model_->scan().deep()) return {};
  return qtText(shownSpaceNode(model_->scan().deep()->root, model_->navigation().spacePath()).path);
}

double SpaceViewModel::shownBytes() const {
  if (!model_ || !model_->scan().deep()) return 0;
  return static_cast<double>(
      shownSpaceNode(model_->scan().deep()->root, model_->navigation().spacePath()).bytes);
}

void SpaceViewModel::attachChart(SunburstItem* chart) {
  chart_ = chart;
  updateChart();
}

void SpaceViewModel::goHome() {
  if (model_) model_->navigation().setSpacePath({});
}

void SpaceViewModel::openBreadcrumb(int k) {
  if (!model_ || k < 0) return;
  model_->navigation().setSpacePath(
      breadcrumbTarget(model_->navigation().spacePath(), static_cast<std::size_t>(k)));
}

void SpaceViewModel::open(const QString& path, bool hasChildren) {
  if (!model_) return;
  if (!hasChildren) {
    emit revealRequested(path);
    return;
  }
  auto opened = model_->navigation().spacePath();
  opened.push_back(path.toStdString());
  model_->navigation().setSpacePath(std::move(opened));
}

void SpaceViewModel::back() {
  if (!model_ || model_->navigation().spacePath().empty()) return;
  auto opened = model_->navigation().spacePath();
  opened.pop_back();
  model_->navigation().setSpacePath(std::move(opened));
}

void SpaceViewModel::activateChild(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= children_.size()) return;
  const auto& row = children_[static_cast<std::size_t>(index)];
  if (row.hasChildren) open(row.path, true);
}

void SpaceViewModel::rescan() {
  if (model_ && !measuring()) model_->scanDeep();
}

void SpaceViewModel::refresh() {
  std::vector<SpaceChildRow> rows;
  if (model_ && model_->scan().deep()) {
    const SpaceNode& shown =
        shownSpaceNode(model_->scan().deep()->root, model_->navigation().spacePath());
    int index = 0;
    for (const auto& child : shown.children) {
      SpaceChildRow row;
      row.path = qtText(child.path);
      row.name = qtText(child.name());
      row.size = bytesText(child.bytes);
      row.fraction = childFraction(child.bytes, shown.bytes);
      row.color = sunburstColor(index++);
      row.chip =
          childClearableChip(model_->review().reclaimableBytes(child.path)).value_or(QString());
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
  if (!model_ || !model_->scan().deep()) {
    chart_->setNode(emptyNode());
    return;
  }
  QPointer<AppModel> model = model_;
  chart_->setCleanable([model](const std::string& path) -> std::int64_t {
    return model ? model->review().reclaimableBytes(path) : 0;
  });
  const auto& root = model_->scan().deep()->root;
  chart_->setHome(qtText(displayHome().value_or(platform::homeFolder().string())));
  chart_->setAtTopLevel(model_->navigation().spacePath().empty());
  chart_->setNode(shownSpaceNode(root, model_->navigation().spacePath()));
}

}  // namespace quillbay
