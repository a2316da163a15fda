/*
 * Pins the catalogue of cleanup recipes: its full text against a golden file, and the rules its
 * entries must keep together. dump and describe turn recipes into stable text for the golden
 * comparison, while idsWhere picks out ids for the tests that name exact sets. The remaining tests
 * cover counts, grouping, lookup by id, the extra Linux locations and first use from several
 * threads. Catalog::all hands out one shared list, and find returns pointers into it. A deliberate
 * change to a recipe usually means updating the golden file and, for some properties, a list here
 * too.
 */
#include "core/scan/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "core/platform/linux_locations.h"
#include "tests/support/golden.h"

namespace quillbay {
namespace {

// Only the options that differ from the empty options, so rows read like the catalogue.
std::string describe(const ContentOptions& options) {
  std::vector<std::string> parts;
  if (!options.keep.empty()) parts.push_back("keep " + test::quotedList(options.keep));
  if (!options.exclude.empty()) parts.push_back("exclude " + test::quotedList(options.exclude));
  // Zero is the empty value for keepNewest and is left out, while olderThanDays is tested for
  // presence, so a set value of 0 would still be written.
  if (options.keepNewest != 0) parts.push_back("keepNewest " + std::to_string(options.keepNewest));
  if (options.olderThanDays) {
    parts.push_back("olderThanDays " + std::to_string(*options.olderThanDays));
  }
  if (options.skipRunningApps) parts.push_back("skipRunningApps");
  if (!options.only.empty()) parts.push_back("only " + test::quotedList(options.only));
  if (options.skipInUse) parts.push_back("skipInUse");
  // "none" marks a recipe that has options, all at their defaults. A recipe without options gets
  // no options line at all in dump.
  if (parts.empty()) return "none";
  std::string out;
  // out is empty just before the first part, so the separator falls between parts: "keepNewest 1"
  // and "skipInUse" become "keepNewest 1; skipInUse".
  for (const auto& part : parts) out += (out.empty() ? "" : "; ") + part;
  return out;
}

// The deterministic text of the whole catalogue that the golden file pins.
std::string dump(const std::vector<Recipe>& recipes) {
  std::ostringstream out;
  for (const Recipe& recipe : recipes) {
    out << recipe.id << "\n";
    out << "  category: " << toString(recipe.category) << "\n";
    out << "  title: " << test::quoted(recipe.title) << "\n";
    out << "  symbol: " << test::quoted(recipe.symbol) << "\n";
    out << "  safety: " << toString(recipe.safety) << "\n";
    out << "  method: " << toString(recipe.method) << "\n";
    // The source is a variant, and the branches write folders, patterns or a provider id. The last
    // branch uses std::get, which throws if a new kind of source is added without a branch of its
    // own.
    if (const auto* contents = std::get_if<source::Contents>(&recipe.source)) {
      out << "  source: contents\n";
      for (const auto& folder : contents->folders) out << "    " << test::quoted(folder) << "\n";
    } else if (const auto* globs = std::get_if<source::Globs>(&recipe.source)) {
      out << "  source: globs\n";
      for (const auto& pattern : globs->patterns) out << "    " << test::quoted(pattern) << "\n";
    } else {
      out << "  source: provider " << toString(std::get<source::Provider>(recipe.source).id)
          << "\n";
    }
    if (const auto options = recipe.options()) out << "  options: " << describe(*options) << "\n";
    for (const auto& guard : recipe.guards) {
      out << "  guard: " << toString(guard.kind) << " " << test::quoted(guard.value) << " shown as "
          << test::quoted(guard.displayName) << "\n";
    }
    // Written when set and otherwise left out, so turning this on for a recipe adds a line to the
    // golden text.
    if (recipe.sizeIsUpperBound) out << "  sizeIsUpperBound\n";
    if (recipe.caveat) out << "  caveat: " << test::quoted(*recipe.caveat) << "\n";
    out << "  what: " << test::quoted(recipe.what) << "\n";
    out << "  whySafe: " << test::quoted(recipe.whySafe) << "\n";
    out << "  cost: " << test::quoted(recipe.cost) << "\n";
  }
  return out.str();
}

// Returns ids in catalogue order, so the tests that compare against a list pin the order of the
// recipes as well as the selection.
std::vector<std::string> idsWhere(const std::function<bool(const Recipe&)>& predicate) {
  std::vector<std::string> ids;
  for (const Recipe& recipe : Catalog::all()) {
    if (predicate(recipe)) ids.push_back(recipe.id);
  }
  return ids;
}

TEST(CatalogTest, MatchesGoldenFile) {
  const std::optional<std::string> golden = test::goldenText("tests/core/scan/golden/catalog.txt");
  // Must end the test, since the next line dereferences the optional.
  ASSERT_TRUE(golden) << "cannot read the golden file";
  // Wording, order, guards and options are all in this text, so an edit to any of them fails here
  // until the golden file is updated to match.
  EXPECT_EQ(dump(Catalog::all()), *golden);
}

TEST(CatalogTest, HasFortyOneRecipesGroupedByCategoryWithUniqueIdsAndTitles) {
  const auto& all = Catalog::all();
  ASSERT_EQ(all.size(), 41u);

  std::map<RecipeCategory, int> counts;
  for (const Recipe& recipe : all) ++counts[recipe.category];
  // The four counts add up to the total: 13 + 17 + 6 + 5 = 41. A new recipe changes the total and
  // one of these.
  EXPECT_EQ(counts[RecipeCategory::ai], 13);
  EXPECT_EQ(counts[RecipeCategory::developer], 17);
  EXPECT_EQ(counts[RecipeCategory::apps], 6);
  EXPECT_EQ(counts[RecipeCategory::files], 5);
  // Sorting by category means each category forms one unbroken run, in the order of the enum. The
  // comparison has to be a strict less-than; with <= two neighbours of the same category would
  // count as out of order.
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const Recipe& a, const Recipe& b) {
    return a.category < b.category;
  }));
  EXPECT_EQ(all.front().id, "ai.caches");
  EXPECT_EQ(all.back().id, "trash");

  std::set<std::string> ids;
  std::set<std::string> titles;
  for (const Recipe& recipe : all) {
    // insert reports false for a value already in the set. These are EXPECTs, so the loop goes on
    // and names each duplicate.
    EXPECT_TRUE(ids.insert(recipe.id).second) << "duplicate id " << recipe.id;
    EXPECT_TRUE(titles.insert(recipe.title).second) << "duplicate title " << recipe.title;
  }
}

