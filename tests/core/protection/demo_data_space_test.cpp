// The demo's space values: the size tree with its sorted children and snapshot, growth, the
// ledger adding up to the used space, hidden space, duplicates, clean reports and Trash
// records, each checked against its whole table.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/protection/demo_data.h"

namespace quillbay {
namespace {

using std::chrono::seconds;
// Decimal gigabytes, not powers of two. The 64-bit type matters, since 412 * kGB is far beyond 32
// bits.
constexpr std::int64_t kGB = 1'000'000'000;

// Appends a node before its children and keeps their order, so one flat list shows nesting, order
// and sizes together. The depth tells a child from the next sibling of its parent. It adds to out
// without clearing it, so the caller starts with an empty vector.
void flatten(const SpaceNode& node, int depth,
             std::vector<std::tuple<int, std::string, std::int64_t>>& out) {
  out.emplace_back(depth, node.path, node.bytes);
  for (const SpaceNode& child : node.children) flatten(child, depth + 1, out);
}

TEST(DemoSpace, TreeOfTwentyThreeFoldersLargestChildrenFirst) {
  const DeepScanResult result = DemoData::spaceTree();
  std::vector<std::tuple<int, std::string, std::int64_t>> nodes;
  flatten(result.root, 0, nodes);
  // Siblings run from largest to smallest. The nine folders at depth 1 add up to the root: 132 +
  // 96 + 64 + 48 + 22 + 19 + 14 + 11 + 6 = 412. A folder may hold more than its listed children,
  // as Pictures does with 48 GB against 44 GB in Photos.
  const std::vector<std::tuple<int, std::string, std::int64_t>> expected = {
      {0, "/home/demo", 412 * kGB},
      {1, "/home/demo/.local", 132 * kGB},
      {2, "/home/demo/.local/share", 123 * kGB},
      {3, "/home/demo/.local/share/Steam", 51 * kGB},
      {3, "/home/demo/.local/share/containers", 38 * kGB},
      {3, "/home/demo/.local/share/flatpak", 22 * kGB},
      {3, "/home/demo/.local/share/gnome-boxes", 12 * kGB},
      {2, "/home/demo/.local/state", 9 * kGB},
      {1, "/home/demo/Projects", 96 * kGB},
      {2, "/home/demo/Projects/Orchard", 41 * kGB},
      {2, "/home/demo/Projects/Lumen", 28 * kGB},
      {2, "/home/demo/Projects/Atlas", 17 * kGB},
      {2, "/home/demo/Projects/sketches", 10 * kGB},
      {1, "/home/demo/Videos", 64 * kGB},
      {2, "/home/demo/Videos/Kdenlive", 51 * kGB},
      {2, "/home/demo/Videos/Screen recordings", 13 * kGB},
      {1, "/home/demo/Pictures", 48 * kGB},
      {2, "/home/demo/Pictures/Photos", 44 * kGB},
      {1, "/home/demo/Documents", 22 * kGB},
      {1, "/home/demo/.cache", 19 * kGB},
      {1, "/home/demo/Downloads", 14 * kGB},
      {1, "/home/demo/Desktop", 11 * kGB},
      {1, "/home/demo/Music", 6 * kGB},
  };
  EXPECT_EQ(nodes, expected);

  // The snapshot holds exactly the tree's folders.
  std::map<std::string, std::int64_t> sizes;
  // A path that occurred twice would overwrite its first entry, so the count of 23 below also
  // proves that the paths are distinct.
  for (const auto& [depth, path, bytes] : nodes) sizes[path] = bytes;
  EXPECT_EQ(sizes.size(), 23u);
  EXPECT_EQ(result.snapshot.sizes, sizes);
  EXPECT_EQ(result.snapshot.root, "/home/demo");
  // The snapshot is seven days older than the demo's present.
  EXPECT_EQ(result.snapshot.date, DemoData::now() - seconds(604'800));
  EXPECT_EQ(result.snapshot.volume, DemoData::volume());

  EXPECT_EQ(result.unreadableFolders, 0);
  EXPECT_EQ(result.files, 2'184'331);
  // An exact comparison of doubles works here because the demo gives a fixed value. A measured
  // duration would need a tolerance.
  EXPECT_EQ(result.duration, 11.4);
}

TEST(DemoSpace, LargeFilesKeepTheirOrder) {
  const Date now = DemoData::now();
  // Not sorted by size: 18, 3.02, then 18.4 GB. The installer has the same path, size and age as
  // in the installers finding, so a change to one needs the other changed too.
  const std::vector<LargeFile> expected = {
      {"/home/demo/Videos/Kdenlive/Trip 2026/render.mov", 18'000'000'000,
       now - seconds(3'456'000), false},
      {"/home/demo/Downloads/davinci-resolve_20.1_amd64.deb", 3'020'000'000,
       now - seconds(8'208'000), false},
      {"/home/demo/.docker/desktop/vms/0/data/Docker.raw", 18'400'000'000,
       now - seconds(17'280), true},
  };
  EXPECT_EQ(DemoData::spaceTree().largeFiles, expected);
}

TEST(DemoSpace, GrowthEndsAtTheTreesSizes) {
  // Each entry gives the size before and after. The list runs from the largest growth to the
  // smallest: 7, 4 and 3 GB.
  const std::vector<GrowthEntry> expected = {
      {"/home/demo/.local/share/containers", 31 * kGB, 38 * kGB},
      {"/home/demo/Projects/Orchard", 37 * kGB, 41 * kGB},
      {"/home/demo/.cache", 16 * kGB, 19 * kGB},
  };
  const std::vector<GrowthEntry> growth = DemoData::growthEntries();
  EXPECT_EQ(growth, expected);
  const auto sizes = DemoData::spaceTree().snapshot.sizes;
  // The size after growth must be the one in the tree's snapshot. A path missing from the tree
  // makes at() throw, which fails the test.
  for (const GrowthEntry& entry : growth) EXPECT_EQ(sizes.at(entry.path), entry.after);
}

TEST(DemoSpace, LedgerPartsAddUpToTheUsedSpace) {
  using Kind = DiskLedger::Kind;
  const DiskLedger ledger = DemoData::ledger();
  EXPECT_EQ(ledger.total, 994'662'584'320);
  EXPECT_EQ(ledger.free, 420'660'000'000);
  EXPECT_EQ(ledger.purgeable, 0);
  EXPECT_EQ(ledger.localSnapshots, 0);

  // The order matters beyond this comparison, because the checks below pick the home part by index
  // 0 and the swap part by index 5.
  const std::vector<DiskLedger::Part> expected = {
      {Kind::home, "Your files", 412'000'000'000,
       "Everything in your home folder — documents, projects, app data, caches."},
      {Kind::apps, "Apps", 61'000'000'000, "Installed applications."},
      {Kind::shared, "Shared", 38'000'000'000,
       "/opt and /usr/local (Homebrew among them) — tools and data every user shares."},
      {Kind::hidden, "System data", 33'900'000'000,
       "Other users, system caches in /var and folders the system keeps private."},
      {Kind::macOS, "System", 26'002'584'320,
       "The system itself, boot files and update downloads. Read-only — nothing to clean here."},
      {Kind::swap, "Memory on disk", 3'100'000'000,
       "Swap files. The system moves memory here when RAM runs short; they keep their size on "
       "disk."},
  };
  EXPECT_EQ(ledger.parts, expected);

  std::int64_t sum = 0;
  for (const DiskLedger::Part& part : ledger.parts) sum += part.bytes;
  // Five parts are round and come to 548 GB. The System part of 26'002'584'320 bytes brings in the
  // odd digits, so the sum equals total minus free: 994'662'584'320 - 420'660'000'000. Changing
  // any part means adjusting another to keep this balance.
  EXPECT_EQ(sum, 574'002'584'320);
  EXPECT_EQ(sum, DemoData::volume().total - DemoData::volume().free);
  EXPECT_EQ(ledger.parts[0].bytes, DemoData::spaceTree().root.bytes);
  EXPECT_EQ(ledger.total, DemoData::volume().total);
  EXPECT_EQ(ledger.free, DemoData::volume().free);
  // The strip's memory and the page's memory row tell one figure.
  EXPECT_EQ(ledger.parts[5].bytes, DemoData::insights().swapUsed);
}

TEST(DemoSpace, HiddenSpaceInsights) {
  const DiskInsights insights = DemoData::insights();
  EXPECT_EQ(insights.systemVolume, 16'600'000'000);
  EXPECT_EQ(insights.bootAndUpdates, 9'800'000'000);

  EXPECT_TRUE(insights.snapshots.empty());  // Linux keeps no local snapshots

  // The same file, with the same 18.4 GB, is in the tree's list of large files.
  const std::vector<DiskInsights::VMDisk> vmDisks = {
      {"Docker Desktop",
       "/home/demo/.docker/desktop/vms/0/data/Docker.raw",
       18'400'000'000, 64'000'000'000,
       "In Tidy, “Docker leftovers” prunes unused images and compacts this file. Never delete it "
       "in Files."},
  };
  EXPECT_EQ(insights.vmDisks, vmDisks);
  EXPECT_TRUE(insights.backups.empty());  // nor device backups
  // Separates "there are no backups" from "the backups could not be read", which an empty list
  // alone would not show.
  EXPECT_TRUE(insights.backupsReadable);
  EXPECT_EQ(insights.swapUsed, 3'100'000'000);
  EXPECT_EQ(insights.sleepImage, 0);
  // No value at all, as distinct from the sleep image above, which is a known zero.
  EXPECT_EQ(insights.messagesAttachments, std::nullopt);
  // The health report shows the same swap.
  EXPECT_EQ(insights.swapUsed, DemoData::health().swapUsed);
}

TEST(DemoSpace, DuplicateGroups) {
  const Date now = DemoData::now();
  // The copies in each group run from oldest to newest: 40 and 12 days for the video, then 200, 18
  // and 9 days for the PDF. The group's size is given once, not for each copy.
  const std::vector<DuplicateGroup> expected = {
      {"demo1",
       2'400'000'000,
       {{"/home/demo/Videos/Trip 2026 export.mov", now - seconds(3'456'000), false},
        {"/home/demo/Desktop/Trip 2026 export.mov", now - seconds(1'036'800), false}}},
      {"demo2",
       310'000'000,
       {{"/home/demo/Documents/Portfolio.pdf", now - seconds(17'280'000), false},
        {"/home/demo/Downloads/Portfolio (1).pdf", now - seconds(1'555'200), false},
        {"/home/demo/Desktop/Portfolio final.pdf", now - seconds(777'600), false}}},
  };
  EXPECT_EQ(DemoData::duplicates(), expected);
}

TEST(DemoSpace, CleanReportsNewestFirst) {
  const Date now = DemoData::now();
  const std::vector<CleanReport> reports = DemoData::cleanupReports();
  // Fatal, since the loop below indexes the reports by the rows of the table.
  ASSERT_EQ(reports.size(), 2u);
  struct Row {
    std::int64_t age;
    std::vector<std::tuple<std::string, std::int64_t, int, int>> lines;
    std::int64_t estimated, verified, movedToTrash;
    double duration;
  };
  // The reports are 6 and 27 days old. Each estimate is the sum of its lines, such as 9.8 + 1.3 =
  // 11.1 GB. The first report verified 10.7 GB of that. The second moved its whole 4.1 GB to the
  // Trash and so has 0 verified.
  const std::vector<Row> rows = {
      {518'400,
       {{"Editor caches", 9'800'000'000, 4, 0}, {"npm cache", 1'300'000'000, 1, 0}},
       11'100'000'000,
       10'700'000'000,
       0,
       6.2},
      {2'332'800, {{"Old installers", 4'100'000'000, 3, 0}}, 4'100'000'000, 0, 4'100'000'000, 1.4},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CleanReport& report = reports[i];
    EXPECT_EQ(report.date, now - seconds(rows[i].age));
    // Copies the lines into tuples in the column order of the table, so that one comparison covers
    // their number, order and fields.
    std::vector<std::tuple<std::string, std::int64_t, int, int>> lines;
    for (const CleanReport::Line& line : report.lines) {
      lines.emplace_back(line.title, line.estimated, line.items, line.failed);
    }
    EXPECT_EQ(lines, rows[i].lines);
    EXPECT_EQ(report.estimated, rows[i].estimated);
    EXPECT_EQ(report.verified, rows[i].verified);
    EXPECT_EQ(report.movedToTrash, rows[i].movedToTrash);
    EXPECT_EQ(report.duration, rows[i].duration);
    EXPECT_TRUE(report.failures.empty());
    EXPECT_TRUE(report.refused.empty());
    EXPECT_FALSE(report.snapshotsPresent);
  }
}

TEST(DemoSpace, TrashRecordsWithFreshIds) {
  const Date now = DemoData::now();
  const std::vector<TrashLog::Record> records = DemoData::trashEntries();
  const std::vector<TrashLog::Record> expected = {
      {"", "/home/demo/Downloads/Figma-0.11.4.AppImage",
       "/home/demo/.local/share/Trash/files/Figma-0.11.4.AppImage", "Figma-0.11.4.AppImage",
       405'000'000, now - seconds(172'800), std::nullopt, std::nullopt},
      {"", "/home/demo/Desktop/Portfolio (1).pdf",
       "/home/demo/.local/share/Trash/files/Portfolio (1).pdf",
       "Portfolio (1).pdf", 310'000'000, now - seconds(25'920), std::nullopt, std::nullopt},
  };
  ASSERT_EQ(records.size(), expected.size());
  // Accepts a version 4 UUID in upper case: the third group starts with 4 and the fourth with 8,
  // 9, A or B.
  const std::regex uuid("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_TRUE(std::regex_match(records[i].id, uuid)) << records[i].id;
    TrashLog::Record withoutId = records[i];
    // The ids cannot be known in advance, so the table leaves them empty. Once its form is
    // checked, the id is cleared in a copy, and the remaining fields can be compared as a whole.
    withoutId.id.clear();
    EXPECT_EQ(withoutId, expected[i]);
  }
  // Uses the untouched records, whose ids are still set. Two entries from one call must not share
  // an id.
  EXPECT_NE(records[0].id, records[1].id);
}

}  // namespace
}  // namespace quillbay
