/*
 * Compares paths piece by piece with a fixed table of drive roots and looks the drive's folder up
 * in the process's mount table. Path questions go through rootOf; volumeFolder extends the matched
 * root by the user and drive names. isOnUnmountedVolume hands that folder to isMountPoint, which
 * reads the table and lets mountPoints pick out and unescape the fifth field. File access happens
 * in isMountPoint alone.
 */
#include "core/platform/volumes.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/platform/text.h"

namespace quillbay::platform {

namespace {

// A drive root, as path pieces, and whether a user-name piece sits between it and the
// drive's own folder.
struct DriveRoot {
  std::vector<std::string_view> pieces;
  bool perUser;
};

const std::array<DriveRoot, 4>& driveRoots() {
  static const std::array<DriveRoot, 4> roots = {
      {{{"Volumes"}, false}, {{"media"}, true}, {{"run", "media"}, true}, {{"mnt"}, false}}};
  return roots;
}

// The root the path lies at or below, or null.
const DriveRoot* rootOf(const std::vector<std::string_view>& parts) {
  for (const DriveRoot& root : driveRoots()) {
    // The size test must come first: std::equal gets no end for parts and would read past a
    // shorter path. Whole pieces are compared, so "/mnt2/X" does not match "mnt".
    if (parts.size() >= root.pieces.size() &&
        std::equal(root.pieces.begin(), root.pieces.end(), parts.begin()))
      return &root;
  }
  return nullptr;
}

bool isOctal(char c) {
  return c >= '0' && c <= '7';
}

}  // namespace

std::string unescapeKernelField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) &&
        isOctal(field[i + 2]) && isOctal(field[i + 3])) {
      // For "\040" this is 0*64 + 4*8 + 0 = 32, a space. Decoded text is not looked at again, so
      // "\134040" gives "\040", not a space.
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

bool isOnRemovableVolume(std::string_view path) {
  if (!path.starts_with('/')) return false;
  return rootOf(splitDroppingEmpty(path, '/')) != nullptr;
}

std::optional<std::string> volumeFolder(std::string_view path) {
  if (!path.starts_with('/')) return std::nullopt;
  const std::vector<std::string_view> parts = splitDroppingEmpty(path, '/');
  const DriveRoot* root = rootOf(parts);
  if (root == nullptr) return std::nullopt;
  // Root pieces, the user piece if any, and the drive's name: "/run/media/ann/X/a.txt" needs 2 + 1
  // + 1 = 4 pieces and gives "/run/media/ann/X".
  const size_t count = root->pieces.size() + (root->perUser ? 1 : 0) + 1;
  if (parts.size() < count) return std::nullopt;
  std::string folder;
  for (size_t i = 0; i < count; ++i) {
    folder += '/';
    folder += parts[i];
  }
  return folder;
}

bool isOnUnmountedVolume(std::string_view path) {
  if (!isOnRemovableVolume(path)) return false;
  const std::optional<std::string> folder = volumeFolder(path);
  return !folder || !isMountPoint(*folder);
}

bool isMountPoint(std::string_view folder) {
  std::ifstream table("/proc/self/mountinfo");
  if (!table) return false;
  const std::string text((std::istreambuf_iterator<char>(table)), std::istreambuf_iterator<char>());
  const std::vector<std::string> points = mountPoints(text);
  // Compared as plain text, so a trailing slash would prevent a match; volumeFolder builds its
  // result without one.
  return std::find(points.begin(), points.end(), folder) != points.end();
}

std::vector<std::string> mountPoints(std::string_view mountinfo) {
  std::vector<std::string> points;
  std::istringstream lines{std::string(mountinfo)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string id, parent, numbers, root, point;
    if (!(fields >> id >> parent >> numbers >> root >> point)) continue;
    points.push_back(unescapeKernelField(point));
  }
  return points;
}

}  // namespace quillbay::platform
