/*
 * Feeds the tray's panel from one snapshot, state_, and the rows derived from it. Signals from the
 * disk, scan, clean, protection, busy state and log all lead to refresh(), which reads everything
 * anew, swaps the snapshot and announces it with changed(). Size getters only read the snapshot,
 * so they agree with each other between refreshes. User actions go the other way, to the review,
 * the application model or a window.
 */
#include "Quillbay/views/tray/tray_view_model.h"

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

// `kind` gets no role: the view sees text, symbol and tint, and the choice between them is made in
// statusRows().
RecordRoles<StatusRow> rowRoles() {
  return {fieldRole("text", &StatusRow::text), fieldRole("symbol", &StatusRow::symbol),
          fieldRole("amber", &StatusRow::amber)};
}

}  // namespace

// app_ refers to the model passed in, so the model must outlive this object.
TrayViewModel::TrayViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      disk_(model.disk()),
      scan_(model.scan()),
      clean_(model.clean()),
      protection_(model.protection()),
      review_(model.review()),
      services_(model.modelServices()),
      app_(model),
      rowList_([this]() -> const std::vector<StatusRow>& { return rows_; }, rowRoles(), this) {
  // One slot for every signal is enough because refresh() takes no hint of what changed. With
  // `this` as the context, the connections end with this object.
  auto again = [this] { refresh(); };
  connect(&model.disk(), &DiskState::volumeChanged, this, again);
  connect(&model.disk(), &DiskState::forecastChanged, this, again);
  connect(&model.scan(), &ScanState::findingsChanged, this, again);
  connect(&model.clean(), &CleanState::lastReportChanged, this, again);
  connect(&model.protection(), &ProtectionState::securityChanged, this, again);
  connect(&model, &AppModel::busyChanged, this, again);
  // The log is optional; without one the panel has no activity rows and the rest works as usual.
  if (ActivityLog* log = model.log()) connect(log, &ActivityLog::entriesChanged, this, again);
  refresh();
}

void TrayViewModel::refresh() {
  StatusPanelState next;
  next.volume = disk_.volume();
  next.forecast = disk_.forecast();
  next.safeBytes = scan_.safeBytes();
  if (const auto& report = clean_.lastReport()) {
    next.lastReport = PanelClean{report->date, report->estimated};
  }
  next.flaggedSecurity = static_cast<int>(protection_.flaggedSecurity().size());
  next.hasFindings = !scan_.findings().empty();
  next.busy = app_.isBusy();
  auto nextRows = statusRows(next, platform::systemClock().now());
  state_ = std::move(next);
  // Rows are compared by value, so a signal that leaves them the same does not disturb the list.
  // When they differ, rows_ may change only between the two calls, as rowList_ reads it directly.
  if (nextRows != rows_) {
    rowList_.beginReplace();
    rows_ = std::move(nextRows);
    rowList_.endReplace();
  }
  emit changed();
}

void TrayViewModel::setShown(bool shown) {
  // A repeated call with the same value emits nothing, which also stops a two-way binding from
  // looping.
  if (shown == minutes_.active()) return;
  minutes_.setActive(shown);
  emit shownChanged();
}

double TrayViewModel::totalBytes() const {
  // Zero stands for no reading. A double holds byte counts exactly up to 2^53, far above common
  // disk sizes.
  return state_.volume ? static_cast<double>(state_.volume->total) : 0;
}

double TrayViewModel::freeBytes() const {
  return state_.volume ? static_cast<double>(state_.volume->free) : 0;
}

double TrayViewModel::importantBytes() const {
  return state_.volume ? static_cast<double>(state_.volume->availableForImportant) : 0;
}

bool TrayViewModel::foxHappy() const {
  // Judged against the current time, not the time of the last refresh, so the 120 s can run out
  // while state_ stays the same.
  return panelFoxHappy(state_, platform::systemClock().now());
}

int TrayViewModel::activityCount() const {
  const ActivityLog* log = services_.log;
  // Caps the count, not the list: 12 log entries give 5, 3 give 3. entries() still hands out the
  // log's whole list, so the view has to apply this count.
  return log ? std::min(kPanelActivityRows, static_cast<int>(log->entries().size())) : 0;
}

RecordListModel* TrayViewModel::entries() const {
  ActivityLog* log = services_.log;
  return log ? log->entriesList() : nullptr;
}

void TrayViewModel::tidy() {
  // Checked live rather than through state_.busy, which is only as fresh as the last refresh.
  if (app_.isBusy()) return;
  emit done();
  review_.quickClean();
}

void TrayViewModel::openMainWindow() {
  emit done();
  app_.showMainWindow();
}

void TrayViewModel::openSettings() {
  emit done();
  // Walks all top-level windows and stops at the first with this exact title; that window must
  // offer an invokable `open`.
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->title() != QLatin1String("Quillbay Settings")) continue;
    // The window centres itself on the main window before it shows.
    QMetaObject::invokeMethod(window, "open");
    return;
  }
}

void TrayViewModel::quit() {
  QCoreApplication::quit();
}

QString TrayViewModel::entrySymbol(int kind) const {
  // The kind comes in as a plain number and is cast unchecked, so callers must pass a value of
  // ActivityEntry::Kind. entryIsWarning() expects the same.
  return activitySymbol(static_cast<ActivityEntry::Kind>(kind));
}

bool TrayViewModel::entryIsWarning(int kind) const {
  return activityIsWarning(static_cast<ActivityEntry::Kind>(kind));
}

QString TrayViewModel::entryTime(const QDateTime& date) const {
  // The conversion comes first because taking the time drops the zone along with the date.
  return timeText(date.toLocalTime().time());
}

}  // namespace quillbay
