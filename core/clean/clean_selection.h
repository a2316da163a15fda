// What to clean for one recipe: the recipe (its source and removal method decide how) and
// the items the user ticked, in the order they are to be handled. A plain value record,
// never stored; copy it freely between threads.
#pragma once

#include <vector>

#include "core/vocabulary/recipe.h"

namespace quillbay {

struct CleanSelection {
  Recipe recipe;
  std::vector<FindingItem> items;
};

}  // namespace quillbay
