// The claim pass that ends every scan: a path found by several recipes stays with the first
// recipe that found it, and a folder gives up the bytes that other recipes list inside it.
// A pure function over values; thread-safe.
#pragma once

#include <vector>

#include "core/vocabulary/recipe.h"

namespace quillbay {

// Returns the same findings in the same order with only their items changed:
// - an item whose path text another item already has (an earlier finding, or an earlier item
//   of the same finding) is dropped;
// - an item's bytes lose the bytes of every item of another finding that lies strictly
//   inside it (path followed by "/"), counting dropped repeats too, never going below 0;
// - an item with a URL and 0 bytes left is dropped; items without a URL always stay;
// - the kept items are sorted by bytes, largest first.
// Items of one finding never reduce each other. Never fails; an empty list gives an empty list.
// Runs in O(n log n) over the number of items.
std::vector<Finding> claimItems(std::vector<Finding> findings);

}  // namespace quillbay
