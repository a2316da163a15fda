/*
 * Backs one finding row in QML, holding a FindingRef to the model's finding instead of the finding
 * itself. A new id or replaced findings lead to refresh, which points the reference again, fills
 * the explainers, quit buttons and listed items, and then signals. Getters format their text from
 * the referenced finding when read. Ticks come from CleanReview and the expanded state from
 * NavigationState, so toggles write there and the row hears of the result through the signals
 * connected in the constructor.
 */
#include "Quillbay/views/cleanup/finding_row_view_model.h"

#include <QPointer>

#include "Quillbay/model/app_model.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/base/qt_text.h"
#include "Quillbay/base/scheduler.h"
#include "Quillbay/views/cleanup/finding_row_rules.h"
#include "core/platform/proc.h"
#include "core/platform/running_apps.h"

namespace quillbay {
namespace {

// Members that need no conversion are bound directly with fieldRole; the tint goes through a
// lambda because QML receives it as a bool. The names are what delegates bind to.
const RecordRoles<Explainer>& explainerRoles() {
  static const RecordRoles<Explainer> roles = {
      fieldRole("symbolName", &Explainer::symbol),
      fieldRole("caption", &Explainer::title),
      fieldRole("statement", &Explainer::text),
      {"accent", [](const Explainer& e) { return QVariant(e.tint == ExplainerTint::accent); }},
  };
  return roles;
}

const RecordRoles<QuitButton>& quitButtonRoles() {
  static const RecordRoles<QuitButton> roles = {
      fieldRole("title", &QuitButton::title),
      {"bundleID", [](const QuitButton& b) { return QVariant(qtText(b.bundleID)); }},
  };
  return roles;
}

// Seconds between asking applications to quit and the rescan that shows whether they did.
constexpr double kRescanAfterQuit = 1.5;

}  // namespace

// --- FindingItemsModel ----------------------------------------------------------------

FindingItemsModel::FindingItemsModel(const AppModel& model, QObject* parent)
    : QAbstractListModel(parent), model_(model) {}

int FindingItemsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

// Cheap roles are answered by the first switch, so the clock is read and the texts are built only
// for label, detail, age and size. A role outside the enum, such as Qt::DisplayRole, passes both
// defaults and yields an empty variant.
QVariant FindingItemsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const FindingItem& item = items_[static_cast<std::size_t>(index.row())];
  switch (static_cast<Role>(role)) {
    case Role::key:
      return qtText(item.id);
    case Role::ticked:
      // Ticks are worked out from the clean and scan state on each read, so the model has nothing
      // to update when they change, only something to announce.
      return model_.clean().ticks(model_.scan()).isTicked(item.id);
    case Role::last:
      return index.row() == count() - 1;
    case Role::path:
      return item.url ? qtText(*item.url) : QString();
    default:
      break;
  }
  // The age is relative to the moment the line is read.
  Date now = clockNow(model_.services());
  ItemRowTexts texts = itemRowTexts(item, now);
  switch (static_cast<Role>(role)) {
    case Role::label:
      return texts.label;
    case Role::detail:
      return texts.detail.value_or(QString());
    case Role::age:
      return texts.age.value_or(QString());
    case Role::size:
      return texts.size;
    default:
      return {};
  }
}

// The names are derived from the Role enum, so renaming an enumerator also renames the role that
// QML sees.
QHash<int, QByteArray> FindingItemsModel::roleNames() const {
  return roleNamesOf<Role>();
}

// A reset discards the views' delegates, so identical items are ignored. countChanged follows
// endResetModel, when count() and the rows already match.
void FindingItemsModel::setItems(std::vector<FindingItem> items) {
  if (items == items_) return;
  bool counted = items.size() != items_.size();
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
  if (counted) emit countChanged();
}

// Naming only the ticked role lets views keep the other values they have read. The empty check
// avoids building an index for row -1.
void FindingItemsModel::ticksChanged() {
  if (items_.empty()) return;
  emit dataChanged(index(0), index(count() - 1), {static_cast<int>(Role::ticked)});
}

// Nothing stored changes here: data() reads the clock anew, so announcing the age role is enough
// to bring "3 days ago" up to date.
void FindingItemsModel::agesChanged() {
  if (items_.empty()) return;
  emit dataChanged(index(0), index(count() - 1), {static_cast<int>(Role::age)});
}

// --- FindingRowViewModel ------------------------------------------------------------------

FindingRowViewModel::FindingRowViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      navigation_(model.navigation()),
      scan_(model.scan()),
      review_(model.review()),
      scanRun_(model.scanRun()),
      services_(model.modelServices()),
      explainersList_([this]() -> const std::vector<Explainer>& { return explainers_; },
                      explainerRoles(), this),
      quitButtonsList_([this]() -> const std::vector<QuitButton>& { return quitButtons_; },
                       quitButtonRoles(), this),
      items_(model, this) {
  // The findings may have been replaced, so the lists built from the old ones have to be rebuilt
  // as well.
  connect(&model.scan(), &ScanState::findingsChanged, this, &FindingRowViewModel::refresh);
  connect(&model.clean(), &CleanState::selectedChanged, this, [this] {
    items_.ticksChanged();
    emit tickChanged();
  });
  connect(&model.navigation(), &NavigationState::expandedChanged, this,
          &FindingRowViewModel::expandedChanged);
  // Starts the timer object whose callback is items_.agesChanged(), so ages move on without a new
  // scan.
  minutes_.setActive(true, false);
}

