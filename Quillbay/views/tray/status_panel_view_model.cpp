/*
 * Takes a snapshot of the model's disk, scan, clean and protection values, turns it into status
 * rows and serves both to the tray's panel. Each watched signal runs the same refresh(), which
 * rebuilds the whole snapshot instead of patching one part. The sizes and the fox read that
 * snapshot, while the activity list comes straight from the log. Tidying and opening a window emit
 * done() before they act.
 */
#include "Quillbay/views/tray/status_panel_view_model.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QWindow>
#include <algorithm>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/views/date_text.h"
#include "Quillbay/views/history/history_rules.h"
#include "core/platform/clock.h"

namespace quillbay {
namespace {

// The names here are the roles a list delegate binds to, so renaming one means changing the view
// too.
RecordRoles<StatusRow> rowRoles() {
  return {{"text", [](const StatusRow& r) { return QVariant(r.text); }},
          {"symbol", [](const StatusRow& r) { return QVariant(r.symbol); }},
          {"amber", [](const StatusRow& r) { return QVariant(r.amber); }}};
}

}  // namespace

StatusPanelViewModel::StatusPanelViewModel(QObject* parent)
    : StatusPanelViewModel(AppModel::forQml(), parent) {}

StatusPanelViewModel::StatusPanelViewModel(AppModel& model, QObject* parent)
    : QObject(parent),
      model_(model),
      rowList_([this]() -> const std::vector<StatusRow>& { return rows_; }, rowRoles(), this) {
  auto again = [this] { refresh(); };
  connect(&model.disk(), &DiskState::volumeChanged, this, again);
  connect(&model.disk(), &DiskState::forecastChanged, this, again);
  connect(&model.scan(), &ScanState::findingsChanged, this, again);
  connect(&model.clean(), &CleanState::lastReportChanged, this, again);
  connect(&model.protection(), &ProtectionState::securityChanged, this, again);
  connect(&model, &AppModel::busyChanged, this, again);
  if (ActivityLog* log = model.log()) connect(log, &ActivityLog::entriesChanged, this, again);
  // The signals report later changes only; this call fills the panel with what the model holds
  // already.
  refresh();
}

void StatusPanelViewModel::refresh() {
  StatusPanelState next;
  next.volume = model_.disk().volume();
  next.forecast = model_.disk().forecast();
  next.safeBytes = model_.scan().safeBytes();
  if (const auto& report = model_.clean().lastReport()) {
    next.lastReport = PanelClean{report->date, report->verified};
  }
  next.flaggedSecurity = static_cast<int>(model_.protection().flaggedSecurity().size());
  next.hasFindings = !model_.scan().findings().empty();
  next.busy = model_.isBusy();
  // Must come before the move below, which leaves `next` without its values.
  auto nextRows = statusRows(next, platform::systemClock().now());
  state_ = std::move(next);
  // rowList_ reads rows_ through the getter given in the constructor, so the swap has to sit
  // between beginReplace() and endReplace(). Equal rows skip the replacement altogether.
  if (nextRows != rows_) {
    rowList_.beginReplace();
    rows_ = std::move(nextRows);
    rowList_.endReplace();
  }
  // Emitted even when the rows are equal, since the sizes or the busy state may have changed
  // without altering a row.
  emit changed();
}

void StatusPanelViewModel::setShown(bool shown) {
  // minutes_ holds the shown state itself, so there is no second flag to keep in step.
  if (shown == minutes_.active()) return;
  minutes_.setActive(shown);
  emit shownChanged();
}

double StatusPanelViewModel::totalBytes() const {
  return state_.volume ? static_cast<double>(state_.volume->total) : 0;
}

double StatusPanelViewModel::freeBytes() const {
  return state_.volume ? static_cast<double>(state_.volume->free) : 0;
}

double StatusPanelViewModel::importantBytes() const {
  return state_.volume ? static_cast<double>(state_.volume->availableForImportant) : 0;
}

bool StatusPanelViewModel::foxHappy() const {
  // Uses the clock at the time of the call, so the answer can change with no model signal in
  // between.
  return panelFoxHappy(state_, platform::systemClock().now());
}

int StatusPanelViewModel::activityCount() const {
  const ActivityLog* log = model_.log();
  return log ? std::min(kPanelActivityRows, static_cast<int>(log->entries().size())) : 0;
}

RecordListModel* StatusPanelViewModel::entries() const {
  ActivityLog* log = model_.log();
  return log ? log->entriesList() : nullptr;
}

void StatusPanelViewModel::tidy() {
  // Leaves before done(), so a request during a running scan or clean has no effect at all.
  if (model_.isBusy()) return;
  emit done();
  model_.quickClean();
}

void StatusPanelViewModel::openMainWindow() {
  emit done();
  model_.showMainWindow();
}

void StatusPanelViewModel::openSettings() {
  emit done();
  // The settings window is found by its exact title and opened by method name, so a change to
  // either must be made here as well. Without a match, only done() is emitted.
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->title() != QLatin1String("Quillbay Settings")) continue;
    // The window centres itself on the main window before it shows.
    QMetaObject::invokeMethod(window, "open");
    return;
  }
}

void StatusPanelViewModel::quit() {
  QCoreApplication::quit();
}

QString StatusPanelViewModel::entrySymbol(int kind) const {
  return activitySymbol(static_cast<ActivityEntry::Kind>(kind));
}

bool StatusPanelViewModel::entryIsWarning(int kind) const {
  return activityIsWarning(static_cast<ActivityEntry::Kind>(kind));
}

QString StatusPanelViewModel::entryTime(const QDateTime& date) const {
  // Converted to local time before the date is dropped: 23:30 UTC reads as 00:30 where the zone is
  // one hour ahead.
  return timeText(date.toLocalTime().time());
}

}  // namespace quillbay
