/*
 * Decides what the disk views say: explanation rows and notes from a reading of hidden space, and
 * a one-sentence status from the volume and its free-space history. Each row function fills a
 * plain value, and systemSectionRows puts the system rows in order. For the status,
 * diskStatusSamples converts the history, diskStatusForecast projects it, and diskStatusText joins
 * the forecast's summary to the current figures. Everything is computed from the arguments and
 * constants, apart from the default locale and local time zone used for backup dates.
 */
#include "Quillbay/views/disk/disk_rules.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "Quillbay/base/qt_text.h"
#include "Quillbay/views/date_text.h"
#include "Quillbay/views/view_text.h"
#include "Quillbay/theme/palette.h"
#include "Quillbay/views/page_tints.h"
#include "core/platform/dates.h"
#include "core/platform/linux_absent.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

// Smallest unexplained remainder, in bytes, that is still left out of the system row's text; one
// byte more is mentioned.
constexpr std::int64_t kRecoveryBytes = 500'000'000;
// The Messages row appears above this size, not at it.
constexpr std::int64_t kMessagesBytes = 100'000'000;

// Gives the ending alone, so callers append it directly to the noun: 1 leaves "snapshot", 3 makes
// "snapshots".
QString plural(std::size_t count) {
  return count == 1 ? QString() : QStringLiteral("s");
}

// Only spaces and tabs: a line end inside the sentence is left as it is.
std::string_view trimBlanks(std::string_view text) {
  // The result is a view into the caller's characters, so the text behind it must outlive the use
  // of the result.
  const auto first = text.find_first_not_of(" \t");
  // Covers empty text and text of blanks alone. Without it, substr would be called with npos as
  // its start and throw.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  // Both positions are inclusive, hence the +1: in "  ab " first is 2 and last is 3, which gives a
  // length of 2.
  return text.substr(first, last - first + 1);
}

}  // namespace

InsightRowView systemInsightRow(const DiskInsights& insights,
                                const std::optional<DiskLedger>& ledger) {
  // This sum is the fallback size, used when there is no ledger or the ledger lists no part of the
  // macOS kind.
  std::int64_t size = insights.systemVolume + insights.bootAndUpdates;
  if (ledger) {
    const auto part = std::find_if(ledger->parts.begin(), ledger->parts.end(),
                                   [](const auto& p) { return p.kind == DiskLedger::Kind::macOS; });
    // The ledger's figure replaces the sum rather than adding to it. If several parts have this
    // kind, the first one counts.
    if (part != ledger->parts.end()) size = part->bytes;
  }
  const bool update = insights.hasOSUpdateSnapshot();
  InsightRowView row;
  row.symbol = QStringLiteral("applelogo");
  row.colors = {rgbColor(0.72f, 0.71f, 0.67f), rgbColor(0.45f, 0.44f, 0.41f)};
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
  // The remainder is measured against the size chosen above. A 20 GB ledger part with 15 GB and
  // 4.8 GB in the insights leaves 200 MB, which is under the limit and goes unmentioned; the
  // fallback size leaves 0.
  const std::int64_t others = size - insights.systemVolume - insights.bootAndUpdates;
  if (others > kRecoveryBytes) {
    row.detail +=
        QStringLiteral(" Other system files add ") + bytesText(others) + QStringLiteral(".");
  }
  // The highlight follows the same flag as the Software Update action, so the two appear together.
  row.highlighted = update;
  row.staggerIndex = 1;
  return row;
}

InsightRowView snapshotsInsightRow(const DiskInsights& insights) {
  InsightRowView row;
  row.symbol = QStringLiteral("clock.arrow.trianglehead.counterclockwise.rotate.90");
  row.colors = {Theme::amber(), rgbColor(0.85f, 0.54f, 0.33f)};
  row.title = QStringLiteral("Local snapshots");
  const std::size_t timeMachine = insights.timeMachineSnapshots().size();
  // The order of the branches sets the priority: one Time Machine snapshot is enough to offer
  // removal, even while an update snapshot exists. The other two branches set no action.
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
  // A fixed place between the system row's 1 and the memory row's 3, whichever text was chosen.
  row.staggerIndex = 2;
  return row;
}

InsightRowView memoryInsightRow(const DiskInsights& insights) {
  InsightRowView row;
  row.symbol = QStringLiteral("memorychip");
  row.colors = {Theme::sky(), rgbColor(0.31f, 0.52f, 0.62f)};
  row.title = QStringLiteral("Memory on disk");
  // The size is set even for zero swap, so the row then states zero instead of vanishing.
  row.bytes = insights.swapUsed;
  row.detail = bytesText(insights.swapUsed) +
               QStringLiteral(
                   " of swap in use. The system moves memory here when RAM runs short and "
                   "manages it itself; the swap space stays reserved on disk.");
  row.staggerIndex = 3;
  return row;
}

std::optional<InsightRowView> messagesInsightRow(const DiskInsights& insights) {
  // No reading and a reading at or below the limit both end here, and every dereference of the
  // size relies on the first half of this test.
  if (!insights.messagesAttachments || *insights.messagesAttachments <= kMessagesBytes) {
    return std::nullopt;
  }
  InsightRowView row;
  row.symbol = QStringLiteral("message");
  row.colors = {Theme::mint(), rgbColor(0.27f, 0.55f, 0.47f)};
  row.title = QStringLiteral("Messages attachments");
  row.bytes = *insights.messagesAttachments;
  row.detail = QStringLiteral(
      "Photos and files from your chats. Quillbay never deletes chat data — to keep less, "
      "choose Messages › Settings › General › Keep messages, or review large attachments in "
      "Settings › General › Storage.");
  return row;
}