// The order counts: refresh needs the new id, and expandedChanged is emitted separately because
// expanded() looks up the id while refresh signals only changed and tickChanged.
void FindingRowViewModel::setFindingId(const QString& id) {
  if (id == findingId_) return;
  findingId_ = id;
  emit findingIdChanged();
  refresh();
  emit expandedChanged();
}

// Runs for a new id and for new findings alike. If the lookup fails, the three local vectors stay
// empty and are assigned all the same, which clears what the previous finding had left.
void FindingRowViewModel::refresh() {
  // Forgets the version seen last, so the test below searches the current findings again, even if
  // the id is the same as before.
  finding_.point(findingId_.toStdString());
  std::vector<Explainer> explainers;
  std::vector<QuitButton> quits;
  std::vector<FindingItem> items;
  if (finding_) {
    auto three = quillbay::findingExplainers(finding_->recipe);
    explainers.assign(three.begin(), three.end());
    // Qualified because the class has a quitButtons() accessor of its own, which would hide the
    // free function.
    quits = quillbay::quitButtons(*finding_);
    // Copies just the listed part, at most 60 items, however many the finding holds. The rest is
    // represented by moreText.
    items.assign(finding_->items.begin(),
                 finding_->items.begin() + static_cast<std::ptrdiff_t>(listedItemCount(*finding_)));
  }
  assignList(explainersList_, explainers_, std::move(explainers));
  assignList(quitButtonsList_, quitButtons_, std::move(quits));
  items_.setItems(std::move(items));
  emit changed();
  emit tickChanged();
}

QString FindingRowViewModel::title() const {
  return finding_ ? qtText(finding_->recipe.title) : QString();
}

QString FindingRowViewModel::symbol() const {
  return finding_ ? qtText(finding_->recipe.symbol) : QString();
}

QString FindingRowViewModel::category() const {
  return finding_ ? qtText(toString(finding_->recipe.category)) : QString();
}

// The fallback without a finding is "safe", so QML gets one of the usual values here and not an
// empty string.
QString FindingRowViewModel::safety() const {
  return finding_ ? qtText(toString(finding_->recipe.safety)) : QStringLiteral("safe");
}

QString FindingRowViewModel::subtitle() const {
  return finding_ ? findingSubtitle(*finding_) : QString();
}

bool FindingRowViewModel::blocked() const {
  return finding_ && !finding_->blockedBy.empty();
}

bool FindingRowViewModel::actionable() const {
  return finding_ && finding_->isActionable();
}

// allKept, figure and caption each compute the whole size block and take one field of it. Nothing
// is cached, so they agree as long as the finding is the same.
bool FindingRowViewModel::allKept() const {
  return finding_ && findingSizeBlock(*finding_).allKept;
}

QString FindingRowViewModel::figure() const {
  return finding_ ? findingSizeBlock(*finding_).figure : QString();
}

QString FindingRowViewModel::caption() const {
  return finding_ ? findingSizeBlock(*finding_).caption : QString();
}

QString FindingRowViewModel::caveat() const {
  return finding_ ? qtText(finding_->recipe.caveat.value_or("")) : QString();
}

QString FindingRowViewModel::moreText() const {
  return finding_ ? moreItemsText(*finding_).value_or(QString()) : QString();
}

QString FindingRowViewModel::whyRecipe() const {
  return finding_ ? qtText(quillbay::whyRecipe(*finding_).value_or("")) : QString();
}

// Translates the review's state into the enum registered with QML. A missing finding and a finding
// with nothing ticked both come out as NoneTicked.
FindingRowViewModel::TickState FindingRowViewModel::tickState() const {
  if (!finding_) return NoneTicked;
  switch (review_.findingState(finding_->id())) {
    case quillbay::TickState::all:
      return AllTicked;
    case quillbay::TickState::some:
      return SomeTicked;
    case quillbay::TickState::none:
      break;
  }
  return NoneTicked;
}

// Asks by id alone, so the answer doesn't depend on whether a finding of that id currently exists.
bool FindingRowViewModel::expanded() const {
  return navigation_.expanded().count(findingId_.toStdString()) > 0;
}

void FindingRowViewModel::toggleExpanded() {
  std::string id = findingId_.toStdString();
  if (navigation_.expanded().count(id)) {
    navigation_.removeExpanded(id);
  } else {
    navigation_.insertExpanded(id);
  }
}

// Does nothing without a finding; otherwise the review decides whether to tick or untick.
void FindingRowViewModel::toggleFinding() {
  if (finding_) review_.toggleFinding(*finding_);
}

// Passes the id straight on, without checking that the item belongs to this row's finding.
void FindingRowViewModel::toggleItem(const QString& itemId) {
  review_.toggleItem(itemId.toStdString());
}

void FindingRowViewModel::quitApp(const QString& bundleID) {
  auto* services = services_.core;
  // Nothing to rescan when no process was asked to quit.
  if (!services || services->quitApplication(bundleID.toStdString()).outcome == 0) return;
  // Captures the model's parts and not this row, so the rescan happens even if the row is
  // destroyed within the 1.5 seconds. The plain pointer run can't tell whether its object still
  // exists; scan_ is watched in its place, which requires ScanRun to live at least as long as
  // ScanState.
  QPointer<ScanState> alive(&scan_);
  ScanRun* run = &scanRun_;
  Scheduler::main().after(kRescanAfterQuit, [alive, run] {
    if (alive) run->scanCleanup();
  });
}

}  // namespace quillbay
