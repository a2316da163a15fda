/*
 * Keeps the rows of three lists in step with the disk state and hands the page's commands to the
 * model. The state's ledger and insights signals lead to rebuild, which computes the rows from the
 * insights, drops removal buttons that cannot work here, refills the lists and then emits changed.
 * The notes and flags are not stored but read from the disk state on demand, so they are empty or
 * false until there is something to read.
 */
#include "Quillbay/views/disk/disk_view_model.h"

#include "core/platform/shell.h"

namespace quillbay {

namespace {

QString actionName(const std::optional<InsightAction>& action) {
  if (!action) return {};
  return *action == InsightAction::confirmSnapshotRemoval ? QStringLiteral("removeSnapshots")
                                                          : QStringLiteral("softwareUpdate");
}

// One table serves all three lists. It is static because the constructor passes it on by
// reference, and it fills the gaps QML would otherwise see: a missing path becomes an empty string
// and a missing stagger index -1.
const RecordRoles<InsightRowView>& insightRoles() {
  static const RecordRoles<InsightRowView> roles{
      fieldRole("symbol", &InsightRowView::symbol),
      {"color0", [](const InsightRowView& row) { return QVariant(row.colors[0]); }},
      {"color1", [](const InsightRowView& row) { return QVariant(row.colors[1]); }},
      fieldRole("title", &InsightRowView::title),
      {"hasBytes", [](const InsightRowView& row) { return QVariant(row.bytes.has_value()); }},
      {"bytes",
       [](const InsightRowView& row) {
         // QML numbers are doubles, exact up to 2^53 bytes. An unknown size also gives 0 here, so
         // hasBytes has to be asked to tell it from a real zero.
         return QVariant(static_cast<double>(row.bytes.value_or(0)));
       }},
      fieldRole("detail", &InsightRowView::detail),
      {"path", [](const InsightRowView& row) { return QVariant(row.path.value_or(QString())); }},
      {"action", [](const InsightRowView& row) { return QVariant(actionName(row.action)); }},
      fieldRole("actionTitle", &InsightRowView::actionTitle),
      fieldRole("isHighlighted", &InsightRowView::highlighted),
      {"staggerIndex",
       [](const InsightRowView& row) { return QVariant(row.staggerIndex.value_or(-1)); }},
  };
  return roles;
}

}  // namespace

// The lists read the row vectors through these getters, which capture this. The vectors are
// declared before the lists in the class, so they are built first and destroyed last; keep that
// order.
DiskViewModel::DiskViewModel(AppModel& model, QObject* parent)
    : PageViewModel(parent),
      disk_(model.disk()),
      snapshotWork_(model.snapshotWork()),
      diskMonitor_(model.diskMonitor()),
      systemList_([this]() -> const std::vector<InsightRowView>& { return system_; },
                  insightRoles(), this),
      vmList_([this]() -> const std::vector<InsightRowView>& { return vm_; }, insightRoles(), this),
      backupList_([this]() -> const std::vector<InsightRowView>& { return backups_; },
                  insightRoles(), this) {
  connect(&model.disk(), &DiskState::ledgerChanged, this, &DiskViewModel::rebuild);
  connect(&model.disk(), &DiskState::insightsChanged, this, &DiskViewModel::rebuild);
  // Takes over what the model already holds, for which no signal would come.
  rebuild();
}

bool DiskViewModel::hasLedger() const {
  return disk_.ledger().has_value();
}

bool DiskViewModel::hasInsights() const {
  return disk_.insights().has_value();
}

QString DiskViewModel::vmNote() const {
  if (!hasInsights()) return {};
  return vmDisksNote(*disk_.insights()).value_or(QString());
}

bool DiskViewModel::showsBackups() const {
  return showsBackupsSection();
}

QString DiskViewModel::backupsNote() const {
  if (!hasInsights()) return {};
  // The qualifier is needed: inside the class the plain name finds this method, which takes no
  // argument, and hides the free function.
  return quillbay::backupsNote(*disk_.insights()).value_or(QString());
}

void DiskViewModel::refresh() {
  // Neither result is read here; new values arrive through the signals connected in the
  // constructor.
  diskMonitor_.refreshLedger();
  loadInsights();
}

void DiskViewModel::loadInsights() {
  snapshotWork_.refreshInsights();
}

void DiskViewModel::removeSnapshots() {
  snapshotWork_.removeSnapshots();
}

void DiskViewModel::rebuild() {
  std::vector<InsightRowView> system, vm, backups;
  // Without insights the three vectors stay empty, and assigning them below clears the lists.
  if (hasInsights()) {
    const auto& insights = *disk_.insights();
    system = systemSectionRows(insights, disk_.ledger());
    // Without the snapshot tool (every Linux system) nothing offers a removal, not even
    // for the demo data's snapshots.
    if (!Shell::resolve("/usr/bin/tmutil")) {
      for (auto& row : system) {
        // An empty optional compares unequal to a value, so rows without an action are skipped
        // too.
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
  // Comes after all three assignments, so a handler that reads the notes or the face finds the
  // rows already matching.
  emit changed();
}

}  // namespace quillbay
