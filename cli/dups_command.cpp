// `dups`: the duplicate files in the personal folders, the twelve groups that free the most
// first, and a summary over all groups. Always ends with 0.
#include <fmt/format.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/output.h"
#include "core/disk/duplicate_finder.h"
#include "core/platform/paths.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay::cli {

namespace {

// 1 MiB in bytes (1024 × 1024), handed to the finder as its size limit.
constexpr std::int64_t kSmallestDuplicate = 1'048'576;
constexpr std::size_t kDuplicateGroupsShown = 12;

}  // namespace

// Times the whole run, lets DuplicateFinder do the search over its default roots, and prints the
// groups in the order they come back; nothing is sorted here, so the listing depends on the
// finder's order.
int dupsCommand(const Invocation&) {
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::string> roots =
      DuplicateFinder::defaultRoots(platform::homeFolder().string());
  const std::vector<DuplicateGroup> groups =
      DuplicateFinder::find(roots, kSmallestDuplicate, {}, [] { return false; });

  std::int64_t reclaimable = 0;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const DuplicateGroup& group = groups[i];
    reclaimable += group.reclaimable();
    // Skips only the printing. Leaving the loop here would drop the later groups from the total:
    // with 15 groups, indexes 0 to 11 are printed and 12 to 14 only add their bytes.
    if (i >= kDuplicateGroupsShown) continue;
    printLine(fmt::format("{}  ×{}  {}", rightAligned(ByteFormat::string(group.reclaimable()), 10),
                          group.files.size(), group.displayName()));
  }
  // The steady clock is unaffected by changes to the system time, so the difference cannot be
  // negative.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printLine("");
  printLine(fmt::format("{} groups, {} reclaimable, {:.1f} s", groups.size(),
                        ByteFormat::string(reclaimable), seconds));
  return 0;
}

}  // namespace quillbay::cli
