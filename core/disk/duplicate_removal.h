// Moving the duplicate copies the user ticked to the Trash: each group with a ticked copy is
// verified again (DuplicateFinder::verifyBeforeRemoval), every copy that may go is judged by
// the safety guard, and the copies then move one at a time through the trash log, each only
// while it is still the entry that was verified. Blocking (reads whole files); safe to call
// from any thread, one call at a time per set of files.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/disk/duplicate_group.h"
#include "core/scan/safety_guard.h"

namespace quillbay::DuplicateRemoval {

struct Outcome {
  std::vector<std::string> moved;   // now in the Trash, recorded in the trash log, in order
  std::vector<std::string> failed;  // verified and allowed, but the move did not happen
  std::map<std::string, std::string> reasons;  // why each failed copy stayed, for a person
  std::vector<std::string> notes;   // the verification's messages, in group order
  std::int64_t freed = 0;  // the group size of every moved copy that frees space (freesSpace)
};

// Moves the ticked copies (`selection`, paths of DuplicateFile) of `duplicates` to the Trash.
// Groups without a ticked copy are not looked at. A copy the guard refuses is dropped without
// a note and counted nowhere; a copy replaced since its verification (another device or
// inode) fails and is never moved, as does any copy whose move throws, and any copy for which,
// just before its move, no verified copy that stays is still the same file reached with no
// link on its path (DuplicateFinder::keptCopyRemains). The trash log is
// folded once the last move is done. Never throws.
Outcome moveToTrash(const std::vector<DuplicateGroup>& duplicates,
                    const std::set<std::string>& selection, const SafetyGuard& guard);

}  // namespace quillbay::DuplicateRemoval
