/*
 * Joins the app's model to the overview page: model signals lead to refresh, which copies the
 * current values into state_, derives the controls and rows from them, and then emits changed.
 * Most getters answer from that stored state and the time taken with it, so they agree with one
 * another until the next refresh. Page size takes a separate path that recalculates only the
 * metrics. User actions go the other way, through the stored controls or rows to navigation, the
 * scan, the review or the sessions.
 */
#include "Quillbay/views/overview/overview_view_model.h"

#include <filesystem>

#include "Quillbay/base/record_list.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/page.h"
#include "Quillbay/model/scan_progress.h"
#include "core/platform/paths.h"
#include "core/platform/volume_label.h"
#include "core/scan/access.h"

namespace quillbay {
namespace {

// Resolves symbolic links first, so the label is looked up for the folder's real location. The
// error_code form does not throw; on failure it returns an empty path, which is why the unresolved
// folder is put back.
QString homeDiskName() {
  std::error_code error;
  auto home = std::filesystem::canonical(platform::homeFolder(), error);
  if (error) home = platform::homeFolder();
  return QString::fromStdString(platform::homeVolumeLabel(home));
}

}  // namespace

// --- SummaryRowList --------------------------------------------------------------------

int SummaryRowList::rowCount(const QModelIndex& parent) const {
  // A flat list: rows have no children, so a valid parent reports 0.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SummaryRowList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const SummaryRow& row = rows_[static_cast<std::size_t>(index.row())];
  // The role arrives as a plain int. One that matches no case leaves the switch and gives an
  // invalid QVariant.
  switch (static_cast<Role>(role)) {
    case Role::symbol:
      return row.symbol;
    case Role::colorTop:
      return row.colors[0];
    case Role::colorBottom:
      return row.colors[1];
    case Role::title:
      return row.title;
    case Role::caption:
      return row.caption;
    case Role::bytes:
      // Passed as a double, the number type QML uses; whole byte counts stay exact up to 2^53.
      return static_cast<double>(row.bytes);
    case Role::prefix:
      return row.prefix;
    case Role::loading:
      return row.loading;
    case Role::showsBytes:
      return row.showsBytes;
    case Role::badge:
      // A missing badge becomes an empty string, so QML receives text in either case.
      return row.badge.value_or(QString());
    case Role::staggerIndex:
      return row.staggerIndex;
  }
  return {};
}

QHash<int, QByteArray> SummaryRowList::roleNames() const {
  return roleNamesOf<Role>();
}

// With the same ids in the same order the rows are replaced in place and views can keep their
// items. Otherwise the model resets: an AI row giving way to sessions keeps the count at five but
// still resets, because one id differs.
void SummaryRowList::setRows(std::vector<SummaryRow> rows) {
  // The sizes are compared first because equal, given only the start of the second range, would
  // read past its end if rows_ were shorter.
  const bool sameKinds =
      rows.size() == rows_.size() &&
      std::equal(rows.begin(), rows.end(), rows_.begin(),
                 [](const SummaryRow& a, const SummaryRow& b) { return a.id == b.id; });
  if (!sameKinds) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    return;
  }
  rows_ = std::move(rows);
  // Without rows the last index would be −1. No roles are listed, which tells views that any of
  // them may have changed.
  if (!rows_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
}

// --- FeatureTileList -------------------------------------------------------------------

int FeatureTileList::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(featureTiles().size());
}

QVariant FeatureTileList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  // The bounds check above uses the size of this same fixed list, so the index is in range.
  const FeatureTile& tile = featureTiles()[static_cast<std::size_t>(index.row())];
  switch (static_cast<Role>(role)) {
    case Role::symbol:
      return tile.symbol;
    case Role::colorTop:
      return tile.colors[0];
    case Role::colorBottom:
      return tile.colors[1];
    case Role::title:
      return tile.title;
    case Role::caption:
      return tile.caption;
  }
  return {};
}

QHash<int, QByteArray> FeatureTileList::roleNames() const {
  return roleNamesOf<Role>();
}

// --- OverviewViewModel -----------------------------------------------------------------

OverviewViewModel::OverviewViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      navigation_(model.navigation()),
      disk_(model.disk()),
      sessions_(model.sessions()),
      review_(model.review()),
      scanRun_(model.scanRun()),
      services_(model.modelServices()),
      app_(model),
      diskName_(homeDiskName()),
      rows_(this),
      tiles_(this) {
  // refresh fills the stored state that the getters and actions depend on, so it runs before
  // construction ends. The disk name is read just once, in the initialiser list, and later
  // refreshes reuse it.
  watch();
  refresh();
  minutes_.setActive(true, false);
}

