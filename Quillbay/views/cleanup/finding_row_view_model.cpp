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

int FindingItemsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant FindingItemsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const FindingItem& item = items_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case KeyRole:
      return qtText(item.id);
    case TickedRole:
      return model_.clean().ticks(model_.scan()).isTicked(item.id);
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

void FindingItemsModel::setItems(std::vector<FindingItem> items) {
  if (items == items_) return;
  bool counted = items.size() != items_.size();
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
  if (counted) emit countChanged();
}

void FindingItemsModel::ticksChanged() {
  if (items_.empty()) return;
  emit dataChanged(index(0), index(count() - 1), {TickedRole});
}

void FindingItemsModel::agesChanged() {
  if (items_.empty()) return;
  emit dataChanged(index(0), index(count() - 1), {AgeRole});
}

// --- FindingRowViewModel ------------------------------------------------------------------

FindingRowViewModel::FindingRowViewModel(AppModel& model, QObject* parent)
    : PageViewModel(model, parent),
      explainersList_([this]() -> const std::vector<Explainer>& { return explainers_; },
                      explainerRoles(), this),
      quitButtonsList_([this]() -> const std::vector<QuitButton>& { return quitButtons_; },
                       quitButtonRoles(), this),
      items_(model, this) {
  connect(&model.scan(), &ScanState::findingsChanged, this, &FindingRowViewModel::refresh);
  connect(&model.clean(), &CleanState::selectedChanged, this, [this] {
    items_.ticksChanged();
    emit tickChanged();
  });
  connect(&model.navigation(), &NavigationState::expandedChanged, this,
          &FindingRowViewModel::expandedChanged);
  minutes_.setActive(true, false);
}

void FindingRowViewModel::setFindingId(const QString& id) {
  if (id == findingId_) return;
  findingId_ = id;
  emit findingIdChanged();
  refresh();
  emit expandedChanged();
}

void FindingRowViewModel::refresh() {
  finding_.point(findingId_.toStdString());
  std::vector<Explainer> explainers;
  std::vector<QuitButton> quits;
  std::vector<FindingItem> items;
  if (finding_) {
    auto three = quillbay::findingExplainers(finding_->recipe);
    explainers.assign(three.begin(), three.end());
    quits = quillbay::quitButtons(*finding_);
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

FindingRowViewModel::TickState FindingRowViewModel::tickState() const {
  if (!finding_) return NoneTicked;
  switch (model().review().findingState(finding_->id())) {
    case quillbay::TickState::all:
      return AllTicked;
    case quillbay::TickState::some:
      return SomeTicked;
    case quillbay::TickState::none:
      break;
  }
  return NoneTicked;
}

bool FindingRowViewModel::expanded() const {
  return model().navigation().expanded().count(findingId_.toStdString()) > 0;
}

void FindingRowViewModel::toggleExpanded() {
  std::string id = findingId_.toStdString();
  if (model().navigation().expanded().count(id)) {
    model().navigation().removeExpanded(id);
  } else {
    model().navigation().insertExpanded(id);
  }
}

void FindingRowViewModel::toggleFinding() {
  if (finding_) model().review().toggleFinding(*finding_);
}

void FindingRowViewModel::toggleItem(const QString& itemId) {
  model().toggleItem(itemId);
}

void FindingRowViewModel::quitApp(const QString& bundleID) {
  auto* services = model().services();
  // Nothing to rescan after a quit the services only acted out.
  if (!services || services->quitApplication(bundleID.toStdString()).simulated) return;
  QPointer<AppModel> app(&model());
  Scheduler::main().after(kRescanAfterQuit, [app] {
    if (app) app->scanCleanup();
  });
}

}  // namespace quillbay
