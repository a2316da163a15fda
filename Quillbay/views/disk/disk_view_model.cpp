#include "Quillbay/views/disk/disk_view_model.h"

#include "core/platform/shell.h"
#include "core/protection/demo_data.h"

namespace quillbay {

namespace {

QString actionName(const std::optional<InsightAction>& action) {
  if (!action) return {};
  return *action == InsightAction::confirmSnapshotRemoval ? QStringLiteral("removeSnapshots")
                                                          : QStringLiteral("softwareUpdate");
}

const RecordRoles<InsightRowView>& insightRoles() {
  static const RecordRoles<InsightRowView> roles{
      {"symbol", [](const InsightRowView& row) { return QVariant(row.symbol); }},
      {"color0", [](const InsightRowView& row) { return QVariant(row.colors[0]); }},
      {"color1", [](const InsightRowView& row) { return QVariant(row.colors[1]); }},
      {"title", [](const InsightRowView& row) { return QVariant(row.title); }},
      {"hasBytes", [](const InsightRowView& row) { return QVariant(row.bytes.has_value()); }},
      {"bytes",
       [](const InsightRowView& row) {
         return QVariant(static_cast<double>(row.bytes.value_or(0)));
       }},
      {"detail", [](const InsightRowView& row) { return QVariant(row.detail); }},
      {"path", [](const InsightRowView& row) { return QVariant(row.path.value_or(QString())); }},
      {"action", [](const InsightRowView& row) { return QVariant(actionName(row.action)); }},
      {"actionTitle", [](const InsightRowView& row) { return QVariant(row.actionTitle); }},
      {"isHighlighted", [](const InsightRowView& row) { return QVariant(row.highlighted); }},
      {"staggerIndex",
       [](const InsightRowView& row) { return QVariant(row.staggerIndex.value_or(-1)); }},
  };
  return roles;
}

}  // namespace

DiskViewModel::DiskViewModel(QObject* parent)
    : QObject(parent),
      systemList_([this]() -> const std::vector<InsightRowView>& { return system_; },
                  insightRoles(), this),
      vmList_([this]() -> const std::vector<InsightRowView>& { return vm_; }, insightRoles(), this),
      backupList_([this]() -> const std::vector<InsightRowView>& { return backups_; },
                  insightRoles(), this) {}

void DiskViewModel::setModel(AppModel* model) {
  if (model == model_) return;
  if (model_) disconnect(&model_->disk(), nullptr, this, nullptr);
  model_ = model;
  if (model_) {
    connect(&model_->disk(), &DiskState::ledgerChanged, this, &DiskViewModel::rebuild);
    connect(&model_->disk(), &DiskState::insightsChanged, this, &DiskViewModel::rebuild);
  }
  emit modelChanged();
  rebuild();
}

bool DiskViewModel::hasLedger() const {
  return model_ && model_->disk().ledger().has_value();
}

bool DiskViewModel::hasInsights() const {
  return model_ && model_->disk().insights().has_value();
}

QString DiskViewModel::vmNote() const {
  if (!hasInsights()) return {};
  return vmDisksNote(*model_->disk().insights()).value_or(QString());
}

QString DiskViewModel::backupsNote() const {
  if (!hasInsights()) return {};
  return quillbay::backupsNote(*model_->disk().insights()).value_or(QString());
}

void DiskViewModel::refresh() {
  if (!model_) return;
  model_->refreshLedger();
  loadInsights();
}

void DiskViewModel::loadInsights() {
  if (!model_) return;
  if (AppModel::isDemo()) {
    model_->disk().setInsights(DemoData::insights());
    return;
  }
  model_->refreshInsights();
}

void DiskViewModel::removeSnapshots() {
  if (model_) model_->removeSnapshots();
}

void DiskViewModel::rebuild() {
  std::vector<InsightRowView> system, vm, backups;
  if (hasInsights()) {
    const auto& insights = *model_->disk().insights();
    system = systemSectionRows(insights, model_->disk().ledger());
    // Without the snapshot tool (every Linux system) nothing offers a removal, not even
    // for the demo data's snapshots.
    if (!Shell::resolve("/usr/bin/tmutil")) {
      for (auto& row : system) {
        if (row.action != InsightAction::confirmSnapshotRemoval) continue;
        row.action.reset();
        row.actionTitle.clear();
      }
    }
    vm = vmDiskRows(insights);
    backups = backupRows(insights);
  }
  assignList(systemList_, system_, std::move(system));
  assignList(vmList_, vm_, std::move(vm));
  assignList(backupList_, backups_, std::move(backups));
  emit changed();
}

}  // namespace quillbay