// Signals that can alter the session reviews go to reviewAgain, which marks the stored reviews
// stale before refreshing. The rest use recompute and keep them. A new model value that affects
// reviews belongs with the first group, or the page keeps showing old ones. Passing this as
// context ends the connections when the view model is destroyed.
void OverviewViewModel::watch() {
  AppModel* m = &app_;
  auto recompute = [this] { refresh(); };
  auto reviewAgain = [this] {
    reviewsStale_ = true;
    refresh();
  };
  connect(m, &AppModel::busyChanged, this, recompute);
  connect(&m->disk(), &DiskState::volumeChanged, this, recompute);
  connect(&m->disk(), &DiskState::ledgerChanged, this, recompute);
  connect(&m->scan(), &ScanState::scanPhaseChanged, this, recompute);
  connect(&m->scan(), &ScanState::artifactPhaseChanged, this, recompute);
  connect(&m->scan(), &ScanState::deepPhaseChanged, this, recompute);
  connect(&m->scan(), &ScanState::deepFractionChanged, this, recompute);
  connect(&m->scan(), &ScanState::findingsChanged, this, reviewAgain);
  connect(&m->sessions(), &SessionsState::sessionsChanged, this, reviewAgain);
  connect(&m->sessions(), &SessionsState::straysChanged, this, reviewAgain);
  connect(&m->sessions(), &SessionsState::liveProcessesChanged, this, reviewAgain);
  connect(&m->sessions(), &SessionsState::projectIndexChanged, this, reviewAgain);
  connect(&m->scan(), &ScanState::artifactsChanged, this, recompute);
  connect(&m->scan(), &ScanState::deepChanged, this, recompute);
  connect(&m->scan(), &ScanState::grewChanged, this, recompute);
  connect(&m->scan(), &ScanState::growthBaselineChanged, this, recompute);
  connect(&m->clean(), &CleanState::cleanPhaseChanged, this, recompute);
  connect(&m->clean(), &CleanState::lastReportChanged, this, recompute);
  connect(&m->clean(), &CleanState::selectedChanged, this, recompute);
  connect(&m->protection(), &ProtectionState::protectionPhaseChanged, this, recompute);
  connect(&m->pill(), &PillState::activityChanged, this, recompute);
  connect(&m->sessions(), &SessionsState::straysChanged, this, recompute);
  connect(&m->settings(), &SettingsState::projectRootsChanged, this, recompute);
}

void OverviewViewModel::setPageWidth(double width) {
  // An unchanged width ends here, so repeated bindings cause no signal. Resizing emits
  // metricsChanged alone and leaves the rows untouched.
  if (width_ == width) return;
  width_ = width;
  metrics_ = overviewMetrics(width_, height_);
  emit metricsChanged();
}

void OverviewViewModel::setPageHeight(double height) {
  if (height_ == height) return;
  height_ = height;
  metrics_ = overviewMetrics(width_, height_);
  emit metricsChanged();
}

Date OverviewViewModel::now() const {
  return clockNow(services_.core);
}

void OverviewViewModel::refresh() {
  // Taken once and stored, so the headline, sphere, fox and captions judge ages against the same
  // moment.
  now_ = now();
  // Cleared first because lastReport is assigned only when the model has one; an earlier report
  // would otherwise remain.
  state_ = {};
  const AppModel& m = app_;
  state_.volume = m.disk().volume();
  state_.cleanPhase = m.clean().cleanPhase();
  state_.scanPhase = m.scan().scanPhase();
  state_.deepPhase = m.scan().deepPhase();
  state_.artifactPhase = m.scan().artifactPhase();
  state_.busy = m.isBusy();
  if (m.clean().lastReport()) state_.lastReport = RecentClean::of(*m.clean().lastReport());
  state_.hasFindings = !m.scan().findings().empty();
  state_.hasArtifacts = !m.scan().artifacts().empty();
  state_.hasDeep = m.scan().deep().has_value();
  state_.safeBytes = m.scan().safeBytes();
  state_.pillActivity = m.pill().activity();
  state_.rawScanProgress = rawScanProgress(m.scan(), m.protection());

  // Needs the busy flag, phases and results gathered above. The names shared with member functions
  // are qualified with quillbay::, since the member would hide the free function.
  controls_ = scanControls(state_.busy, state_.cleanPhase.isRunning(), overviewHasResults(state_),
                           quillbay::orbitProgress(state_), m.review().safeSelectedCount());

  const auto& findings = m.scan().findings();
  const std::string home = platform::homeFolder().string();
  SummaryInputs inputs;
  inputs.safeBytes = state_.safeBytes;
  inputs.reviewBytes = m.scan().reviewBytes();
  inputs.aiBytes = quillbay::aiBytes(findings);
  inputs.safeAIBytes = quillbay::safeAIBytes(findings);
  // Reviews are fetched only after a signal marked them stale, so frequent progress updates do not
  // build them again.
  if (reviewsStale_) {
    reviews_ = m.sessionsLookup().sessionReviews();
    reviewsStale_ = false;
  }
  // Taken after the fetch above: the span only points into reviews_, and replacing the vector
  // later would leave it dangling. The inputs are used just below and not kept.
  inputs.sessionReviews = reviews_;
  inputs.strayCount = m.sessions().strays().size();
  inputs.artifacts = m.scan().artifacts();
  inputs.projectRoots = m.settings().projectRoots();
  inputs.home = home;
  inputs.grew = m.scan().grew();
  if (m.scan().growthBaseline()) inputs.growthBaseline = m.scan().growthBaseline()->date;
  inputs.scanRunning = state_.scanPhase.isRunning();
  inputs.artifactRunning = state_.artifactPhase.isRunning();
  inputs.deepRunning = state_.deepPhase.isRunning();
  // The rows are replaced before changed is emitted, so listeners find state, controls and rows
  // from the same refresh.
  rows_.setRows(quillbay::summaryRows(inputs, now_));
  emit changed();
}