TEST(CatalogTest, ExactlyTheseRecipesMoveToTheTrash) {
  // An exact list, so a recipe that starts or stops using the trash must be changed here on
  // purpose and can't slip through.
  EXPECT_EQ(
      idsWhere([](const Recipe& r) { return r.method == RemovalMethod::trash; }),
      (std::vector<std::string>{"ai.agentDownloads", "xcode.archives", "apps.orphans", "installers",
                                "apple.ipsw", "apple.macosInstallers", "apple.mailDownloads"}));
}

TEST(CatalogTest, ProviderRecipesCoverEveryProviderOnce) {
  EXPECT_EQ(idsWhere([](const Recipe& r) { return r.providerID().has_value(); }),
            (std::vector<std::string>{"ai.orphanSessions", "ai.worktrees", "ai.models",
                                      "sim.unavailable", "sim.data", "docker", "docker.images",
                                      "podman", "conda", "homebrew", "pnpm", "apps.orphans"}));
  // A multiset keeps repeats, so a provider shared by two recipes counts 2 and one that no recipe
  // uses counts 0; a plain set would hide the first case.
  std::multiset<ProviderID> used;
  for (const Recipe& recipe : Catalog::all()) {
    if (const auto id = recipe.providerID()) used.insert(*id);
  }
  for (const ProviderID id : allProviderIDs()) EXPECT_EQ(used.count(id), 1u) << toString(id);
}

TEST(CatalogTest, OnlyPnpmIsAnUpperBoundAndOnlyBrowserClonesHasACaveat) {
  EXPECT_EQ(idsWhere([](const Recipe& r) { return r.sizeIsUpperBound; }),
            std::vector<std::string>{"pnpm"});
  EXPECT_EQ(idsWhere([](const Recipe& r) { return r.caveat.has_value(); }),
            std::vector<std::string>{"browserClones"});
}

TEST(CatalogTest, OptionsUseNoKeepOrOnlyAndKeepNewestOnce) {
  // The presence test comes first in the condition, so recipes without options are passed over
  // before their fields are read.
  EXPECT_TRUE(idsWhere([](const Recipe& r) {
                return r.options() && (!r.options()->keep.empty() || !r.options()->only.empty());
              }).empty());
  EXPECT_EQ(idsWhere([](const Recipe& r) { return r.options() && r.options()->keepNewest != 0; }),
            std::vector<std::string>{"ai.leftoverInstalls"});
}

TEST(CatalogTest, LogsListsDiagnosticReportsAndExcludesItsName) {
  const Recipe* logs = Catalog::find("logs");
  ASSERT_NE(logs, nullptr);
  // std::get throws if this recipe stops being a contents source, and the test then fails with
  // that exception.
  const auto& contents = std::get<source::Contents>(logs->source);
  EXPECT_EQ(contents.folders,
            (std::vector<std::string>{"~/Library/Logs", "~/Library/Logs/DiagnosticReports"}));
  // DiagnosticReports lies inside the first folder and is also listed by itself. Excluding its
  // name keeps the same reports from being reached twice, once as an entry of Logs and once
  // through their own folder.
  EXPECT_EQ(contents.options.exclude, std::vector<std::string>{"DiagnosticReports"});
}

