/*
 * Drives the uninstall sheet from the chosen application through the leftover search to the move.
 * start() must come first: it takes the application and creates the context the requests are tied
 * to, and until then the getters return empty or idle values. Each answer updates the plain
 * members and then emits changed(), directly or through rebuildRows(), and the getters pass those
 * members to the rule functions. The running check runs alongside, and at most one is out at a
 * time for an opening.
 */
#include "Quillbay/views/sheets/uninstall_sheet_view_model.h"

#include <algorithm>

#include "Quillbay/views/sheets/uninstall_sheet_rules.h"
#include "Quillbay/views/view_text.h"
#include "core/platform/flatpak.h"
#include "core/platform/paths.h"

namespace quillbay {
namespace {

// The names here equal the field names, and QML delegates read them as they stand. The one table
// is built on first use and shared.
const RecordRoles<LeftoverRow>& leftoverRoles() {
  static const RecordRoles<LeftoverRow> roles{
      fieldRole("id", &LeftoverRow::id),         fieldRole("label", &LeftoverRow::label),
      fieldRole("detail", &LeftoverRow::detail), fieldRole("size", &LeftoverRow::size),
      fieldRole("picked", &LeftoverRow::picked),
  };
  return roles;
}

}  // namespace

// The model's parts are kept as references, so the model must outlive this object. No application
// is taken here; that waits for start().
UninstallSheetViewModel::UninstallSheetViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      apps_(model.apps()),
      appsWork_(model.appsWork()),
      leftoversList_([this]() -> const std::vector<LeftoverRow>& { return rows_; }, leftoverRoles(),
                     this) {
  // The running warning goes once the application left the list.
  connect(&model.apps(), &AppsState::appsChanged, this, [this] {
    // Asks afresh, while the changed() after it lets runningWarning() look at the new list without
    // waiting for the answer.
    checkRunning();
    emit changed();
  });
}

QString UninstallSheetViewModel::appPath() const {
  return app_ ? QString::fromStdString(app_->url.string()) : QString();
}

QString UninstallSheetViewModel::title() const {
  return app_ ? uninstallHeader(*app_).title : QString();
}

QString UninstallSheetViewModel::identity() const {
  return app_ ? uninstallHeader(*app_).identity : QString();
}

QString UninstallSheetViewModel::origin() const {
  return app_ ? uninstallHeader(*app_).origin.value_or(QString()) : QString();
}

double UninstallSheetViewModel::totalBytes() const {
  // Without an application the total is 0, whatever leftovers_ holds. The cast to double keeps
  // whole byte counts exact up to 2^53.
  return app_ ? static_cast<double>(uninstallTotalBytes(*app_, leftovers_, picked_)) : 0;
}

UninstallSheetViewModel::Face UninstallSheetViewModel::face() const {
  return leftoverBlock(loading_, leftovers_.size());
}

QString UninstallSheetViewModel::runningWarning() const {
  // Three things must hold for the warning: an application, a last answer that it runs, and its
  // url still in the list.
  if (!app_ || !running_) return {};
  const auto& apps = apps_.apps();
  bool listed = std::any_of(apps.begin(), apps.end(),
                            [&](const InstalledApp& entry) { return entry.url == app_->url; });
  return listed ? runningWarningText(*app_) : QString();
}

QString UninstallSheetViewModel::removalLine() const {
  return app_ ? flatpakRemovalLine(*app_, flatpak_).value_or(QString()) : QString();
}

QString UninstallSheetViewModel::buttonTitle() const {
  return uninstallButtonTitle(working_, flatpak_);
}

bool UninstallSheetViewModel::buttonEnabled() const {
  // The rule knows only the two flags, so the missing application is ruled out here.
  return app_ && uninstallButtonEnabled(loading_, working_);
}

QString UninstallSheetViewModel::failureLine() const {
  if (!app_) return {};
  return uninstallFailureLine(*app_, failures_).value_or(QString());
}

void UninstallSheetViewModel::start() {
  // generation_ is a QPointer, so it is null on the first opening and deleting it then does
  // nothing. The new object has this as its parent and goes away with it at the latest.
  delete generation_.data();
  generation_ = new QObject(this);
  app_ = apps_.chosen();
  leftovers_.clear();
  picked_.clear();
  failures_.clear();
  loading_ = true;
  working_ = false;
  running_ = false;
  checking_ = false;
  askAgain_ = false;
  // Settled once per opening, so the button text and the removal line cannot disagree. app_ is
  // tested first because its url is read.
  flatpak_ = app_ && platform::flatpakInstallationOf(app_->url, platform::homeFolder());
  rebuildRows();
  // Without an application no search is started, and loading_ keeps the value set above.
  if (!app_) return;
  appsWork_.findLeftovers(*app_, generation_, [this](std::vector<FindingItem> found) {
    leftovers_ = std::move(found);
    picked_ = initialPicks(leftovers_);
    // Must be cleared before rebuildRows(), whose changed() makes QML read face() again.
    loading_ = false;
    rebuildRows();
  });
}

void UninstallSheetViewModel::checkRunning() {
  // One question at a time; a change while it is out asks once more after its answer,
  // since the answer may have been read before the change.
  if (!app_) return;
  if (checking_) {
    askAgain_ = true;
    return;
  }
  checking_ = true;
  // This question covers the changes so far; only one that comes after it sets the flag again.
  askAgain_ = false;
  appsWork_.checkRunning(*app_, generation_, [this](bool running) {
    checking_ = false;
    // changed() is emitted only when the answer differs, so repeated checks with the same result
    // cause no updates in QML.
    if (running_ != running) {
      running_ = running;
      emit changed();
    }
    if (askAgain_) checkRunning();
  });
}

void UninstallSheetViewModel::toggle(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= leftovers_.size()) return;
  // The reference stays valid, since only picked_ is altered while it is in use.
  const std::string& id = leftovers_[static_cast<std::size_t>(row)].id;
  if (!picked_.erase(id)) picked_.insert(id);
  rebuildRows();
}

void UninstallSheetViewModel::moveToTrash() {
  if (!app_ || !buttonEnabled()) return;
  working_ = true;
  emit changed();
  // The ticked items are collected into a list of their own at this moment, so ticks changed
  // during the move do not alter what was handed over.
  appsWork_.moveToTrash(*app_, pickedLeftovers(leftovers_, picked_), generation_,
                        [this](std::map<std::string, std::string> failures) {
                          failures_ = std::move(failures);
                          working_ = false;
                          // The application was to be asked to quit for the move, so the earlier
                          // answer may no longer hold, above all when the move failed.
                          checkRunning();
                          emit changed();
                          if (failures_.empty()) emit finished();
                        });
}

// Each call builds the full list anew from leftovers_ and picked_, so those two are the source and
// rows_ is never edited by itself.
void UninstallSheetViewModel::rebuildRows() {
  assignList(leftoversList_, rows_, leftoverRows(leftovers_, picked_));
  checkRunning();
  emit changed();
}

}  // namespace quillbay
