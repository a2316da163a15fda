/*
 * Pins the value types that describe what can be cleaned up and what was found. Items get their
 * identity from a factory, a finding sorts them by size when it is constructed and derives its
 * total and whether it can be acted on, and a recipe's source decides whether options or a
 * provider are present. The sort is tested on its own as well, against a stable sort of the
 * standard library. The last tests fix the raw strings, orders and JSON keys of the enums and
 * guards, which other code may store or compare.
 */
#include "core/vocabulary/recipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <random>
#include <unordered_set>

namespace quillbay {
namespace {

// Without an id, URL or token the label also becomes the id, so items with different labels stay
// distinct even at equal sizes.
FindingItem sized(std::string label, std::int64_t bytes) {
  return FindingItem::make(std::nullopt, std::nullopt, std::move(label), std::nullopt, bytes);
}

std::vector<std::string> labels(const std::vector<FindingItem>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.label);
  return out;
}

// A recipe whose source is a provider, so it has no content options. The findings below use it
// where the source does not matter.
Recipe providerRecipe() {
  Recipe recipe;
  recipe.id = "docker";
  recipe.source = source::Provider{ProviderID::docker};
  return recipe;
}

TEST(FindingItemTest, IdFallsBackToUrlPathThenTokenThenLabel) {
  struct Case {
    const char* name;
    std::optional<std::string> id;
    std::optional<std::filesystem::path> url;
    std::optional<std::string> token;
    std::string expected;
  };
  // A given id wins, then the URL's path, then the token, then the label. The path is used as it
  // is, with its space unescaped. An empty id counts as given because presence is tested and not
  // content, so it does not fall through to the path.
  const Case cases[] = {
      {"given id wins", "given", "/home/u/a", "tok", "given"},
      {"url path even with a token", std::nullopt, "/home/u/a b", "tok", "/home/u/a b"},
      {"token without url", std::nullopt, std::nullopt, "sha256:abc", "sha256:abc"},
      {"label without anything else", std::nullopt, std::nullopt, std::nullopt, "Label"},
      {"empty given id is still given", "", "/home/u/a", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const FindingItem item =
        FindingItem::make(c.id, c.url, "Label", "detail", 42, std::nullopt, c.token);
    EXPECT_EQ(item.id, c.expected) << c.name;
    // Using the URL or token as the id does not consume it; both fields are kept as passed.
    EXPECT_EQ(item.url, c.url) << c.name;
    EXPECT_EQ(item.token, c.token) << c.name;
    EXPECT_EQ(item.label, "Label") << c.name;
    EXPECT_EQ(item.detail, "detail") << c.name;
    EXPECT_EQ(item.bytes, 42) << c.name;
  }
}

TEST(FindingItemTest, EqualityComparesEveryFieldAndHashFollows) {
  const Date when = std::chrono::system_clock::from_time_t(1'700'000'000);
  const FindingItem base =
      FindingItem::make("id", std::filesystem::path("/x"), "L", "d", 10, when, "t");
  EXPECT_EQ(base, base);
  EXPECT_EQ(std::hash<FindingItem>{}(base), std::hash<FindingItem>{}(FindingItem(base)));

  // Seven copies, each changed in exactly one field. A field left out of the comparison would make
  // its variant equal to base and fail the loop below.
  std::vector<FindingItem> variants(7, base);
  variants[0].id = "other";
  variants[1].url.reset();
  variants[2].label = "M";
  variants[3].detail.reset();
  variants[4].bytes = 11;  // same id, new size: a different item
  variants[5].modified = when + std::chrono::seconds(1);
  variants[6].token = "u";
  for (std::size_t i = 0; i < variants.size(); ++i) EXPECT_NE(variants[i], base) << "field " << i;

  std::unordered_set<FindingItem> set(variants.begin(), variants.end());
  set.insert(base);
  // The seven variants and base all differ, so none may be dropped as a duplicate. Equality has to
  // tell them apart even where two hashes happen to collide.
  EXPECT_EQ(set.size(), 8u);
}

TEST(SortByBytesTest, LargestFirstAndEqualSizesKeepArrivalOrder) {
  std::vector<FindingItem> items = {sized("a", 5), sized("b", 9), sized("c", 5), sized("d", 1),
                                    sized("e", 5), sized("f", 9), sized("g", 0)};
  sortByBytesDescending(items);
  // The two nines keep the order b, f and the three fives keep a, c, e, so equal sizes do not swap
  // places between runs.
  EXPECT_EQ(labels(items), (std::vector<std::string>{"b", "f", "a", "c", "e", "d", "g"}));
}

TEST(SortByBytesTest, EmptyAndSingleListsAreUnchanged) {
  std::vector<FindingItem> empty;
  sortByBytesDescending(empty);
  EXPECT_TRUE(empty.empty());

  std::vector<FindingItem> one = {sized("only", 3)};
  sortByBytesDescending(one);
  EXPECT_EQ(labels(one), std::vector<std::string>{"only"});
}

TEST(SortByBytesTest, ManyEqualItemsStayInOrder) {
  // Long enough that a merge sort really merges runs of equal keys.
  std::vector<FindingItem> items;
  // The labels record the arrival index and the sizes cycle through 0, 1 and 2, which gives three
  // groups of 66 or 67 equal items.
  for (int i = 0; i < 200; ++i) items.push_back(sized(std::to_string(i), i % 3));
  sortByBytesDescending(items);
  for (std::size_t i = 1; i < items.size(); ++i) {
    // An assertion that ends the test at the first wrong pair, as later comparisons would add
    // nothing.
    ASSERT_GE(items[i - 1].bytes, items[i].bytes);
    if (items[i - 1].bytes == items[i].bytes) {
      // Labels are compared as numbers, because as text "10" would sort before "9".
      EXPECT_LT(std::stoi(items[i - 1].label), std::stoi(items[i].label));
    }
  }
}

TEST(SortByBytesTest, AgreesWithAStableSortOfTheItems) {
  // Lists of every length up to 40, sizes from a small range so that ties are common, some
  // already in order or in reverse: the items are moved along cycles of the order found.
  std::mt19937 random(7);
  // The seed is fixed and the standard defines the output of mt19937, so a failing length and
  // round can be repeated. Length 0 covers the empty list.
  for (std::size_t length = 0; length <= 40; ++length) {
    for (int round = 0; round < 20; ++round) {
      std::vector<FindingItem> items;
      for (std::size_t i = 0; i < length; ++i)
        items.push_back(sized(std::to_string(i), static_cast<std::int64_t>(random() % 6)));
      // This sort may reorder ties, which does no harm: the expected list is copied afterwards, so
      // arrival order means the order after this step.
      if (round == 1) std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
          return a.bytes > b.bytes;
        });
      // Smallest first is the reverse of the wanted order, so with mixed sizes many items have to
      // move.
      if (round == 2) std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
          return a.bytes < b.bytes;
        });
      // The copy must be taken before the tested sort changes the list in place.
      std::vector<FindingItem> expected = items;
      std::stable_sort(expected.begin(), expected.end(),
                       [](const auto& a, const auto& b) { return a.bytes > b.bytes; });
      sortByBytesDescending(items);
      // Whole items are compared, so two items of equal size in swapped places fail by their
      // labels, and so does an item lost or doubled while moving.
      ASSERT_EQ(items, expected) << "length " << length << ", round " << round;
    }
  }
}

