// `insights`: the space a walk of the home folder cannot see, as text.
#include <fmt/format.h>

#include <chrono>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/recipe_report.h"
#include "core/disk/disk_insights.h"
#include "core/platform/linux_absent.h"
#include "core/platform/paths.h"
#include "core/platform/text.h"
#include "core/scan/item_labels.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay::cli {

// Gathers all the figures in one call and then prints them section by section; the two platform
// constants decide whether the snapshot and backup sections can appear.
int insightsCommand(const Invocation&) {
  const auto start = std::chrono::steady_clock::now();
  const std::string home = platform::homeFolder().string();
  const DiskInsights insights = DiskInsights::gather(home);

  sizeColumn(insights.systemVolume, "System");
  sizeColumn(insights.bootAndUpdates,
             std::string("boot files & update staging") +
                 (insights.hasOSUpdateSnapshot() ? " (an update is being prepared)" : ""));
  // Where the platform has local snapshots the line appears even with an empty list; elsewhere it
  // takes at least one snapshot to show it.
  if (platform::kHasLocalSnapshots || !insights.snapshots.empty()) {
    std::vector<std::string> kinds;
    // Adds one entry per snapshot without merging, so two of the same kind are named twice.
    for (const auto& snapshot : insights.snapshots) kinds.emplace_back(toString(snapshot.kind));
    printLine("snapshots: " + platform::joinedWith(kinds, ", "));
  }
  for (const auto& disk : insights.vmDisks) {
    // The size column holds the allocated bytes, and the apparent size follows in the text as the
    // limit the disk can grow to.
    sizeColumn(disk.allocated, disk.tool + " — can grow to " + ByteFormat::string(disk.apparent) +
                                   " · " + tildePath(disk.path, home));
  }
  if (platform::kHasDeviceBackups) {
    // Printed ahead of the rows, so the readable state is shown even when no backup is listed.
    printLine(fmt::format("backups readable: {}", insights.backupsReadable));
    for (const auto& backup : insights.backups) {
      // The date is optional and must be checked before it is dereferenced; without one, the row
      // ends after the device name.
      sizeColumn(backup.bytes,
                 backup.deviceName + " " + (backup.lastBackup ? dateText(*backup.lastBackup) : ""));
    }
  }
  sizeColumn(insights.swapUsed, "swap in use");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printLine(fmt::format("({:.2f} s)", seconds));
  return 0;
}

}  // namespace quillbay::cli
