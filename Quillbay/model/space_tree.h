// The measured home tree after the disk changed under it: a clean removed some paths, a put
// back returned one. Every folder on the way changes by what left or came back, so the space
// map, its "clearable" chips and the whole-disk ledger stay one state with the disk until
// the next measurement. Pure functions over values; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/disk/deep_scan_types.h"

namespace quillbay {

// A path that left the disk or came back, with the bytes the scan measured for it.
struct TreeChange {
  std::string path;
  std::int64_t bytes = 0;
};

// Takes the removed paths out of `deep`: the folders on each one's way shrink by its size
// in the tree (its node's when the tree has one, else its own bytes; never below 0), its
// node and the large files in it leave. A path inside another removed one counts once, with
// the outer one; a path outside the tree changes nothing.
void removeFromTree(DeepScanResult& deep, const std::vector<TreeChange>& removed);

// Puts a returned path back: every folder of the tree on its way grows by its bytes. Its
// own node comes back with the next measurement.
void returnToTree(DeepScanResult& deep, const TreeChange& returned);

}  // namespace quillbay