TEST(FindingTest, ConstructionSortsItemsButNotKept) {
  // The last argument is the kept list. It stays in the order given, although k2 is larger than
  // k1, and the finding takes its id from the recipe.
  const Finding finding(providerRecipe(),
                        {sized("a", 5), sized("b", 9), sized("c", 5), sized("d", 1)}, {},
                        std::nullopt, std::nullopt, {sized("k1", 1), sized("k2", 100)});
  EXPECT_EQ(labels(finding.items), (std::vector<std::string>{"b", "a", "c", "d"}));
  EXPECT_EQ(labels(finding.kept), (std::vector<std::string>{"k1", "k2"}));
  EXPECT_EQ(finding.id(), "docker");
}

TEST(FindingTest, ActionableNeedsItemsNoGuardAndNoUnavailableReason) {
  const auto guard = RunningGuard::forBundleID("com.example.App", "App");
  struct Case {
    const char* name;
    std::vector<FindingItem> items;
    std::vector<RunningGuard> blockedBy;
    std::optional<std::string> skippedNote;
    std::optional<std::string> unavailableReason;
    bool expected;
  };
  // Each row departs from an actionable finding in one respect. A skipped note is information and
  // does not block, and an item of zero bytes counts because the number of items is tested, not
  // their total size.
  const Case cases[] = {
      {"items only", {sized("a", 1)}, {}, std::nullopt, std::nullopt, true},
      {"blocked by a running guard", {sized("a", 1)}, {guard}, std::nullopt, std::nullopt, false},
      {"no items", {}, {}, std::nullopt, std::nullopt, false},
      {"unavailable", {sized("a", 1)}, {}, std::nullopt, "Tool missing", false},
      {"skipped note does not matter", {sized("a", 1)}, {}, "1 skipped", std::nullopt, true},
      {"zero-byte item still counts", {sized("a", 0)}, {}, std::nullopt, std::nullopt, true},
  };
  for (const auto& c : cases) {
    // The kept list is left out here and takes its default, so it has no part in the result.
    const Finding finding(providerRecipe(), c.items, c.blockedBy, c.skippedNote,
                          c.unavailableReason);
    EXPECT_EQ(finding.isActionable(), c.expected) << c.name;
  }
}

