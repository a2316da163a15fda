/*
 * Keeps a snapshot of the model values the pill shows and answers the view's questions by passing
 * it to the island functions. Signals from the pill, disk, scan and log states lead to refresh(),
 * which swaps the snapshot, replaces the button rows if they differ and emits changed(). Geometry
 * and expansion are pushed in from outside through their setters. Button presses come back through
 * trigger(), which hands the work to the app model.
 */
#include "Quillbay/views/pill/island_view_model.h"

#include <QLocale>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/base/launch_options.h"
#include "Quillbay/views/date_text.h"
#include "Quillbay/views/history/history_rules.h"
#include "core/platform/clock.h"

namespace quillbay {
namespace {

// The action travels as a plain integer under "act" and is cast back in trigger(), so both ends
// share the enum's values.
RecordRoles<IslandButton> buttonRoles() {
  return {{"title", [](const IslandButton& b) { return QVariant(b.title); }},
          {"primary", [](const IslandButton& b) { return QVariant(b.primary); }},
          {"act", [](const IslandButton& b) { return QVariant(static_cast<int>(b.action)); }}};
}

}  // namespace

// The list model reads the rows through a callback onto buttons_, so buttons_ must change only
// between beginReplace() and endReplace().
IslandViewModel::IslandViewModel(AppModel& model, QObject* parent)
    : QObject(parent),
      model_(model),
      buttonList_([this]() -> const std::vector<IslandButton>& { return buttons_; }, buttonRoles(),
                  this) {
  auto again = [this] { refresh(); };
  connect(&model.pill(), &PillState::islandChanged, this, again);
  connect(&model.disk(), &DiskState::volumeChanged, this, again);
  connect(&model.scan(), &ScanState::findingsChanged, this, again);
  connect(&model.scan(), &ScanState::scanPhaseChanged, this, again);
  if (ActivityLog* log = model.log()) connect(log, &ActivityLog::entriesChanged, this, again);
  // Fills the snapshot at once, since none of the connected signals has to fire before the first
  // read.
  refresh();
}

void IslandViewModel::refresh() {
  IslandViewState next{model_.pill().island(), model_.disk().volume(), model_.scan().safeBytes(),
                       !model_.scan().findings().empty(), model_.scan().scanPhase()};
  // Worked out before the move below, after which next can no longer be relied on for its values.
  auto nextButtons = islandButtons(next);
  state_ = std::move(next);
  // A progress change while working leaves the row equal (empty both times), so no replacement is
  // announced for it.
  if (nextButtons != buttons_) {
    buttonList_.beginReplace();
    buttons_ = std::move(nextButtons);
    buttonList_.endReplace();
  }
  // Emitted even when the snapshot is equal, because recentCount() reads the log live and is not
  // part of it.
  emit changed();
}

double IslandViewModel::contentWidth() const {
  return islandContentWidth(state_.activity.kind);
}

double IslandViewModel::collapsedWidth() const {
  return islandCollapsedSize(geometry_, state_.activity.kind).width();
}

double IslandViewModel::expandedWidth() const {
  return islandExpandedSize(geometry_).width();
}

double IslandViewModel::expandedHeight() const {
  return islandExpandedSize(geometry_).height();
}

QString IslandViewModel::trailingText() const {
  return islandTrailingText(state_.activity, state_.volume);
}

int IslandViewModel::trailingTone() const {
  return static_cast<int>(islandTrailingTone(state_.activity.kind));
}

QString IslandViewModel::headline() const {
  return islandHeadline(state_);
}

QString IslandViewModel::headerBytes() const {
  return islandHeaderBytes(state_.activity);
}

QString IslandViewModel::restingLine() const {
  return islandRestingLine(state_, platform::systemClock().now());
}

QVariant IslandViewModel::ringFraction() const {
  auto fraction = islandRingFraction(state_.activity);
  // An invalid QVariant, which QML sees as undefined, stands for no fraction.
  return fraction ? QVariant(*fraction) : QVariant();
}

double IslandViewModel::progressValue() const {
  return islandProgressBar(state_.activity).value;
}

double IslandViewModel::progressOpacity() const {
  return islandProgressBar(state_.activity).opacity;
}

int IslandViewModel::recentCount() const {
  const ActivityLog* log = model_.log();
  return islandRecentCount(state_.activity, log ? static_cast<int>(log->entries().size()) : 0);
}

RecordListModel* IslandViewModel::entries() const {
  ActivityLog* log = model_.log();
  return log ? log->entriesList() : nullptr;
}

double IslandViewModel::springResponse() {
  return launchOptions().slowmo ? 1.5 : 0.32;
}

void IslandViewModel::setGeometry(const IslandGeometry& geometry) {
  if (geometry == geometry_) return;
  geometry_ = geometry;
  // Both signals go out because the collapsed and expanded sizes are computed from geometry_.
  emit geometryChanged();
  emit changed();
}

void IslandViewModel::setExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  emit expandedChanged();
}

void IslandViewModel::trigger(int action) {
  // There is no default: an integer that names no action does nothing.
  switch (static_cast<IslandButton::Action>(action)) {
    case IslandButton::Action::tidy:
      // The same steps as the Tidy Safe Items command; nothing while something runs.
      model_.quickClean();
      break;
    case IslandButton::Action::scan:
      model_.startScan();
      break;
    case IslandButton::Action::open:
      model_.showMainWindow(Page::overview);
      model_.snoozeIsland();
      break;
    case IslandButton::Action::dismiss:
      model_.snoozeIsland();
      break;
  }
}

QString IslandViewModel::entrySymbol(int kind) const {
  return activitySymbol(static_cast<ActivityEntry::Kind>(kind));
}

bool IslandViewModel::entryIsWarning(int kind) const {
  return activityIsWarning(static_cast<ActivityEntry::Kind>(kind));
}

QString IslandViewModel::entryTime(const QDateTime& date) const {
  return timeText(date.toLocalTime().time());
}

}  // namespace quillbay
