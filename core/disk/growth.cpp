/*
 * Merges two size snapshots into one entry per path, splits the entries by direction and reduces
 * each direction to the folders that best explain it. compare builds and filters the entries, then
 * select drops, sorts and cuts. The directions are selected apart, so a folder that shrank never
 * explains one that grew.
 */
#include "core/disk/growth.h"

#include <algorithm>
#include <limits>
#include <map>

#include "core/platform/hash_combine.h"
#include "core/platform/path_text.h"

namespace quillbay {

namespace {

// Sizes read from a file may be anything 64 bits hold; differences and the 60 % test are
// taken in 128 bits so that no pair of values can overflow.
using Wide = __int128;

Wide change(const GrowthEntry& entry) {
  return static_cast<Wide>(entry.after) - static_cast<Wide>(entry.before);
}

Wide magnitude(const GrowthEntry& entry) {
  const Wide c = change(entry);
  return c < 0 ? -c : c;
}

using platform::isInside;

std::vector<GrowthEntry> select(std::vector<GrowthEntry> candidates, std::size_t limit) {
  std::vector<GrowthEntry> kept;
  for (const GrowthEntry& folder : candidates) {
    // A folder inside that carries most of this one's change names the cause better.
    const bool explained =
        std::any_of(candidates.begin(), candidates.end(), [&](const GrowthEntry& inner) {
          // Tested against all candidates, dropped ones included. With changes /a 100, /a/b 70 and
          // /a/b/c 50, b explains a (700 >= 600) and c explains b (500 >= 420), so only c stays.
          return isInside(inner.path, folder.path) &&
                 magnitude(inner) * 10 >= magnitude(folder) * 6;
        });
    if (!explained) kept.push_back(folder);
  }
  // Sorting must come before the cut, or the limit could drop the largest changes.
  std::stable_sort(kept.begin(), kept.end(), [](const GrowthEntry& a, const GrowthEntry& b) {
    return magnitude(a) > magnitude(b);
  });
  if (kept.size() > limit) kept.resize(limit);
  return kept;
}

}  // namespace

std::int64_t GrowthEntry::delta() const {
  const Wide c = change(*this);
  constexpr Wide top = std::numeric_limits<std::int64_t>::max();
  constexpr Wide bottom = std::numeric_limits<std::int64_t>::min();
  // Clamped while still wide, as narrowing first would wrap: from -1 to the 64-bit maximum is one
  // too many and gives the maximum.
  return static_cast<std::int64_t>(std::clamp(c, bottom, top));
}

std::string_view GrowthEntry::name() const {
  return platform::lastComponent(path);
}

namespace Growth {

GrowthLists compare(const SizeSnapshot& earlier, const SizeSnapshot& later, std::int64_t minDelta,
                    std::size_t limit) {
  std::map<std::string, GrowthEntry> folders;
  for (const auto& [path, bytes] : earlier.sizes) folders[path] = GrowthEntry{path, bytes, 0};
  for (const auto& [path, bytes] : later.sizes) {
    // A path already there keeps its earlier size and only gets its later one; a new path starts
    // from 0.
    auto [it, added] = folders.try_emplace(path, GrowthEntry{path, 0, bytes});
    if (!added) it->second.after = bytes;
  }
  // Both roots go after the merge, so a root is left out even where the other snapshot lists it as
  // an ordinary folder.
  folders.erase(earlier.root);
  folders.erase(later.root);

  std::vector<GrowthEntry> grew;
  std::vector<GrowthEntry> shrank;
  for (const auto& [path, entry] : folders) {
    // With a minDelta of 0 unchanged folders pass this test, but neither strict comparison below
    // takes them.
    if (magnitude(entry) < static_cast<Wide>(minDelta)) continue;
    if (entry.after > entry.before) grew.push_back(entry);
    if (entry.after < entry.before) shrank.push_back(entry);
  }
  return GrowthLists{select(std::move(grew), limit), select(std::move(shrank), limit)};
}

}  // namespace Growth

}  // namespace quillbay

std::size_t std::hash<quillbay::GrowthEntry>::operator()(
    const quillbay::GrowthEntry& entry) const noexcept {
  std::size_t seed = std::hash<std::string>{}(entry.path);
  for (std::int64_t part : {entry.before, entry.after})
    quillbay::platform::hashCombine(seed, std::hash<std::int64_t>{}(part));
  return seed;
}
