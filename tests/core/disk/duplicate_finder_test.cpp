#include "core/disk/duplicate_finder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/disk/clone_info.h"
#include "core/platform/seam.h"
#include "core/platform/sha256.h"
#include "core/scan/disk_usage.h"
#include "tests/support/disk_fixtures.h"
#include "tests/support/duplicate_files.h"
#include "tests/support/file_dates.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using test::patterned;
using test::TempHome;

constexpr std::int64_t kDupMiB = 1'048'576;

std::vector<DuplicateGroup> search(const std::vector<std::string>& roots,
                                   std::int64_t minSize = kDupMiB) {
  return DuplicateFinder::find(roots, minSize, {}, [] { return false; });
}

std::set<std::string> pathsOf(const DuplicateGroup& group) {
  std::set<std::string> paths;
  for (const DuplicateFile& file : group.files) paths.insert(file.path);
  return paths;
}

std::string hexOf(const std::string& bytes) {
  return hexString(platform::sha256(bytes));
}

// Answers from a fixed set of paths instead of the file system.
class FakeClones : public CloneInfo::Source {
 public:
  explicit FakeClones(std::set<std::string> clones) : clones_(std::move(clones)) {}
  bool sharesBlocks(const fs::path& path) override { return clones_.contains(path.string()); }

 private:
  std::set<std::string> clones_;
};

// A bucket entry for `path` as a walk would record it now.
DuplicateFinder::Entry entryFor(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return {path.string(), std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec),
          platform::identityOf(st)};
}

TEST(DuplicateGroupValues, ReclaimableCountsOneKeptCopyAndNothingForClones) {
  struct Case {
    std::vector<bool> clones;
    std::int64_t reclaimable;
    bool hasClones;
  };
  const std::vector<Case> cases = {
      {{false, false, false}, 20, false},  // three plain copies: two go
      {{false, false, true}, 20, true},    // one clone: both plain copies count
      {{true, true}, 0, true},             // only clones free nothing
      {{false, true}, 10, true},
      {{false, false}, 10, false},
  };
  for (const Case& c : cases) {
    DuplicateGroup group{"id", 10, {}};
    for (std::size_t i = 0; i < c.clones.size(); ++i)
      group.files.push_back({"/h/f" + std::to_string(i), {}, c.clones[i]});
    EXPECT_EQ(group.reclaimable(), c.reclaimable) << group.files.size();
    EXPECT_EQ(group.hasClones(), c.hasClones);
  }
  EXPECT_EQ(DuplicateGroup{}.displayName(), "");
  EXPECT_EQ(
      (DuplicateGroup{"x", 1, {{"/h/Documents/old.bin", {}, false}, {"/h/new.bin", {}, false}}})
          .displayName(),
      "old.bin");
}

// A group keeps the length as its size, but a copy frees only what it occupies on disk:
// two sparse files of 64 MiB holding one 4 KiB block each give back one block, not 64 MiB.
// Files that are holes through and through give back nothing and form no group.
TEST(DuplicateFinderSparse, ACopyFreesWhatItOccupiesOnDisk) {
  TempHome home;
  constexpr std::int64_t kSparse = 64 * kDupMiB;
  ASSERT_TRUE(test::writeSparse(home.path("D/a.img"), kSparse));
  ASSERT_TRUE(test::writeSparse(home.path("D/b.img"), kSparse));
  for (const char* name : {"D/holes-1.img", "D/holes-2.img"}) {
    home.file(name, "");
    fs::resize_file(home.path(name), std::uintmax_t{1} << 30);
  }
  const std::int64_t block = test::allocatedOf(home.path("D/b.img"));
  ASSERT_GT(block, 0);
  ASSERT_LT(block, kSparse);

  const std::vector<DuplicateGroup> groups = search({home.path("D").string()});
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].size, kSparse);
  EXPECT_EQ(groups[0].reclaimable(), block);
  EXPECT_EQ(pathsOf(groups[0]),
            (std::set<std::string>{home.path("D/a.img").string(), home.path("D/b.img").string()}));
}

