/*
 * Builds plain value objects for scan tests. The three recipe makers each wrap their arguments in
 * a different source and pass it to one shared builder, so id, title, symbol and guards are filled
 * the same way. A context starts with the built-in provider lookup, and a test can assign it the
 * result of fakeProviders instead. The item helpers convert between paths and finding items in
 * both directions.
 */
#include "tests/support/recipe_fixtures.h"

#include <chrono>
#include <utility>

#include "core/providers/providers.h"

namespace quillbay::test {

namespace {

Recipe baseRecipe(std::string id, RecipeSource source, std::vector<RunningGuard> guards) {
  Recipe recipe;
  // The title is built before id is moved into the recipe, since a moved-from string has no
  // dependable content.
  recipe.title = "Title of " + id;
  recipe.id = std::move(id);
  recipe.symbol = "folder";
  recipe.source = std::move(source);
  recipe.guards = std::move(guards);
  return recipe;
}

}  // namespace

Recipe contentsRecipe(std::string id, std::vector<std::string> folders, ContentOptions options,
                      std::vector<RunningGuard> guards) {
  return baseRecipe(std::move(id), source::Contents{std::move(folders), std::move(options)},
                    std::move(guards));
}

Recipe globsRecipe(std::string id, std::vector<std::string> patterns, ContentOptions options,
                   std::vector<RunningGuard> guards) {
  return baseRecipe(std::move(id), source::Globs{std::move(patterns), std::move(options)},
                    std::move(guards));
}

Recipe providerRecipe(std::string id, ProviderID provider, std::vector<RunningGuard> guards) {
  return baseRecipe(std::move(id), source::Provider{provider}, std::move(guards));
}

ScanContext fixtureContext(const std::filesystem::path& home,
                           std::set<std::string> runningBundleIDs) {
  ScanContext context;
  context.home = home.string();
  // The folder is a sibling of home: "/t/home" gives "/t/X". Nothing is created here.
  context.perUserX = (home.parent_path() / "X").string();
  context.runningBundleIDs = std::move(runningBundleIDs);
  context.now = std::chrono::system_clock::now();
  context.fullDiskAccess = true;
  context.inUse = [] { return InUseSnapshot::empty(); };
  context.providers = Providers::lookup();
  return context;
}

ProviderLookup fakeProviders(ProviderMakers makers) {
  return [makers = std::move(makers)](ProviderID id) -> std::unique_ptr<CleanupProvider> {
    // The maker runs on each lookup, so repeated lookups call it again. Its result is returned as
    // it is, even null, without falling back to the built-in provider.
    if (const auto found = makers.find(id); found != makers.end()) return found->second();
    return Providers::provider(id);
  };
}

std::vector<std::string> itemPaths(const Finding& finding) {
  std::vector<std::string> paths;
  for (const FindingItem& item : finding.items) {
    // Skipped items leave no gap, so an index into the result may differ from the index in
    // finding.items.
    if (item.url) paths.push_back(*item.url);
  }
  return paths;
}

FindingItem itemAt(std::optional<std::string> path, std::optional<std::string> token) {
  FindingItem item;
  item.label = "item";
  if (path) item.url = std::filesystem::path(*path);
  item.token = std::move(token);
  return item;
}

}  // namespace quillbay::test
