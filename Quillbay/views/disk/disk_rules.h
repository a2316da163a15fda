// The whole-disk page's rules: the explanation rows built from the hidden-space insights
// (and the ledger, for the system's size) and the notes that stand in for empty sections,
// with the texts that name the Mac said the Linux way; and the disk-status shortcut's
// answer. Pure functions of plain values; any thread.
#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/disk/disk_insights.h"
#include "core/disk/disk_ledger.h"
#include "core/disk/free_point.h"
#include "core/disk/space_forecast.h"
#include "core/platform/dates.h"
#include "core/platform/volume_status.h"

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

// The system row: its size is the ledger's first system part, else system volume + boot and
// updates; more than 500,000,000 bytes beyond those two add the "Other system files" sentence.
InsightRowView systemInsightRow(const DiskInsights& insights,
                                const std::optional<DiskLedger>& ledger);
// Time Machine snapshots (singular for one) with the removal action, else the update
// snapshots, else "No local snapshots — deleted files free their space right away.".
InsightRowView snapshotsInsightRow(const DiskInsights& insights);
// Swap alone, said as swap: Linux has no sleep image.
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

// Whether the device backups section is shown at all: Linux keeps no device backups.
bool showsBackupsSection();
// One row per backup while the backups folder is readable.
std::vector<InsightRowView> backupRows(const DiskInsights& insights);
// The Full Disk Access note when unreadable (rows or not), the empty note when readable
// without backups, else none.
std::optional<QString> backupsNote(const DiskInsights& insights);

// The disk-status shortcut's answer: "200 GB free of 500 GB. <trend sentence>" from one
// volume reading and the stored free-space timeline, forecast against a fixed 30 GB over 14
// days (the user's low-space setting is not read).
constexpr std::int64_t kDiskStatusThreshold = 30'000'000'000;
constexpr double kDiskStatusWindowDays = 14;

struct DiskStatusAnswer {
  QString value;   // the shortcut's result
  QString dialog;  // what is shown or spoken, and what --intent disk-status prints

  bool operator==(const DiskStatusAnswer&) const = default;
};

// One (date, free) pair per point, in stored order.
std::vector<SpaceForecast::Point> diskStatusSamples(const std::vector<FreePoint>& history);

// The forecast of the timeline against the fixed threshold and window; nothing when the
// history is too thin.
std::optional<SpaceForecast> diskStatusForecast(const std::vector<FreePoint>& history, Date now);

// Without a reading: "Unknown" and "Couldn't read the disk.". Otherwise both are the free
// size, " free of ", the total, ". " and the forecast's summary (nothing without one), with
// spaces and tabs removed at both ends.
DiskStatusAnswer diskStatusText(const std::optional<VolumeStatus>& volume,
                                const std::optional<SpaceForecast>& forecast);

}  // namespace quillbay
