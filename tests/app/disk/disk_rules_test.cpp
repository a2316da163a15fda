/*
 * Pins the wording, thresholds and order of the rows that explain where disk space went, and the
 * text of the disk-status shortcut. Each test starts from one shared set of insights, changes the
 * fields it is about and compares the row the rules build from it. Expected sizes go through the
 * same byte formatter as the code, so a change of number format does not break these tests. The
 * shortcut tests run a chain instead: free-space history to forecast, then volume and forecast to
 * the spoken text.
 */
#include "Quillbay/views/disk/disk_rules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

using Snapshot = DiskInsights::LocalSnapshot;

std::string bytes(std::int64_t count) {
  return ByteFormat::string(count);
}

// The constructor gets empty readings and the parts are then replaced by hand, so the macOS part
// has exactly the size a case asks for.
DiskLedger ledgerWithSystem(std::int64_t systemBytes) {
  DiskLedger ledger(VolumeStatus{}, DiskLedger::APFSReading{}, std::nullopt, std::nullopt,
                    std::nullopt);
  ledger.parts = {{DiskLedger::Kind::home, "Home", 5, ""},
                  {DiskLedger::Kind::macOS, "System", systemBytes, ""}};
  return ledger;
}

// System volume and boot files add up to 11,000,000,000 bytes, the base from which the system
// row's threshold cases are counted. Swap is set as well, so the memory row has a figure to show.
DiskInsights insights() {
  DiskInsights value;
  value.systemVolume = 10'000'000'000;
  value.bootAndUpdates = 1'000'000'000;
  value.swapUsed = 2'000'000'000;
  value.sleepImage = 0;
  return value;
}