// What each copy frees, and which one stays: the one that occupies the most.
TEST(DuplicateGroupValues, ReclaimableCountsWhatTheExtraCopiesOccupy) {
  struct Case {
    std::vector<std::optional<std::int64_t>> allocated;
    std::int64_t reclaimable;
  };
  const std::vector<Case> cases = {
      {{std::nullopt, std::nullopt}, 100},  // not known: the length
      {{104, 4096}, 100},                   // more than the length (blocks): the length
      {{4, 4}, 4},
      {{100, 4, 0}, 4},  // the full copy stays
      {{0, 0}, 0},
  };
  for (const Case& c : cases) {
    DuplicateGroup group{"id", 100, {}};
    for (std::size_t i = 0; i < c.allocated.size(); ++i)
      group.files.push_back({"/h/f" + std::to_string(i), {}, false, c.allocated[i]});
    EXPECT_EQ(group.reclaimable(), c.reclaimable) << c.allocated.size();
  }
}

// A copy with another name outside the copies keeps its blocks when removed, like a clone.
TEST(DuplicateGroupValues, ACopyWithAnotherHardLinkFreesNothing) {
  struct Case {
    std::vector<std::uint64_t> links;
    std::int64_t reclaimable;
  };
  const std::vector<Case> cases = {
      {{1, 1}, 10},
      {{2, 1}, 10},     // keep the linked copy, the plain one goes
      {{1, 1, 3}, 20},  // both plain copies count
      {{2, 2}, 0},      // no copy gives anything back
  };
  for (const Case& c : cases) {
    DuplicateGroup group{"id", 10, {}};
    for (std::size_t i = 0; i < c.links.size(); ++i)
      group.files.push_back({"/h/f" + std::to_string(i), {}, false, std::nullopt, c.links[i]});
    EXPECT_EQ(group.reclaimable(), c.reclaimable) << testing::PrintToString(c.links);
  }
}

TEST(DuplicateFinderHardLinks, CopiesLinkedOutsideTheSearchPromiseNothing) {
  TempHome home;
  const std::string both = patterned(4 * kDupMiB, 30), one = patterned(kDupMiB, 31);
  for (const char* name : {"a", "b"}) {
    home.file(std::string("D/both-") + name, both);
    home.folder("Elsewhere");
    fs::create_hard_link(home.path(std::string("D/both-") + name),
                         home.path(std::string("Elsewhere/both-") + name));
  }
  for (const char* name : {"one-a", "one-b"}) home.file(std::string("D/") + name, one);
  fs::create_hard_link(home.path("D/one-b"), home.path("Elsewhere/one-b"));

  const std::vector<DuplicateGroup> groups = search({home.path("D").string()});
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(pathsOf(groups[0]),
            (std::set<std::string>{home.path("D/one-a").string(), home.path("D/one-b").string()}));
  EXPECT_EQ(groups[0].reclaimable(), kDupMiB);
  for (const DuplicateFile& file : groups[0].files)
    EXPECT_EQ(file.hardLinks, file.path == home.path("D/one-b").string() ? 2u : 1u);
}

TEST(DuplicateFinderNames, LibraryBundlesMatchInAnyCase) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"Photos Library.photoslibrary", true},
      {"Trip.PHOTOSLIBRARY", true},
      {"Safari.app", true},
      {"Thing.Framework", true},
      {"My Lightroom Stuff", true},
      {"Catalogs 2020", true},
      {"iTunes LIBRARY", true},
      {"Capture One Sessions", true},
      {"Phone Backups", true},
      {"phone backups", true},
      {"Backups", false},
      {"keynote.key", true},
      {"keys", false},
      {"Projects", false},
      {"app", false},
      {"Library", true},
  };
  for (const auto& [name, bundle] : cases)
    EXPECT_EQ(DuplicateFinder::isLibraryBundle(name), bundle) << name;
  EXPECT_TRUE(DuplicateFinder::skippedFolderNames().contains("node_modules"));
  EXPECT_EQ(DuplicateFinder::skippedFolderNames().size(), 14u);
  EXPECT_FALSE(DuplicateFinder::skippedFolderNames().contains("library"));  // case-sensitive
}

