/*
 * Turns one reading of the disk's hidden space into display rows, each with its symbol, colors,
 * size and explanation, and into the notes that replace empty sections. systemSectionRows
 * assembles the system, snapshot, memory and Messages rows, while vmDiskRows and backupRows make
 * one row per entry. Of the row makers for single items, systemInsightRow alone consults the
 * ledger. Nothing is kept between calls, so a new reading means building the rows again.
 */
#include "Quillbay/views/disk/disk_page.h"
#include "Quillbay/views/view_text.h"

#include <algorithm>

#include "Quillbay/base/qt_text.h"
#include "Quillbay/views/date_text.h"
#include "Quillbay/theme/palette.h"
#include "core/platform/dates.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

// Bytes the system row's size must exceed its two known parts by before the text mentions other
// files. The comparison is strict, so a gap of exactly 500,000,000 adds no sentence.
constexpr std::int64_t kRecoveryBytes = 500'000'000;
// Attachments of exactly this many bytes still give no row; 100,000,001 do.
constexpr std::int64_t kMessagesBytes = 100'000'000;

QColor rgb(float red, float green, float blue) {
  return QColor::fromRgbF(red, green, blue);
}

// Zero takes the "s" as well, so only a count of one gives the singular.
QString plural(std::size_t count) {
  return count == 1 ? QString() : QStringLiteral("s");
}

}  // namespace

QString diskPageSubtitle() {
  return QStringLiteral("Every used byte, named — including the system's own data");
}

QString diskSystemSectionTitle() {
  return QStringLiteral("Inside the system and System Data");
}

QString diskVMSectionTitle() {
  return QStringLiteral("Virtual machines & containers");
}

QString diskBackupsSectionTitle() {
  return QStringLiteral("iPhone & iPad backups");
}

// The size comes from the ledger when it has a system part, but the sentences quote the two
// figures of the insights. With a 12 GB volume, 3 GB of boot files and a 16 GB ledger part, the
// row shows 16 GB and the text adds 1 GB of other system files.
InsightRowView systemInsightRow(const DiskInsights& insights,
                                const std::optional<DiskLedger>& ledger) {
  std::int64_t size = insights.systemVolume + insights.bootAndUpdates;
  if (ledger) {
    const auto part = std::find_if(ledger->parts.begin(), ledger->parts.end(),
                                   [](const auto& p) { return p.kind == DiskLedger::Kind::macOS; });
    // A ledger without a system part keeps the sum computed above, and this check also keeps the
    // end iterator from being dereferenced.
    if (part != ledger->parts.end()) size = part->bytes;
  }
  const bool update = insights.hasOSUpdateSnapshot();
  InsightRowView row;
  row.symbol = QStringLiteral("applelogo");
  row.colors = {rgb(0.72f, 0.71f, 0.67f), rgb(0.45f, 0.44f, 0.41f)};
  row.title = QStringLiteral("System");
  row.bytes = size;
  if (update) {
    row.detail = QStringLiteral("A system update is being prepared: ") +
                 bytesText(insights.bootAndUpdates) +
                 QStringLiteral(" of boot files and staged update data next to the ") +
                 bytesText(insights.systemVolume) +
                 QStringLiteral(" system. It shrinks once the update installs.");
    row.action = InsightAction::openSoftwareUpdate;
    row.actionTitle = QStringLiteral("Software Update");
  } else {
    row.detail = QStringLiteral("The system (") + bytesText(insights.systemVolume) +
                 QStringLiteral(") plus boot files (") + bytesText(insights.bootAndUpdates) +
                 QStringLiteral("). Read-only — nothing to clean.");
  }
  // Without a ledger part this is exactly 0. It goes negative when the ledger's part is smaller
  // than the two figures together (14 GB against 15 GB gives -1 GB), and the signed comparison
  // then adds nothing.
  const std::int64_t others = size - insights.systemVolume - insights.bootAndUpdates;
  if (others > kRecoveryBytes) {
    row.detail +=
        QStringLiteral(" Other system files add ") + bytesText(others) + QStringLiteral(".");
  }
  row.highlighted = update;
  row.staggerIndex = 1;
  return row;
}

// The row leaves bytes unset, so it carries no size. Time Machine snapshots are tested first: when
// update snapshots exist too, the text and the removal action speak of the Time Machine ones.
InsightRowView snapshotsInsightRow(const DiskInsights& insights) {
  InsightRowView row;
  row.symbol = QStringLiteral("clock.arrow.trianglehead.counterclockwise.rotate.90");
  row.colors = {Theme::amber(), rgb(0.85f, 0.54f, 0.33f)};
  row.title = QStringLiteral("Local snapshots");
  const std::size_t timeMachine = insights.timeMachineSnapshots().size();
  if (timeMachine > 0) {
    row.detail = QString::number(timeMachine) + QStringLiteral(" Time Machine snapshot") +
                 plural(timeMachine) +
                 QStringLiteral(
                     " keep deleted files around until they expire (about 24 h). "
                     "macOS removes them early when space runs low.");
    row.action = InsightAction::confirmSnapshotRemoval;
    row.actionTitle = QStringLiteral("Remove Time Machine snapshots…");
  } else if (insights.hasOSUpdateSnapshot()) {
    const std::size_t all = insights.snapshots.size();
    row.detail = QStringLiteral("No Time Machine snapshots. ") + QString::number(all) +
                 QStringLiteral(" snapshot") + plural(all) +
                 QStringLiteral(" belong to the macOS update.");
  } else {
    row.detail = QStringLiteral("No local snapshots — deleted files free their space right away.");
  }
  row.staggerIndex = 2;
  return row;
}