// With a ledger the row's size is the ledger's macOS part; without one it is the sum of the two
// insights. The extra sentence names the gap between them: 11,500,000,001 - 11,000,000,000 =
// 500,000,001, one byte over the limit, while a gap of exactly 500,000,000 stays unmentioned even
// though the row's size includes it.
TEST(DiskSystemRow, RecoverySentenceAboveFiveHundredMillionBytes) {
  const std::string plain = "The system (" + bytes(10'000'000'000) + ") plus boot files (" +
                            bytes(1'000'000'000) + "). Read-only — nothing to clean.";
  struct Case {
    const char* behaviour;
    std::optional<DiskLedger> ledger;
    std::int64_t size;
    std::string detail;
  } cases[] = {
      {"no ledger: system volume plus boot files", std::nullopt, 11'000'000'000, plain},
      {"exactly 500,000,000 more adds nothing", ledgerWithSystem(11'500'000'000), 11'500'000'000,
       plain},
      {"one byte more adds the sentence", ledgerWithSystem(11'500'000'001), 11'500'000'001,
       plain + " Other system files add " + bytes(500'000'001) + "."},
  };
  for (const auto& c : cases) {
    const InsightRowView row = systemInsightRow(insights(), c.ledger);
    EXPECT_EQ(row.bytes, c.size) << c.behaviour;
    EXPECT_EQ(row.detail.toStdString(), c.detail) << c.behaviour;
    EXPECT_EQ(row.title.toStdString(), "System");
    EXPECT_FALSE(row.highlighted);
    EXPECT_FALSE(row.action);
    // The index is a fixed place in the staggered appearance: 1 here, 3 for memory, and virtual
    // machine disks count on from 4.
    EXPECT_EQ(row.staggerIndex, 1);
  }

  // A snapshot named for a macOS update switches the row to the update wording, which replaces the
  // plain sentence, highlights the row and gives it a button.
  DiskInsights updating = insights();
  updating.snapshots = {Snapshot("com.apple.os.update-ABC")};
  const InsightRowView row = systemInsightRow(updating, std::nullopt);
  EXPECT_EQ(row.detail.toStdString(), "A system update is being prepared: " + bytes(1'000'000'000) +
                                          " of boot files and staged update data next to the " +
                                          bytes(10'000'000'000) +
                                          " system. It shrinks once the update installs.");
  EXPECT_TRUE(row.highlighted);
  EXPECT_EQ(row.action, InsightAction::openSoftwareUpdate);
  EXPECT_EQ(row.actionTitle.toStdString(), "Software Update");
}

// Time Machine snapshots decide first: with at least one, the text counts those alone and offers
// removal, so two of them plus an update snapshot still read as 2. Without them, an update
// snapshot selects the second wording, whose number is the whole list: update and other give 2.
// With neither kind, an unrelated snapshot reads the same as an empty list.
TEST(DiskSnapshotsRow, SingularPluralAndNoSnapshots) {
  const std::string keep =
      " keep deleted files around until they expire (about 24 h). macOS removes them early when "
      "space runs low.";
  const Snapshot tm1("com.apple.TimeMachine.2025-03-01-101530.local");
  const Snapshot tm2("com.apple.TimeMachine.2025-03-01-111530.local");
  const Snapshot update("com.apple.os.update-ABC");
  const Snapshot other("com.apple.something");
  struct Case {
    const char* behaviour;
    std::vector<Snapshot> snapshots;
    std::string detail;
    bool removable;
  } cases[] = {
      {"one Time Machine snapshot", {tm1}, "1 Time Machine snapshot" + keep, true},
      {"two Time Machine snapshots", {tm1, tm2, update}, "2 Time Machine snapshots" + keep, true},
      {"one update snapshot",
       {update},
       "No Time Machine snapshots. 1 snapshot belong to the macOS update.",
       false},
      {"update snapshots count every kind",
       {update, other},
       "No Time Machine snapshots. 2 snapshots belong to the macOS update.",
       false},
      {"no local snapshots (Linux)",
       {},
       "No local snapshots — deleted files free their space right away.",
       false},
      {"only other snapshots",
       {other},
       "No local snapshots — deleted files free their space right away.",
       false},
  };
  for (const auto& c : cases) {
    DiskInsights value = insights();
    value.snapshots = c.snapshots;
    const InsightRowView row = snapshotsInsightRow(value);
    EXPECT_EQ(row.detail.toStdString(), c.detail) << c.behaviour;
    // Removal is offered just for Time Machine snapshots; an update's snapshots get no button.
    EXPECT_EQ(row.action.has_value(), c.removable) << c.behaviour;
    if (c.removable) {
      EXPECT_EQ(row.action, InsightAction::confirmSnapshotRemoval);
      EXPECT_EQ(row.actionTitle.toStdString(), "Remove Time Machine snapshots…");
    }
    // The row carries no size, so the view must cope with a row that has text alone.
    EXPECT_FALSE(row.bytes) << c.behaviour;
    EXPECT_EQ(row.title.toStdString(), "Local snapshots");
  }
}

// An unknown size hides the row just as a small one does. The limit is exclusive: 100,000,000 is
// hidden and one byte more is shown.
TEST(DiskMessagesRow, ShownAboveOneHundredMillionBytes) {
  struct Case {
    std::optional<std::int64_t> size;
    bool shown;
  } cases[] = {{std::nullopt, false}, {100'000'000, false}, {100'000'001, true}};
  for (const auto& c : cases) {
    DiskInsights value = insights();
    value.messagesAttachments = c.size;
    const auto row = messagesInsightRow(value);
    // The -1 merely labels the unknown size in a failure message.
    EXPECT_EQ(row.has_value(), c.shown) << c.size.value_or(-1);
    // The fixture has no snapshots, so the section holds the system and memory rows, and the
    // messages row makes three.
    EXPECT_EQ(systemSectionRows(value, std::nullopt).size(), c.shown ? 3u : 2u);
    if (row) {
      EXPECT_EQ(row->bytes, c.size);
      EXPECT_EQ(row->detail.toStdString(),
                "Photos and files from your chats. Quillbay never deletes chat data — to keep "
                "less, choose Messages › Settings › General › Keep messages, or review large "
                "attachments in Settings › General › Storage.");
      EXPECT_FALSE(row->staggerIndex);
    }
  }
}

// The snapshots row goes between system and memory, which moves memory from second to third place.
// In the section it is left out when there are no snapshots, although the row function itself
// still has a text for that case.
TEST(DiskSystemSection, SnapshotsRowOnlyWithSnapshots) {
  DiskInsights none = insights();
  std::vector<InsightRowView> rows = systemSectionRows(none, std::nullopt);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].title.toStdString(), "System");
  EXPECT_EQ(rows[1].title.toStdString(), "Memory on disk");

  DiskInsights some = insights();
  some.snapshots = {Snapshot("com.apple.TimeMachine.2024-05-01-101500.local")};
  rows = systemSectionRows(some, std::nullopt);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].title.toStdString(), "Local snapshots");
}

TEST(DiskMemoryRow, SwapOnly) {
  DiskInsights value = insights();
  value.sleepImage = 4'000'000'000;  // never read on Linux; neither counted nor named
  const InsightRowView row = memoryInsightRow(value);
  // Counting the sleep image would give 6,000,000,000 here.
  EXPECT_EQ(row.bytes, 2'000'000'000);
  EXPECT_EQ(row.detail.toStdString(),
            bytes(2'000'000'000) +
                " of swap in use. The system moves memory here when RAM runs short and manages "
                "it itself; the swap space stays reserved on disk.");
  // Memory keeps index 3 although this fixture has no snapshots row before it.
  EXPECT_EQ(row.staggerIndex, 3);
}

// Rows and note exclude each other: an empty disk list gives the note and no rows, a filled one
// gives rows and no note.
TEST(DiskVMSection, RowsStaggeredFromFourOrTheNote) {
  DiskInsights value = insights();
  EXPECT_TRUE(vmDiskRows(value).empty());
  EXPECT_EQ(vmDisksNote(value)->toStdString(),
            "No Docker, Podman, Colima, Lima, VirtualBox, libvirt, GNOME Boxes, Vagrant or "
            "Multipass disks found.");
  value.vmDisks = {{"Docker", "/h/Docker.raw", 3'000'000'000, 64'000'000'000, "Prune images."},
                   {"Podman", "/h/podman.raw", 1'000'000'000, 2'000'000'000, "Reset it."}};
  const auto rows = vmDiskRows(value);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FALSE(vmDisksNote(value));
  // The index is 4 plus the position in the list, so these rows follow the system section's.
  EXPECT_EQ(rows[0].staggerIndex, 4);
  EXPECT_EQ(rows[1].staggerIndex, 5);
  EXPECT_EQ(rows[0].title.toStdString(), "Docker");
  EXPECT_EQ(rows[0].path, QString("/h/Docker.raw"));
  // The detail is built from the space used now, the size the disk can grow to, and the disk's own
  // hint, appended unchanged.
  EXPECT_EQ(rows[0].detail.toStdString(), "Uses " + bytes(3'000'000'000) + " now, can grow to " +
                                              bytes(64'000'000'000) + ". Prune images.");
}

// Linux keeps no device backups: the section is not shown at all.
TEST(DiskBackupsSection, IsNotShownHere) {
  EXPECT_FALSE(showsBackupsSection());
}

TEST(DiskBackupsSection, UnreadableShowsOnlyTheNote) {
  DiskInsights value = insights();
  value.backups = {{"/h/Backup/1", "Anna's iPhone", std::nullopt, 5'000'000'000}};
  // An unreadable folder outweighs the data: one backup is listed, yet no row appears and the note
  // explains why.
  value.backupsReadable = false;
  EXPECT_TRUE(backupRows(value).empty());
  EXPECT_EQ(backupsNote(value)->toStdString(),
            "Quillbay can't read the device backups folder, so it can't measure them.");

  // The same backup now gets its row. Its missing date becomes "an unknown date" rather than
  // suppressing the row.
  value.backupsReadable = true;
  const auto rows = backupRows(value);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_FALSE(backupsNote(value));
  EXPECT_EQ(rows[0].detail.toStdString(),
            "Last backed up at an unknown date. Manage in Files › your device › Manage Backups.");

  // Readable but empty is a different state from unreadable and has its own note.
  value.backups.clear();
  EXPECT_EQ(backupsNote(value)->toStdString(), "No local device backups on this computer.");
}

// --- the disk-status shortcut ------------------------------------------------------


using std::chrono::hours;

// A fixed time keeps the forecasts independent of the day the tests run.
const Date kStatusNow = dateFromSecondsSince1970(1'800'000'000);
// Total first, then two free figures. They are equal, so the text reads the same whichever of them
// is used.
const VolumeStatus kVolume{500'000'000'000, 200'000'000'000, 200'000'000'000, kStatusNow};

std::string sizes() {
  return ByteFormat::string(200'000'000'000) + " free of " + ByteFormat::string(500'000'000'000);
}

// Ten days of readings twelve hours apart, losing 2 GB a day.
std::vector<FreePoint> shrinkingHistory() {
  std::vector<FreePoint> history;
  // Counting down puts the oldest reading first: i = 20 is 240 hours ago with 220 GB free, i = 0
  // is now with 200 GB, so 20 GB go in 10 days.
  for (int i = 20; i >= 0; --i) {
    history.push_back(
        {kStatusNow - hours(12 * i), 200'000'000'000 + i * 1'000'000'000LL, 500'000'000'000});
  }
  return history;
}

TEST(DiskStatusText, SizesAndTheForecastSentenceWithoutTrailingSpace) {
  const auto forecast = diskStatusForecast(shrinkingHistory(), kStatusNow);
  ASSERT_TRUE(forecast);
  EXPECT_EQ(forecast->threshold, kDiskStatusThreshold);
  // A negative rate means space is being lost.
  EXPECT_LT(forecast->bytesPerDay, 0);
  const auto answer = diskStatusText(kVolume, forecast);
  // The forecast's own summary follows the sizes after a full stop and one space; without a
  // forecast neither that space nor a second sentence may remain.
  EXPECT_EQ(answer.dialog.toStdString(), sizes() + ". " + forecast->summary());
  EXPECT_EQ(answer.value, answer.dialog);
  EXPECT_FALSE(answer.dialog.endsWith(' '));
}

// An empty history and one of two readings 48 hours apart both yield no forecast, and the answer
// then falls back to the sizes alone.
TEST(DiskStatusText, WithoutAForecastEndsWithTheFullStop) {
  struct Case {
    const char* behaviour;
    std::vector<FreePoint> history;
  } cases[] = {
      {"empty history", {}},
      {"too few points", {{kStatusNow - hours(48), 1, 2}, {kStatusNow, 1, 2}}},
  };
  for (const auto& c : cases) {
    const auto forecast = diskStatusForecast(c.history, kStatusNow);
    EXPECT_FALSE(forecast) << c.behaviour;
    const auto answer = diskStatusText(kVolume, forecast);
    EXPECT_EQ(answer.dialog.toStdString(), sizes() + ".") << c.behaviour;
    EXPECT_EQ(answer.value, answer.dialog) << c.behaviour;
  }
}

// Without a reading the two parts differ: the value is a single word for later shortcut steps, the
// dialog a full sentence.
TEST(DiskStatusText, NoReadingIsUnknown) {
  const auto answer = diskStatusText(std::nullopt, std::nullopt);
  EXPECT_EQ(answer.value, "Unknown");
  EXPECT_EQ(answer.dialog, "Couldn't read the disk.");
}

TEST(DiskStatusText, SamplesKeepStoredOrderAndFreeBytes) {
  // Newest first on purpose: sorting by date would swap the two samples and fail the checks below.
  const std::vector<FreePoint> history = {{kStatusNow, 5, 100}, {kStatusNow - hours(1), 7, 100}};
  const auto samples = diskStatusSamples(history);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0].date, kStatusNow);
  EXPECT_EQ(samples[0].free, 5);
  EXPECT_EQ(samples[1].date, kStatusNow - hours(1));
  EXPECT_EQ(samples[1].free, 7);
}

}  // namespace
}  // namespace quillbay
