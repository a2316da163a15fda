/*
 * Feeds small lists of findings to claimItems and compares which items survive, at what size and
 * in what order, with hand-written tables and with a slow item-by-item version of the same rule.
 * Most cases are read back as pairs of id and bytes, so those comparisons see no other field. Two
 * tests compare whole items and the other fields of a finding, to show what must stay untouched.
 * The second half gives items without a path a list of places, which are weighed against the paths
 * and places of other findings.
 */
#include "core/scan/claim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace quillbay {
namespace {

// An item as a case writes it: a path (nothing for a tool's object) and its size.
struct In {
  std::optional<std::string> path;
  std::int64_t bytes;
  std::string id = {};  // only for items without a path
};

// What a case expects of each surviving item, in list order.
struct Out {
  // For an item with a path the tables expect that path here, spelled as the case wrote it: "/a/"
  // stays "/a/".
  std::string id;
  std::int64_t bytes;
  bool operator==(const Out&) const = default;
};

// GoogleTest finds this through the namespace of Out, so it has to stay beside the type. A failed
// comparison then shows "/a=70" instead of raw bytes.
void PrintTo(const Out& out, std::ostream* os) {
  *os << out.id << "=" << out.bytes;
}

Recipe recipe(std::string id) {
  Recipe r;
  r.id = std::move(id);
  r.source = source::Contents{};
  return r;
}

FindingItem makeItem(const In& in) {
  if (in.path) return FindingItem::make(std::nullopt, *in.path, "label", std::nullopt, in.bytes);
  return FindingItem::make(in.id, std::nullopt, "label", std::nullopt, in.bytes);
}

// Findings named r1, r2, ... whose items stand exactly in the given order (the constructor
// would sort them; the claim pass must cope with any order).
std::vector<Finding> findings(const std::vector<std::vector<In>>& lists) {
  std::vector<Finding> result;
  for (std::size_t f = 0; f < lists.size(); ++f) {
    Finding finding(recipe("r" + std::to_string(f + 1)), {});
    for (const In& in : lists[f]) finding.items.push_back(makeItem(in));
    result.push_back(std::move(finding));
  }
  return result;
}

// A finding that lost its items gives an empty inner list and keeps its position, which is why
// some tables expect {} for it.
std::vector<std::vector<Out>> outcome(const std::vector<Finding>& claimed) {
  std::vector<std::vector<Out>> result;
  for (const Finding& finding : claimed) {
    std::vector<Out> items;
    for (const FindingItem& item : finding.items) items.push_back({item.id, item.bytes});
    result.push_back(std::move(items));
  }
  return result;
}

struct Case {
  // Ends up in the test's name, so it must be unique within the table and consist of letters,
  // digits or underscores.
  const char* name;
  std::vector<std::vector<In>> input;
  std::vector<std::vector<Out>> expected;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

const std::string kCaches = "/Users/ann/Library/Caches/com.example";

class ClaimItemsTable : public ::testing::TestWithParam<Case> {};

TEST_P(ClaimItemsTable, SettlesItemsAsExpected) {
  const Case& c = GetParam();
  auto claimed = claimItems(findings(c.input));
  // Findings are never removed, even when nothing is left in them, so the count must match before
  // ids are compared by position.
  ASSERT_EQ(claimed.size(), c.input.size());
  for (std::size_t f = 0; f < claimed.size(); ++f) {
    EXPECT_EQ(claimed[f].recipe.id, "r" + std::to_string(f + 1));
  }
  EXPECT_EQ(outcome(claimed), c.expected);
}

// Bytes are taken from an outer item for what other findings list inside it, whichever finding
// comes first; for equal paths the earlier one wins. The amounts are the original ones: in
// InnerItemCountsTowardEveryOuterItemContainingIt, /a loses 50 and 10 and ends at 40, although
// /a/b itself shrinks to 40. In DroppedRepeatsStillCountTowardTheOuterFolder, /a loses 30 twice,
// 100 - 60 = 40, while just one /a/b survives.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClaimItemsTable,
    ::testing::Values(
        Case{"OuterFolderGivesUpWhatAnotherRecipeListsInside",
             {{{kCaches, 100}}, {{kCaches + "/sub", 30}}},
             {{{kCaches, 70}}, {{kCaches + "/sub", 30}}}},
        Case{"InnerItemOfEarlierRecipeStillReducesLaterOuterItem",
             {{{"/a/b", 30}}, {{"/a", 100}}},
             {{{"/a/b", 30}}, {{"/a", 70}}}},
        Case{"SamePathStaysWithFirstRecipeUnchanged",
             {{{kCaches, 100}}, {{kCaches, 100}, {"/other", 5}}},
             {{{kCaches, 100}}, {{"/other", 5}}}},
        Case{"SamePathTwiceInOneFindingKeepsFirstItem", {{{"/a", 10}, {"/a", 40}}}, {{{"/a", 10}}}},
        Case{"OuterSmallerThanItsContentsEndsAtZeroAndIsDropped",
             {{{"/a", 20}, {"/keep", 1}}, {{"/a/x", 10}, {"/a/y", 20}}},
             {{{"/keep", 1}}, {{"/a/y", 20}, {"/a/x", 10}}}},
        Case{"ItemsOfOneFindingNeverReduceEachOther",
             {{{"/a", 100}, {"/a/b", 30}}},
             {{{"/a", 100}, {"/a/b", 30}}}},
        Case{"ToolObjectWithZeroBytesSurvivesButPathWithZeroBytesDoesNot",
             {{{std::nullopt, 0, "docker:img"}, {"/empty", 0}}},
             {{{"docker:img", 0}}}},
        Case{"DroppedRepeatsStillCountTowardTheOuterFolder",
             {{{"/a", 100}}, {{"/a/b", 30}}, {{"/a/b", 30}}},
             {{{"/a", 40}}, {{"/a/b", 30}}, {}}},
        Case{"InnerItemCountsTowardEveryOuterItemContainingIt",
             {{{"/a", 100}}, {{"/a/b", 50}}, {{"/a/b/c", 10}}},
             {{{"/a", 40}}, {{"/a/b", 40}}, {{"/a/b/c", 10}}}},
        Case{"OnlyWholeComponentsNest",
             // "-", "." and "0" sort around "/": none of these lie inside /a/b.
             {{{"/a/b", 100}},
              {{"/a/b-x", 7}, {"/a/b.d", 7}, {"/a/b0", 7}, {"/a/bc", 7}, {"/a/b/c", 40}}},
             {{{"/a/b", 60}},
              {{"/a/b/c", 40}, {"/a/b-x", 7}, {"/a/b.d", 7}, {"/a/b0", 7}, {"/a/bc", 7}}}},
        Case{"ReducedItemsAreResortedLargestFirst",
             {{{"/a", 100}, {"/z", 80}}, {{"/a/b", 50}}},
             {{{"/z", 80}, {"/a", 50}}, {{"/a/b", 50}}}},
        Case{"EqualSizesKeepTheirOrder",
             {{{"/c", 5}, {"/b", 9}, {"/a", 5}, {"/d", 1}}},
             {{{"/b", 9}, {"/c", 5}, {"/a", 5}, {"/d", 1}}}},
        Case{"TrailingSlashIsTheSamePath",
             {{{"/a/", 100}}, {{"/a", 10}, {"/a/b", 30}}},
             {{{"/a/", 70}}, {{"/a/b", 30}}}},
        Case{"NoFindings", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The rule written out directly, item against item; the claim pass must agree with it.
std::vector<Finding> claimDirectly(std::vector<Finding> list) {
  // The position (f, i) travels with the path because it decides which of two equal paths came
  // first.
  struct Entry {
    std::size_t f, i;
    std::string path;
    std::int64_t bytes;
  };
  // Gathered in full before any item changes, so that subtractions work on input sizes. Items
  // without a url are left out and can neither take a path nor shrink a folder here.
  std::vector<Entry> entries;
  for (std::size_t f = 0; f < list.size(); ++f) {
    for (std::size_t i = 0; i < list[f].items.size(); ++i) {
      const auto& item = list[f].items[i];
      if (item.url) entries.push_back({f, i, *item.url, item.bytes});
    }
  }
  // Starts as a copy so that the fields besides items come through; list itself stays unchanged
  // and is what the loops read.
  std::vector<Finding> result = list;
  for (std::size_t f = 0; f < list.size(); ++f) {
    std::vector<FindingItem> items;
    for (std::size_t i = 0; i < list[f].items.size(); ++i) {
      FindingItem item = list[f].items[i];
      if (item.url) {
        const std::string path = *item.url;
        std::int64_t nested = 0;
        bool duplicate = false;
        for (const Entry& other : entries) {
          // The added slash limits matches to whole components: "/a/b/c" starts with "/a/b/",
          // "/a/b-x" does not. Items of the same finding are passed over.
          if (other.f != f && other.path.starts_with(path + "/")) nested += other.bytes;
          if (other.path == path && (other.f < f || (other.f == f && other.i < i))) {
            duplicate = true;
          }
        }
        // The repeat is dropped from the result, but its entry remains in entries and still counts
        // against folders around it.
        if (duplicate) continue;
        if (nested > 0) item.bytes = std::max<std::int64_t>(item.bytes - nested, 0);
        // Inside the url branch on purpose: a path with zero bytes goes, whether it began at zero
        // or was reduced to it, while a tool's object with zero bytes stays.
        if (item.bytes <= 0) continue;
      }
      items.push_back(item);
    }
    sortByBytesDescending(items);
    result[f].items = items;
  }
  return result;
}

TEST(ClaimItems, AgreesWithTheRuleAppliedItemByItem) {
  // A small alphabet of names makes repeats, nesting and near-miss prefixes frequent.
  const std::vector<std::string> names = {"a", "b", "a-b", "a.b", "a0", "ab"};
  // The seed is fixed and the engine's sequence is set by the C++ standard, so the round number in
  // a failure is enough to find the same input again.
  std::mt19937 random(20240611);
  for (int round = 0; round < 50; ++round) {
    std::vector<std::vector<In>> lists(1 + random() % 6);
    for (auto& list : lists) {
      const int count = random() % 40;
      for (int k = 0; k < count; ++k) {
        if (random() % 10 == 0) {
          list.push_back(
              {std::nullopt, static_cast<std::int64_t>(random() % 3), "tool" + std::to_string(k)});
          continue;
        }
        // Built without a trailing slash, since claimDirectly compares path text literally.
        std::string path;
        const int depth = 1 + random() % 4;
        for (int d = 0; d < depth; ++d) path += "/" + names[random() % names.size()];
        // Sizes run from 0 to 199, so items that are empty from the start occur too.
        list.push_back({path, static_cast<std::int64_t>(random() % 200)});
      }
    }
    auto input = findings(lists);
    EXPECT_EQ(outcome(claimItems(input)), outcome(claimDirectly(input))) << "round " << round;
  }
}

TEST(ClaimItems, LeavesEverythingButItemsAlone) {
  Finding finding(recipe("r1"), {});
  finding.items.push_back(makeItem({"/a", 100}));
  finding.blockedBy = {RunningGuard::forProcess("tool", "Tool")};
  finding.skippedNote = "1 skipped because the app is open";
  finding.unavailableReason = "reason";
  // Kept items are never claimed, even when another recipe lists the same path.
  finding.kept = {makeItem({"/b", 0}), makeItem({"/a/b", 7})};
  // Listed largest first, so the constructor's sort leaves this order as it is.
  Finding other(recipe("r2"), {makeItem({"/a/b", 30}), makeItem({"/b", 3})});

  auto claimed = claimItems({finding, other});

  ASSERT_EQ(claimed.size(), 2u);
  EXPECT_EQ(claimed[0].blockedBy, finding.blockedBy);
  EXPECT_EQ(claimed[0].skippedNote, finding.skippedNote);
  EXPECT_EQ(claimed[0].unavailableReason, finding.unavailableReason);
  EXPECT_EQ(claimed[0].kept, finding.kept);
  ASSERT_EQ(claimed[0].items.size(), 1u);
  // 100 less the 30 of r2's /a/b; the 7 bytes of the kept /a/b are not taken off.
  EXPECT_EQ(claimed[0].items[0].bytes, 70);
  EXPECT_EQ(claimed[1].items, other.items);
}

TEST(ClaimItems, ChangesOnlyTheBytesOfAReducedItem) {
  // Fills in the arguments that makeItem leaves empty, so an item rebuilt without one of them
  // would differ from expected.
  FindingItem outer = FindingItem::make(std::nullopt, std::filesystem::path("/a"), "A", "~/a", 100,
                                        Date{} + std::chrono::seconds(5), "tok");
  Finding first(recipe("r1"), {outer});
  Finding second(recipe("r2"), {makeItem({"/a/b", 30})});

  auto claimed = claimItems({first, second});

  FindingItem expected = outer;
  expected.bytes = 70;
  ASSERT_EQ(claimed[0].items.size(), 1u);
  EXPECT_EQ(claimed[0].items[0], expected);
}

}  // namespace
}  // namespace quillbay

namespace quillbay {
namespace {

// A url-less item spread over several folders, each with its share of the bytes.
FindingItem spreadItem(std::string id, std::vector<ItemPlace> places) {
  // The total is derived from the places, so the two cannot disagree: places of 100 and 50 make an
  // item of 150.
  std::int64_t bytes = 0;
  for (const ItemPlace& place : places) bytes += place.bytes;
  FindingItem item = FindingItem::make(std::move(id), std::nullopt, "label", std::nullopt, bytes);
  item.places = std::move(places);
  return item;
}

struct PlacesCase {
  const char* name;
  std::vector<Finding> input;
  std::vector<std::vector<Out>> expected;
};

void PrintTo(const PlacesCase& c, std::ostream* os) {
  *os << c.name;
}

// Items are assigned after construction and therefore keep the order given, as in findings().
Finding findingOf(std::string id, std::vector<FindingItem> items) {
  Finding finding(recipe(std::move(id)), {});
  finding.items = std::move(items);
  return finding;
}

FindingItem urlItem(const std::string& path, std::int64_t bytes) {
  return FindingItem::make(std::nullopt, path, "label", std::nullopt, bytes);
}

class ClaimPlacesTable : public testing::TestWithParam<PlacesCase> {};

TEST_P(ClaimPlacesTable, WeighsPlacesLikeURLs) {
  EXPECT_EQ(outcome(claimItems(GetParam().input)), GetParam().expected);
}

// Each place is reduced on its own and stops at zero. In ItemsInsideAPlaceLowerIt, /h/C/a keeps
// 100 - 30 = 70 and /h/S/a keeps nothing of its 50 against 80, so o ends at 70; one subtraction
// from the total of 150 would give 40. A place that an earlier finding already lists is taken out,
// 150 - 100 = 50, and an item left without places is dropped. In
// APlaceInsideAFolderLowersTheFolder, /h/C loses the 100 below it but not the 50 under /h/S.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClaimPlacesTable,
    testing::Values(
        PlacesCase{"EarlierPlacesKeepTheirPaths",
                   {findingOf("r1", {spreadItem("o", {{"/h/C/a", 100}, {"/h/S/a", 50}})}),
                    findingOf("r2", {urlItem("/h/C/a", 100), urlItem("/h/C/b", 7)})},
                   {{{"o", 150}}, {{"/h/C/b", 7}}}},
        PlacesCase{"AnEarlierURLTakesThatPlaceOut",
                   {findingOf("r1", {urlItem("/h/C/a/", 100)}),
                    findingOf("r2", {spreadItem("o", {{"/h/C/a", 100}, {"/h/S/a", 50}})})},
                   {{{"/h/C/a/", 100}}, {{"o", 50}}}},
        PlacesCase{"AllPlacesTakenDropsTheItem",
                   {findingOf("r1", {urlItem("/h/C/a", 100)}),
                    findingOf("r2", {spreadItem("o", {{"/h/C/a", 100}})})},
                   {{{"/h/C/a", 100}}, {}}},
        PlacesCase{"ItemsInsideAPlaceLowerIt",
                   {findingOf("r1", {spreadItem("o", {{"/h/C/a", 100}, {"/h/S/a", 50}})}),
                    findingOf("r2", {urlItem("/h/C/a/x", 30), urlItem("/h/S/a/y", 80)})},
                   {{{"o", 70}}, {{"/h/S/a/y", 80}, {"/h/C/a/x", 30}}}},
        PlacesCase{"APlaceInsideAFolderLowersTheFolder",
                   {findingOf("r1", {urlItem("/h/C", 500)}),
                    findingOf("r2", {spreadItem("o", {{"/h/C/a", 100}, {"/h/S/a", 50}})})},
                   {{{"/h/C", 400}}, {{"o", 150}}}},
        PlacesCase{"PlacesOfOneFindingNeverReduceEachOther",
                   {findingOf("r1", {spreadItem("o", {{"/h/C", 100}}), urlItem("/h/C/a", 40)})},
                   {{{"o", 100}, {"/h/C/a", 40}}}}),
    [](const testing::TestParamInfo<PlacesCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillbay
