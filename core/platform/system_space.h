// Where this machine keeps the space that a walk of the home folder does not see: the
// system's programs, boot files and downloaded updates, swap files and swap in use. Every
// reader takes the root of the file tree ("/" on a live system; tests pass a fake tree)
// and reads the kernel tables below it (proc/swaps, proc/meminfo). Measuring the folders is
// left to the caller. Plain functions; thread-safe.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay::platform {

// One line of /proc/swaps.
struct SwapArea {
  std::string path;  // as the kernel names it, escapes undone
  std::string type;  // "file" or "partition"
  std::int64_t sizeBytes = 0;
  std::int64_t usedBytes = 0;

  bool operator==(const SwapArea&) const = default;
};

// The swap areas of a /proc/swaps text in line order, its header line left out. Lines with
// fewer than four fields or sizes that are not whole numbers are passed over.
std::vector<SwapArea> parseSwaps(std::string_view text);

// The active swap files (areas of type "file") of root/proc/swaps, as paths below root.
// Empty when the table cannot be read.
std::vector<std::filesystem::path> swapFiles(const std::filesystem::path& root);

// Swap in use from root/proc/meminfo (readSwapUsed, kernel_stats.h); 0 when it cannot be read.
std::int64_t swapInUse(const std::filesystem::path& root);

// The system tree: root/usr. Its "local" folder holds the administrator's own installs,
// which count as shared folders, not as the system.
std::filesystem::path systemTreeFolder(const std::filesystem::path& root);
std::filesystem::path systemTreeLocalFolder(const std::filesystem::path& root);

// Boot files and downloaded updates, each to be measured on its own file system: root/boot,
// root/boot/efi only when it lies on another file system than root/boot (otherwise the walk
// of root/boot already holds it), and root/var/cache/apt/archives. Folders that do not
// exist are left out.
std::vector<std::filesystem::path> bootAndUpdateFolders(const std::filesystem::path& root);

}  // namespace quillbay::platform
