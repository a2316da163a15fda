// Small builders for the presenter tests: a recipe with a chosen id, category, safety and
// method, an item of a given size, and a finding of them. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/vocabulary/recipe.h"

namespace quillbay::test {

inline Recipe recipeOf(std::string id, RecipeCategory category = RecipeCategory::developer,
                       Safety safety = Safety::safe,
                       RemovalMethod method = RemovalMethod::delete_) {
  Recipe recipe;
  recipe.id = id;
  recipe.title = "Title of " + id;
  recipe.symbol = "symbol." + id;
  recipe.category = category;
  recipe.safety = safety;
  recipe.what = "What " + id + " is";
  recipe.whySafe = "Why " + id + " is safe";
  recipe.cost = "What " + id + " costs";
  recipe.source = source::Contents{{"~/" + id}, {}};
  recipe.method = method;
  return recipe;
}

inline FindingItem itemOf(std::string id, std::int64_t bytes) {
  return FindingItem::make(id, std::filesystem::path(id), "label " + id, std::nullopt, bytes);
}

// A finding whose items are "<recipe id>/0", "<recipe id>/1" … with the given sizes.
inline Finding findingOf(Recipe recipe, std::vector<std::int64_t> sizes = {},
                         std::vector<RunningGuard> blockedBy = {},
                         std::optional<std::string> unavailableReason = std::nullopt) {
  std::vector<FindingItem> items;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    items.push_back(itemOf("/" + recipe.id + "/" + std::to_string(i), sizes[i]));
  }
  return Finding(std::move(recipe), std::move(items), std::move(blockedBy), std::nullopt,
                 std::move(unavailableReason));
}

// The cleanup page's findings: an AI finding, two developer ones (the smaller first), a
// review one, an unmeasured one and one blocked by an application.
inline std::vector<Finding> cleanupPageFindings() {
  return {
      findingOf(recipeOf("small", RecipeCategory::developer), {10}),
      findingOf(recipeOf("agent", RecipeCategory::ai), {300, 5}),
      findingOf(recipeOf("big", RecipeCategory::developer), {900}),
      findingOf(recipeOf("check", RecipeCategory::files, Safety::review), {40}),
      findingOf(recipeOf("gone", RecipeCategory::apps, Safety::review), {}, {},
                "Could not read the folder"),
      findingOf(recipeOf("held", RecipeCategory::apps), {70},
                {RunningGuard::forBundleID("org.example.Editor", "Editor")}),
  };
}

}  // namespace quillbay::test