TEST(DuplicateFinderRoots, PersonalFoldersComeFromUserDirsBelowHome) {
  TempHome home;
  const std::string h = home.home().string();
  for (const char* folder : {"Desktop", "Docs", "Downloads", "Videos", "Pictures", "Music"})
    home.folder(folder);
  home.file(".config/user-dirs.dirs",
            "# written by xdg-user-dirs-update\n"
            "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
            "XDG_DOWNLOAD_DIR=\"/elsewhere/Downloads\"\n"  // not below home: the usual name
            "XDG_MUSIC_DIR=\"$HOME/\"\n"                   // turned off: the usual name
            "XDG_PICTURES_DIR=\"" +
                h + "/Pictures\"\n");
  EXPECT_EQ(DuplicateFinder::defaultRoots(h),
            (std::vector<std::string>{h + "/Desktop", h + "/Docs", h + "/Downloads", h + "/Videos",
                                      h + "/Music", h + "/Pictures"}));
}

// "Movies" wins over "Videos"; missing folders and cloud folders are left out.
TEST(DuplicateFinderRoots, MissingFoldersAndSkippedFoldersAreLeftOut) {
  TempHome home;
  const std::string h = home.home().string();
  home.folder("Movies");
  home.folder("Videos");
  home.folder("Music");
  home.folder("Library/CloudStorage/Photos");
  home.file(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Library/CloudStorage/Photos\"\n");
  EXPECT_EQ(DuplicateFinder::defaultRoots(h),
            (std::vector<std::string>{h + "/Movies", h + "/Music"}));
}

TEST(DuplicateFinderWalk, OnlyEligibleFilesAreCompared) {
  TempHome home;
  const std::string content = patterned(kDupMiB, 1);
  struct Row {
    const char* path;
    bool compared;
  };
  const std::vector<Row> rows = {
      {"Documents/ref.bin", true},
      {"Documents/plain/deeper/copy.bin", true},
      {"Documents/.config/walked.bin", true},  // hidden folders are walked
      {"Documents/.hidden.bin", false},
      {"Documents/.DS_Store", false},
      {"Documents/.git/objects.bin", false},
      {"Documents/node_modules/dep.bin", false},
      {"Documents/work/Library/lib.bin", false},
      {"Documents/work/build/out.bin", false},
      {"Documents/Trip.PhotosLibrary/p.bin", false},
      {"Documents/My LIGHTROOM things/l.bin", false},
      {"Documents/Old Phone Backups/b.bin", false},
      {"Documents/Some.App/Contents/x.bin", false},
      {"Documents/capture one stuff/c.bin", false},
  };
  std::set<std::string> expected;
  for (const Row& row : rows) {
    home.file(row.path, content);
    if (row.compared) expected.insert(home.path(row.path).string());
  }
  fs::create_symlink(home.path("Documents/ref.bin"), home.path("Documents/link.bin"));

  std::vector<std::string> reported;
  const std::vector<DuplicateGroup> groups = DuplicateFinder::find(
      {home.path("Documents").string()}, kDupMiB,
      [&](const std::string& folder) { reported.push_back(folder); }, [] { return false; });
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(pathsOf(groups[0]), expected);
  EXPECT_EQ(groups[0].id, hexOf(content));
  EXPECT_EQ(groups[0].size, kDupMiB);
  // Only folders directly below the root that are walked are reported.
  std::sort(reported.begin(), reported.end());
  EXPECT_EQ(reported, (std::vector<std::string>{home.path("Documents/.config").string(),
                                                home.path("Documents/plain").string(),
                                                home.path("Documents/work").string()}));
}

