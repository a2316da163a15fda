/*
 * Gathers what the pill shows into one snapshot, state_, from which most getters work out their
 * values through the pill rules each time they are read. Model signals and the minute timer lead
 * to refresh(), which replaces the snapshot and announces it with changed. The log is the
 * exception, read live rather than copied. Geometry and expansion arrive through setters with
 * their own signals, and button presses go out through trigger().
 */
#include "Quillbay/views/pill/pill_view_model.h"

#include <QLocale>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/views/date_text.h"
#include "Quillbay/views/history/history_rules.h"
#include "core/platform/clock.h"

namespace quillbay {
namespace {

RecordRoles<PillButton> buttonRoles() {
  return {fieldRole("title", &PillButton::title), fieldRole("primary", &PillButton::primary),
          fieldRole("act", &PillButton::action)};
}

}  // namespace

// The button list reads buttons_ through a reference-returning callback, so it holds no copy. The
// closing refresh() fills the snapshot at once, since the signals report only later changes.
PillViewModel::PillViewModel(AppModel& model, bool slowmo, QObject* parent)
    : PageViewModel(parent),
      disk_(model.disk()),
      scan_(model.scan()),
      pill_(model.pill()),
      review_(model.review()),
      scanRun_(model.scanRun()),
      pillOps_(model.pillOps()),
      services_(model.modelServices()),
      app_(model),
      slowmo_(slowmo),
      buttonList_([this]() -> const std::vector<PillButton>& { return buttons_; }, buttonRoles(),
                  this) {
  auto again = [this] { refresh(); };
  connect(&model.pill(), &PillState::activityChanged, this, again);
  connect(&model.disk(), &DiskState::volumeChanged, this, again);
  connect(&model.scan(), &ScanState::findingsChanged, this, again);
  connect(&model.scan(), &ScanState::scanPhaseChanged, this, again);
  // The log may be null; then entries() is null too and recentCount() works with 0 lines.
  if (ActivityLog* log = model.log()) connect(log, &ActivityLog::entriesChanged, this, again);
  refresh();
}

void PillViewModel::refresh() {
  PillViewState next{pill_.activity(), disk_.volume(), scan_.safeBytes(), !scan_.findings().empty(),
                     scan_.scanPhase()};
  // The buttons must be worked out before next is moved from.
  auto nextButtons = pillButtons(next);
  state_ = std::move(next);
  // The list is replaced only when the buttons differ, so a minute tick leaves its rows alone. The
  // assignment must stay between the two calls because the list reads buttons_ directly.
  if (nextButtons != buttons_) {
    buttonList_.beginReplace();
    buttons_ = std::move(nextButtons);
    buttonList_.endReplace();
  }
  // Emitted even for an equal snapshot: restingLine() also depends on the clock, and recentCount()
  // on the log.
  emit changed();
}

double PillViewModel::contentWidth() const {
  return pillContentWidth(state_.activity.kind);
}

double PillViewModel::collapsedWidth() const {
  return pillCollapsedSize(geometry_, state_.activity.kind).width();
}

double PillViewModel::expandedWidth() const {
  return pillExpandedSize(geometry_).width();
}

double PillViewModel::expandedHeight() const {
  return pillExpandedSize(geometry_).height();
}

QString PillViewModel::trailingText() const {
  return pillTrailingText(state_.activity, state_.volume);
}

PillViewModel::Tone PillViewModel::trailingTone() const {
  // Converts by position, so Tone must keep the order of PillTone.
  return static_cast<Tone>(pillTrailingTone(state_.activity.kind));
}

QString PillViewModel::headline() const {
  return pillHeadline(state_);
}

QString PillViewModel::headerBytes() const {
  return pillHeaderBytes(state_.activity);
}

QString PillViewModel::restingLine() const {
  return pillRestingLine(state_, platform::systemClock().now());
}

QVariant PillViewModel::ringFraction() const {
  auto fraction = pillRingFraction(state_.activity);
  // An invalid QVariant reaches QML as undefined, while a fraction of 0.02 arrives as 0.04.
  return fraction ? QVariant(*fraction) : QVariant();
}

double PillViewModel::progressValue() const {
  return pillProgressBar(state_.activity).value;
}

double PillViewModel::progressOpacity() const {
  return pillProgressBar(state_.activity).opacity;
}

int PillViewModel::recentCount() const {
  const ActivityLog* log = services_.log;
  return pillRecentCount(state_.activity, log ? static_cast<int>(log->entries().size()) : 0);
}

RecordListModel* PillViewModel::entries() const {
  ActivityLog* log = services_.log;
  return log ? log->entriesList() : nullptr;
}

double PillViewModel::springResponse() const {
  return slowmo_ ? 1.5 : 0.32;
}

void PillViewModel::setGeometry(const PillGeometry& geometry) {
  if (geometry == geometry_) return;
  geometry_ = geometry;
  emit geometryChanged();
  // The collapsed width depends on the geometry but notifies through changed, so geometryChanged
  // alone would leave its bindings stale.
  emit changed();
}

void PillViewModel::setExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  emit expandedChanged();
}

// Takes the number a row carries in its "act" role; a number outside the enum matches no case and
// does nothing.
void PillViewModel::trigger(int action) {
  switch (static_cast<PillButton::Action>(action)) {
    case PillButton::Action::tidy:
      // The same steps as the Tidy Safe Items command; nothing while something runs.
      review_.quickClean();
      break;
    case PillButton::Action::scan:
      scanRun_.startScan();
      break;
    case PillButton::Action::open:
      // Open does what dismiss does, after first bringing up the main window on its overview page.
      app_.showMainWindow(Page::overview);
      pillOps_.snooze();
      break;
    case PillButton::Action::dismiss:
      pillOps_.snooze();
      break;
  }
}

QString PillViewModel::entrySymbol(int kind) const {
  return activitySymbol(static_cast<ActivityEntry::Kind>(kind));
}

QString PillViewModel::entryTime(const QDateTime& date) const {
  // Converted first, so a time stored in UTC still shows the user's local time of day.
  return timeText(date.toLocalTime().time());
}

}  // namespace quillbay