TEST(FindingTest, TotalBytesCountsItemsNotKept) {
  // Kept items stay on disk, so 1000 kept bytes add nothing to the total.
  const Finding onlyKept(providerRecipe(), {}, {}, std::nullopt, std::nullopt, {sized("k", 1000)});
  EXPECT_EQ(onlyKept.totalBytes(), 0);

  const Finding mixed(providerRecipe(), {sized("a", 3'000'000'000), sized("b", 4'000'000'000)}, {},
                      std::nullopt, std::nullopt, {sized("k", 1000)});
  // The sum of 7'000'000'000 does not fit in 32 bits, so the total must be added up in 64 bits.
  EXPECT_EQ(mixed.totalBytes(), 7'000'000'000);
}

TEST(RecipeTest, OptionsComeFromContentsAndGlobsSourcesOnly) {
  Recipe recipe = providerRecipe();
  EXPECT_FALSE(recipe.options().has_value());
  EXPECT_EQ(recipe.providerID(), ProviderID::docker);

  ContentOptions options;
  options.olderThanDays = 3;
  options.skipInUse = true;
  // Assigning a new source replaces the provider, which is why the provider ID is gone afterwards
  // while the options appear.
  recipe.source = source::Globs{{"{T}/x-*"}, options};
  EXPECT_EQ(recipe.options(), options);
  EXPECT_FALSE(recipe.providerID().has_value());

  recipe.source = source::Contents{{"~/Library/Caches"}, ContentOptions{}};
  // Options left at their defaults are still present. A caller can tell this apart from a provider
  // source, which has no options at all.
  EXPECT_EQ(recipe.options(), ContentOptions{});
}

TEST(RecipeTest, EmptyOptionsHoldNothingBack) {
  // The defaults must not filter: a default that held something back would change each recipe that
  // leaves its options unset.
  const ContentOptions options;
  EXPECT_TRUE(options.keep.empty());
  EXPECT_TRUE(options.exclude.empty());
  EXPECT_TRUE(options.only.empty());
  EXPECT_EQ(options.keepNewest, 0);
  EXPECT_FALSE(options.olderThanDays.has_value());
  EXPECT_FALSE(options.skipRunningApps);
  EXPECT_FALSE(options.skipInUse);
}

// Round trip of every case, plus texts that must not decode.
template <typename E>
void expectRawStrings(const std::vector<std::pair<E, std::string>>& cases,
                      std::optional<E> (*parse)(std::string_view),
                      const std::vector<std::string>& rejected) {
  // Checks both directions per value, so the writer and the parser cannot drift apart while each
  // still looks consistent by itself.
  for (const auto& [value, raw] : cases) {
    EXPECT_EQ(toString(value), raw);
    EXPECT_EQ(parse(raw), value) << raw;
  }
  // Rejected text gives an empty optional and not some default value.
  for (const auto& text : rejected) EXPECT_FALSE(parse(text).has_value()) << text;
}

// Parsing neither trims spaces nor ignores case. The enumerator delete_ has its underscore because
// delete is a C++ keyword, so the raw string is "delete" and the spelling with the underscore is
// refused.
TEST(EnumTest, RawStringsAreCaseNamesAndParsingIsStrict) {
  expectRawStrings<Safety>({{Safety::safe, "safe"}, {Safety::review, "review"}}, parseSafety,
                           {"Review", "SAFE", "", " safe", "review "});
  expectRawStrings<RecipeCategory>({{RecipeCategory::ai, "ai"},
                                    {RecipeCategory::developer, "developer"},
                                    {RecipeCategory::apps, "apps"},
                                    {RecipeCategory::files, "files"}},
                                   parseRecipeCategory, {"AI", "app", ""});
  expectRawStrings<RemovalMethod>(
      {{RemovalMethod::delete_, "delete"}, {RemovalMethod::trash, "trash"}}, parseRemovalMethod,
      {"delete_", "Trash", ""});
  expectRawStrings<RunningGuard::Kind>(
      {{RunningGuard::Kind::bundleID, "bundleID"}, {RunningGuard::Kind::process, "process"}},
      parseRunningGuardKind, {"bundleId", "app", ""});
  expectRawStrings<ProviderID>({{ProviderID::docker, "docker"},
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
                                {ProviderID::worktrees, "worktrees"}},
                               parseProviderID, {"Docker", "docker.images", "localmodels"});
  // The count matches the table above, so a new provider needs a row there as well as a new number
  // here.
  EXPECT_EQ(allProviderIDs().size(), 12u);
}

TEST(EnumTest, SafeSortsBeforeReview) {
  // Comparing the enum values directly depends on their underlying order, so swapping the two
  // would reverse lists sorted by safety.
  EXPECT_LT(Safety::safe, Safety::review);
}

TEST(RecipeCategoryTest, TitlesSymbolsAndOrder) {
  const auto all = allRecipeCategories();
  // Has to stop the test on a mismatch, since the loop below indexes this list by the positions of
  // the expected one.
  ASSERT_EQ(all.size(), 4u);
  const std::vector<std::tuple<RecipeCategory, std::string, std::string>> expected = {
      {RecipeCategory::ai, "AI & agents", "sparkles"},
      {RecipeCategory::developer, "Developer", "hammer"},
      {RecipeCategory::apps, "App leftovers & caches", "square.stack.3d.up"},
      {RecipeCategory::files, "Files & Trash", "tray.full"},
  };
  // The position is checked along with the texts, so reordering the categories fails even if the
  // titles and symbols are right.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& [category, categoryTitle, categorySymbol] = expected[i];
    EXPECT_EQ(all[i], category);
    EXPECT_EQ(title(category), categoryTitle);
    EXPECT_EQ(symbol(category), categorySymbol);
  }
}

