/*
 * Keeps the protection page's display state in step with the protection group. Each of five group
 * signals leads to refresh, which reads the group again, runs the rules over it, replaces the rows
 * of the six lists and then announces the change. Toggling the startup list takes a shorter path
 * that rebuilds that list alone from rows kept since the last refresh. Moving an item to the Trash
 * takes two steps, a question that stores a copy of the finding and a confirmation that hands this
 * copy to trashAction.
 */
#include "Quillbay/views/protection/protection_view_model.h"

#include <QDesktopServices>
#include <QUrl>
#include <algorithm>
#include <tuple>

#include "Quillbay/base/qt_text.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/views/view_text.h"

namespace quillbay {

namespace {

// The role table is a function-local static, built on the first call and then shared by reference.
// Roles are found by their text, so renaming one here means renaming it wherever a delegate reads
// it.
const RecordRoles<PostureTileRow>& postureRoles() {
  static const RecordRoles<PostureTileRow> roles{
      fieldRole("checkId", &PostureTileRow::id),
      fieldRole("title", &PostureTileRow::title),
      fieldRole("detail", &PostureTileRow::detail),
      fieldRole("mark", &PostureTileRow::mark),
      fieldRole("tint", &PostureTileRow::tint),
      fieldRole("showsTurnOn", &PostureTileRow::showsTurnOn),
      fieldRole("settingsUrl", &PostureTileRow::settingsUrl),
  };
  return roles;
}

// As the finding's id goes out under findingId, a delegate has to use that name and pass its value
// back to askToTrash.
const RecordRoles<SecurityRowRecord>& securityRowRoles() {
  static const RecordRoles<SecurityRowRecord> roles{
      fieldRole("findingId", &SecurityRowRecord::id),
      fieldRole("title", &SecurityRowRecord::title),
      fieldRole("subtitle", &SecurityRowRecord::subtitle),
      fieldRole("reasons", &SecurityRowRecord::reasons),
      fieldRole("symbol", &SecurityRowRecord::symbol),
      fieldRole("gradientStart", &SecurityRowRecord::gradientStart),
      fieldRole("gradientEnd", &SecurityRowRecord::gradientEnd),
      fieldRole("highlighted", &SecurityRowRecord::highlighted),
      fieldRole("badgeText", &SecurityRowRecord::badgeText),
      fieldRole("badgeColor", &SecurityRowRecord::badgeColor),
      fieldRole("showsReveal", &SecurityRowRecord::showsReveal),
      fieldRole("path", &SecurityRowRecord::path),
      fieldRole("showsSettings", &SecurityRowRecord::showsSettings),
      fieldRole("settingsUrl", &SecurityRowRecord::settingsUrl),
      fieldRole("showsTrash", &SecurityRowRecord::showsTrash),
  };
  return roles;
}

const RecordRoles<HealthTile>& healthTileRoles() {
  static const RecordRoles<HealthTile> roles{
      fieldRole("title", &HealthTile::title),   fieldRole("symbol", &HealthTile::symbol),
      fieldRole("value", &HealthTile::value),   fieldRole("amber", &HealthTile::amber),
      fieldRole("detail", &HealthTile::detail),
  };
  return roles;
}

const RecordRoles<HolderRow>& holderRoles() {
  static const RecordRoles<HolderRow> roles{
      fieldRole("name", &HolderRow::name),
      fieldRole("bytes", &HolderRow::bytes),
      fieldRole("detail", &HolderRow::detail),
      fieldRole("advice", &HolderRow::advice),
  };
  return roles;
}

const RecordRoles<StartupRowRecord>& startupRoles() {
  static const RecordRoles<StartupRowRecord> roles{
      fieldRole("processName", &StartupRowRecord::processName),
      fieldRole("detail", &StartupRowRecord::detail),
      fieldRole("running", &StartupRowRecord::running),
      fieldRole("usage", &StartupRowRecord::usage),
      fieldRole("launchFile", &StartupRowRecord::launchFile),
  };
  return roles;
}

// Replaces a list's rows; every view of it rebuilds.
template <class Record>
void replace(RecordList<Record>& list, std::vector<Record>& rows, std::vector<Record> fresh) {
  // The assignment has to sit between the two calls: rows is the very vector the list reads
  // through its accessor, so the list must know of the change before the old rows go.
  list.beginReplace();
  rows = std::move(fresh);
  list.endReplace();
}

}  // namespace

// Each list reads its rows through a lambda that returns a reference to a member vector. The
// explicit return type matters: without it the lambda would return a copy of the vector.
ProtectionViewModel::ProtectionViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      protection_(model.protection()),
      scanRun_(model.scanRun()),
      duplicatesWork_(model.duplicatesWork()),
      services_(model.modelServices()),
      postureList_(
          [this]() -> const auto& { return posture_; }, postureRoles(), this),
      flaggedList_(
          [this]() -> const auto& { return flagged_; }, securityRowRoles(), this),
      othersList_(
          [this]() -> const auto& { return others_; }, securityRowRoles(), this),
      healthTileList_(
          [this]() -> const auto& { return healthTiles_; }, healthTileRoles(), this),
      holderList_(
          [this]() -> const auto& { return holders_; }, holderRoles(), this),
      startupList_(
          [this]() -> const auto& { return startup_; }, startupRoles(), this) {
  // Kept as a replaceable callable, which confirmTrash tests before calling; this is the default
  // set at construction.
  trashAction = [this](const SecurityFinding& finding) {
    this->duplicatesWork_.trashSecurityItem(finding);
  };
  ProtectionState* group = &model.protection();
  // The five signals share one member pointer type, which is what lets them stand in one list. As
  // this is the receiver, Qt drops the connections when the view model is destroyed.
  for (auto signal : {&ProtectionState::protectionPhaseChanged, &ProtectionState::securityChanged,
                      &ProtectionState::postureChanged, &ProtectionState::healthChanged,
                      &ProtectionState::startupRowsChanged}) {
    connect(group, signal, this, &ProtectionViewModel::refresh);
  }
  // Signals tell of later changes only, so what the group already holds has to be read once here.
  refresh();
  minutes_.setActive(true, false);
}

// Rebuilds everything whichever signal arrived, so no part of the page can lag behind another. The
// order matters at the end: the signals go out after the members are set, so a reader that
// responds at once sees the new state throughout.
void ProtectionViewModel::refresh() {
  const ProtectionState& group = protection_;
  const auto& security = group.security();
  const auto& posture = group.posture();
  const Phase phase = group.protectionPhase();

  face_ = protectionPageState(security, posture, phase);
  const Date now = clockNow(services_.core);
  subtitle_ = protectionSubtitle(phase, now);
  checking_ = phase.isRunning();

  const std::vector<SecurityFinding> flagged = flaggedFindings(security);
  const std::vector<SecurityFinding> rest = everythingElse(security);
  // Counts the same vector that fills the flagged list, so the number in the headline matches the
  // rows below it.
  const ProtectionHeadline headline = protectionHeadline(static_cast<int>(flagged.size()));
  headline_.title = headline.title;
  headline_.explanation = headline.explanation;
  headline_.happyFox = headline.happyFox;
  everythingElseTitle_ = quillbay::everythingElseTitle(static_cast<int>(rest.size()));

  std::vector<PostureTileRow> tiles;
  for (const auto& check : posture) tiles.push_back(postureTileRow(check));
  replace(postureList_, posture_, std::move(tiles));
  std::vector<SecurityRowRecord> rows;
  for (const auto& finding : flagged) rows.push_back(securityRowRecord(finding));
  replace(flaggedList_, flagged_, std::move(rows));
  // The vector was moved from just above, which leaves its contents unspecified; clearing it makes
  // it a known empty start for the second list.
  rows.clear();
  for (const auto& finding : rest) rows.push_back(securityRowRecord(finding));
  replace(othersList_, others_, std::move(rows));

  const std::optional<HealthReport> health = group.health();
  hasHealth_ = health.has_value();
  std::vector<HolderRow> holders;
  // Cleared outside the condition, so a report that has gone away leaves no old advice behind;
  // holders and tiles likewise end up empty without one.
  advice_.clear();
  if (health) {
    for (const auto& holder : shownMemoryHolders(*health)) {
      holders.push_back({qtText(holder.name), bytesText(holder.bytes), qtText(holder.detail),
                         qtText(HealthReport::ollamaAdvice(holder))});
    }
    for (const auto& sentence : health->advice()) advice_.append(qtText(sentence));
  }
  replace(healthTileList_, healthTiles_, health ? healthTiles(*health) : std::vector<HealthTile>{});
  replace(holderList_, holders_, std::move(holders));

  // Kept in full, not just the visible rows, so that setShowAllStartup can expand the list and the
  // button can name the total.
  startupSource_ = group.startupRows();
  startupSummary_ = quillbay::startupSummary(startupSource_);
  refreshStartup();

  // A finding that left the list no longer waits for the confirmation.
  if (confirm_ && std::none_of(security.begin(), security.end(), [this](const auto& finding) {
        return finding.id == confirm_->id;
      })) {
    // Matched by id, so a finding that is still listed keeps the question open with the copy taken
    // when it was asked.
    confirm_.reset();
    emit confirmChanged();
  }
  emit changed();
}

void ProtectionViewModel::refreshStartup() {
  // The count is either the full size or 6 out of at least 7, so the index below stays within
  // startupSource_.
  const int shown =
      visibleStartupRowCount(static_cast<int>(startupSource_.size()), showAllStartup_);
  std::vector<StartupRowRecord> rows;
  for (int i = 0; i < shown; ++i) {
    const StartupImpact::Row& row = startupSource_[static_cast<std::size_t>(i)];
    rows.push_back({qtText(StartupImpact::processName(row.item)), startupDetail(row),
                    row.usage.has_value(), startupUsageText(row), qtText(row.item.plist)});
  }
  replace(startupList_, startup_, std::move(rows));
}

void ProtectionViewModel::setShowAllStartup(bool value) {
  // An unchanged value stops here, which spares a list rebuild and a signal.
  if (showAllStartup_ == value) return;
  showAllStartup_ = value;
  refreshStartup();
  emit changed();
}

bool ProtectionViewModel::showsShowAll() const {
  return showsShowAllButton(static_cast<int>(startupSource_.size()));
}

QString ProtectionViewModel::showAllTitle() const {
  // The qualifier is needed: inside this method the plain name finds the method itself, which
  // takes no arguments.
  return quillbay::showAllTitle(static_cast<int>(startupSource_.size()), showAllStartup_);
}

// Worked out on each read from the stored finding; with no question pending the text is empty.
QString ProtectionViewModel::confirmTitle() const {
  return confirm_ ? trashConfirmation(*confirm_).title : QString();
}

QString ProtectionViewModel::confirmMessage() const {
  return confirm_ ? trashConfirmation(*confirm_).message : QString();
}

// Updates nothing on the page itself; new results show once a group signal runs refresh.
void ProtectionViewModel::check() {
  scanRun_.scanProtection();
}

// Takes the first finding with this id and replaces a question already pending. An unknown id
// changes nothing and sends no signal.
void ProtectionViewModel::askToTrash(const QString& id) {
  for (const auto& finding : protection_.security()) {
    if (qtText(finding.id) != id) continue;
    confirm_ = finding;
    emit confirmChanged();
    return;
  }
}

void ProtectionViewModel::cancelTrash() {
  if (!confirm_) return;
  confirm_.reset();
  emit confirmChanged();
}

void ProtectionViewModel::confirmTrash() {
  if (!confirm_) return;
  // Copied out first because the reset destroys the stored finding. Clearing before the action
  // means a refresh set off by it finds no question open, and a second confirmation does nothing.
  const SecurityFinding finding = *confirm_;
  confirm_.reset();
  emit confirmChanged();
  if (trashAction) trashAction(finding);
}

void ProtectionViewModel::openSettings(const QString& url) {
  // Both tests are needed: the first turns away empty or malformed text, the second a well-formed
  // link whose scheme has no use here.
  if (!parsesAsUrl(url.toStdString()) || !opensOnThisSystem(url)) return;
  QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

}  // namespace quillbay
