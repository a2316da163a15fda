// The built-in, immutable list of cleanup recipes: the only source of Recipe values. Its
// order (ai, developer, apps, files) is the order of a scan's findings and decides which
// recipe keeps a path that two recipes match. Built once on first use; thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "core/vocabulary/recipe.h"

namespace quillbay::Catalog {

// All 41 recipes in catalogue order. Each keeps its own folders or patterns and is followed
// by the Linux folders of the same tools (platform/linux_locations.h); the cache sweeps
// also leave out what other recipes find in the cache folder. The list is built on the
// first call (safe from any thread) and the same list is returned afterwards; it never
// changes.
const std::vector<Recipe>& all();

// The recipe with this id; nullptr when no recipe has it (not an error: ids come from
// plans and the command line). The pointee lives as long as the process.
const Recipe* find(std::string_view id);

}  // namespace quillbay::Catalog
