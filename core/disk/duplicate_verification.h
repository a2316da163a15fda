// The last look before duplicate copies go to the Trash: between a search and the user's
// choice files can change, move or vanish, so the chosen copies of a group are checked again
// against the disk, and only while at least one copy that stays is still intact. Reads files,
// never changes anything. Stateless; thread-safe.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/disk/duplicate_finder.h"
#include "core/disk/duplicate_group.h"
#include "core/platform/anchored_path.h"

namespace quillbay::DuplicateFinder {

struct Verification {
  // The chosen copies that may be removed now, in the order of the group's files, each
  // with the device and inode it had when it was checked (a move must meet that same entry).
  std::vector<std::string> paths;
  std::vector<platform::FileIdentity> identities;
  // The copies that stay and count, with the device and inode each had when checked.
  std::vector<std::string> keptPaths;
  std::vector<platform::FileIdentity> keptIdentities;
  // For the user when something was left alone; nothing when all went as chosen.
  std::optional<std::string> message;
};

// Checks the copies of `group` that `removing` holds (paths of other groups are ignored). A
// copy is unchanged when its own status (no link followed) is a regular file of the group's
// size whose whole content still hashes to the group's id; its date does not matter. A copy
// that stays counts only when it is unchanged, no symbolic link stands anywhere on its path,
// and it is another file (device and inode) than every chosen copy: a kept copy reached
// through a link, or a hard link of a chosen one, would go with it. When no
// copy is chosen: nothing and no message. When no copy that stays is unchanged (also when
// every copy is chosen): nothing, with "No unchanged copy of “<name>” would remain — scan
// again to review it.". Otherwise the unchanged chosen copies; k ≥ 1 changed ones add
// "<k> copy|copies of “<name>” changed since the scan and was|were left alone.". The name is
// the group's displayName(). isCancelled goes to every hash: a stop counts as a change.
Verification verifyBeforeRemoval(const DuplicateGroup& group, const std::set<std::string>& removing,
                                 const IsCancelled& isCancelled);

// Whether a copy that stays (of `verified`) is still the entry it was when checked, reached
// with no symbolic link on its path, and another file than `moving`: asked again just before
// each move, as a folder on a kept copy's path may have been swapped for a link meanwhile.
bool keptCopyRemains(const Verification& verified, const platform::FileIdentity& moving);

}  // namespace quillbay::DuplicateFinder
