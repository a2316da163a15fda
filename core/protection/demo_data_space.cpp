// The demo's space side: the measured home folder, its growth, the disk ledger, the hidden
// space, duplicates, past cleans and restorable Trash items. The sizes agree with each
// other and with DemoData::volume(): the ledger's "Your files" is the tree's root.
#include <algorithm>
#include <string>
#include <utility>

#include "core/platform/uuid.h"
#include "core/protection/demo_data.h"
#include "core/protection/demo_data_values.h"

namespace quillbay::DemoData {

using detail::ago;
using detail::kDay;
using detail::homePath;

namespace {

// Held in 64 bits so that products such as 412 * kGB do not overflow.
constexpr std::int64_t kGB = 1'000'000'000;

// A folder of the tree from its path below the demo home and its size in gigabytes; the
// children come out largest first, equal sizes in the given order.
SpaceNode folder(std::string_view relative, std::int64_t gigabytes,
                 std::vector<SpaceNode> children = {}) {
  // Has to run before the children are moved into the node. It lets homeTree() list folders in any
  // order: .cache with 19 is written after Downloads with 14 but comes out ahead of it.
  std::stable_sort(children.begin(), children.end(),
                   [](const SpaceNode& a, const SpaceNode& b) { return a.bytes > b.bytes; });
  // The size is taken as given and never checked against the children. An empty relative path
  // yields the home folder itself, which is how the root is made.
  return SpaceNode{homePath(relative), gigabytes * kGB, std::move(children)};
}

// The sizes are kept consistent by hand: the nine top folders add up to 412, and .local is 123 + 9
// = 132. Pictures is 48 with a single child of 44, so 4 GB lie outside that child. After changing
// a size, adjust every folder above it, and the ledger if the root changes.
SpaceNode homeTree() {
  return folder("", 412,
                {
                    folder(".local", 132,
                           {
                               folder(".local/share", 123,
                                      {
                                          folder(".local/share/Steam", 51),
                                          folder(".local/share/containers", 38),
                                          folder(".local/share/flatpak", 22),
                                          folder(".local/share/gnome-boxes", 12),
                                      }),
                               folder(".local/state", 9),
                           }),
                    folder("Projects", 96,
                           {
                               folder("Projects/Orchard", 41),
                               folder("Projects/Lumen", 28),
                               folder("Projects/Atlas", 17),
                               folder("Projects/sketches", 10),
                           }),
                    folder("Videos", 64,
                           {
                               folder("Videos/Kdenlive", 51),
                               folder("Videos/Screen recordings", 13),
                           }),
                    folder("Pictures", 48, {folder("Pictures/Photos", 44)}),
                    folder("Documents", 22),
                    folder("Downloads", 14),
                    folder(".cache", 19),
                    folder("Music", 6),
                    folder("Desktop", 11),
                });
}

// Visits the folder first and then its children, recording every folder at every depth under its
// full path. A path that occurred twice would keep the size seen last.
void collectSizes(const SpaceNode& node, std::map<std::string, std::int64_t>& sizes) {
  sizes[node.path] = node.bytes;
  for (const SpaceNode& child : node.children) collectSizes(child, sizes);
}

}  // namespace

DeepScanResult spaceTree() {
  DeepScanResult result;
  result.root = homeTree();
  // The disk image has the same path and size, 18.4 GB, as the virtual disk in insights(), and the
  // installer is the one among the cleanup findings.
  result.largeFiles = {
      {homePath("Videos/Kdenlive/Trip 2026/render.mov"), 18'000'000'000, ago(40 * kDay), false},
      {homePath("Downloads/davinci-resolve_20.1_amd64.deb"), 3'020'000'000, ago(95 * kDay), false},
      {homePath(".docker/desktop/vms/0/data/Docker.raw"), 18'400'000'000, ago(17'280), true},
  };
  result.snapshot.date = ago(7 * kDay);
  result.snapshot.root = std::string(home);
  result.snapshot.volume = volume();
  // Needs the root set above. The snapshot therefore holds the same sizes as the tree itself,
  // although it is dated a week earlier.
  collectSizes(result.root, result.snapshot.sizes);
  result.unreadableFolders = 0;
  result.files = 2'184'331;
  result.duration = 11.4;
  return result;
}

// Each entry gives the earlier size and then the later one. The later sizes, 38, 41 and 19, equal
// those in homeTree(), and the entries run from the largest growth to the smallest: 7, 4 and 3 GB.
std::vector<GrowthEntry> growthEntries() {
  return {
      {homePath(".local/share/containers"), 31 * kGB, 38 * kGB},
      {homePath("Projects/Orchard"), 37 * kGB, 41 * kGB},
      {homePath(".cache"), 16 * kGB, 19 * kGB},
  };
}

DiskLedger ledger() {
  // Swap as the whole-disk page's memory row reads it (insights' swapUsed).
  const DiskLedger::APFSReading reading{544'900'000'000, 3'100'000'000, 0};
  // The 412 GB must equal the root of homeTree(). The used space to be divided up is
  // 994'662'584'320 − 420'660'000'000 = 574'002'584'320 bytes.
  return DiskLedger(volume(), reading, 412'000'000'000, 61'000'000'000, 38'000'000'000);
}

DiskInsights insights() {
  DiskInsights value;
  value.systemVolume = 16'600'000'000;
  value.bootAndUpdates = 9'800'000'000;
  // Linux keeps no local snapshots, and neither does the demo.
  value.vmDisks = {{"Docker Desktop", homePath(".docker/desktop/vms/0/data/Docker.raw"),
                    18'400'000'000, 64'000'000'000,
                    "In Tidy, “Docker leftovers” prunes unused images and compacts this file. "
                    "Never delete it in Files."}};
  value.backupsReadable = true;
  // Equal to the swap in the reading passed to ledger() and in health().
  value.swapUsed = 3'100'000'000;
  // No device backups, sleep image or Messages attachments: Linux has none of them.
  return value;
}

// Within each group the files run from the oldest to the newest, 200, 18 and 9 days for the second
// one. The group keys only have to differ from each other.
std::vector<DuplicateGroup> duplicates() {
  return {
      {"demo1",
       2'400'000'000,
       {
           {homePath("Videos/Trip 2026 export.mov"), ago(40 * kDay), false},
           {homePath("Desktop/Trip 2026 export.mov"), ago(12 * kDay), false},
       }},
      {"demo2",
       310'000'000,
       {
           {homePath("Documents/Portfolio.pdf"), ago(200 * kDay), false},
           {homePath("Downloads/Portfolio (1).pdf"), ago(18 * kDay), false},
           {homePath("Desktop/Portfolio final.pdf"), ago(9 * kDay), false},
       }},
  };
}

std::vector<CleanReport> cleanupReports() {
  CleanReport recent;
  recent.date = ago(6 * kDay);
  recent.lines = {{"Editor caches", 9'800'000'000, 4, 0}, {"npm cache", 1'300'000'000, 1, 0}};
  // The sum of the two lines above, 9.8 + 1.3 GB. The verified figure is set a little lower, so
  // the demo shows an estimate and a result that differ.
  recent.estimated = 11'100'000'000;
  recent.verified = 10'700'000'000;
  recent.movedToTrash = 0;
  recent.duration = 6.2;

  CleanReport older;
  older.date = ago(27 * kDay);
  older.lines = {{"Old installers", 4'100'000'000, 3, 0}};
  older.estimated = 4'100'000'000;
  // Nothing is counted as freed here, because the whole 4.1 GB went to the Trash, where files
  // still take up disk space.
  older.verified = 0;
  older.movedToTrash = 4'100'000'000;
  older.duration = 1.4;

  return {recent, older};
}

// The helper derives both paths from one name, so the original and the trashed file cannot drift
// apart.
std::vector<TrashLog::Record> trashEntries() {
  auto record = [](std::string name, std::string_view folder, std::int64_t bytes,
                   std::int64_t age) {
    TrashLog::Record entry;
    entry.id = platform::newUuid();
    entry.original = homePath(std::string(folder) + "/" + name);
    // Only the file name is kept in the Trash, not its folder, so two entries with the same name
    // would get the same path here.
    entry.inTrash = homePath(".local/share/Trash/files/" + name);
    entry.label = name;
    entry.bytes = bytes;
    entry.date = ago(age);
    return entry;
  };
  std::vector<TrashLog::Record> entries;
  entries.push_back(record("Figma-0.11.4.AppImage", "Downloads", 405'000'000, 2 * kDay));
  // 25'920 seconds is 7 hours 12 minutes, so this newer item comes after the one that is two days
  // old.
  entries.push_back(record("Portfolio (1).pdf", "Desktop", 310'000'000, 25'920));
  return entries;
}

}  // namespace quillbay::DemoData