TEST(DuplicateFinderWalk, ARootNamedLikeASkippedFolderIsStillWalked) {
  TempHome home;
  const std::string content = patterned(kDupMiB, 2);
  home.file("Library/a.bin", content);
  home.file("Library/b.bin", content);
  ASSERT_EQ(search({home.path("Library").string()}).size(), 1u);
}

TEST(DuplicateFinderWalk, AHardLinkIsConsideredOnce) {
  TempHome home;
  const std::string content = patterned(kDupMiB, 3);
  const fs::path a = home.file("Documents/a.bin", content);
  fs::create_hard_link(a, home.path("Documents/b.bin"));
  EXPECT_TRUE(search({home.path("Documents").string()}).empty());

  // Also across roots, and with a real copy one link of the pair meets it.
  const fs::path copy = home.file("Downloads/copy.bin", content);
  const std::vector<DuplicateGroup> groups =
      search({home.path("Documents").string(), home.path("Downloads").string()});
  ASSERT_EQ(groups.size(), 1u);
  ASSERT_EQ(groups[0].files.size(), 2u);
  EXPECT_TRUE(pathsOf(groups[0]).contains(copy.string()));
}

TEST(DuplicateFinderWalk, TheSmallestSizeTakesPart) {
  TempHome home;
  const std::vector<std::pair<std::int64_t, std::size_t>> cases = {
      {kDupMiB, 1}, {kDupMiB - 1, 0}, {kDupMiB + 1, 1}};
  for (const auto& [size, groups] : cases) {
    const std::string content = patterned(static_cast<std::size_t>(size), 4);
    const std::string folder = "Sizes" + std::to_string(size);
    home.file(folder + "/a.bin", content);
    home.file(folder + "/b.bin", content);
    EXPECT_EQ(search({home.path(folder).string()}).size(), groups) << size;
  }
}

TEST(DuplicateFinderWalk, NoRootsOrNothingEligibleGiveNothing) {
  TempHome home;
  home.file("Documents/small.txt", "same");
  home.file("Documents/small2.txt", "same");
  EXPECT_TRUE(search({}).empty());
  EXPECT_TRUE(search({home.path("Documents").string(), home.path("missing").string()}).empty());
}

TEST(DuplicateFinderHashing, EqualHeadAndTailWithADifferentMiddleFormNoGroup) {
  TempHome home;
  const std::string content = patterned(10'000'000, 5);
  const fs::path a = home.file("Documents/a.bin", content);
  const fs::path b = home.file("Documents/b.bin", test::withByteChanged(content, 5'000'000));
  EXPECT_EQ(DuplicateFinder::partialHash(a, 10'000'000),
            DuplicateFinder::partialHash(b, 10'000'000));
  EXPECT_NE(DuplicateFinder::fullHash(a, 10'000'000, {}),
            DuplicateFinder::fullHash(b, 10'000'000, {}));
  EXPECT_TRUE(search({home.path("Documents").string()}).empty());
}

