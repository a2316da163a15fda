/*
 * Names the volume of the home folder by finding its mount in the kernel's table, then the udev
 * label link that resolves to the same device node. Without such a label the mount point's last
 * component is used, and "Home" when that is empty too. Every path read is built below `root`, so
 * a test can supply its own tree.
 */
#include "core/platform/volume_label.h"

#include <optional>
#include <system_error>
#include <vector>

#include "core/platform/atomic_file.h"
#include "core/platform/text.h"
#include "core/platform/volumes.h"

namespace quillbay::platform {

namespace fs = std::filesystem;

namespace {

struct Mount {
  std::string point;
  std::string source;
};

// True when `path` is `point` or lies below it. The character after the prefix must be a slash:
// "/home" holds "/home/ann" but not "/homework".
bool holds(std::string_view point, std::string_view path) {
  if (point == "/") return path.starts_with('/');
  return path.starts_with(point) && (path.size() == point.size() || path[point.size()] == '/');
}

// The mount of `path` from a mountinfo table: the longest mount point at or above it; of
// equal ones the last, which hides the others.
std::optional<Mount> mountOf(std::string_view table, std::string_view path) {
  std::optional<Mount> best;
  for (std::string_view line : splitDroppingEmpty(table, '\n')) {
    const std::vector<std::string_view> fields = splitDroppingEmpty(line, ' ');
    if (fields.size() < 5) continue;
    std::string point = unescapeKernelField(fields[4]);
    if (!holds(point, path) || (best && point.size() < best->point.size())) continue;
    // Optional fields end at a lone "-", followed by the type and the source.
    std::string source;
    // The number of optional fields varies, so the source is found from the "-": in "36 35 8:1 /
    // /home rw shared:1 - ext4 /dev/sda1" it is at index 7, the source at 9. Without one the
    // source stays empty and no label is looked for.
    for (size_t i = 6; i + 2 < fields.size(); ++i) {
      if (fields[i] == "-") {
        source = unescapeKernelField(fields[i + 2]);
        break;
      }
    }
    best = Mount{std::move(point), std::move(source)};
  }
  return best;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The by-label name whose link leads to the same device node as `source`.
std::optional<std::string> labelOf(const fs::path& root, const std::string& source) {
  if (!source.starts_with("/dev/")) return std::nullopt;
  std::error_code error;
  // The leading slash is dropped because appending an absolute path would replace `root`.
  // Resolving links on both sides lets a source that is itself a link match the label's target.
  const fs::path device = fs::canonical(root / source.substr(1), error);
  if (error) return std::nullopt;
  for (fs::directory_iterator it(root / "dev/disk/by-label", error), end; !error && it != end;
       it.increment(error)) {
    // Kept apart from `error`, so one dangling link is passed over without ending the loop.
    std::error_code ignored;
    if (fs::canonical(it->path(), ignored) == device && !ignored) {
      std::string label = unescapeUdevName(it->path().filename().string());
      if (!label.empty()) return label;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string unescapeUdevName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    // An escape needs all four characters; a cut-off or non-hexadecimal one is copied as it
    // stands. "A\x20B" gives 2 * 16 + 0 = 32, a space.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
        hexValue(name[i + 2]) >= 0 && hexValue(name[i + 3]) >= 0) {
      out += static_cast<char>(hexValue(name[i + 2]) * 16 + hexValue(name[i + 3]));
      i += 3;
    } else {
      out += name[i];
    }
  }
  return out;
}

std::string homeVolumeLabel(const fs::path& home, const fs::path& root) {
  const std::optional<std::string> table =
      readFile(root / "proc/self/mountinfo", nullptr, kLargeForeignFileCap);
  if (!table) return "Home";
  const std::optional<Mount> mount = mountOf(*table, home.string());
  if (!mount) return "Home";
  if (auto label = labelOf(root, mount->source)) return *label;
  std::string last = fs::path(mount->point).filename().string();
  return last.empty() ? "Home" : last;
}

}  // namespace quillbay::platform
