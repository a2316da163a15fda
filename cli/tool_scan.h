// How the tool's subcommands scan: the user's home folder at the current time, every
// other input of the scan context at its default, and a scan that is never stopped.
// Main thread only (a scan runs its own workers and waits for them).
#pragma once

#include <vector>

#include "core/scan/scan_context.h"
#include "core/vocabulary/recipe.h"

namespace quillbay::cli {

// The tool's scan context: Providers::scanContext() at the current time.
ScanContext toolScanContext();

// The findings of a whole scan of `recipes` with the tool's context, in recipe order.
std::vector<Finding> scanRecipes(const std::vector<Recipe>& recipes);

}  // namespace quillbay::cli
