// The value types in which the system speaks about cleanup: a Recipe (one rule of the
// built-in catalogue), where it finds its items (RecipeSource), what blocks it
// (RunningGuard), and a scan's result for it (Finding of FindingItems). All are plain
// values with no shared state: copy them freely and hand them between threads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/platform/anchored_path.h"
#include "core/platform/dates.h"

namespace quillbay {

// Enumerations. The raw string of each enumerator is exactly its name ("delete" for
// RemovalMethod::delete_). parse* is case-sensitive and gives nothing on unknown text.

// Declaration order is the sort order: safe < review.
enum class Safety { safe, review };
std::string_view toString(Safety value);
std::optional<Safety> parseSafety(std::string_view text);

enum class RecipeCategory { ai, developer, apps, files };
std::string_view toString(RecipeCategory value);
std::optional<RecipeCategory> parseRecipeCategory(std::string_view text);
// Display name of the category, e.g. "AI & agents".
std::string_view title(RecipeCategory value);
// System symbol name of the category's icon, e.g. "sparkles".
std::string_view symbol(RecipeCategory value);
// The four categories in declaration order (the catalogue's order).
inline constexpr std::array<RecipeCategory, 4> allRecipeCategories() {
  return {RecipeCategory::ai, RecipeCategory::developer, RecipeCategory::apps,
          RecipeCategory::files};
}

// delete_ removes outright; trash moves to the Trash through the trash log.
enum class RemovalMethod { delete_, trash };
std::string_view toString(RemovalMethod value);
std::optional<RemovalMethod> parseRemovalMethod(std::string_view text);

// Names the cleanup provider behind a provider recipe. Exactly these twelve.
enum class ProviderID {
  docker,
  dockerImages,
  podman,
  unavailableSimulators,
  simulatorData,
  conda,
  homebrew,
  pnpm,
  orphanAgentSessions,
  orphanAppData,
  localModels,
  worktrees,
};
std::string_view toString(ProviderID value);
std::optional<ProviderID> parseProviderID(std::string_view text);
// All twelve providers in declaration order.
const std::vector<ProviderID>& allProviderIDs();

// Blocks a recipe while an application (by bundle identifier) or a process (by exact
// name) runs; displayName is what messages call it.
struct RunningGuard {
  enum class Kind { bundleID, process };

  Kind kind = Kind::bundleID;
  std::string value;
  std::string displayName;

  static RunningGuard forBundleID(std::string bundleID, std::string displayName);
  static RunningGuard forProcess(std::string processName, std::string displayName);

  bool operator==(const RunningGuard&) const = default;
};
std::string_view toString(RunningGuard::Kind value);
std::optional<RunningGuard::Kind> parseRunningGuardKind(std::string_view text);

// JSON: {"displayName", "kind", "value"} (nlohmann sorts keys); enums as raw strings.
void to_json(nlohmann::json& out, const RunningGuard& guard);
void to_json(nlohmann::json& out, RunningGuard::Kind value);
void to_json(nlohmann::json& out, Safety value);
void to_json(nlohmann::json& out, RecipeCategory value);
void to_json(nlohmann::json& out, RemovalMethod value);
void to_json(nlohmann::json& out, ProviderID value);

// Filters of a folder or pattern source. Name patterns are shell-style and match an
// entry's last path component. The default value takes every candidate.
struct ContentOptions {
  // Every member has an initializer so designated initializers can name just a few.
  std::vector<std::string> keep{};              // names never taken
  std::vector<std::string> exclude{};           // names or owning bundle ids left out
  std::int64_t keepNewest = 0;                  // newest entries held back per parent folder
  std::optional<std::int64_t> olderThanDays{};  // absent: any age
  bool skipRunningApps = false;
  std::vector<std::string> only{};  // when not empty, only these names are taken
  bool skipInUse = false;

