/*
 * Presents one finding to QML as a row, chosen by the id given to setFindingId. A new id or a
 * findingsChanged signal runs refresh, which looks the finding up, keeps it in finding_, rebuilds
 * the explainers, quit buttons and listed items, and then announces the change. The text getters
 * derive their answers from finding_ on each read and fall back to a default when there is none.
 * Ticks and the expanded state are not stored here: they are read from the AppModel's shared
 * state, and its signals are passed on so that bindings read them again.
 */
#include "Quillbay/views/cleanup/finding_row_model.h"

#include <QPointer>

#include "Quillbay/model/app_model.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/base/qt_text.h"
#include "Quillbay/base/scheduler.h"
#include "Quillbay/views/cleanup/item_row.h"
#include "core/platform/proc.h"
#include "core/platform/running_apps.h"

namespace quillbay {
namespace {

// The strings are the names a QML delegate binds to, so renaming one breaks the delegate without a
// compile error. The tint is flattened to a bool, which spares QML the ExplainerTint enum.
const RecordRoles<Explainer>& explainerRoles() {
  static const RecordRoles<Explainer> roles = {
      {"symbolName", [](const Explainer& e) { return QVariant(e.symbol); }},
      {"caption", [](const Explainer& e) { return QVariant(e.title); }},
      {"statement", [](const Explainer& e) { return QVariant(e.text); }},
      {"accent", [](const Explainer& e) { return QVariant(e.tint == ExplainerTint::accent); }},
  };
  return roles;
}

const RecordRoles<QuitButton>& quitButtonRoles() {
  static const RecordRoles<QuitButton> roles = {
      {"title", [](const QuitButton& b) { return QVariant(b.title); }},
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

// A flat list has no children, so a valid parent must answer 0; Qt's item models expect this of
// lists.
int FindingItemsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

// Works in two passes: roles that need no formatting return from the first switch, and only the
// text roles go on to read the clock and build the item's texts.
QVariant FindingItemsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const FindingItem& item = items_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case KeyRole:
      return qtText(item.id);
    case TickedRole:
      // The tick is looked up in the shared selection on each read, not stored with the item.
      // Views therefore learn of a change only through ticksChanged.
      return model_.clean().selected().count(item.id) > 0;
    case LastRole:
      return index.row() == count() - 1;
    case PathRole:
      return item.url ? qtText(item.url->string()) : QString();
    default:
      break;
  }
  // The age is relative to the moment the line is read.
  Date now = model_.services() ? model_.services()->now() : std::chrono::system_clock::now();
  ItemRowTexts texts = itemRowTexts(item, now);
  switch (role) {
    case LabelRole:
      return texts.label;
    case DetailRole:
      return texts.detail.value_or(QString());
    case AgeRole:
      return texts.age.value_or(QString());
    case SizeRole:
      return texts.size;
    default:
      return {};
  }
}

QHash<int, QByteArray> FindingItemsModel::roleNames() const {
  return {{KeyRole, "key"},   {LabelRole, "label"}, {DetailRole, "detail"}, {AgeRole, "age"},
          {SizeRole, "size"}, {PathRole, "path"},   {TickedRole, "ticked"}, {LastRole, "last"}};
}

// Replaces the whole list with a model reset, which makes views rebuild their delegates. Equal
// items return early, so a rescan that finds the same things leaves the open row undisturbed.
void FindingItemsModel::setItems(std::vector<FindingItem> items) {
  if (items == items_) return;
  // Has to be worked out before the move below, which overwrites the old items and their size.
  bool counted = items.size() != items_.size();
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
  if (counted) emit countChanged();
}

void FindingItemsModel::ticksChanged() {
  // With no rows, count() - 1 is -1 and both indexes would be invalid, so nothing is emitted.
  if (items_.empty()) return;
  emit dataChanged(index(0), index(count() - 1), {TickedRole});
}

// --- FindingRowModel ------------------------------------------------------------------

FindingRowModel::FindingRowModel(QObject* parent) : FindingRowModel(AppModel::forQml(), parent) {}

// The two list models receive accessors to explainers_ and quitButtons_, not vectors of their own.
// Those members should therefore change only through assignList, as refresh does, so that the
// lists can announce it.
FindingRowModel::FindingRowModel(AppModel& model, QObject* parent)
    : QObject(parent),
      model_(model),
      explainersList_([this]() -> const std::vector<Explainer>& { return explainers_; },
                      explainerRoles(), this),
      quitButtonsList_([this]() -> const std::vector<QuitButton>& { return quitButtons_; },
                       quitButtonRoles(), this),
      items_(model, this) {
  connect(&model_.scan(), &ScanState::findingsChanged, this, &FindingRowModel::refresh);
  // One selection change concerns two places: the tick of each item line and the combined tick in
  // the header.
  connect(&model_.clean(), &CleanState::selectedChanged, this, [this] {
    items_.ticksChanged();
    emit tickChanged();
  });
  connect(&model_.navigation(), &NavigationState::expandedChanged, this,
          &FindingRowModel::expandedChanged);
}

// expanded() is keyed by the id, so a new id can change its answer; refresh doesn't emit
// expandedChanged, hence the extra signal at the end.
void FindingRowModel::setFindingId(const QString& id) {
  if (id == findingId_) return;
  findingId_ = id;
  emit findingIdChanged();
  refresh();
  emit expandedChanged();
}

// finding_ is cleared first, so an id that matches nothing leaves an empty row: the three lists
// are emptied and the getters return their defaults. The signals come last, when finding_ and all
// lists already agree with each other.
void FindingRowModel::refresh() {
  finding_.reset();
  std::string id = findingId_.toStdString();
  for (const auto& finding : model_.scan().findings()) {
    if (finding.id() == id) {
      finding_ = finding;
      break;
    }
  }
  std::vector<Explainer> explainers;
  std::vector<QuitButton> quits;
  std::vector<FindingItem> items;
  if (finding_) {
    auto three = quillbay::findingExplainers(finding_->recipe);
    explainers.assign(three.begin(), three.end());
    quits = quillbay::quitButtons(*finding_);
    // Only the first listedItemCount items are shown. With 75 items, 60 go into the list and
    // moreText says "and 15 more"; with 10, all 10 go in, and the end iterator never passes the
    // end of the source.
    items.assign(finding_->items.begin(),
                 finding_->items.begin() + static_cast<std::ptrdiff_t>(listedItemCount(*finding_)));
  }
  assignList(explainersList_, explainers_, std::move(explainers));
  assignList(quitButtonsList_, quitButtons_, std::move(quits));
  items_.setItems(std::move(items));
  emit changed();
  // The tick state depends on the finding's items as well as on the selection, so new findings can
  // alter it without any selectedChanged.
  emit tickChanged();
}

QString FindingRowModel::title() const {
  return finding_ ? qtText(finding_->recipe.title) : QString();
}

QString FindingRowModel::symbol() const {
  return finding_ ? qtText(finding_->recipe.symbol) : QString();
}

QString FindingRowModel::category() const {
  return finding_ ? qtText(toString(finding_->recipe.category)) : QString();
}

// Without a finding this answers "safe", not an empty string as the other texts do.
QString FindingRowModel::safety() const {
  return finding_ ? qtText(toString(finding_->recipe.safety)) : QStringLiteral("safe");
}

QString FindingRowModel::subtitle() const {
  return finding_ ? findingSubtitle(*finding_) : QString();
}

bool FindingRowModel::blocked() const {
  return finding_ && !finding_->blockedBy.empty();
}

bool FindingRowModel::actionable() const {
  return finding_ && finding_->isActionable();
}

bool FindingRowModel::allKept() const {
  return finding_ && findingSizeBlock(*finding_).allKept;
}

QString FindingRowModel::figure() const {
  return finding_ ? findingSizeBlock(*finding_).figure : QString();
}

QString FindingRowModel::caption() const {
  return finding_ ? findingSizeBlock(*finding_).caption : QString();
}

QString FindingRowModel::caveat() const {
  return finding_ ? qtText(finding_->recipe.caveat.value_or("")) : QString();
}

QString FindingRowModel::moreText() const {
  return finding_ ? moreItemsText(*finding_).value_or(QString()) : QString();
}

QString FindingRowModel::whyRecipe() const {
  // The quillbay:: prefix is needed: inside the class the plain name means this method, which
  // hides the free function.
  return finding_ ? qtText(quillbay::whyRecipe(*finding_).value_or("")) : QString();
}

// Three answers in one property: true, false, or null when only some items are ticked. A variant
// holding nullptr reaches QML as null, whereas an empty QVariant would arrive as undefined.
QVariant FindingRowModel::tickState() const {
  if (!finding_) return false;
  std::optional<bool> state = selectionState(*finding_, model_.clean().selected());
  if (!state) return QVariant::fromValue(nullptr);
  return *state;
}

bool FindingRowModel::expanded() const {
  return model_.navigation().expanded().count(findingId_.toStdString()) > 0;
}

// Only changes the shared set. The row's own expandedChanged comes back through the navigation
// connection made in the constructor.
void FindingRowModel::toggleExpanded() {
  std::string id = findingId_.toStdString();
  if (model_.navigation().expanded().count(id)) {
    model_.navigation().removeExpanded(id);
  } else {
    model_.navigation().insertExpanded(id);
  }
}

void FindingRowModel::toggleFinding() {
  if (finding_) model_.review().toggleFinding(*finding_);
}

void FindingRowModel::toggleItem(const QString& itemId) {
  model_.toggleItem(itemId);
}

void FindingRowModel::quitApp(const QString& bundleID) {
  // Demo mode leaves before any process is touched, and schedules no rescan either.
  if (AppModel::isDemo()) return;
  platform::quitApplication(bundleID.toStdString(), platform::processReader());
  // The delayed call holds the model, not this row: the rescan still runs if the row is gone after
  // 1.5 seconds, and is dropped if the model itself was destroyed.
  QPointer<AppModel> model(&model_);
  Scheduler::main().after(kRescanAfterQuit, [model] {
    if (model) model->scanCleanup();
  });
}

}  // namespace quillbay
