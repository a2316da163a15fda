// The ticks over the duplicate copies (sets of copy paths): the bytes the ticked copies
// would free, what "Keep oldest" ticks and the tick box's toggle. Pure functions of plain
// values; any thread.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/disk/duplicate_group.h"

namespace quillbay {

// For each group, size × the ticked copies whose removal frees space (not a clone, no other
// hard link).
std::int64_t selectedDuplicateBytes(const std::vector<DuplicateGroup>& groups,
                                    const std::set<std::string>& selection);

// `selection` with every copy but the first ticked and the first (the oldest) unticked.
std::set<std::string> keepOldest(const std::vector<DuplicateFile>& files,
                                 std::set<std::string> selection);
// keepOldest over every group in order.
std::set<std::string> keepOldestOfEveryGroup(const std::vector<DuplicateGroup>& groups,
                                             std::set<std::string> selection);
// The tick box: untick a ticked copy, tick an unticked one.
std::set<std::string> toggledCopy(const std::string& path, std::set<std::string> selection);

}  // namespace quillbay
