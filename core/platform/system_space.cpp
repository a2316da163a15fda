/*
 * Finds swap files and system folders below a given root by parsing the swap table and checking
 * which folders exist. swapFiles hands the table's text to parseSwaps and moves each path it keeps
 * below the root. Nothing is kept between calls.
 */
#include "core/platform/system_space.h"

#include <charconv>
#include <sstream>

#include "core/platform/atomic_file.h"
#include "core/platform/file_status.h"
#include "core/platform/kernel_stats.h"
#include "core/platform/text.h"
#include "core/platform/volumes.h"

namespace quillbay::platform {

namespace fs = std::filesystem;

namespace {

// The number must fill the whole text: "12kB", an empty text and a value beyond 64 bits all give
// nothing.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Kibibytes to bytes, held at the 64-bit limit.
std::int64_t kibibytes(std::int64_t count) {
  std::int64_t bytes = 0;
  if (__builtin_mul_overflow(count, 1024, &bytes)) return INT64_MAX;
  return bytes;
}

// Appending an absolute path would discard `root`, so its leading slash goes first: "/tmp/t" and
// "/swapfile" give "/tmp/t/swapfile".
fs::path below(const fs::path& root, const fs::path& path) {
  return root / path.relative_path();
}

}  // namespace

std::vector<SwapArea> parseSwaps(std::string_view text) {
  std::vector<SwapArea> areas;
  for (std::string_view line : splitDroppingEmpty(text, '\n')) {
    std::istringstream fields{std::string(line)};
    std::string path, type, size, used;
    // Splitting at blanks is right only while the path is still escaped, since the kernel writes a
    // blank inside a name as an octal escape. Unescaping therefore waits until the fields are
    // apart.
    if (!(fields >> path >> type >> size >> used)) continue;
    auto sizeKiB = wholeNumber(size), usedKiB = wholeNumber(used);
    // The header ("Filename Type Size Used Priority") has no numbers.
    if (!sizeKiB || !usedKiB) continue;
    areas.push_back({unescapeKernelField(path), type, kibibytes(*sizeKiB), kibibytes(*usedKiB)});
  }
  return areas;
}

std::vector<fs::path> swapFiles(const fs::path& root) {
  std::vector<fs::path> files;
  auto text = readFile(root / "proc/swaps", nullptr, kSmallForeignFileCap);
  if (!text) return files;
  for (const SwapArea& area : parseSwaps(*text)) {
    if (area.type == "file") files.push_back(below(root, area.path));
  }
  return files;
}

std::int64_t swapInUse(const fs::path& root) {
  return readSwapUsed(root / "proc");
}

fs::path systemTreeFolder(const fs::path& root) {
  return root / "usr";
}

fs::path systemTreeLocalFolder(const fs::path& root) {
  return root / "usr/local";
}

std::vector<fs::path> bootAndUpdateFolders(const fs::path& root) {
  std::vector<fs::path> folders;
  const auto boot = linkStatus(root / "boot");
  if (boot) folders.push_back(root / "boot");
  const auto efi = linkStatus(root / "boot/efi");
  // An equal st_dev means the same file system, where listing both would count these files twice.
  // Without a status for root/boot there is nothing to compare, so this folder stands alone.
  if (efi && (!boot || efi->st_dev != boot->st_dev)) folders.push_back(root / "boot/efi");
  if (linkStatus(root / "var/cache/apt/archives"))
    folders.push_back(root / "var/cache/apt/archives");
  return folders;
}

}  // namespace quillbay::platform
