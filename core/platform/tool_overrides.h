// Folders a tool moves through an environment variable (GOCACHE, CARGO_HOME, PRE_COMMIT_HOME,
// PLAYWRIGHT_BROWSERS_PATH): the patterns the recipe that finds the tool's folder looks at
// too where the variable names one. Read at each evaluation, so the catalogue itself stays
// the same on every machine. Reads the environment; thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillbay::platform {

// The patterns `recipeID` gains from the environment now, in a fixed order: for each of its
// variables that holds an absolute folder other than "/", the folder (its pattern characters
// escaped) with what the tool keeps below it. PLAYWRIGHT_BROWSERS_PATH=0 (browsers inside
// node_modules) and GOCACHE=off name no folder. Empty for any other recipe.
std::vector<std::string> overriddenPatterns(std::string_view recipeID);

}  // namespace quillbay::platform