// The row is made even when no swap is used. Its stagger index stays 3 when the snapshots row is
// left out, so the indexes then run 1, 3.
InsightRowView memoryInsightRow(const DiskInsights& insights) {
  InsightRowView row;
  row.symbol = QStringLiteral("memorychip");
  row.colors = {Theme::sky(), rgb(0.31f, 0.52f, 0.62f)};
  row.title = QStringLiteral("Memory on disk");
  row.bytes = insights.swapUsed;
  row.detail = bytesText(insights.swapUsed) +
               QStringLiteral(" of swap. The system manages it; it empties after a restart.");
  row.staggerIndex = 3;
  return row;
}

std::optional<InsightRowView> messagesInsightRow(const DiskInsights& insights) {
  // An unknown size and a small one are treated alike. The presence test has to come first,
  // because the comparison dereferences the optional.
  if (!insights.messagesAttachments || *insights.messagesAttachments <= kMessagesBytes) {
    return std::nullopt;
  }
  InsightRowView row;
  row.symbol = QStringLiteral("message");
  row.colors = {Theme::mint(), rgb(0.27f, 0.55f, 0.47f)};
  row.title = QStringLiteral("Messages attachments");
  row.bytes = *insights.messagesAttachments;
  row.detail = QStringLiteral(
      "Photos and files from your chats. Quillbay never deletes chat data — to keep less, "
      "choose Messages › Settings › General › Keep messages, or review large attachments in "
      "Settings › General › Storage.");
  // No stagger index is set, unlike the other rows of the system section.
  return row;
}

std::vector<InsightRowView> systemSectionRows(const DiskInsights& insights,
                                              const std::optional<DiskLedger>& ledger) {
  std::vector<InsightRowView> rows{systemInsightRow(insights, ledger)};
  // Linux keeps no local snapshots: the row only shows for snapshots a reading found.
  if (!insights.snapshots.empty()) rows.push_back(snapshotsInsightRow(insights));
  rows.push_back(memoryInsightRow(insights));
  if (auto messages = messagesInsightRow(insights)) rows.push_back(std::move(*messages));
  return rows;
}

std::vector<InsightRowView> vmDiskRows(const DiskInsights& insights) {
  std::vector<InsightRowView> rows;
  // Continues after the system section's 1 to 3, so three disks get 4, 5 and 6.
  int index = 4;
  for (const DiskInsights::VMDisk& disk : insights.vmDisks) {
    InsightRowView row;
    row.symbol = QStringLiteral("shippingbox");
    row.colors = {Theme::lavender(), rgb(0.5f, 0.4f, 0.72f)};
    row.title = qtText(disk.tool);
    // The size shown is what the image occupies now. An image with 8 GB allocated and 64 GB
    // apparent counts as 8 GB, and the larger figure appears only in the text as its possible
    // growth.
    row.bytes = disk.allocated;
    row.detail = QStringLiteral("Uses ") + bytesText(disk.allocated) +
                 QStringLiteral(" now, can grow to ") + bytesText(disk.apparent) +
                 QStringLiteral(". ") + qtText(disk.howToShrink);
    row.path = qtText(disk.path);
    row.staggerIndex = index++;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<QString> vmDisksNote(const DiskInsights& insights) {
  // The exact opposite of vmDiskRows being empty, so a section has either rows or this note.
  if (!insights.vmDisks.empty()) return std::nullopt;
  return QStringLiteral(
      "No Docker, OrbStack, Colima, Lima, Podman, UTM, Parallels or VMware disks found.");
}

std::vector<InsightRowView> backupRows(const DiskInsights& insights) {
  std::vector<InsightRowView> rows;
  // Entries in backups are ignored while the folder is unreadable; backupsNote then gives the
  // reason for the empty section.
  if (!insights.backupsReadable) return rows;
  for (const DiskInsights::DeviceBackup& backup : insights.backups) {
    InsightRowView row;
    row.symbol = QStringLiteral("iphone");
    row.colors = {Theme::rose(), rgb(0.79f, 0.47f, 0.56f)};
    row.title = qtText(backup.deviceName);
    row.bytes = backup.bytes;
    // The fallback completes the same sentence as a date does: "Last backed up at an unknown
    // date". A known date is written in the default locale and the local time zone.
    const QString when = backup.lastBackup ? dateText(*backup.lastBackup)
                                           : QStringLiteral("at an unknown date");
    row.detail = QStringLiteral("Last backed up ") + when +
                 QStringLiteral(". Manage in Files › your device › Manage Backups.");
    row.path = qtText(backup.path);
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<QString> backupsNote(const DiskInsights& insights) {
  // Readability is tested before emptiness, since an empty list from an unreadable folder does not
  // show that there are no backups.
  if (!insights.backupsReadable) {
    return QStringLiteral(
        "Quillbay can't read the device backups folder, so it can't measure them.");
  }
  if (insights.backups.empty()) return QStringLiteral("No local device backups on this computer.");
  return std::nullopt;
}

QString snapshotAlertTitle() {
  return QStringLiteral("Remove Time Machine local snapshots?");
}

QString snapshotAlertMessage() {
  // The text promises that update snapshots stay, so whatever performs the removal must restrict
  // itself to Time Machine snapshots.
  return QStringLiteral(
      "They hold recently deleted files so Time Machine can back them up later. Your backups on "
      "the backup disk are not affected. macOS may ask for your password once. macOS update "
      "snapshots are never touched.");
}

}  // namespace quillbay
