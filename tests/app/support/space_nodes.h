// A folder of the space tree for the space page's tests: its path, its size and its
// children. Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/disk/deep_scan_types.h"

namespace quillbay::test {

inline SpaceNode folder(std::string path, std::int64_t bytes,
                        std::vector<SpaceNode> children = {}) {
  return {std::move(path), bytes, std::move(children)};
}

}  // namespace quillbay::test