// Files of one size whose heads and tails agree: the content alone decides the groups,
// whichever file comes first, and each group is named by its content's SHA-256.
TEST(DuplicateFinderHashing, EqualHeadsAndTailsAreGroupedByContent) {
  TempHome home;
  constexpr std::int64_t kSize = 3 * kDupMiB;
  const std::string a = patterned(kSize, 7);
  const std::string b = test::withByteChanged(a, 1'500'000);
  const std::string c = test::withByteChanged(a, kSize - 70'000);
  struct Case {
    std::string contents;  // one letter a file, in the order met
    std::vector<std::string> groups;
  };
  const std::vector<Case> cases = {
      {"aaba", {"0 1 3"}},
      {"baa", {"1 2"}},   // the first file read differs from the rest
      {"bcab", {"0 3"}},  // each differs from the first somewhere else
      {"abcabc", {"0 3", "1 4", "2 5"}},
      {"abc", {}},
  };
  for (const Case& test : cases) {
    std::vector<DuplicateFinder::Entry> bucket;
    for (std::size_t i = 0; i < test.contents.size(); ++i) {
      const char letter = test.contents[i];
      const std::string& bytes = letter == 'a' ? a : letter == 'b' ? b : c;
      bucket.push_back(entryFor(home.file(test.contents + "/" + std::to_string(i), bytes)));
    }
    std::vector<std::string> groups;
    for (const DuplicateGroup& group : DuplicateFinder::confirm(bucket, kSize, {})) {
      std::string numbers;
      for (const DuplicateFile& file : group.files)
        numbers += (numbers.empty() ? "" : " ") + fs::path(file.path).filename().string();
      const char letter = test.contents[std::stoul(fs::path(group.files[0].path).filename())];
      EXPECT_EQ(group.id, hexOf(letter == 'a' ? a : letter == 'b' ? b : c)) << test.contents;
      groups.push_back(numbers);
    }
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(groups, test.groups) << test.contents;
  }
}

// More copies than are compared with one file at once still make one group, in walk order.
TEST(DuplicateFinderHashing, ManyCopiesMakeOneGroupInTheOrderMet) {
  TempHome home;
  const std::string content = patterned(kDupMiB, 8);
  std::vector<DuplicateFinder::Entry> bucket;
  for (int i = 0; i < 45; ++i)
    bucket.push_back(entryFor(home.file("copies/" + std::to_string(i), content)));
  // A file that vanished after the walk drops out.
  fs::remove(bucket[3].path);
  const std::vector<DuplicateGroup> groups = DuplicateFinder::confirm(bucket, kDupMiB, {});
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].id, hexOf(content));
  std::vector<std::string> expected, got;
  for (const DuplicateFinder::Entry& entry : bucket)
    if (entry.path != bucket[3].path) expected.push_back(entry.path);
  for (const DuplicateFile& file : groups[0].files) got.push_back(file.path);
  EXPECT_EQ(got, expected);
}

