// Test helpers that build recipes and scan contexts without the catalogue: a recipe from
// folders, patterns or a provider with a made-up id and title, and a context for a
// temporary home whose running applications and in-use test are fixed by the test, and a
// provider lookup in which a test puts providers of its own.
// Plain functions over values; thread-safe.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/scan/scan_context.h"
#include "core/vocabulary/cleanup_provider.h"
#include "core/vocabulary/recipe.h"

namespace quillbay::test {

// A recipe titled "Title of <id>" listing the entries of `folders`.
Recipe contentsRecipe(std::string id, std::vector<std::string> folders, ContentOptions options = {},
                      std::vector<RunningGuard> guards = {});
// A recipe titled "Title of <id>" taking the paths `patterns` match.
Recipe globsRecipe(std::string id, std::vector<std::string> patterns, ContentOptions options = {},
                   std::vector<RunningGuard> guards = {});
// A recipe titled "Title of <id>" served by the provider `provider`.
Recipe providerRecipe(std::string id, ProviderID provider, std::vector<RunningGuard> guards = {});

// A context for `home` at the current time with Full Disk Access, the given running
// applications, perUserX "<home>/../X", an in-use test that finds nothing in use and the
// built-in providers.
ScanContext fixtureContext(const std::filesystem::path& home,
                           std::set<std::string> runningBundleIDs = {});

using ProviderMakers = std::map<ProviderID, std::function<std::unique_ptr<CleanupProvider>()>>;

// A provider lookup that answers the ids of `makers` with what they make and every other id
// with the built-in provider.
ProviderLookup fakeProviders(ProviderMakers makers);

// The paths of a finding's items, in the finding's order (items without url are skipped).
std::vector<std::string> itemPaths(const Finding& finding);

// An item labelled "item" at `path` (none: an item without a location) with `token`.
FindingItem itemAt(std::optional<std::string> path, std::optional<std::string> token = {});

}  // namespace quillbay::test
