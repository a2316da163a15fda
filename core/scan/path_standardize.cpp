/*
 * Brings path strings into forms that can be compared. Both functions expand a leading tilde
 * first; standardizePath then works on the text alone, while resolvingSymlinksInPath looks up the
 * longest leading part the disk can resolve and standardizes what follows. Components are views
 * into the local expanded string, which must outlive them.
 */
#include "core/scan/path_standardize.h"

#include <stdlib.h>

#include <memory>
#include <vector>

#include "core/platform/paths.h"
#include "core/platform/text.h"

namespace quillbay {

namespace {

// parts[from, to) joined with "/", after a leading "/" when `absolute`.
std::string join(const std::vector<std::string_view>& parts, size_t from, size_t to,
                 bool absolute) {
  std::string out = absolute ? "/" : "";
  for (size_t i = from; i < to; ++i) {
    if (i > from) out += '/';
    out += parts[i];
  }
  return out;
}

}  // namespace

std::string standardizePath(std::string_view path) {
  if (path.empty()) return std::string();
  const std::string expanded = platform::expandTilde(path);
  const bool absolute = expanded.front() == '/';
  std::vector<std::string_view> kept;
  for (std::string_view part : platform::splitDroppingEmpty(expanded, '/')) {
    if (part == ".") continue;
    // "/a/../../x" becomes "/../x": the first ".." removes "a", the second finds nothing and is
    // kept. A kept ".." is never removed by a later one, or "/../../x" would lose its sign of
    // escaping.
    if (part == ".." && absolute && !kept.empty() && kept.back() != "..") {
      kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }
  if (!absolute && kept.empty()) return ".";
  return join(kept, 0, kept.size(), absolute);
}

std::string resolvingSymlinksInPath(std::string_view path) {
  const std::string expanded = platform::expandTilde(path);
  if (expanded.empty() || expanded.front() != '/') return standardizePath(expanded);
  // System calls end a path at the first NUL, so a lookup would resolve a shorter path than the
  // one given.
  if (expanded.find('\0') != std::string::npos) return standardizePath(expanded);

  const std::vector<std::string_view> parts = platform::splitDroppingEmpty(expanded, '/');
  // Back off one component at a time until the leading part exists; "/" always does.
  for (size_t n = parts.size(); n > 0; --n) {
    const std::optional<std::string> real = platform::resolvedPath(join(parts, 0, n, true));
    if (!real) continue;
    if (n == parts.size()) return *real;
    // With "/a/link" leading to "/b" and "x" missing, "/a/link/x/y" resolves at n == 2 and gives
    // "/b/x/y".
    return standardizePath(*real + "/" + join(parts, n, parts.size(), false));
  }
  return standardizePath(expanded);
}

}  // namespace quillbay