std::vector<InsightRowView> systemSectionRows(const DiskInsights& insights,
                                              const std::optional<DiskLedger>& ledger) {
  // The system row and the memory row are present for every reading; the other two depend on what
  // was found. The result therefore has two to four rows.
  std::vector<InsightRowView> rows{systemInsightRow(insights, ledger)};
  // Linux keeps no local snapshots: the row only shows for snapshots a reading found.
  if (!insights.snapshots.empty()) rows.push_back(snapshotsInsightRow(insights));
  rows.push_back(memoryInsightRow(insights));
  if (auto messages = messagesInsightRow(insights)) rows.push_back(std::move(*messages));
  return rows;
}

std::vector<InsightRowView> vmDiskRows(const DiskInsights& insights) {
  std::vector<InsightRowView> rows;
  // Starts after the fixed indexes of the system section and grows by one per disk, which keeps
  // the two sections in one running sequence.
  int index = 4;
  for (const DiskInsights::VMDisk& disk : insights.vmDisks) {
    InsightRowView row;
    row.symbol = QStringLiteral("shippingbox");
    row.colors = {Theme::lavender(), rgbColor(0.5f, 0.4f, 0.72f)};
    row.title = qtText(disk.tool);
    // Allocated bytes are the space the image takes from the disk today. The apparent size can be
    // far larger, so it is given only as a limit in the text.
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
  // Returns nothing exactly when vmDiskRows returns rows, so the note and the rows exclude each
  // other.
  if (!insights.vmDisks.empty()) return std::nullopt;
  return QStringLiteral(
      "No Docker, Podman, Colima, Lima, VirtualBox, libvirt, GNOME Boxes, Vagrant or Multipass "
      "disks found.");
}

std::vector<InsightRowView> backupRows(const DiskInsights& insights) {
  std::vector<InsightRowView> rows;
  // An unreadable folder gives no rows even if entries are present, which keeps the rows in step
  // with the note that says nothing could be measured.
  if (!insights.backupsReadable) return rows;
  for (const DiskInsights::DeviceBackup& backup : insights.backups) {
    InsightRowView row;
    row.symbol = QStringLiteral("iphone");
    row.colors = {Theme::rose(), rgbColor(0.79f, 0.47f, 0.56f)};
    row.title = qtText(backup.deviceName);
    row.bytes = backup.bytes;
    // The date is optional in the reading, and dereferencing it is allowed only on the first
    // branch. The other text is worded to fit after "Last backed up".
    const QString when = backup.lastBackup ? dateText(*backup.lastBackup)
                                           : QStringLiteral("at an unknown date");
    row.detail = QStringLiteral("Last backed up ") + when +
                 QStringLiteral(". Manage in Files › your device › Manage Backups.");
    row.path = qtText(backup.path);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Depends on the platform constant alone, not on a reading. An unreadable or empty backups folder
// does not hide the section through this function; backupsNote covers those cases.
bool showsBackupsSection() {
  return platform::kHasDeviceBackups;
}

std::optional<QString> backupsNote(const DiskInsights& insights) {
  // Must precede the empty check, or a folder that could not be read would be reported as having
  // no backups when its list is empty.
  if (!insights.backupsReadable) {
    return QStringLiteral(
        "Quillbay can't read the device backups folder, so it can't measure them.");
  }
  if (insights.backups.empty()) return QStringLiteral("No local device backups on this computer.");
  return std::nullopt;
}

// Carries over each point's date and free bytes in the order given, with no sorting or filtering,
// so an empty history gives an empty result.
std::vector<SpaceForecast::Point> diskStatusSamples(const std::vector<FreePoint>& history) {
  std::vector<SpaceForecast::Point> samples;
  samples.reserve(history.size());
  for (const auto& point : history) samples.push_back({point.date, point.free});
  return samples;
}

// The current time is a parameter, so the same history and time can be evaluated again without
// reading the clock. An absent result is a normal outcome that diskStatusText accepts.
std::optional<SpaceForecast> diskStatusForecast(const std::vector<FreePoint>& history, Date now) {
  return SpaceForecast::make(diskStatusSamples(history), kDiskStatusThreshold, now,
                             kDiskStatusWindowDays);
}

// An unreadable volume wins over any forecast, since the sentence needs the current figures. A
// missing forecast merely shortens the sentence.
DiskStatusAnswer diskStatusText(const std::optional<VolumeStatus>& volume,
                                const std::optional<SpaceForecast>& forecast) {
  if (!volume) return {QStringLiteral("Unknown"), QStringLiteral("Couldn't read the disk.")};
  // The space after the period is there for the forecast's summary. Without a forecast the text
  // ends in that space, as in "120 GB free of 500 GB. ", and the trimming below removes it. The
  // named string also keeps the characters alive for the view that trimBlanks returns.
  const std::string text = ByteFormat::string(volume->free) + " free of " +
                           ByteFormat::string(volume->total) + ". " +
                           (forecast ? forecast->summary() : std::string());
  const QString trimmed = qtText(trimBlanks(text));
  // Both parts of the answer carry the full sentence here; they differ only for an unreadable
  // disk.
  return {trimmed, trimmed};
}

}  // namespace quillbay
