/*
 * Feeds hand-made scan results to DeepScanner::assemble and checks the folder tree, the snapshot
 * and the list of large files it builds, without reading a disk. The top levels bring the sizes of
 * the root and the folders near it, the units bring the sums found further down, and assemble adds
 * each unit to the folders above it. The three outputs have separate limits, so an entry left out
 * of one can still count in another.
 */
#include "core/disk/deep_assembly.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

using DeepScanner::Partial;
using DeepScanner::TopLevels;
using DeepScanner::Unit;
using DeepScanner::UnitResult;

constexpr std::int64_t kMiB = 1 << 20;
const std::string kRoot = "/h";

Date at(std::int64_t seconds) {
  return Date(std::chrono::seconds(seconds));
}

// The fixed times stand for start and end: 1000 and 1003 give a duration of 3 seconds, and the
// snapshot is dated by the end.
DeepScanResult assembleAt(const TopLevels& levels, std::vector<UnitResult> units,
                          DeepScanner::Options options = {}) {
  return DeepScanner::assemble(kRoot, options, std::nullopt, at(1000), at(1003), levels,
                               std::move(units));
}

// total goes into the record and into the flat entry of the unit's own path, and it already
// includes the bytes named in links, which map an inode to a size. The level is fixed at 2, right
// for a path such as /h/A/p; a deeper unit has to set its own.
UnitResult unitOf(const std::string& path, std::int64_t total, dev_t device = 1,
                  std::map<std::uint64_t, std::int64_t> links = {}) {
  Partial record;
  record.total = total;
  record.flat[path] = total;
  record.links = std::move(links);
  record.files = 1;
  return {Unit{path, 2, device}, record};
}

TEST(DeepAssembly, EmptyRootIsItsOwnSizeAlone) {
  TopLevels levels;
  levels.rootOwnBytes = 4096;
  const DeepScanResult small = assembleAt(levels, {});
  EXPECT_EQ(small.root, (SpaceNode{kRoot, 4096, {}}));
  EXPECT_TRUE(small.largeFiles.empty());
  EXPECT_EQ(small.files, 0);
  EXPECT_TRUE(small.snapshot.sizes.empty()) << "4 KiB is below the snapshot floor";
  EXPECT_EQ(small.snapshot.root, kRoot);
  EXPECT_EQ(small.snapshot.date, at(1003));
  EXPECT_DOUBLE_EQ(small.duration, 3.0);

  // Exactly 32 MiB is kept, so the snapshot floor is inclusive.
  levels.rootOwnBytes = 32 * kMiB;
  EXPECT_EQ(assembleAt(levels, {}).snapshot.sizes,
            (std::map<std::string, std::int64_t>{{kRoot, 32 * kMiB}}));
}

// Sizes add up from units to split and top folders to the root; what the flat map holds
// decides the tree (64 MiB) and the snapshot (32 MiB, three levels).
TEST(DeepAssembly, SizesAddUpAndEachListKeepsItsOwnFloor) {
  TopLevels levels;
  levels.rootOwnBytes = 4096;
  levels.rootFilesBytes = 8192;
  // These are the folders' own bytes without their contents, which arrive with the units.
  levels.tops = {{"/h/Projects", 4096}, {"/h/Library", 4096}, {"/h/empty", 4096}};
  // A split folder sits between a top folder and its units. The last field names the top folder
  // that receives its sum.
  levels.splits = {{"/h/Library/Containers", 4096, "/h/Library"}};
  levels.files = 3;
  UnitResult app = unitOf("/h/Projects/app", 200 * kMiB);
  // Both flat entries are parts of app's 200 MiB, so they must not raise any total. Counting from
  // /h/Projects as level 1, app is 2, a is 3, b is 4 and c is 5.
  app.record.flat["/h/Projects/app/a/b/c"] = 100 * kMiB;  // level 5
  app.record.flat["/h/Projects/app/src"] = 100 * kMiB;    // level 3
  UnitResult mid = unitOf("/h/Projects/mid", 50 * kMiB);  // level 2, 50 MiB
  UnitResult c1 = unitOf("/h/Library/Containers/one", 70 * kMiB);
  c1.unit.level = 3;
  const DeepScanResult r = assembleAt(levels, {app, mid, c1});

  const std::int64_t projects = 4096 + 250 * kMiB;
  const std::int64_t containers = 4096 + 70 * kMiB;
  // The 4096 bytes occur twice on purpose: once for Library itself and once inside the sum of
  // Containers.
  const std::int64_t library = 4096 + containers;
  EXPECT_EQ(r.root.bytes, 4096 + 8192 + projects + library + 4096);
  // Three files from the top levels and one from each of the three units.
  EXPECT_EQ(r.files, 6);

  ASSERT_EQ(r.root.children.size(), 2u) << "the empty top folder is below 64 MiB";
  EXPECT_EQ(r.root.children[0].path, "/h/Projects");
  EXPECT_EQ(r.root.children[0].bytes, projects);
  ASSERT_EQ(r.root.children[0].children.size(), 1u) << "the 50 MiB folder is not a node";
  EXPECT_EQ(r.root.children[0].children[0].path, "/h/Projects/app");
  EXPECT_EQ(r.root.children[0].children[0].children.size(), 1u) << "src; a/b/c is too deep";
  EXPECT_EQ(r.root.children[1].bytes, library);
  EXPECT_EQ(r.root.children[1].children.at(0).bytes, containers);

  EXPECT_EQ(r.snapshot.sizes.count("/h/Projects/mid"), 1u) << "50 MiB passes 32 MiB";
  EXPECT_EQ(r.snapshot.sizes.count("/h/Projects/app/src"), 1u);
  EXPECT_EQ(r.snapshot.sizes.count("/h/Projects/app/a/b/c"), 0u) << "level 5";
  EXPECT_EQ(r.snapshot.sizes.count("/h/empty"), 0u);
  EXPECT_EQ(r.snapshot.sizes.at("/h/Library/Containers"), containers);
}

