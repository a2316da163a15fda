// `deep [root] [--save] [--full]`: measures a folder tree (the home folder by default) and
// prints its largest folders and files, then what grew or shrank since the newest stored
// size snapshot; "--save" stores the new snapshot.
#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/output.h"
#include "core/disk/deep_scanner.h"
#include "core/disk/growth.h"
#include "core/disk/history_store.h"
#include "core/platform/paths.h"
#include "core/platform/volume_status.h"
#include "core/scan/item_labels.h"

namespace quillbay::cli {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFoldersShown = 12;
constexpr std::size_t kSubfoldersShown = 3;
constexpr std::size_t kLargeFilesShown = 10;
constexpr std::int64_t kGrowthThreshold = 536'870'912;
constexpr std::size_t kGrowthLimit = 12;
constexpr std::size_t kShrinkShown = 5;

// "2025-03-01 09:30:00 +0000": the date's usual text form, in UTC.
std::string sinceText(Date date) {
  std::string text = toIso8601(date);  // "2025-03-01T09:30:00Z"
  text[10] = ' ';
  text.pop_back();
  return text + " +0000";
}

void printTree(const SpaceNode& root) {
  sizeColumn(root.bytes, root.path);
  const std::size_t folders = std::min(root.children.size(), kFoldersShown);
  for (std::size_t i = 0; i < folders; ++i) {
    const SpaceNode& folder = root.children[i];
    sizeColumn(folder.bytes, "  " + folder.name());
    const std::size_t inner = std::min(folder.children.size(), kSubfoldersShown);
    for (std::size_t j = 0; j < inner; ++j)
      sizeColumn(folder.children[j].bytes, "      " + folder.children[j].name());
  }
}

void printLargeFiles(const std::vector<LargeFile>& files, const std::string& home) {
  printLine("");
  printLine("Largest files:");
  const std::size_t shown = std::min(files.size(), kLargeFilesShown);
  for (std::size_t i = 0; i < shown; ++i) {
    const LargeFile& file = files[i];
    sizeColumn(file.bytes, (file.isAppManaged ? "[app] " : "") + tildePath(file.path, home));
  }
}

void printGrowth(const SizeSnapshot& previous, const SizeSnapshot& now, const std::string& home) {
  const GrowthLists lists = Growth::compare(previous, now, kGrowthThreshold, kGrowthLimit);
  printLine("");
  printLine("Since " + sinceText(previous.date) + ":");
  for (const GrowthEntry& entry : lists.grew)
    sizeColumn(entry.delta(), tildePath(entry.path, home));
  const std::size_t shrunk = std::min(lists.shrank.size(), kShrinkShown);
  for (std::size_t i = 0; i < shrunk; ++i)
    sizeColumn(lists.shrank[i].delta(), tildePath(lists.shrank[i].path, home));
}

}  // namespace

int deepCommand(const Invocation& invocation) {
  const std::string home = platform::homeFolder().string();
  const std::string root = firstPositional(invocation.afterSubcommand()).value_or(home);
  const std::optional<VolumeStatus> volume = VolumeStatus::read(home);

  const DeepScanResult result = DeepScanner::scan(
      root, DeepScanner::Options{}, volume, !invocation.hasFlag("--full"),
      [](std::int64_t files, std::int64_t, const std::string& text) { progressLine(files, text); },
      [] { return false; });

  printLine("");
  printLine(fmt::format("{} files in {:.1f} s, unreadable folders: {}, reused units: {}",
                        result.files, result.duration, result.unreadableFolders,
                        DeepScanner::lastReusedUnits()));
  printTree(result.root);
  printLargeFiles(result.largeFiles, home);

  // The stored snapshot is read before this run's is saved: growth is always since the last.
  HistoryStore store;
  // A relative root stored by an older version names other folders from every other place.
  std::optional<SizeSnapshot> previous = store.latestSnapshot();
  if (previous && fs::path(previous->root).is_absolute())
    printGrowth(*previous, result.snapshot, home);

  if (!invocation.hasFlag("--save")) return 0;
  // A missing root measures as empty; stored, that would read as everything gone.
  std::error_code missing;
  if (!fs::is_directory(root, missing)) {
    printLine("Couldn't save the snapshot: no folder at " + root);
    return 1;
  }
  std::string error;
  if (!store.save(result.snapshot, &error)) {
    printLine("Couldn't save the snapshot: " + error);
    return 1;
  }
  printLine("snapshot saved");
  return 0;
}

}  // namespace quillbay::cli