TEST(RunningGuardTest, ConvenienceConstructorsSetKind) {
  const auto app = RunningGuard::forBundleID("com.apple.mail", "Mail");
  EXPECT_EQ(app, (RunningGuard{RunningGuard::Kind::bundleID, "com.apple.mail", "Mail"}));
  const auto tool = RunningGuard::forProcess("xcodebuild", "a running xcodebuild");
  EXPECT_EQ(tool.kind, RunningGuard::Kind::process);
  // Value and name are the same and just the kind differs, so a process guard never equals a
  // bundle guard for the same text.
  EXPECT_NE(app, (RunningGuard{RunningGuard::Kind::process, "com.apple.mail", "Mail"}));
  EXPECT_NE(app, (RunningGuard{RunningGuard::Kind::bundleID, "com.apple.mail", "Mail.app"}));
  EXPECT_EQ(std::hash<RunningGuard>{}(app), std::hash<RunningGuard>{}(RunningGuard(app)));
}

TEST(RunningGuardTest, EncodesKindAsRawStringWithThreeKeys) {
  const nlohmann::json encoded = RunningGuard::forProcess("xcodebuild", "a running xcodebuild");
  // nlohmann::json keeps object keys sorted by default, so the dump is alphabetical whatever order
  // the encoder sets them in, and the whole text can be compared.
  EXPECT_EQ(encoded.dump(),
            R"({"displayName":"a running xcodebuild","kind":"process","value":"xcodebuild"})");
  const nlohmann::json app = RunningGuard::forBundleID("com.apple.mail", "Mail");
  EXPECT_EQ(app["kind"], "bundleID");
  // The enum converts to JSON through its raw string; without such a conversion it would be
  // written as a number.
  EXPECT_EQ(nlohmann::json(RemovalMethod::delete_), "delete");
}

}  // namespace
}  // namespace quillbay
