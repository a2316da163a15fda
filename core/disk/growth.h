// Which folders grew or shrank most between two folder-size snapshots, each list cut short
// and free of folders whose change is mostly that of a folder inside them. Pure functions
// over values; thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/disk/size_snapshot.h"

namespace quillbay {

// One folder's allocated bytes in the earlier and the later snapshot (0 where absent).
struct GrowthEntry {
  std::string path;
  std::int64_t before = 0;
  std::int64_t after = 0;

  // after − before: positive for growth. Saturates at the 64-bit limits.
  std::int64_t delta() const;
  // The last component of `path`, a trailing "/" ignored.
  std::string_view name() const;

  bool operator==(const GrowthEntry&) const = default;
};

struct GrowthLists {
  std::vector<GrowthEntry> grew;    // largest growth first
  std::vector<GrowthEntry> shrank;  // largest shrinkage first
};

namespace Growth {

// Compares every folder of either snapshot except the two roots. A folder whose size changed
// by at least `minDelta` bytes is a candidate of its direction; a candidate is dropped when a
// candidate of the same direction inside it covers at least 60 % of its change. Each list is
// sorted by the size of the change and holds at most `limit` entries; equal changes come in
// no promised order. Never fails.
GrowthLists compare(const SizeSnapshot& earlier, const SizeSnapshot& later, std::int64_t minDelta,
                    std::size_t limit);

}  // namespace Growth

}  // namespace quillbay

template <>
struct std::hash<quillbay::GrowthEntry> {
  std::size_t operator()(const quillbay::GrowthEntry& entry) const noexcept;
};