TEST(DuplicateFinderHashing, PartialHashReadsHeadAndTail) {
  TempHome home;
  struct Case {
    std::size_t size;
    std::string input;  // what the digest must cover
  };
  const std::string big = patterned(300'000, 6);
  std::vector<Case> cases;
  for (std::size_t size : {0ul, 1'000ul, 65'536ul, 100'000ul, 131'072ul, 131'073ul, 300'000ul}) {
    const std::string content = big.substr(0, size);
    std::string input = size <= 131'072 ? content.substr(0, std::min<std::size_t>(size, 65'536))
                                        : content.substr(0, 65'536) + content.substr(size - 65'536);
    cases.push_back({size, input});
  }
  for (const Case& c : cases) {
    const fs::path file = home.file("p/" + std::to_string(c.size), big.substr(0, c.size));
    EXPECT_EQ(DuplicateFinder::partialHash(file, static_cast<std::int64_t>(c.size)), hexOf(c.input))
        << c.size;
  }
  // Shorter than the walk saw: the file shrank and drops out.
  const fs::path file = home.file("p/short", big.substr(0, 200'000));
  EXPECT_EQ(DuplicateFinder::partialHash(file, 300'000), std::nullopt);
  // Longer than the walk saw: only the full hash notices.
  EXPECT_EQ(DuplicateFinder::partialHash(file, 100'000), hexOf(big.substr(0, 65'536)));
  EXPECT_EQ(DuplicateFinder::fullHash(file, 100'000, {}), std::nullopt);
  EXPECT_EQ(DuplicateFinder::partialHash(home.path("p/missing"), 10), std::nullopt);
}

TEST(DuplicateFinderHashing, FullHashChecksLengthKindAndStop) {
  TempHome home;
  const std::string content = patterned(9'000'000, 7);  // more than two reads
  const fs::path file = home.file("f.bin", content);
  EXPECT_EQ(DuplicateFinder::fullHash(file, std::nullopt, {}), hexOf(content));
  EXPECT_EQ(DuplicateFinder::fullHash(file, 9'000'000, {}), hexOf(content));
  EXPECT_EQ(DuplicateFinder::fullHash(file, 9'000'001, {}), std::nullopt);

  int asked = 0;
  EXPECT_EQ(DuplicateFinder::fullHash(file, std::nullopt, [&] { return ++asked == 2; }),
            std::nullopt);
  EXPECT_EQ(asked, 2);  // stopped after the first read

  // Neither a link nor a FIFO is read, and a FIFO without a writer does not hang.
  fs::create_symlink(file, home.path("link.bin"));
  ASSERT_EQ(::mkfifo(home.path("fifo").c_str(), 0600), 0);
  EXPECT_EQ(DuplicateFinder::fullHash(home.path("link.bin"), std::nullopt, {}), std::nullopt);
  EXPECT_EQ(DuplicateFinder::fullHash(home.path("fifo"), std::nullopt, {}), std::nullopt);
  EXPECT_EQ(DuplicateFinder::partialHash(home.path("fifo"), 10), std::nullopt);
  // Another file than the one expected is not read.
  platform::FileIdentity other = entryFor(file).identity;
  other.inode += 1;
  EXPECT_EQ(DuplicateFinder::fullHash(file, std::nullopt, {}, other), std::nullopt);
  EXPECT_EQ(DuplicateFinder::partialHash(file, 9'000'000, other), std::nullopt);
}

TEST(DuplicateFinderHashing, AFileChangedAfterTheWalkDropsOut) {
  const std::string content = patterned(2 * kDupMiB, 8);
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> change;
  };
  const std::vector<Case> cases = {
      {"grown", [&](const fs::path& p) { std::ofstream(p, std::ios::app) << "more"; }},
      {"shrunk", [&](const fs::path& p) { fs::resize_file(p, kDupMiB); }},
      {"edited in place",
       // Each file gets its own change, so two edited files still differ.
       [&](const fs::path& p) { test::flipByteOf(p, kDupMiB, p.filename().string()[0]); }},
      {"removed", [&](const fs::path& p) { fs::remove(p); }},
      {"replaced by a link to a copy",
       [&](const fs::path& p) {
         fs::remove(p);
         fs::create_symlink(p.parent_path() / "a.bin", p);
       }},
      {"replaced by a FIFO",
       [&](const fs::path& p) {
         fs::remove(p);
         ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
       }},
      {"replaced by an identical new file",
       [&](const fs::path& p) {
         fs::copy_file(p, p.string() + ".new");
         fs::rename(p.string() + ".new", p);
       }},
  };
  for (const Case& c : cases) {
    TempHome home;
    std::vector<DuplicateFinder::Entry> bucket;
    for (const char* name : {"a.bin", "b.bin", "c.bin"})
      bucket.push_back(entryFor(home.file(std::string("d/") + name, content)));
    c.change(home.path("d/c.bin"));
    std::vector<DuplicateGroup> groups =
        DuplicateFinder::confirm(bucket, 2 * kDupMiB, [] { return false; });
    ASSERT_EQ(groups.size(), 1u) << c.what;
    EXPECT_EQ(pathsOf(groups[0]),
              (std::set<std::string>{home.path("d/a.bin").string(), home.path("d/b.bin").string()}))
        << c.what;
    // With only one partner left there is no group.
    c.change(home.path("d/b.bin"));
    EXPECT_TRUE(DuplicateFinder::confirm(bucket, 2 * kDupMiB, [] { return false; }).empty())
        << c.what;
  }
}

TEST(DuplicateFinderOrder, LargestReclaimableFirstAndOldestCopyFirst) {
  TempHome home;
  const auto now = std::chrono::system_clock::now();
  // Two copies of 3 MiB (3 MiB back), three of 1 MiB (2 MiB back), two of 1.5 MiB.
  const std::string a = patterned(3 * kDupMiB, 10), b = patterned(kDupMiB, 11),
                    c = patterned(3 * kDupMiB / 2, 12);
  const std::vector<std::tuple<std::string, const std::string*, int>> files = {
      {"Documents/b-new.bin", &b, 10},  {"Documents/b-old.bin", &b, 1000},
      {"Downloads/b-mid.bin", &b, 100}, {"Documents/a1.bin", &a, 50},
      {"Downloads/a2.bin", &a, 5},      {"Documents/c1.bin", &c, 7},
      {"Pictures/c2.bin", &c, 70}};
  for (const auto& [path, content, age] : files) {
    home.file(path, *content);
    ASSERT_TRUE(test::setModificationDate(home.path(path), test::secondsAgo(age, now)));
  }
  const std::vector<DuplicateGroup> groups =
      search({home.path("Documents").string(), home.path("Downloads").string(),
              home.path("Pictures").string()});
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].reclaimable(), 3 * kDupMiB);
  EXPECT_EQ(groups[1].reclaimable(), 2 * kDupMiB);
  EXPECT_EQ(groups[2].reclaimable(), 3 * kDupMiB / 2);
  EXPECT_EQ(groups[0].displayName(), "a1.bin");
  std::vector<std::string> names;
  for (const DuplicateFile& file : groups[1].files) names.push_back(fs::path(file.path).filename());
  EXPECT_EQ(names, (std::vector<std::string>{"b-old.bin", "b-mid.bin", "b-new.bin"}));
  EXPECT_EQ(groups[1].files[0].modified,
            std::chrono::system_clock::from_time_t(
                std::chrono::system_clock::to_time_t(test::secondsAgo(1000, now))));
}

// More sizes than are confirmed at once, across the boundaries of the pieces read: every
// group keeps its content's id and its copies, in the same order on every run.
TEST(DuplicateFinderOrder, ManyBucketsKeepTheirIdsAndOrderFromRunToRun) {
  TempHome home;
  struct Case {
    std::size_t size;
    std::string contents;  // one letter a file: 'a' the content, 'b' it with one byte changed
    std::size_t changedAt = 0;
  };
  const std::vector<Case> cases = {{262'144, "aa"},
                                   {524'289, "aaa"},
                                   {393'215, "aba", 393'215 - 4'097},
                                   {786'432, "aab", 262'144},
                                   {524'287, "aaaa"},
                                   {1'048'581, "aa"},
                                   {300'001, "ababa", 150'000},
                                   {655'360, "aa"},
                                   {458'752, "aaa"},
                                   {8'193, "aaa"},
                                   {100, "aa"}};
  struct Expected {
    std::string id;
    std::set<std::string> paths;
    std::int64_t reclaimable;
  };
  std::vector<Expected> expected;
  std::vector<std::string> roots;
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const Case& test = cases[c];
    const std::string a = patterned(test.size, 60 + static_cast<std::uint32_t>(c));
    const std::string b = test::withByteChanged(a, test.changedAt);
    const std::string folder = "R" + std::to_string(c % 3) + "/case" + std::to_string(c);
    std::map<char, Expected> byLetter;
    for (std::size_t i = 0; i < test.contents.size(); ++i) {
      const char letter = test.contents[i];
      const fs::path path =
          home.file(folder + "/" + std::to_string(i) + ".bin", letter == 'a' ? a : b);
      Expected& group = byLetter[letter];
      group.id = hexOf(letter == 'a' ? a : b);
      group.paths.insert(path.string());
    }
    for (auto& [letter, group] : byLetter) {
      if (group.paths.size() < 2) continue;
      group.reclaimable = static_cast<std::int64_t>(test.size * (group.paths.size() - 1));
      expected.push_back(group);
    }
  }
  for (const char* root : {"R0", "R1", "R2"}) roots.push_back(home.path(root).string());
  std::sort(expected.begin(), expected.end(),
            [](const Expected& x, const Expected& y) { return x.reclaimable > y.reclaimable; });

  const std::vector<DuplicateGroup> groups = search(roots, 1);
  ASSERT_EQ(groups.size(), expected.size());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    EXPECT_EQ(groups[i].id, expected[i].id) << i;
    EXPECT_EQ(pathsOf(groups[i]), expected[i].paths) << i;
    EXPECT_EQ(groups[i].reclaimable(), expected[i].reclaimable) << i;
  }
  for (int run = 0; run < 3; ++run) EXPECT_EQ(search(roots, 1), groups) << run;
}

TEST(DuplicateFinderClones, ClonesAreKeptAndCountNothing) {
  TempHome home;
  const std::string three = patterned(kDupMiB, 20), two = patterned(kDupMiB, 21);
  for (const char* name : {"t1", "t2", "t3"}) home.file(std::string("D/") + name, three);
  for (const char* name : {"c1", "c2"}) home.file(std::string("D/") + name, two);
  FakeClones fake(
      {home.path("D/t3").string(), home.path("D/c1").string(), home.path("D/c2").string()});
  platform::ScopedSeam<CloneInfo::Source> seam(fake);

  const std::vector<DuplicateGroup> groups = search({home.path("D").string()});
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].reclaimable(), 2 * kDupMiB);
  EXPECT_TRUE(groups[0].hasClones());
  EXPECT_EQ(groups[1].reclaimable(), 0);
  EXPECT_TRUE(groups[1].hasClones());
  for (const DuplicateFile& file : groups[0].files)
    EXPECT_EQ(file.sharesBlocks, file.path == home.path("D/t3").string());
}

TEST(DuplicateFinderStop, AStopDuringTheWalkEndsEveryRootAndGivesNothing) {
  TempHome home;
  const std::string content = patterned(kDupMiB, 30);
  for (const char* path : {"A/x/1.bin", "A/x/2.bin", "B/y/3.bin", "B/y/4.bin"})
    home.file(path, content);
  std::vector<std::string> reported;
  int asked = 0;
  const std::vector<DuplicateGroup> groups = DuplicateFinder::find(
      {home.path("A").string(), home.path("B").string()}, kDupMiB,
      [&](const std::string& folder) { reported.push_back(folder); },
      [&] { return ++asked > 1; });  // the first root's own folder passes, then stop
  EXPECT_TRUE(groups.empty());
  EXPECT_TRUE(reported.empty());
}

TEST(DuplicateFinderStop, AStopWhileHashingKeepsTheBucketsAlreadyDone) {
  TempHome home;
  for (std::uint32_t i = 0; i < 4; ++i) {
    const std::string content = patterned(kDupMiB + i, 40 + i);
    home.file("D/" + std::to_string(i) + "a.bin", content);
    home.file("D/" + std::to_string(i) + "b.bin", content);
  }
  // The first group to be completed raises the stop: it stays in the result.
  struct StopOnFirstGroup : CloneInfo::Source {
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::string first;  // guarded by mutex
    bool sharesBlocks(const fs::path& path) override {
      std::lock_guard lock(mutex);
      if (first.empty()) first = path.string();
      stop = true;
      return false;
    }
  } fake;
  platform::ScopedSeam<CloneInfo::Source> seam(fake);
  const std::vector<DuplicateGroup> groups = DuplicateFinder::find(
      {home.path("D").string()}, kDupMiB, {}, [&] { return fake.stop.load(); });
  ASSERT_FALSE(groups.empty());
  bool kept = false;
  for (const DuplicateGroup& group : groups) kept = kept || pathsOf(group).contains(fake.first);
  EXPECT_TRUE(kept);

  // Within one bucket a stop drops the bucket's unfinished work.
  std::vector<DuplicateFinder::Entry> bucket = {entryFor(home.path("D/0a.bin")),
                                                entryFor(home.path("D/0b.bin"))};
  for (int stopAt = 1; stopAt <= 9; ++stopAt) {
    int asked = 0;
    EXPECT_TRUE(
        DuplicateFinder::confirm(bucket, kDupMiB, [&] { return ++asked >= stopAt; }).empty())
        << stopAt;
  }
  EXPECT_EQ(DuplicateFinder::confirm(bucket, kDupMiB, [] { return false; }).size(), 1u);
}

}  // namespace
}  // namespace quillbay
