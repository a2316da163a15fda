/*
 * Feeds the space page from two shared states: the deep scan's result and the navigation's stored
 * tab and folder path. Commands leave the rows alone and write to the navigation, start a scan or
 * ask for a reveal; the signals connected in the constructor lead back to refresh(), which
 * rebuilds the rows, updates the chart and notifies. The folder shown is worked out afresh from
 * the stored path, so a path that outlived its folder still shows the deepest part left.
 */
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
  // Built once, so the returned reference stays valid. The role names are what QML binds to;
  // dotColor reads the field `color`.
  static const RecordRoles<SpaceChildRow> roles{
      fieldRole("path", &SpaceChildRow::path),
      fieldRole("name", &SpaceChildRow::name),
      fieldRole("size", &SpaceChildRow::size),
      fieldRole("fraction", &SpaceChildRow::fraction),
      fieldRole("dotColor", &SpaceChildRow::color),
      fieldRole("chip", &SpaceChildRow::chip),
      fieldRole("hasChildren", &SpaceChildRow::hasChildren),
  };
  return roles;
}

// Static, so a reference handed to the chart stays valid while the program runs.
const SpaceNode& emptyNode() {
  static const SpaceNode node;
  return node;
}

}  // namespace

SpaceViewModel::SpaceViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      navigation_(model.navigation()),
      scan_(model.scan()),
      review_(model.review()),
      scanRun_(model.scanRun()),
      childrenList_([this]() -> const std::vector<SpaceChildRow>& { return children_; },
                    childRoles(), this) {
  auto& scan = model.scan();
  connect(&scan, &ScanState::deepChanged, this, &SpaceViewModel::refresh);
  connect(&scan, &ScanState::deepPhaseChanged, this, &SpaceViewModel::refresh);
  connect(&scan, &ScanState::findingsChanged, this, &SpaceViewModel::refresh);
  connect(&model.navigation(), &NavigationState::spacePathChanged, this, &SpaceViewModel::refresh);
  // The tab affects neither rows nor chart, so a notification is enough.
  connect(&model.navigation(), &NavigationState::spaceTabChanged, this, &SpaceViewModel::changed);
  // Fills the page from a scan that finished before this object existed.
  refresh();
}

SpaceViewModel::Face SpaceViewModel::face() const {
  // A result wins over a running measurement, so a rescan does not hide one that is still held.
  if (scan_.deep()) return Face::Result;
  return measuring() ? Face::Measuring : Face::Empty;
}

bool SpaceViewModel::measuring() const {
  return scan_.deepPhase().isRunning();
}

QString SpaceViewModel::phaseLabel() const {
  return qtText(scan_.deepPhase().label);
}

QString SpaceViewModel::summary() const {
  if (!scan_.deep()) return {};
  const auto& deep = *scan_.deep();
  return spaceSummary(deep.files, deep.duration);
}

QStringList SpaceViewModel::tabs() const {
  return {spaceTabTitle(Tab::Map), spaceTabTitle(Tab::Files), spaceTabTitle(Tab::Duplicates)};
}

QString SpaceViewModel::tab() const {
  // The round trip through the enum turns an unknown stored text into "Map".
  return spaceTabTitle(spaceTabFromText(qtText(navigation_.spaceTab())));
}

SpaceViewModel::Tab SpaceViewModel::tabShown() const {
  return spaceTabFromText(qtText(navigation_.spaceTab()));
}

void SpaceViewModel::setTab(const QString& title) {
  navigation_.setSpaceTab(spaceTabTitle(spaceTabFromText(title)).toStdString());
}

QStringList SpaceViewModel::breadcrumb() const {
  QStringList titles;
  for (const auto& path : navigation_.spacePath()) titles << breadcrumbTitle(path);
  return titles;
}

QString SpaceViewModel::shownPath() const {
  if (!scan_.deep()) return {};
  return qtText(shownSpaceNode(scan_.deep()->root, navigation_.spacePath()).path);
}

double SpaceViewModel::shownBytes() const {
  if (!scan_.deep()) return 0;
  // QML numbers are doubles, exact for whole bytes up to 2^53.
  return static_cast<double>(shownSpaceNode(scan_.deep()->root, navigation_.spacePath()).bytes);
}

void SpaceViewModel::attachChart(SunburstItem* chart) {
  chart_ = chart;
  // The constructor's refresh ran before a chart was attached, so it is filled here.
  updateChart();
}

void SpaceViewModel::goHome() {
  navigation_.setSpacePath({});
}

void SpaceViewModel::openBreadcrumb(int k) {
  // A negative k would become a huge std::size_t in the cast.
  if (k < 0) return;
  navigation_.setSpacePath(breadcrumbTarget(navigation_.spacePath(), static_cast<std::size_t>(k)));
}

void SpaceViewModel::open(const QString& path, bool hasChildren) {
  if (!hasChildren) {
    emit revealRequested(path);
    return;
  }
  auto opened = navigation_.spacePath();
  opened.push_back(path.toStdString());
  navigation_.setSpacePath(std::move(opened));
}

void SpaceViewModel::back() {
  // pop_back() on an empty vector is undefined.
  if (navigation_.spacePath().empty()) return;
  auto opened = navigation_.spacePath();
  opened.pop_back();
  navigation_.setSpacePath(std::move(opened));
}

void SpaceViewModel::activateChild(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= children_.size()) return;
  const auto& row = children_[static_cast<std::size_t>(index)];
  // A row without children does nothing here, whereas open() asks for it to be revealed.
  if (row.hasChildren) open(row.path, true);
}

void SpaceViewModel::rescan() {
  // Ignored while a measurement runs, so none is started on top of another from here.
  if (!measuring()) scanRun_.scanDeep();
}

void SpaceViewModel::refresh() {
  std::vector<SpaceChildRow> rows;
  if (scan_.deep()) {
    const SpaceNode& shown = shownSpaceNode(scan_.deep()->root, navigation_.spacePath());
    int index = 0;
    for (const auto& child : shown.children) {
      SpaceChildRow row;
      row.path = qtText(child.path);
      row.name = qtText(child.name());
      row.size = bytesText(child.bytes);
      row.fraction = childFraction(child.bytes, shown.bytes);
      // Counts every child as SunburstLayout::layOut() does, so dot and arc share a colour.
      row.color = sunburstColor(index++);
      // Never more than the folder holds, even while findings and the tree disagree.
      const std::int64_t clearable = std::min(review_.reclaimableBytes(child.path), child.bytes);
      row.chip = childClearableChip(clearable).value_or(QString());
      row.hasChildren = !child.children.empty();
      rows.push_back(std::move(row));
    }
  }
  assignList(childrenList_, children_, std::move(rows));
  updateChart();
  // Sent last, so a listener finds rows and chart already updated.
  emit changed();
}

void SpaceViewModel::updateChart() {
  if (!chart_) return;
  if (!scan_.deep()) {
    // Without this the chart would keep the previous scan's folder.
    chart_->setNode(emptyNode());
    return;
  }
  // The lambda captures the review's address rather than this object, so the review has to outlive
  // the callback given to the chart.
  const CleanReview* review = &review_;
  chart_->setCleanable(
      [review](const std::string& path) -> std::int64_t { return review->reclaimableBytes(path); });
  const auto& root = scan_.deep()->root;
  chart_->setHome(qtText(displayHome().value_or(platform::homeFolder().string())));
  chart_->setAtTopLevel(navigation_.spacePath().empty());
  chart_->setNode(shownSpaceNode(root, navigation_.spacePath()));
}

}  // namespace quillbay
