// The whole-disk page's rules: the explanation rows built from the hidden-space insights
// (and the ledger, for the system's size), the notes that stand in for empty sections and
// the page's fixed texts, with the texts that name the Mac said the Linux way. Pure
// functions of plain values; any thread.
#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/disk/disk_insights.h"
#include "core/disk/disk_ledger.h"

namespace quillbay {

// What a row's small button does.
enum class InsightAction { openSoftwareUpdate, confirmSnapshotRemoval };

struct InsightRowView {
  QString symbol;
  std::array<QColor, 2> colors;
  QString title;
  std::optional<std::int64_t> bytes;
  QString detail;
  std::optional<QString> path;  // present: a Show in Files button
  std::optional<InsightAction> action;
  QString actionTitle;  // with an action only
  bool highlighted = false;
  std::optional<int> staggerIndex;

  bool operator==(const InsightRowView&) const = default;
};

QString diskPageSubtitle();
QString diskSystemSectionTitle();
QString diskVMSectionTitle();
QString diskBackupsSectionTitle();

// The system row: its size is the ledger's first system part, else system volume + boot and
// updates; more than 500,000,000 bytes beyond those two add the "Other system files" sentence.
InsightRowView systemInsightRow(const DiskInsights& insights,
                                const std::optional<DiskLedger>& ledger);
// Time Machine snapshots (singular for one) with the removal action, else the update
// snapshots, else "No local snapshots — deleted files free their space right away.".
InsightRowView snapshotsInsightRow(const DiskInsights& insights);
// Swap alone: Linux has no sleep image.
InsightRowView memoryInsightRow(const DiskInsights& insights);
// Only for a known size above 100,000,000 bytes.
std::optional<InsightRowView> messagesInsightRow(const DiskInsights& insights);
// The system section in order: system, snapshots (only when a reading found any) and memory
// (stagger 1 to 3), then Messages.
std::vector<InsightRowView> systemSectionRows(const DiskInsights& insights,
                                              const std::optional<DiskLedger>& ledger);

// One row per disk image in order, staggered from 4; empty when there are none.
std::vector<InsightRowView> vmDiskRows(const DiskInsights& insights);
// The note shown instead of rows when there are no disk images.
std::optional<QString> vmDisksNote(const DiskInsights& insights);

// One row per backup while the backups folder is readable.
std::vector<InsightRowView> backupRows(const DiskInsights& insights);
// The Full Disk Access note when unreadable (rows or not), the empty note when readable
// without backups, else none.
std::optional<QString> backupsNote(const DiskInsights& insights);

QString snapshotAlertTitle();
QString snapshotAlertMessage();

}  // namespace quillbay
