/*
 * Tests how two snapshots of folder sizes are compared to find the folders that explain a change
 * in disk use. Growth::compare gets both snapshots, a smallest change and a limit, and returns one
 * list of folders that grew and one of those that shrank. A table fixes the main rule: a folder is
 * left out when one inside it changed the same way, reached the threshold and accounts for at
 * least 60 percent of its change. Separate tests cover the roots, the limit and order, the entry
 * type and sizes near the end of the 64-bit range.
 */
#include "core/disk/growth.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace quillbay {
namespace {

constexpr std::int64_t MiB = 1'048'576;
// Equal to 512 MiB, so the table's 500 MiB folder falls below it and its 600 MiB folders do not.
constexpr std::int64_t kThreshold = 536'870'912;  // the callers' smallest change
constexpr std::size_t kLimit = 12;

using Sizes = std::map<std::string, std::int64_t>;

SizeSnapshot snapshot(Sizes sizes, std::string root = "/h") {
  SizeSnapshot s;
  s.root = std::move(root);
  s.sizes = std::move(sizes);
  return s;
}

// Expected entries hold path, size before and size after. Their order counts, since the lists are
// compared as vectors.
struct Case {
  const char* name;
  Sizes before;
  Sizes after;
  std::vector<GrowthEntry> grew;
  std::vector<GrowthEntry> shrank;
  // Stands last so that rows can leave it out; only the row for limit zero sets it.
  std::size_t limit = kLimit;
};

class GrowthCompare : public ::testing::TestWithParam<Case> {};

TEST_P(GrowthCompare, ListsTheFoldersThatExplainTheChange) {
  const Case& c = GetParam();
  const GrowthLists lists =
      Growth::compare(snapshot(c.before), snapshot(c.after), kThreshold, c.limit);
  EXPECT_EQ(lists.grew, c.grew);
  EXPECT_EQ(lists.shrank, c.shrank);
}

const std::int64_t G = 1024 * MiB;

// The share is taken of the parent's change, not its size: P grows by 1000 MiB, so a child growing
// by 600 hides it and one growing by 599 does not. In the chain, C has 900 of B's 1500 and B has
// 1500 of A's 2500, 60 percent each, so B hides A although B is hidden itself; C alone would be
// only 36 percent of A. A child of 500 MiB is 62.5 percent of 800 but below the threshold, so it
// hides nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrowthCompare,
    ::testing::Values(
        Case{"NewFolderGrewFromZeroAndRemovedOneShrankToZero",
             {{"/h/Old", 600 * MiB}},
             {{"/h/New", 700 * MiB}},
             {{"/h/New", 0, 700 * MiB}},
             {{"/h/Old", 600 * MiB, 0}}},
        Case{"ChildWithSixtyPercentHidesItsParent",
             {{"/h/P", G}, {"/h/P/c", G}},
             {{"/h/P", G + 1000 * MiB}, {"/h/P/c", G + 600 * MiB}},
             {{"/h/P/c", G, G + 600 * MiB}},
             {}},
        Case{"ChildJustBelowSixtyPercentListsBothParentFirst",
             {{"/h/P", G}, {"/h/P/c", G}},
             {{"/h/P", G + 1000 * MiB}, {"/h/P/c", G + 599 * MiB}},
             {{"/h/P", G, G + 1000 * MiB}, {"/h/P/c", G, G + 599 * MiB}},
             {}},
        Case{"ChainKeepsOnlyTheDeepest",
             {},
             {{"/h/A", 2500 * MiB}, {"/h/A/B", 1500 * MiB}, {"/h/A/B/C", 900 * MiB}},
             {{"/h/A/B/C", 0, 900 * MiB}},
             {}},
        Case{"GrandchildAloneCoveringSixtyPercentHidesTheAncestor",
             {},
             {{"/h/A", 1000 * MiB}, {"/h/A/B/C", 600 * MiB}},
             {{"/h/A/B/C", 0, 600 * MiB}},
             {}},
        Case{"ShrinkingChildNeverHidesAGrowingParent",
             {{"/h/P", 3 * G}, {"/h/P/c", 3 * G}},
             {{"/h/P", 4 * G}, {"/h/P/c", G}},
             {{"/h/P", 3 * G, 4 * G}},
             {{"/h/P/c", 3 * G, G}}},
        Case{"ChildBelowTheThresholdHidesNothing",
             {},
             {{"/h/P", 800 * MiB}, {"/h/P/c", 500 * MiB}},
             {{"/h/P", 0, 800 * MiB}},
             {}},
        Case{"NeighbourWithTheSameLettersIsNotInside",
             {},
             {{"/h/Projects", 1000 * MiB}, {"/h/Projects2", 900 * MiB}},
             {{"/h/Projects", 0, 1000 * MiB}, {"/h/Projects2", 0, 900 * MiB}},
             {}},
        Case{"OneByteBelowTheThresholdIsNotListed",
             {{"/h/a", 0}, {"/h/b", 0}},
             {{"/h/a", kThreshold - 1}, {"/h/b", kThreshold}},
             {{"/h/b", 0, kThreshold}},
             {}},
        Case{"LimitZeroGivesEmptyLists", {{"/h/a", 5 * G}}, {{"/h/b", 5 * G}}, {}, {}, 0},
        Case{"IdenticalSnapshotsGiveEmptyLists",
             {{"/h/a", 5 * G}, {"/h/a/b", 3 * G}},
             {{"/h/a", 5 * G}, {"/h/a/b", 3 * G}},
             {},
             {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Growth, NeitherRootIsListedEvenWhenTheyDiffer) {
  // Both folders change by 8 GiB, far above the threshold, but each is the root of one of the
  // snapshots, and either is enough to leave it out.
  const SizeSnapshot before = snapshot({{"/h", G}, {"/other", 9 * G}}, "/h");
  const SizeSnapshot after = snapshot({{"/h", 9 * G}, {"/other", G}}, "/other");
  const GrowthLists lists = Growth::compare(before, after, kThreshold, kLimit);
  EXPECT_TRUE(lists.grew.empty());
  EXPECT_TRUE(lists.shrank.empty());
}

TEST(Growth, EachListHoldsAtMostTheLimitLargestFirst) {
  Sizes before;
  Sizes after;
  // f100 to f119 grow by 1 GiB plus 0 to 19 MiB. The twelve largest are therefore f119 down to
  // f108.
  for (int i = 0; i < 20; ++i) {
    const std::string name = "/h/f" + std::to_string(100 + i);
    after[name] = G + i * MiB;
    before[name + "x"] = G + i * MiB;  // removed folders: twenty shrinkages
  }
  const GrowthLists lists = Growth::compare(snapshot(before), snapshot(after), kThreshold, kLimit);
  ASSERT_EQ(lists.grew.size(), kLimit);
  ASSERT_EQ(lists.shrank.size(), kLimit);
  EXPECT_EQ(lists.grew.front().path, "/h/f119");
  EXPECT_EQ(lists.grew.back().path, "/h/f108");
  EXPECT_EQ(lists.shrank.front().path, "/h/f119x");
  // Shrinkages are ranked by the amount lost, so the most negative difference comes first.
  EXPECT_EQ(lists.shrank.front().delta(), -(G + 19 * MiB));
}

TEST(GrowthEntry, NameIsTheLastComponentAndDeltaIsSigned) {
  // A slash at the end does not make the name empty.
  EXPECT_EQ((GrowthEntry{"/h/Projects/", 5, 2}.name()), "Projects");
  EXPECT_EQ((GrowthEntry{"/h/Projects", 5, 2}.name()), "Projects");
  EXPECT_EQ((GrowthEntry{"/h/a", 5, 2}.delta()), -3);
  // Equality and hash cover the sizes as well as the path, so of three entries only the exact
  // repeat is dropped.
  const std::unordered_set<GrowthEntry> set{{"/h/a", 1, 2}, {"/h/a", 1, 2}, {"/h/a", 1, 3}};
  EXPECT_EQ(set.size(), 2u);
}

TEST(GrowthEntry, ExtremeSizesNeitherOverflowNorHideAnything) {
  constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
  // Half of the largest value is under 60 percent of it, so both folders are listed. Multiplying
  // such sizes by a percentage in 64 bits would overflow.
  const GrowthLists lists =
      Growth::compare(snapshot({{"/h/a", 0}, {"/h/a/b", 0}}),
                      snapshot({{"/h/a", top}, {"/h/a/b", top / 2}}), kThreshold, kLimit);
  EXPECT_EQ(lists.grew, (std::vector<GrowthEntry>{{"/h/a", 0, top}, {"/h/a/b", 0, top / 2}}));
  // The true difference is twice `top`, which does not fit, so the result stops at the largest
  // value.
  EXPECT_EQ((GrowthEntry{"/h/a", -top, top}.delta()), top);
}

}  // namespace
}  // namespace quillbay
