/*
 * Holds the state of one uninstall sheet over a model that is set from outside and may be null.
 * start() takes the chosen application and asks for its leftovers; the answer fills leftovers_ and
 * picked_, from which rebuildRows() makes the list. moveToTrash() hands over the ticked items and
 * waits for the failures. Requests carry generation_ as their context, and start() replaces it, so
 * each opening has its own. The getters work out their values from this state whenever changed()
 * is emitted.
 */
#include "Quillbay/views/sheets/uninstall_sheet_model.h"

#include <algorithm>

#include "Quillbay/views/sheets/uninstall_sheet.h"
#include "Quillbay/views/view_text.h"
#include "core/platform/flatpak.h"
#include "core/platform/paths.h"

namespace quillbay {
namespace {

const RecordRoles<LeftoverRow>& leftoverRoles() {
  static const RecordRoles<LeftoverRow> roles{
      {"id", [](const LeftoverRow& row) { return QVariant(row.id); }},
      {"label", [](const LeftoverRow& row) { return QVariant(row.label); }},
      {"detail", [](const LeftoverRow& row) { return QVariant(row.detail); }},
      {"size", [](const LeftoverRow& row) { return QVariant(row.size); }},
      {"picked", [](const LeftoverRow& row) { return QVariant(row.picked); }},
  };
  return roles;
}

}  // namespace

// The list reads rows_ through the lambda instead of holding rows of its own, so rows_ should
// change only through assignList().
UninstallSheetModel::UninstallSheetModel(QObject* parent)
    : QObject(parent),
      leftoversList_([this]() -> const std::vector<LeftoverRow>& { return rows_; }, leftoverRoles(),
                     this) {}

void UninstallSheetModel::setModel(AppModel* model) {
  // Setting the same model again must stop here, or the signal would be connected twice.
  if (model_ == model) return;
  // This has to run while model_ still names the old model, otherwise its list would go on
  // triggering checks here. The application and leftovers already held stay until the next
  // start().
  if (model_) disconnect(&model_->apps(), nullptr, this, nullptr);
  model_ = model;
  // The running warning goes once the application left the list.
  if (model_) {
    connect(&model_->apps(), &AppsState::appsChanged, this, [this] {
      checkRunning();
      emit changed();
    });
  }
  emit modelChanged();
  emit changed();
}

QString UninstallSheetModel::appPath() const {
  return app_ ? QString::fromStdString(app_->url.string()) : QString();
}

QString UninstallSheetModel::title() const {
  return app_ ? uninstallHeader(*app_).title : QString();
}

QString UninstallSheetModel::identity() const {
  return app_ ? uninstallHeader(*app_).identity : QString();
}

QString UninstallSheetModel::origin() const {
  return app_ ? uninstallHeader(*app_).origin.value_or(QString()) : QString();
}

double UninstallSheetModel::totalBytes() const {
  return app_ ? static_cast<double>(uninstallTotalBytes(*app_, leftovers_, picked_)) : 0;
}

QString UninstallSheetModel::leftoverBlockName() const {
  // The state is given to QML as a word. The list case leaves the switch, so the function returns
  // a value on every path.
  switch (leftoverBlock(loading_, leftovers_.size())) {
    case LeftoverBlock::loading:
      return QStringLiteral("loading");
    case LeftoverBlock::none:
      return QStringLiteral("none");
    case LeftoverBlock::list:
      break;
  }
  return QStringLiteral("list");
}

QString UninstallSheetModel::loadingText() const {
  return leftoversLoadingText();
}

QString UninstallSheetModel::noLeftoversText() const {
  return quillbay::noLeftoversText();
}

QString UninstallSheetModel::runningWarning() const {
  if (!app_ || !running_ || !model_) return {};
  const auto& apps = model_->apps().apps();
  // The last answer in running_ may be older than the list, so the application is also looked up
  // by its url. Once it is gone from the list the warning is empty, even while running_ is still
  // true.
  bool listed = std::any_of(apps.begin(), apps.end(),
                            [&](const InstalledApp& entry) { return entry.url == app_->url; });
  return listed ? runningWarningText(*app_) : QString();
}

QString UninstallSheetModel::removalLine() const {
  return app_ ? flatpakRemovalLine(*app_, flatpak_).value_or(QString()) : QString();
}

QString UninstallSheetModel::buttonTitle() const {
  return uninstallButtonTitle(working_, flatpak_);
}

bool UninstallSheetModel::buttonEnabled() const {
  return app_ && uninstallButtonEnabled(loading_, working_);
}

QString UninstallSheetModel::failureLine() const {
  if (!app_) return {};
  return uninstallFailureLine(*app_, failures_).value_or(QString());
}

void UninstallSheetModel::start() {
  // The old context goes before any state is reset. The flags are then cleared by hand, since an
  // answer tied to the old context is not there to do it: a checking_ left true would block every
  // later check.
  delete generation_.data();
  generation_ = new QObject(this);
  app_ = model_ ? model_->apps().chosen() : std::nullopt;
  leftovers_.clear();
  picked_.clear();
  failures_.clear();
  loading_ = true;
  working_ = false;
  running_ = false;
  checking_ = false;
  askAgain_ = false;
  flatpak_ = app_ && platform::flatpakInstallationOf(app_->url, platform::homeFolder());
  // Shows the loading state at once. It also calls checkRunning(), so app_ and generation_ must be
  // set before this point.
  rebuildRows();
  if (!app_ || !model_) return;
  model_->appsWork().findLeftovers(*app_, generation_, [this](std::vector<FindingItem> found) {
    leftovers_ = std::move(found);
    // The picks are taken from leftovers_ after the move, as found no longer holds the items.
    picked_ = initialPicks(leftovers_);
    loading_ = false;
    rebuildRows();
  });
}

void UninstallSheetModel::checkRunning() {
  // One question at a time; a change while it is out asks once more after its answer,
  // since the answer may have been read before the change.
  if (!app_ || !model_) return;
  if (checking_) {
    askAgain_ = true;
    return;
  }
  checking_ = true;
  askAgain_ = false;
  model_->appsWork().checkRunning(*app_, generation_, [this](bool running) {
    // Cleared first, because the repeated call below would otherwise see a question still out and
    // only set askAgain_. Three changes in a row thus lead to two questions: one for the first,
    // and one for the other two together.
    checking_ = false;
    if (running_ != running) {
      running_ = running;
      emit changed();
    }
    if (askAgain_) checkRunning();
  });
}

void UninstallSheetModel::toggle(int row) {
  // The index comes from QML and may be stale. The sign is tested first, since a negative number
  // cast to size_t would become a huge one.
  if (row < 0 || static_cast<std::size_t>(row) >= leftovers_.size()) return;
  const std::string& id = leftovers_[static_cast<std::size_t>(row)].id;
  // erase() returns how many ids it removed: 1 means the row was ticked and is now not, 0 means it
  // was not and is added.
  if (!picked_.erase(id)) picked_.insert(id);
  rebuildRows();
}

void UninstallSheetModel::moveToTrash() {
  if (!model_ || !app_ || !buttonEnabled()) return;
  // Set before the request goes out, so buttonEnabled() is false and a second press returns above.
  working_ = true;
  emit changed();
  model_->appsWork().moveToTrash(*app_, pickedLeftovers(leftovers_, picked_), generation_,
                                 [this](std::map<std::string, std::string> failures) {
                                   failures_ = std::move(failures);
                                   working_ = false;
                                   checkRunning();
                                   emit changed();
                                   // Comes last, after working_ and the bindings are up to date.
                                   // With failures left the sheet stays open and the button can be
                                   // used again.
                                   if (failures_.empty()) emit finished();
                                 });
}

void UninstallSheetModel::rebuildRows() {
  std::vector<LeftoverRow> rows;
  for (const FindingItem& item : leftovers_) {
    // The rows keep the order of leftovers_, because toggle() uses a row number as an index into
    // it.
    rows.push_back({QString::fromStdString(item.id), QString::fromStdString(item.label),
                    QString::fromStdString(item.detail.value_or(std::string())),
                    bytesText(item.bytes), picked_.contains(item.id)});
  }
  assignList(leftoversList_, rows_, std::move(rows));
  checkRunning();
  emit changed();
}

}  // namespace quillbay