  bool operator==(const ContentOptions&) const = default;
};

// The three kinds of recipe source. Folder and pattern strings keep their placeholders
// ("~/", "{T}", "{X}", brace lists, wildcards); expansion happens at scan time.
namespace source {
// Every entry inside each listed folder is a candidate.
struct Contents {
  std::vector<std::string> folders;
  ContentOptions options;
};
// Every existing path matching one of the patterns is a candidate.
struct Globs {
  std::vector<std::string> patterns;
  ContentOptions options;
};
// A cleanup provider produces the whole finding.
struct Provider {
  ProviderID id = ProviderID::docker;
};
}  // namespace source

using RecipeSource = std::variant<source::Contents, source::Globs, source::Provider>;

// One cleanup rule. Identified by id; recipes have no equality of their own.
struct Recipe {
  std::string id;
  std::string title;
  std::string symbol;
  RecipeCategory category = RecipeCategory::ai;
  Safety safety = Safety::safe;
  std::string what;
  std::string whySafe;
  std::string cost;
  RecipeSource source;
  std::vector<RunningGuard> guards;
  RemovalMethod method = RemovalMethod::delete_;
  std::optional<std::string> caveat;
  // The removing tool decides what is really unused, so the size is only a ceiling.
  bool sizeIsUpperBound = false;

  // The options of a contents or globs source; nothing for a provider source.
  std::optional<ContentOptions> options() const;
  // The provider of a provider source; nothing for a contents or globs source.
  std::optional<ProviderID> providerID() const;
};

// One place an item without a url takes its bytes from, with its share of them.
struct ItemPlace {
  std::filesystem::path path;
  std::int64_t bytes = 0;

  bool operator==(const ItemPlace&) const = default;
};

// One removable thing: a folder, a file, or a tool's object (image, simulator, model).
// Equality compares all nine fields, so the same id with a new size is another item.
struct FindingItem {
  std::string id;
  // The item's path, kept as its text: a scan holds thousands of items, and a
  // std::filesystem::path would also keep each of its components.
  std::optional<std::string> url;
  std::string label;
  std::optional<std::string> detail;
  std::int64_t bytes = 0;
  std::optional<Date> modified;
  std::optional<std::string> token;  // the provider's own handle for the object
  // For an item without a url that gathers several folders: where its bytes lie, so the
  // claim pass can weigh them as it weighs urls. Empty for most items.
  std::vector<ItemPlace> places{};
  // The entry the scan measured at `url` (a final link not followed): a clean removes that
  // entry and leaves alone whatever was put in its place. Absent when not read.
  std::optional<platform::FileIdentity> entry{};

  // Builds an item whose id is the given one, else the url's path, else the token,
  // else the label.
  static FindingItem make(std::optional<std::string> id, std::optional<std::string> url,
                          std::string label, std::optional<std::string> detail, std::int64_t bytes,
                          std::optional<Date> modified = std::nullopt,
                          std::optional<std::string> token = std::nullopt);

  // The url as a path, for callers that join or take apart its components; empty without one.
  std::filesystem::path urlPath() const {
    return url ? std::filesystem::path(*url) : std::filesystem::path();
  }

  bool operator==(const FindingItem&) const = default;
};

// The one order of item lists: largest bytes first; equal sizes keep their arrival order.
void sortByBytesDescending(std::vector<FindingItem>& items);

// The result of one recipe in one scan, identified by the recipe's id.
struct Finding {
  Recipe recipe;
  std::vector<FindingItem> items;  // always in sortByBytesDescending order
  std::vector<RunningGuard> blockedBy;
  std::optional<std::string> skippedNote;
  std::optional<std::string> unavailableReason;
  std::vector<FindingItem> kept;  // shown, never removed, never counted

  Finding() = default;
  // Stores the fields as given, except that items are sorted by bytes (kept is not).
  Finding(Recipe recipe, std::vector<FindingItem> items, std::vector<RunningGuard> blockedBy = {},
          std::optional<std::string> skippedNote = std::nullopt,
          std::optional<std::string> unavailableReason = std::nullopt,
          std::vector<FindingItem> kept = {});

  const std::string& id() const { return recipe.id; }
  // No guard blocks it, no unavailable reason, and at least one item.
  bool isActionable() const;
  // Sum of items' bytes (kept excluded); 0 for no items.
  std::int64_t totalBytes() const;
  // False for a recipe that can find nothing on this system while it found nothing (no
  // items, nothing kept): text a person reads leaves it out, JSON output keeps it.
  bool isShownHere() const;
};

}  // namespace quillbay

template <>
struct std::hash<quillbay::RunningGuard> {
  std::size_t operator()(const quillbay::RunningGuard& guard) const noexcept;
};

template <>
struct std::hash<quillbay::FindingItem> {
  std::size_t operator()(const quillbay::FindingItem& item) const noexcept;
};
