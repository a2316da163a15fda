// The three explanation texts of each built-in recipe: what its items are, why removing
// them is safe, and what the user gives up. Constant data keyed by recipe id; thread-safe.
#pragma once

#include <string_view>

namespace quillbay {

struct RecipeExplanation {
  std::string_view id;
  std::string_view what;
  std::string_view whySafe;
  std::string_view cost;
};

// The texts of the recipe with this id; nullptr for an id the catalogue doesn't have.
// The pointee is static and never changes.
const RecipeExplanation* explanationFor(std::string_view recipeId);

}  // namespace quillbay
