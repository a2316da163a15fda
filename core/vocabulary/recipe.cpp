/*
 * Turns the cleanup enums into text and back, builds items and findings, and hashes guards and
 * items. The name tables feed both the toString and the parse functions, and the JSON writers go
 * through toString, so one table row decides what is written and what is read back. Items get
 * their id in make; a finding then sorts its items by size in its constructor, and the queries on
 * it read the fields without changing them. Display titles and icon names are kept apart in
 * switches, because nothing parses them back.
 */
#include "core/vocabulary/recipe.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/platform/hash_combine.h"
#include "core/platform/linux_absent.h"
#include "core/vocabulary/name_table.h"

namespace quillbay {
namespace {

// The size given to each table has to equal its number of rows. With a larger size the spare rows
// would hold the first enumerator and an empty name, and parsing empty text would then return that
// enumerator instead of nothing.
constexpr NameTable<Safety, 2> kSafetyNames{{{Safety::safe, "safe"}, {Safety::review, "review"}}};

constexpr NameTable<RecipeCategory, 4> kCategoryNames{{
    {RecipeCategory::ai, "ai"},
    {RecipeCategory::developer, "developer"},
    {RecipeCategory::apps, "apps"},
    {RecipeCategory::files, "files"},
}};

constexpr NameTable<RemovalMethod, 2> kMethodNames{
    {{RemovalMethod::delete_, "delete"}, {RemovalMethod::trash, "trash"}}};

constexpr NameTable<RunningGuard::Kind, 2> kGuardKindNames{
    {{RunningGuard::Kind::bundleID, "bundleID"}, {RunningGuard::Kind::process, "process"}}};

// Row order matters here beyond lookup: allProviderIDs copies it, and the header promises
// declaration order, so a new provider goes in the same place in both lists.
constexpr NameTable<ProviderID, 12> kProviderNames{{
    {ProviderID::docker, "docker"},
    {ProviderID::dockerImages, "dockerImages"},
    {ProviderID::podman, "podman"},
    {ProviderID::unavailableSimulators, "unavailableSimulators"},
    {ProviderID::simulatorData, "simulatorData"},
    {ProviderID::conda, "conda"},
    {ProviderID::homebrew, "homebrew"},
    {ProviderID::pnpm, "pnpm"},
    {ProviderID::orphanAgentSessions, "orphanAgentSessions"},
    {ProviderID::orphanAppData, "orphanAppData"},
    {ProviderID::localModels, "localModels"},
    {ProviderID::worktrees, "worktrees"},
}};

}  // namespace

std::string_view toString(Safety value) {
  return nameOf(kSafetyNames, value);
}
std::optional<Safety> parseSafety(std::string_view text) {
  return valueOf(kSafetyNames, text);
}

std::string_view toString(RecipeCategory value) {
  return nameOf(kCategoryNames, value);
}
std::optional<RecipeCategory> parseRecipeCategory(std::string_view text) {
  return valueOf(kCategoryNames, text);
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// category added without a title. The return after it covers a value cast from outside the enum.
std::string_view title(RecipeCategory value) {
  switch (value) {
    case RecipeCategory::ai:
      return "AI & agents";
    case RecipeCategory::developer:
      return "Developer";
    case RecipeCategory::apps:
      return "App leftovers & caches";
    case RecipeCategory::files:
      return "Files & Trash";
  }
  return {};
}

std::string_view symbol(RecipeCategory value) {
  switch (value) {
    case RecipeCategory::ai:
      return "sparkles";
    case RecipeCategory::developer:
      return "hammer";
    case RecipeCategory::apps:
      return "square.stack.3d.up";
    case RecipeCategory::files:
      return "tray.full";
  }
  return {};
}

std::string_view toString(RemovalMethod value) {
  return nameOf(kMethodNames, value);
}
std::optional<RemovalMethod> parseRemovalMethod(std::string_view text) {
  return valueOf(kMethodNames, text);
}

std::string_view toString(ProviderID value) {
  return nameOf(kProviderNames, value);
}
std::optional<ProviderID> parseProviderID(std::string_view text) {
  return valueOf(kProviderNames, text);
}

// Built from the name table on the first call and kept for the life of the program, so the
// returned reference stays valid. Initialization of a local static is thread-safe, and callers get
// the list as const.
const std::vector<ProviderID>& allProviderIDs() {
  static const std::vector<ProviderID> all = [] {
    std::vector<ProviderID> ids;
    for (const auto& entry : kProviderNames) ids.push_back(entry.first);
    return ids;
  }();
  return all;
}

std::string_view toString(RunningGuard::Kind value) {
  return nameOf(kGuardKindNames, value);
}
std::optional<RunningGuard::Kind> parseRunningGuardKind(std::string_view text) {
  return valueOf(kGuardKindNames, text);
}

RunningGuard RunningGuard::forBundleID(std::string bundleID, std::string displayName) {
  return RunningGuard{Kind::bundleID, std::move(bundleID), std::move(displayName)};
}

RunningGuard RunningGuard::forProcess(std::string processName, std::string displayName) {
  return RunningGuard{Kind::process, std::move(processName), std::move(displayName)};
}

void to_json(nlohmann::json& out, const RunningGuard& guard) {
  out = nlohmann::json{{"kind", std::string(toString(guard.kind))},
                       {"value", guard.value},
                       {"displayName", guard.displayName}};
}
// nlohmann would write a plain enum as its number. These overloads are found through the enum's
// namespace and write the name instead, so reordering enumerators doesn't change the JSON.
void to_json(nlohmann::json& out, RunningGuard::Kind value) {
  out = std::string(toString(value));
}
void to_json(nlohmann::json& out, Safety value) {
  out = std::string(toString(value));
}
void to_json(nlohmann::json& out, RecipeCategory value) {
  out = std::string(toString(value));
}
void to_json(nlohmann::json& out, RemovalMethod value) {
  out = std::string(toString(value));
}
void to_json(nlohmann::json& out, ProviderID value) {
  out = std::string(toString(value));
}

// Asks the variant for each alternative that has filters; get_if gives null for the others. The
// caller receives a copy, so changing it leaves the recipe as it was.
std::optional<ContentOptions> Recipe::options() const {
  if (const auto* contents = std::get_if<source::Contents>(&source)) return contents->options;
  if (const auto* globs = std::get_if<source::Globs>(&source)) return globs->options;
  return std::nullopt;
}

std::optional<ProviderID> Recipe::providerID() const {
  if (const auto* provider = std::get_if<source::Provider>(&source)) return provider->id;
  return std::nullopt;
}

// The id is settled before url, label and token are moved into the item, since moving first would
// leave empty text to copy from. With no id, url "/a/b" and token "t", the id becomes "/a/b";
// without the url it becomes "t". An id that is present but empty still counts as given.
FindingItem FindingItem::make(std::optional<std::string> id, std::optional<std::string> url,
                              std::string label, std::optional<std::string> detail,
                              std::int64_t bytes, std::optional<Date> modified,
                              std::optional<std::string> token) {
  FindingItem item;
  if (id) {
    item.id = std::move(*id);
  } else if (url) {
    item.id = *url;
  } else if (token) {
    item.id = *token;
  } else {
    item.id = label;
  }
  item.url = std::move(url);
  item.label = std::move(label);
  item.detail = std::move(detail);
  item.bytes = bytes;
  item.modified = modified;
  item.token = std::move(token);
  return item;
}

void sortByBytesDescending(std::vector<FindingItem>& items) {
  const auto larger = [](const FindingItem& a, const FindingItem& b) { return a.bytes > b.bytes; };
  // Equal neighbours count as sorted, so a list already in order, an empty list and a single item
  // return here without allocating.
  if (std::is_sorted(items.begin(), items.end(), larger)) return;
  // Items are large: a stable sort of them would move each one many times through a buffer
  // half the list's size. The order is found on (size, place) pairs, the place breaking ties
  // as arrival order, then each item is moved once, cycle by cycle.
  std::vector<std::pair<std::int64_t, std::size_t>> order;
  order.reserve(items.size());
  // Sizes 5, 9, 9 give the pairs (9,1), (9,2), (5,0) after sorting. The first cycle holds item 0,
  // moves item 1 to place 0 and item 2 to place 1, then puts the held item in place 2.
  for (std::size_t i = 0; i < items.size(); ++i) order.emplace_back(items[i].bytes, i);
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  // Place p takes the item at order[p].second; a place is marked done by pointing at itself.
  for (std::size_t start = 0; start < items.size(); ++start) {
    if (order[start].second == start) continue;
    FindingItem held = std::move(items[start]);
    std::size_t at = start;
    for (;;) {
      const std::size_t from = order[at].second;
      // Marked before the move so that the outer loop skips this place later; otherwise a finished
      // cycle would be run again and undo the order.
      order[at].second = at;
      if (from == start) {
        items[at] = std::move(held);
        break;
      }
      items[at] = std::move(items[from]);
      at = from;
    }
  }
}

Finding::Finding(Recipe recipe, std::vector<FindingItem> items, std::vector<RunningGuard> blockedBy,
                 std::optional<std::string> skippedNote,
                 std::optional<std::string> unavailableReason, std::vector<FindingItem> kept)
    : recipe(std::move(recipe)),
      items(std::move(items)),
      blockedBy(std::move(blockedBy)),
      skippedNote(std::move(skippedNote)),
      unavailableReason(std::move(unavailableReason)),
      kept(std::move(kept)) {
  // The parameter of the same name has been moved from by now, so this-> is needed to reach the
  // member.
  sortByBytesDescending(this->items);
}

bool Finding::isActionable() const {
  return blockedBy.empty() && !unavailableReason.has_value() && !items.empty();
}

// The platform check alone can't hide a result: a recipe expected to find nothing here is still
// shown once it has an item or a kept item.
bool Finding::isShownHere() const {
  return !platform::recipeFindsNothingHere(recipe.id) || !items.empty() || !kept.empty();
}

std::int64_t Finding::totalBytes() const {
  std::int64_t total = 0;
  for (const auto& item : items) total += item.bytes;
  return total;
}

}  // namespace quillbay

std::size_t std::hash<quillbay::RunningGuard>::operator()(
    const quillbay::RunningGuard& guard) const noexcept {
  std::size_t seed = 0;
  quillbay::platform::hashCombine(seed, static_cast<std::size_t>(guard.kind));
  quillbay::platform::hashCombine(seed, std::hash<std::string>{}(guard.value));
  quillbay::platform::hashCombine(seed, std::hash<std::string>{}(guard.displayName));
  return seed;
}

// Covers seven of the nine fields that equality compares; places and entry are left out. Equal
// items still hash alike, as a hash container requires, while two items that differ just in those
// fields share a hash and are told apart by equality.
std::size_t std::hash<quillbay::FindingItem>::operator()(
    const quillbay::FindingItem& item) const noexcept {
  std::size_t seed = 0;
  quillbay::platform::hashCombine(seed, std::hash<std::string>{}(item.id));
  quillbay::platform::hashCombine(seed, item.url ? std::hash<std::string>{}(*item.url) : 0);
  quillbay::platform::hashCombine(seed, std::hash<std::string>{}(item.label));
  quillbay::platform::hashCombine(seed, std::hash<std::optional<std::string>>{}(item.detail));
  quillbay::platform::hashCombine(seed, std::hash<std::int64_t>{}(item.bytes));
  quillbay::platform::hashCombine(
      seed, item.modified
                ? std::hash<quillbay::Date::rep>{}(item.modified->time_since_epoch().count())
                : 0);
  quillbay::platform::hashCombine(seed, std::hash<std::optional<std::string>>{}(item.token));
  return seed;
}