TEST(CatalogTest, SymbolsRepeatOnlyWhereIntended) {
  std::map<std::string, std::vector<std::string>> bySymbol;
  for (const Recipe& recipe : Catalog::all()) bySymbol[recipe.symbol].push_back(recipe.id);
  // Keeps the symbols used more than once. Ids within a symbol stay in catalogue order, so
  // ai.halfInstalls, docker.images and npm must come in that sequence, whereas the map sorts the
  // symbols themselves.
  std::map<std::string, std::vector<std::string>> repeated;
  for (const auto& [symbol, ids] : bySymbol) {
    if (ids.size() > 1) repeated[symbol] = ids;
  }
  EXPECT_EQ(repeated, (std::map<std::string, std::vector<std::string>>{
                          {"shippingbox.circle", {"ai.halfInstalls", "docker.images", "npm"}},
                          {"arrow.down.app", {"updateLeftovers", "apple.macosInstallers"}},
                      }));
}

TEST(CatalogTest, EveryRecipeHasItsThreeExplanations) {
  for (const Recipe& recipe : Catalog::all()) {
    EXPECT_FALSE(recipe.what.empty()) << recipe.id;
    EXPECT_FALSE(recipe.whySafe.empty()) << recipe.id;
    EXPECT_FALSE(recipe.cost.empty()) << recipe.id;
  }
  EXPECT_NE(Catalog::find("ai.orphanSessions")->whySafe.find("Quillbay"), std::string::npos);
  // The escapes spell out curly quotes, an ellipsis and an en dash, so replacing them with plain
  // ASCII fails. The next text uses straight quotes, and the two styles are not interchangeable.
  EXPECT_EQ(Catalog::find("apple.macosInstallers")->what,
            "\u201cInstall macOS \u2026\u201d apps left in Applications after an upgrade "
            "(12\u201315 GB each).");
  EXPECT_EQ(Catalog::find("xcode.deviceSupport")->cost,
            "A few minutes of \"Preparing device\" the next time you debug on it.");
}

TEST(CatalogTest, FindReturnsTheCatalogueEntryOrNothing) {
  const Recipe* trash = Catalog::find("trash");
  ASSERT_NE(trash, nullptr);
  // Comparing addresses shows that find returns the entry in the shared list and not a copy.
  EXPECT_EQ(trash, &Catalog::all().back());
  // Lookup needs the exact id: a different case, an empty string and a bare prefix such as "ai"
  // all give null.
  EXPECT_EQ(Catalog::find("Trash"), nullptr);
  EXPECT_EQ(Catalog::find(""), nullptr);
  EXPECT_EQ(Catalog::find("ai"), nullptr);
}

TEST(CatalogTest, LinuxTwinsFollowTheRecipesOwnFoldersAndPatterns) {
  for (const platform::LinuxTwins& row : platform::linuxTwinTable()) {
    const Recipe* recipe = Catalog::find(row.recipeID);
    ASSERT_NE(recipe, nullptr) << row.recipeID;
    // Stays empty for a provider recipe, so a twin row that names one fails the size check below.
    std::vector<std::string> strings;
    if (const auto* contents = std::get_if<source::Contents>(&recipe->source))
      strings = contents->folders;
    if (const auto* globs = std::get_if<source::Globs>(&recipe->source)) strings = globs->patterns;
    // Strictly greater, so at least one string of the recipe's own stands before the twins. It
    // must also end the test, because stepping back from the end by more than the size would leave
    // the vector.
    ASSERT_GT(strings.size(), row.twins.size()) << row.recipeID;
    // Compares the tail: with three strings and one twin, the last string must equal that twin.
    // Twins therefore have to be appended, in the order of the table.
    EXPECT_TRUE(std::equal(row.twins.begin(), row.twins.end(), strings.end() - row.twins.size()))
        << row.recipeID;
  }
}

// These name folders and programs that only macOS has; README.md lists them.
TEST(CatalogTest, MacOnlyRecipesGainNothingOnLinux) {
  for (const char* id : {"xcode.derived", "xcode.deviceSupport", "xcode.deviceDeltas", "sim.caches",
                         "xcode.archives", "browserClones", "logs", "apple.ipsw",
                         "apple.macosInstallers", "apple.mailDownloads"}) {
    // Without this check a misspelled id would pass, since it has no twins either.
    EXPECT_NE(Catalog::find(id), nullptr) << id;
    EXPECT_EQ(platform::linuxTwins(id), nullptr) << id;
  }
}

TEST(CatalogTest, ConcurrentFirstUseBuildsOneList) {
  // Each test runs in its own process under ctest, so this can be the very first use.
  std::vector<const std::vector<Recipe>*> seen(8, nullptr);
  {
    std::vector<std::jthread> threads;
    // Each thread writes its own element of a vector that is not resized meanwhile, so no lock is
    // needed. The index is captured by value because the loop goes on changing it.
    for (std::size_t i = 0; i < seen.size(); ++i) {
      threads.emplace_back([&seen, i] { seen[i] = &Catalog::all(); });
    }
  }
  // The jthreads join when the block above closes, so the eight pointers are all written by now. A
  // second list built by a racing thread would show up as a different address.
  for (const auto* list : seen) {
    EXPECT_EQ(list, &Catalog::all());
    EXPECT_EQ(list->size(), 41u);
  }
}

}  // namespace
}  // namespace quillbay