double OverviewViewModel::freeBytes() const {
  // Without a reading this is 0, while freeFraction falls back to 0.1, so the two do not match in
  // that case.
  return state_.volume ? static_cast<double>(state_.volume->free) : 0;
}

QString OverviewViewModel::volumeLine() const {
  return quillbay::volumeLine(state_.volume, diskName_);
}

QString OverviewViewModel::headline() const {
  return overviewHeadline(state_, now_);
}

QString OverviewViewModel::subtitle() const {
  return overviewSubtitle(state_);
}

double OverviewViewModel::freeFraction() const {
  return quillbay::freeFraction(state_.volume);
}

QString OverviewViewModel::sphereMode() const {
  // The mode is worked out again here and in sphereProgress, but from the same state_ and now_, so
  // name and progress belong together.
  return sphereModeName(quillbay::sphereMode(state_, now_));
}

double OverviewViewModel::sphereProgress() const {
  return sphereModeProgress(quillbay::sphereMode(state_, now_));
}

QString OverviewViewModel::foxMood() const {
  return toString(quillbay::foxMood(state_, now_));
}

double OverviewViewModel::orbitProgress() const {
  // −1 stands for no progress, since a double cannot be empty and 0 is a real starting value.
  return quillbay::orbitProgress(state_).value_or(-1);
}

bool OverviewViewModel::hasResults() const {
  return overviewHasResults(state_);
}

bool OverviewViewModel::showsLedger() const {
  return disk_.ledger().has_value();
}

bool OverviewViewModel::showsAccessBanner() const {
  // Asks for the access state at the moment of the call rather than reading it from state_.
  return quillbay::showsAccessBanner(Access::hasFullDiskAccess());
}

OverviewViewModel::Face OverviewViewModel::face() const {
  switch (controls_.shape) {
    case ScanControls::Shape::busy:
      return Busy;
    case ScanControls::Shape::firstScan:
      return FirstScan;
    case ScanControls::Shape::results:
      // Leaves the switch for the return below, so the function has a result on every path.
      break;
  }
  return Results;
}

void OverviewViewModel::startScan() {
  scanRun_.startScan();
}

void OverviewViewModel::stopScan() {
  // The check is repeated here so that a call arriving while idle or during a clean does nothing.
  // It reads the controls of the last refresh.
  if (controls_.showsStop) scanRun_.stopScan();
}

void OverviewViewModel::tidy() {
  // The text exists only when the page has results, is not busy and has safe bytes selected, so
  // its presence is also the permission to act.
  if (controls_.tidyText) review_.reviewSafeSelection();
}

void OverviewViewModel::letMeLook() {
  auto& navigation = navigation_;
  // Clears a filter that an earlier row click may have set, so the page opens unfiltered.
  navigation.setCleanupFilter(std::nullopt);
  const auto& last = navigation.lastPage();
  auto tidy = last.find(SidebarSection::tidy);
  // The remembered page is copied out before setSection runs, so changes to the navigation's page
  // map cannot affect the choice.
  navigation.setSection(
      letMeLookPage(tidy == last.end() ? std::nullopt : std::optional<Page>(tidy->second)));
}

void OverviewViewModel::activateRow(int row) {
  // Rejects −1 and positions left over from a longer list.
  if (row < 0 || row >= rows_.rowCount()) return;
  // Copied rather than referenced, so it stays valid if one of the calls below leads to a refresh
  // that replaces the rows.
  const SummaryRowAction action = rows_.rows()[static_cast<std::size_t>(row)].action;
  switch (action.kind) {
    case SummaryRowAction::Kind::openCleanup:
      // The filter first, so the page opens already filtered.
      navigation_.setCleanupFilter(action.filter);
      navigation_.setSection(Page::cleanup);
      return;
    case SummaryRowAction::Kind::openSessionReview:
      sessions_.setShowSessionReview(true);
      return;
    case SummaryRowAction::Kind::openPage:
      navigation_.setSection(action.page);
      return;
  }
}

void OverviewViewModel::openDisk() {
  navigation_.setSection(Page::disk);
}

}  // namespace quillbay