TEST(DeepAssembly, HardLinksCountOncePerDeviceAndInode) {
  struct Case {
    const char* name;
    std::vector<UnitResult> units;
    // Pairs of device and inode that were counted before the units, so {1, 42} is inode 42 on
    // device 1.
    std::set<DeepScanner::FileID> topLevel;
    std::int64_t projectsBytes;  // /h/B's size
    std::int64_t qFlat;          // /h/B/q's flat size
  };
  const std::map<std::uint64_t, std::int64_t> link{{42, 10 * kMiB}};
  // In the first case B/q is passed first, yet A/p keeps the shared 10 MiB and B/q drops from 40
  // to 30. The owner follows from the order of the paths and not from the order in which units
  // arrive. In the last case 40 - 50 would give -10 MiB, and the size stops at 0.
  const Case cases[] = {
      {"one file in A/p and B/q: counted in A/p",
       {unitOf("/h/B/q", 40 * kMiB, 1, link), unitOf("/h/A/p", 40 * kMiB, 1, link)},
       {},
       30 * kMiB,
       30 * kMiB},
      {"the same inode on two devices: two files",
       {unitOf("/h/A/p", 40 * kMiB, 1, link), unitOf("/h/B/q", 40 * kMiB, 2, link)},
       {},
       40 * kMiB,
       40 * kMiB},
      {"a top-level file already counted it",
       {unitOf("/h/B/q", 40 * kMiB, 1, link)},
       {{1, 42}},
       30 * kMiB,
       30 * kMiB},
      {"never below zero",
       {unitOf("/h/A/p", 40 * kMiB, 1, {{42, 50 * kMiB}}),
        unitOf("/h/B/q", 40 * kMiB, 1, {{42, 50 * kMiB}})},
       {},
       0,
       0},
  };
  for (const Case& c : cases) {
    TopLevels levels;
    levels.tops = {{"/h/A", 0}, {"/h/B", 0}};
    levels.linkedFiles = c.topLevel;
    // A floor of 0 keeps every folder in the snapshot, even one of size 0, so that at() finds it.
    const DeepScanResult r = assembleAt(levels, c.units, {.minSnapshotBytes = 0});
    EXPECT_EQ(r.snapshot.sizes.at("/h/B"), c.projectsBytes) << c.name;
    EXPECT_EQ(r.snapshot.sizes.at("/h/B/q"), c.qFlat) << c.name;
  }
}

TEST(DeepAssembly, KeepsTheLargestFilesUpToTheLimit) {
  TopLevels levels;
  // The root files have 1000 to 1049 bytes and the unit's files 2000 to 2399. Of these 450 the
  // limit of 400 keeps just the unit's.
  for (int i = 0; i < 50; ++i)
    levels.large.push_back({"/h/f" + std::to_string(i), 1000 + i, {}, false});
  UnitResult unit = unitOf("/h/A/p", 0);
  for (int i = 0; i < 400; ++i)
    unit.record.large.push_back({"/h/A/p/g" + std::to_string(i), 2000 + i, {}, false});
  levels.tops = {{"/h/A", 0}};
  const DeepScanResult r = assembleAt(levels, {unit});
  ASSERT_EQ(r.largeFiles.size(), 400u);
  EXPECT_EQ(r.largeFiles.front().bytes, 2399);
  EXPECT_EQ(r.largeFiles.back().bytes, 2000) << "the 50 smaller root files fall out";
  EXPECT_TRUE(
      std::is_sorted(r.largeFiles.begin(), r.largeFiles.end(),
                     [](const LargeFile& a, const LargeFile& b) { return a.bytes > b.bytes; }));
}

TEST(DeepAssembly, NamesThatAreNotUtf8StayOutOfTheSnapshotOnly) {
  TopLevels levels;
  // The bytes ff and fe never occur in valid UTF-8.
  const std::string odd = "/h/A/\xff\xfe";
  levels.tops = {{"/h/A", 0}};
  const DeepScanResult r = assembleAt(levels, {unitOf(odd, 40 * kMiB)});
  EXPECT_EQ(r.snapshot.sizes.count(odd), 0u);
  EXPECT_EQ(r.snapshot.sizes.at("/h/A"), 40 * kMiB) << "its bytes still count above it";
}

TEST(DeepAssembly, TreeSortsChildrenLargestFirstAndStopsAtItsDepth) {
  // The map holds /h/a before /h/b, so seeing b with 7 ahead of a with 5 proves the sort by size.
  // The folder tiny has 1 and falls below the floor of 2.
  const std::map<std::string, std::int64_t> sizes{{"/h", 10},    {"/h/a", 5},     {"/h/b", 7},
                                                  {"/h/b/c", 6}, {"/h/b/c/d", 6}, {"/h/tiny", 1}};
  const SpaceNode tree = DeepScanner::buildTree("/h", sizes, 2, 2);
  ASSERT_EQ(tree.children.size(), 2u);
  EXPECT_EQ(tree.children[0].name(), "b");
  EXPECT_EQ(tree.children[0].children.at(0).path, "/h/b/c");
  EXPECT_TRUE(tree.children[0].children[0].children.empty()) << "depth 2 has no children";
  EXPECT_EQ(tree.children[1].name(), "a");
}

}  // namespace
}  // namespace quillbay
