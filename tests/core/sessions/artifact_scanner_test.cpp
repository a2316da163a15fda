/*
 * Exercises the search for build output on real folders in a temporary home, and the removal of
 * what it finds. Small helpers create marker files and space-taking blobs, a scan runs over them,
 * and the results are compared by path, kind, size or order. The removal tests take an artifact
 * from a scan, change the disk and then ask for its deletion, because that step has to check
 * everything again. The last pair of tests cooperates across two processes: one starts this
 * program anew, and the copy mounts other file systems, scans and reports through a file.
 */
#include "core/sessions/artifact_scanner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/scan/disk_usage.h"
#include "tests/support/file_dates.h"
#include "tests/support/temp_home.h"

// POSIX leaves the declaration of this variable to the program. It stands outside the namespaces
// so that it names the C library's own variable.
extern char** environ;

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using ArtifactScanner::kSizeFloor;
using Texts = std::vector<std::string>;

// The floor is 1,048,576 bytes, so one blob of this size is enough to get its folder reported.
constexpr off_t kBig = 1'500'000;  // comfortably above the size floor

// A file of `bytes` allocated bytes (no data written), with its folders.
void allocate(const fs::path& file, off_t bytes) {
  // A failed ASSERT returns from this helper alone, not from the test that called it; the failure
  // is recorded and the test goes on.
  fs::create_directories(file.parent_path());
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << file;
  // posix_fallocate refuses a length of zero, so an empty file is simply created. Its result is
  // the error number itself, which is why it is compared with 0 and errno is not read.
  if (bytes > 0) {
    ASSERT_EQ(::posix_fallocate(fd, 0, bytes), 0) << file;
  }
  ::close(fd);
}

// Existing content is replaced, and the single byte keeps the file far below anything that matters
// for the size floor.
void touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file.string()).put('x');
}

std::vector<Artifact> scanOne(const fs::path& root, int depth = 9,
                              const ArtifactScanner::Progress& progress = {},
                              const IsCancelled& isCancelled = {}) {
  return ArtifactScanner::scan({root.string()}, depth, progress, isCancelled);
}

// path → kind id
std::map<std::string, std::string> kindsByPath(const std::vector<Artifact>& artifacts) {
  // Artifacts with the same path collapse into one entry and the order is lost; tests that care
  // about either use pathsOf.
  std::map<std::string, std::string> out;
  for (const Artifact& a : artifacts) out[a.path] = a.kind.id;
  return out;
}

Texts pathsOf(const std::vector<Artifact>& artifacts) {
  Texts out;
  for (const Artifact& a : artifacts) out.push_back(a.path);
  return out;
}

// Allocated size depends on the block size of the file system, so expected sizes are measured in
// place and not written as constants.
std::int64_t allocated(const fs::path& path) {
  return DiskUsage::measure(path).allocated;
}

class ArtifactScannerTest : public ::testing::Test {
 protected:
  fs::path root() const { return home_.home() / "code"; }
  test::TempHome home_;
};

// ---- Recognition ------------------------------------------------------------------------

// Every folder name of every kind, with each of its markers in turn (beside the folder,
// or inside it for kinds with inner markers), is found as that kind.
TEST_F(ArtifactScannerTest, EveryKindIsFoundUnderEachOfItsNamesAndMarkers) {
  std::map<std::string, std::string> expected;
  int n = 0;
  for (const ArtifactKind& kind : ArtifactKinds::all()) {
    for (const std::string& folderName : kind.folderNames) {
      // A kind that has inner markers is recognised by those, so its outer ones are not used here.
      const Texts& markers = kind.innerMarkers.empty() ? kind.markers : kind.innerMarkers;
      for (const std::string& marker : markers) {
        // Each combination gets a project folder of its own, so no marker can help another case to
        // be found.
        const fs::path project = root() / ("case" + std::to_string(n++));
        const fs::path folder = project / folderName;
        touch((kind.innerMarkers.empty() ? project : folder) / marker);
        allocate(folder / "blob", kBig);
        expected[folder.string()] = kind.id;
      }
    }
  }
  // One term for each of the nine kinds, its folder names times its markers; together 54. A table
  // that grows or shrinks stops the test here, so the loops cannot quietly cover less.
  ASSERT_EQ(n, 1 + 6 + 5 * 6 + 1 + 1 + 2 * 4 + 1 + 4 * 1 + 2);
  const std::vector<Artifact> found = scanOne(root());
  EXPECT_EQ(kindsByPath(found), expected);
  for (const Artifact& a : found) {
    EXPECT_EQ(a.project, fs::path(a.path).parent_path().string());
    // Compares the whole kind with the table entry of the same id, so the artifact has to carry
    // every field and not just the id.
    EXPECT_EQ(a.kind, *std::find_if(ArtifactKinds::all().begin(), ArtifactKinds::all().end(),
                                    [&](const ArtifactKind& k) { return k.id == a.kind.id; }));
    EXPECT_GE(a.bytes, kBig);
  }
}

// All cases lie side by side and are scanned in one pass. Comparing whole maps also catches a
// folder that should not have been found.
TEST_F(ArtifactScannerTest, MarkersDecideBetweenKindsAndNothing) {
  struct Case {
    const char* name;
    Texts files;         // created below the case folder (the project)
    const char* folder;  // the candidate, relative to the project; gets a big blob
    const char* kind;    // expected kind id, "" for not found
  };
  // The "build" rows show the order of decisions: an Xcode project beside it and a product folder
  // inside it make it xcode. If either is missing, a Gradle file makes it gradle, and without that
  // file it is nothing.
  const Case cases[] = {
      {"node-without-package", {}, "node_modules", ""},
      {"names-are-case-sensitive", {"package.json"}, "Node_modules", ""},
      {"env-needs-pyvenv-inside", {"package.json"}, "env", ""},
      {"env-with-pyvenv", {"env/pyvenv.cfg"}, "env", "venv"},
      {"hidden-venv", {".venv/pyvenv.cfg"}, ".venv", "venv"},
      {"dist-beside-package", {"package.json"}, "dist", "dist"},
      {"out-beside-package", {"package.json"}, "out", "dist"},
      {"dist-alone", {}, "dist", ""},
      {"target-needs-cargo", {"package.json"}, "target", ""},
      {"pods-needs-podfile", {"package.json"}, "Pods", ""},
      {"gradle-build", {"build.gradle"}, "build", "gradle"},
      {"xcode-product-with-project",
       {"App.xcodeproj/project.pbxproj", "build/Debug-iphonesimulator/x"},
       "build",
       "xcode"},
      {"xcode-product-with-workspace",
       {"App.xcworkspace/x", "build/Release-iphoneos/x"},
       "build",
       "xcode"},
      {"xcode-product-with-project-yml",
       {"project.yml", "DerivedData/App-abcDD/x"},
       "DerivedData",
       "xcode"},
      {"xcode-dd-prefix", {"project.yml", "build/ddcache/x"}, "build", "xcode"},
      {"xcode-macosx", {"App.xcodeproj/x", "Build/Debug-macosx/x"}, "Build", "xcode"},
      {"product-without-project-is-gradle",
       {"build.gradle", "build/Debug-iphonesimulator/x"},
       "build",
       "gradle"},
      {"product-without-project-or-gradle", {"build/Debug-iphonesimulator/x"}, "build", ""},
      {"project-without-product-is-gradle",
       {"App.xcodeproj/x", "build.gradle.kts"},
       "build",
       "gradle"},
      {"project-without-product", {"App.xcodeproj/x"}, "build", ""},
  };
  std::map<std::string, std::string> expected;
  for (const Case& c : cases) {
    // The case name doubles as the project folder, so a failed comparison shows which case it was.
    const fs::path project = root() / c.name;
    for (const std::string& file : c.files) touch(project / file);
    allocate(project / c.folder / "blob", kBig);
    if (*c.kind) expected[(project / c.folder).string()] = c.kind;
  }
  EXPECT_EQ(kindsByPath(scanOne(root())), expected);

  // This kind is last in the table. Names such as "dist" and "out" are common, and its safety
  // level is review.
  const ArtifactKind& dist = ArtifactKinds::all().back();
  ASSERT_EQ(dist.id, "dist");
  EXPECT_EQ(dist.safety, Safety::review);
}

// The same folder is asked about again and again while just its marker changes, so an answer
// remembered from an earlier call would fail.
TEST_F(ArtifactScannerTest, MatchesReadsTheDiskAsItIsNow) {
  const fs::path project = root() / "p";
  const ArtifactKind& node = ArtifactKinds::all()[0];
  fs::create_directories(project / "node_modules");
  EXPECT_FALSE(
      ArtifactScanner::matches(node, (project / "node_modules").string(), project.string()));
  fs::create_symlink(home_.file("elsewhere/package.json"), project / "package.json");
  EXPECT_TRUE(ArtifactScanner::matches(node, (project / "node_modules").string(), project.string()))
      << "a marker reached through a link counts";
  fs::remove(home_.path("elsewhere/package.json"));
  EXPECT_FALSE(
      ArtifactScanner::matches(node, (project / "node_modules").string(), project.string()))
      << "a dangling link is no marker";
  EXPECT_FALSE(ArtifactScanner::matches(ArtifactKinds::all()[2], (root() / "nope").string(),
                                        (root() / "nope2").string()))
      << "unreadable folders count as empty";
}

// ---- The walk ---------------------------------------------------------------------------

TEST_F(ArtifactScannerTest, ARootThatIsItselfOutputIsFoundAndNothingInsideIt) {
  touch(root() / "package.json");
  const fs::path modules = root() / "node_modules";
  allocate(modules / "blob", kBig);
  touch(modules / "inner/package.json");
  allocate(modules / "inner/node_modules/blob", kBig);
  // The scan starts at the output folder itself, so the marker has to be looked for in its parent,
  // which lies outside the root and is reported as the project.
  const std::vector<Artifact> found = scanOne(modules);
  ASSERT_EQ(pathsOf(found), Texts{modules.string()});
  EXPECT_EQ(found[0].project, root().string());
  EXPECT_EQ(found[0].bytes, allocated(modules)) << "the nested folder is counted inside it";
  EXPECT_EQ(pathsOf(scanOne(root())), Texts{modules.string()})
      << "a nested node_modules is never reported on its own";
}

TEST_F(ArtifactScannerTest, DepthLimitsWhatIsExaminedAndEntered) {
  // chain/l1/…/lN holds package.json and node_modules: the artifact is at level N + 1.
  auto chain = [&](const std::string& name, int artifactLevel) {
    fs::path project = root() / name;
    // The chain's own folder is level 1 and node_modules is the last level. For 9 the loop adds l2
    // to l8, which puts node_modules at level 9; for 2 it adds nothing.
    for (int level = 2; level < artifactLevel; ++level) project /= "l" + std::to_string(level);
    touch(project / "package.json");
    allocate(project / "node_modules/blob", kBig);
    return (project / "node_modules").string();
  };
  const std::string at2 = chain("a", 2), at9 = chain("b", 9), at10 = chain("c", 10);
  struct Case {
    int depth;
    Texts found;
  };
  // Level 10 is out of reach at depth 9, and depth 1 sees just the project folders. A negative
  // depth gives nothing at all, unlike depth 0 below.
  const Case cases[] = {{9, {at2, at9}}, {10, {at2, at9, at10}}, {2, {at2}}, {1, {}}, {-1, {}}};
  for (const Case& c : cases) {
    Texts paths = pathsOf(scanOne(root(), c.depth));
    // Equal sizes come in the order of the directory listing, which is not fixed, so the paths are
    // sorted before comparing.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, c.found) << "depth " << c.depth;
  }
  EXPECT_EQ(pathsOf(scanOne(at2, 0)), Texts{at2}) << "depth 0 still examines the root";
}

TEST_F(ArtifactScannerTest, SkippedNamesBundlesAndAreasAreNeverEntered) {
  for (const char* hidden :
       {".git", ".cache", ".npm", ".pnpm-store", "Library", ".Trash", "System", "Pods.xcodeproj",
        "Photos Library.photoslibrary", "Tool.app", "Old.xcarchive", "Other.photoslibrary"}) {
    // Each of these holds a complete project with large output, so entering any one of them would
    // add a path to the result.
    touch(root() / hidden / "p/package.json");
    allocate(root() / hidden / "p/node_modules/blob", kBig);
  }
  touch(root() / "visible/package.json");
  allocate(root() / "visible/node_modules/blob", kBig);
  EXPECT_EQ(pathsOf(scanOne(root())), Texts{(root() / "visible/node_modules").string()});

  // A root bears no name rule: a root named "Library" is walked, but a skipped area
  // below it (the home's cloud folders) is not entered, and a root inside one is left out.
  const fs::path library = home_.home() / "Library";
  touch(library / "CloudStorage/p/package.json");
  allocate(library / "CloudStorage/p/node_modules/blob", kBig);
  touch(library / "own/package.json");
  allocate(library / "own/node_modules/blob", kBig);
  // Both projects are alike apart from their place, so just the skipped area can explain the
  // missing one.
  EXPECT_EQ(pathsOf(scanOne(library)), Texts{(library / "own/node_modules").string()});
  EXPECT_TRUE(scanOne(library / "CloudStorage").empty());
  EXPECT_TRUE(scanOne(library / "CloudStorage/p").empty());
}

TEST_F(ArtifactScannerTest, SymbolicLinksAreNeverFollowed) {
  const fs::path elsewhere = home_.home() / "elsewhere";
  touch(elsewhere / "proj/package.json");
  // The target is four times as large as the real output, so a followed link would pass the floor
  // and lead the list.
  allocate(elsewhere / "proj/node_modules/blob", 4 * kBig);
  touch(root() / "linked/package.json");
  // Apart from being a link, this has all that a match needs: the right name with a package.json
  // beside it.
  fs::create_directory_symlink(elsewhere / "proj/node_modules", root() / "linked/node_modules");
  fs::create_directory_symlink(elsewhere, root() / "shortcut");
  touch(root() / "real/package.json");
  allocate(root() / "real/node_modules/blob", kBig);

  EXPECT_EQ(pathsOf(scanOne(root())), Texts{(root() / "real/node_modules").string()});
  const fs::path rootLink = home_.home() / "rootlink";
  fs::create_directory_symlink(root(), rootLink);
  EXPECT_TRUE(scanOne(rootLink).empty()) << "a root that is a link gives nothing";
  EXPECT_TRUE(scanOne(root() / "missing").empty());
}

// The root is level 0, so its own node_modules is at level 1 and the one in a/b/c at level 4. The
// level-4 artifact is still found; it is just not announced.
TEST_F(ArtifactScannerTest, ProgressNamesLevelTwoFoldersAndArtifactsUpToLevelThree) {
  auto project = [&](const fs::path& folder) {
    touch(folder / "package.json");
    allocate(folder / "node_modules/blob", kBig);
    return (folder / "node_modules").string();
  };
  const std::string level1 = project(root()), level2 = project(root() / "a"),
                    level3 = project(root() / "a/b"), level4 = project(root() / "a/b/c");
  // A branch without any output shows that folders are reported for their level alone: x/y at
  // level 2 is, x and x/y/z are not.
  fs::create_directories(root() / "x/y/z");
  Texts reported;
  const std::vector<Artifact> found =
      scanOne(root(), 9, [&](const std::string& path) { reported.push_back(path); });
  auto sorted = [](Texts texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
  };
  EXPECT_EQ(sorted(pathsOf(found)), sorted({level1, level2, level3, level4}));
  EXPECT_EQ(sorted(reported),
            sorted({level1, level2, (root() / "a/b").string(), level3, (root() / "x/y").string()}))
      << "no report for level-1 and level-3 folders nor for the level-4 artifact";

  reported.clear();
  scanOne(level1, 9, [&](const std::string& path) { reported.push_back(path); });
  EXPECT_EQ(reported, Texts{level1}) << "a root that is output is reported at level 0";
}

TEST_F(ArtifactScannerTest, SizeFloorIsOneMebibyteOfCountedBytes) {
  auto make = [&](const std::string& name, std::int64_t total) {
    const fs::path folder = root() / name / "node_modules";
    touch(root() / name / "package.json");
    // The empty blob comes first so that the folder's own blocks can be measured; the second call
    // then fills up the rest. If the folder takes 4,096 bytes, the exact case gives the blob
    // 1,048,576 - 4,096 = 1,044,480.
    allocate(folder / "blob", 0);
    allocate(folder / "blob", static_cast<off_t>(total - allocated(folder)));
    return folder;
  };
  const fs::path exact = make("exact", kSizeFloor);
  const fs::path below = make("below", kSizeFloor - 4096);
  const fs::path small = make("small", 900'000);
  // The test needs sizes that land exactly on the floor and one block below it. With another block
  // size they would not, and the comparison would mean nothing.
  if (allocated(exact) != kSizeFloor || allocated(below) != kSizeFloor - 4096)
    GTEST_SKIP() << "this file system does not allocate in 4 KiB blocks";
  const std::vector<Artifact> found = scanOne(root());
  // The floor itself is included: a folder of exactly that size is reported, and one with 4,096
  // bytes less is not.
  ASSERT_EQ(pathsOf(found), Texts{exact.string()});
  EXPECT_EQ(found[0].bytes, kSizeFloor);
}

TEST_F(ArtifactScannerTest, XcodeKeptEntriesAreListedAndNotCounted) {
  const fs::path project = root() / "App";
  touch(project / "App.xcodeproj/project.pbxproj");
  const fs::path build = project / "build";
  // This folder makes the build folder an Xcode product and is itself counted, as is notes.txt,
  // which matches no kept pattern.
  allocate(build / "XCBuildData/blob", 2 * kBig);
  allocate(build / "App.xcarchive/Products/app", 600'000);
  allocate(build / "build.log", 100'000);
  touch(build / "Info.plist");
  allocate(build / "App.ipa", 200'000);
  allocate(build / "notes.txt", 10'000);

  const std::vector<Artifact> found = scanOne(root());
  ASSERT_EQ(found.size(), 1u);
  const Artifact& a = found[0];
  EXPECT_EQ(a.kind.id, "xcode");
  Texts listed;  // the kept names in directory order
  for (const auto& entry : fs::directory_iterator(build)) {
    const std::string name = entry.path().filename().string();
    if (name != "XCBuildData" && name != "notes.txt") listed.push_back(name);
  }
  // Two checks are needed: this one compares the order with the directory's, the next one pins the
  // names without relying on the order.
  EXPECT_EQ(a.kept, listed);
  EXPECT_EQ(std::set<std::string>(a.kept.begin(), a.kept.end()),
            (std::set<std::string>{"App.xcarchive", "build.log", "Info.plist", "App.ipa"}));
  // The kept entries are taken off the total, while the blocks of the build folder itself stay
  // counted.
  EXPECT_EQ(a.bytes, allocated(build) - allocated(build / "App.xcarchive") -
                         allocated(build / "build.log") - allocated(build / "Info.plist") -
                         allocated(build / "App.ipa"));

  // Mostly an archive: what is left to count falls below the floor.
  const fs::path other = root() / "Other";
  touch(other / "Other.xcodeproj/x");
  allocate(other / "build/XCBuildData/blob", 500'000);
  allocate(other / "build/Other.xcarchive/blob", 2'500'000);
  // The second build folder holds about 3,000,000 bytes, but without its archive some 500,000 are
  // left. It is therefore not reported, however large it is on disk.
  EXPECT_EQ(pathsOf(scanOne(root())), Texts{build.string()});
}

TEST_F(ArtifactScannerTest, LargestFirstAndEqualSizesInTheOrderFound) {
  for (const char* name : {"p1", "p2", "p3", "p4"}) {
    touch(root() / name / "package.json");
    // p3 gets 4,500,000 bytes and the others 1,500,000 each, so exactly one artifact has to move.
    allocate(root() / name / "node_modules/blob", name == std::string("p3") ? 3 * kBig : kBig);
  }
  Texts order;  // the walk's order: every artifact here is at level 2
  // The listing order of a directory cannot be known beforehand, so it is recorded from the
  // progress reports.
  const std::vector<Artifact> found = scanOne(root(), 9, [&](const std::string& path) {
    if (fs::path(path).filename() == "node_modules") order.push_back(path);
  });
  // Moving p3 to the front of the recorded order gives the expected result: the three equal ones
  // must keep their places among themselves.
  order.erase(std::find(order.begin(), order.end(), (root() / "p3/node_modules").string()));
  order.insert(order.begin(), (root() / "p3/node_modules").string());
  EXPECT_EQ(pathsOf(found), order);
}

// The second root lies inside the first, so the same folder is found by both walks and appears
// twice. A caller that adds up sizes over such roots would count it twice.
TEST_F(ArtifactScannerTest, RootsAreWalkedInTurnWithoutMerging) {
  touch(root() / "p/package.json");
  allocate(root() / "p/node_modules/blob", kBig);
  const std::vector<Artifact> found =
      ArtifactScanner::scan({root().string(), (root() / "p").string()}, 9, {}, {});
  EXPECT_EQ(pathsOf(found),
            (Texts{(root() / "p/node_modules").string(), (root() / "p/node_modules").string()}));
}

TEST_F(ArtifactScannerTest, AStopKeepsWhatWasFoundMeasuredInFull) {
  const fs::path first = home_.home() / "one", second = home_.home() / "two";
  touch(first / "p/package.json");
  const fs::path modules = first / "p/node_modules";
  allocate(modules / "blob", kBig);
  // Thirty folders with a hundred files each give the measuring plenty of chances to ask about a
  // stop, which it must not do.
  for (int i = 0; i < 3000; ++i)
    touch(modules / ("pkg" + std::to_string(i % 30)) / std::to_string(i));
  touch(second / "q/package.json");
  allocate(second / "q/node_modules/blob", kBig);

  bool stop = false;
  int asksAfterStop = 0;
  // The first progress report is for the node_modules in the first root, and it raises the flag.
  // The stop thus arrives after the artifact is recognised, and its size must still be complete.
  const std::vector<Artifact> found = ArtifactScanner::scan(
      {first.string(), second.string()}, 9, [&](const std::string&) { stop = true; },
      [&] {
        // The flag adds 0 before the stop and 1 after it, so this counts just the questions asked
        // once the stop was raised.
        asksAfterStop += stop;
        return stop;
      });
  ASSERT_EQ(pathsOf(found), Texts{modules.string()});
  EXPECT_EQ(found[0].bytes, allocated(modules)) << "measuring ignores the stop";
  EXPECT_EQ(asksAfterStop, 1) << "the second root ends at its first folder";
}

// ---- Project touch and default roots -----------------------------------------------------

TEST_F(ArtifactScannerTest, ProjectTouchIsTheNewestOtherVisibleEntry) {
  const fs::path project = root() / "p";
  const Date old = test::daysAgo(30), newer = test::daysAgo(3), newest = test::daysAgo(1);
  touch(project / "src/main.js");
  touch(project / "README.md");
  fs::create_symlink("nowhere", project / "link");
  touch(project / ".env");
  allocate(project / "node_modules/blob", kBig);
  touch(project / "package.json");
  // Dates are set after all files exist, because creating an entry renews the date of the folder
  // it is in. src/main.js keeps today's date; it would win if the search went below src.
  ASSERT_TRUE(test::setModificationDate(project / "src", old));
  ASSERT_TRUE(test::setModificationDate(project / "README.md", old));
  ASSERT_TRUE(test::setModificationDate(project / "package.json", old));
  ASSERT_TRUE(test::setModificationDate(project / "link", newer)) << "the link itself";
  ASSERT_TRUE(test::setModificationDate(project / ".env", newest));
  ASSERT_TRUE(test::setModificationDate(project / "node_modules", newest));

  EXPECT_EQ(ArtifactScanner::projectTouched(project.string(), "node_modules"), newer);
  const std::vector<Artifact> found = scanOne(root());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].projectTouched, newer);

  // With nothing but a hidden entry there is no date to report, and a folder that cannot be read
  // gives the same empty result.
  fs::create_directories(root() / "empty/.hidden");
  EXPECT_EQ(ArtifactScanner::projectTouched((root() / "empty").string(), "x"), std::nullopt);
  EXPECT_EQ(ArtifactScanner::projectTouched((root() / "missing").string(), "x"), std::nullopt);
}

// The folders are made in another order than expected, so the result cannot come from creation
// order. The link src leads to a real folder and is listed under its own path, while repos leads
// nowhere and is left out.
TEST_F(ArtifactScannerTest, DefaultRootsAreTheExistingUsualFoldersInOrder) {
  const fs::path h = home_.home();
  fs::create_directories(h / "work");
  fs::create_directories(h / "Documents/GitHub");
  fs::create_directories(h / "Desktop");
  fs::create_directories(h / "target");
  fs::create_directory_symlink(h / "target", h / "src");
  fs::create_symlink(h / "gone", h / "repos");
  touch(h / "code");  // a file counts too: something exists there
  EXPECT_EQ(ArtifactScanner::defaultRoots(h.string()),
            (Texts{(h / "Desktop").string(), (h / "code").string(), (h / "src").string(),
                   (h / "Documents/GitHub").string(), (h / "work").string()}));
  EXPECT_TRUE(ArtifactScanner::defaultRoots((h / "none").string()).empty());
}

// ---- Re-check and removal ----------------------------------------------------------------

class ArtifactRecheckAndDeleteTest : public ArtifactScannerTest {
 protected:
  // Gives the artifact exactly as a scan reports it, as removal would receive it. If none matches,
  // the failure is recorded and an empty artifact keeps the function's return valid.
  Artifact found(const fs::path& folder) {
    for (const Artifact& a : scanOne(root()))
      if (a.path == folder.string()) return a;
    ADD_FAILURE() << "not found: " << folder;
    return {};
  }
  // The result maps each path left alone to its reason, so an empty map means that all was done.
  std::map<std::string, std::string> recheckAndDelete(const Artifact& a) {
    return ArtifactScanner::recheckAndDelete(a, SafetyGuard(home_.home().string()));
  }
  // The extra file in a subfolder makes the deletion go through a nested tree and not just a
  // single blob.
  fs::path nodeProject(const std::string& name) {
    touch(root() / name / "package.json");
    allocate(root() / name / "node_modules/blob", kBig);
    touch(root() / name / "node_modules/dep/index.js");
    return root() / name / "node_modules";
  }
};

// The second call runs on a path that no longer exists. It reports success, so a repeated request
// does not turn into an error.
TEST_F(ArtifactRecheckAndDeleteTest, AnUnchangedFolderIsDeletedWhole) {
  const fs::path modules = nodeProject("p");
  const Artifact a = found(modules);
  EXPECT_TRUE(recheckAndDelete(a).empty());
  EXPECT_FALSE(fs::exists(fs::symlink_status(modules)));
  EXPECT_TRUE(fs::exists(root() / "p/package.json"));
  EXPECT_TRUE(recheckAndDelete(a).empty()) << "already gone is done";
}

// Each case scans first and changes the disk afterwards, so the artifact in hand describes a state
// that is gone. Every change leaves something at the path, which must still be there at the end.
TEST_F(ArtifactRecheckAndDeleteTest, AChangedPathIsLeftAlone) {
  const fs::path elsewhere = home_.home() / "elsewhere";
  touch(elsewhere / "keep.txt");
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
    const char* reason;
  };
  const Case cases[] = {
      {"file",
       [](const fs::path& m) {
         fs::remove_all(m);
         touch(m);
       },
       "No longer a folder — skipped"},
      {"link",
       [&](const fs::path& m) {
         fs::remove_all(m);
         // The link leads to a folder with a file in it, so following it would pass a plain folder
         // check and delete content elsewhere.
         fs::create_directory_symlink(elsewhere, m);
       },
       "No longer a folder — skipped"},
      {"marker", [](const fs::path& m) { fs::remove(m.parent_path() / "package.json"); },
       "Changed since the scan and no longer looks like node_modules — skipped"},
  };
  for (const Case& c : cases) {
    const fs::path modules = nodeProject(c.name);
    const Artifact a = found(modules);
    c.change(modules);
    EXPECT_EQ(recheckAndDelete(a),
              (std::map<std::string, std::string>{{modules.string(), c.reason}}))
        << c.name;
    // symlink_status looks at the entry itself, so the link counts as present whatever it leads
    // to.
    EXPECT_TRUE(fs::exists(fs::symlink_status(modules))) << c.name;
  }
  EXPECT_TRUE(fs::exists(elsewhere / "keep.txt")) << "nothing removed through the link";
}

TEST_F(ArtifactRecheckAndDeleteTest, TheGuardIsAskedFirst) {
  const fs::path project = home_.home() / ".ssh/p";
  touch(project / "package.json");
  allocate(project / "node_modules/blob", kBig);
  // Built by hand because the project lies outside the scanned root. Path, kind and marker all
  // fit, which leaves the guard as the one reason to refuse.
  Artifact a;
  a.path = (project / "node_modules").string();
  a.project = project.string();
  a.kind = ArtifactKinds::all()[0];
  const SafetyGuard guard(home_.home().string());
  // The expected text comes from the guard itself. It must not be empty, or the comparison below
  // would not show a refusal.
  const std::string reason = guard.check(a.path).reason();
  ASSERT_FALSE(reason.empty());
  EXPECT_EQ(recheckAndDelete(a), (std::map<std::string, std::string>{{a.path, reason}}));
  EXPECT_TRUE(fs::exists(project / "node_modules/blob"));
}

// Deletion goes entry by entry here, since the folder has to stay for what is kept. Intermediates,
// the product folder, loose.bin and the link go; the archive, both dSYM entries and the log stay.
TEST_F(ArtifactRecheckAndDeleteTest, AnXcodeBuildFolderKeepsOnlyItsKeptEntries) {
  const fs::path project = root() / "App";
  touch(project / "App.xcodeproj/project.pbxproj");
  const fs::path build = project / "build";
  // This blob alone lifts the folder over the size floor; the sizes of the other entries do not
  // matter.
  allocate(build / "Intermediates.noindex/blob", kBig);
  allocate(build / "Debug-iphonesimulator/App.app/App", 10'000);
  allocate(build / "App.xcarchive/Info.plist", 1000);
  allocate(build / "App.dSYM/x", 1000);
  allocate(build / "App.dSYM.zip", 1000);
  allocate(build / "run.log", 1000);
  allocate(build / "loose.bin", 1000);
  fs::create_symlink(home_.file("elsewhere/target.txt"), build / "link");
  const Artifact a = found(build);
  ASSERT_EQ(a.kind.id, "xcode");
  EXPECT_TRUE(recheckAndDelete(a).empty());
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(build))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"App.xcarchive", "App.dSYM", "App.dSYM.zip", "run.log"}));
  EXPECT_TRUE(fs::exists(home_.path("elsewhere/target.txt"))) << "a link goes as itself";
}

// ---- Another file system inside the tree -------------------------------------------------

constexpr const char* kMountRootVariable = "QUILLBAY_ARTIFACT_MOUNT_ROOT";
// Both variables have to be set for the child test to act. One names the tree to scan, the other
// the file that carries the result back.
constexpr const char* kMountOutVariable = "QUILLBAY_ARTIFACT_MOUNT_OUT";

// A tmpfs mounted inside the tree holds a project with output; the walk stays on the
// root's file system. The mount is made in a private mount namespace by a fresh copy of
// this test program (started below), before it runs any other thread; skipped where that
// is refused.
TEST_F(ArtifactScannerTest, AnotherFileSystemInsideTheTreeIsNotEntered) {
  touch(root() / "here/package.json");
  allocate(root() / "here/node_modules/blob", kBig);
  fs::create_directories(root() / "mnt");
  // This is the second case: project and marker are on the root's file system, and node_modules
  // itself becomes the mount point. In the first case the whole project lies inside the mount.
  touch(root() / "mounted/package.json");
  fs::create_directories(root() / "mounted/node_modules");
  const fs::path out = home_.tmp() / "mount-result.txt";

  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string filter =
      "--gtest_filter=ArtifactScannerMountChild.ScansInsideAPrivateMountNamespace";
  // posix_spawn takes a list of non-const pointers that ends with a null pointer. The strings
  // behind them have to live until the call returns.
  std::vector<char*> argv = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()),
                             nullptr};
  // Set before the spawn, because the child receives the environment as it is at that moment; the
  // guards put the old values back when the test ends.
  test::ScopedEnv rootVariable(kMountRootVariable, root().string());
  test::ScopedEnv outVariable(kMountOutVariable, out.string());
  // A sharded run's shard would leave the child's one test out of its filter.
  test::ScopedEnv totalShards("GTEST_TOTAL_SHARDS", std::nullopt);
  test::ScopedEnv shardIndex("GTEST_SHARD_INDEX", std::nullopt);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's own test output is dropped so that it does not mix with this run's; its findings
  // travel through the file.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // The result is the error number itself, and zero means that a child was started and pid is
  // filled in.
  ASSERT_EQ(::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // A child that could not mount also exits with 0. The exit code just rules out a crash or a
  // failed check; the first line of the file tells what happened.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::ifstream in(out);
  std::string first;
  std::getline(in, first);
  // Creating a mount namespace needs privileges that many test environments lack, so a refusal
  // skips the test and does not fail it.
  if (first == "unsupported") GTEST_SKIP() << "no private mount namespace here (needs root)";
  ASSERT_EQ(first, "mounted") << "the child saw its own mounts";
  Texts lines;
  // After the status line, each line is the path of one artifact the child found. Output on a
  // mounted file system would show up as an extra line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, Texts{(root() / "here/node_modules").string()});
}

// The child side of the test above; does nothing in a normal run.
TEST(ArtifactScannerMountChild, ScansInsideAPrivateMountNamespace) {
  const char* rootText = std::getenv(kMountRootVariable);
  const char* outText = std::getenv(kMountOutVariable);
  if (!rootText || !outText) GTEST_SKIP() << "runs only when started by the mount test";
  const fs::path root = rootText;
  std::ofstream out(outText);
  // The order matters: a namespace of its own first, then private propagation for every mount in
  // it, and the new mounts last. On a system with shared mounts, they would otherwise spread to
  // the parent's namespace. The conditions stop at the first failure, and the mounts vanish with
  // the process.
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", (root / "mnt").c_str(), "tmpfs", 0, "size=16m") != 0 ||
      ::mount("tmpfs", (root / "mounted/node_modules").c_str(), "tmpfs", 0, "size=16m") != 0) {
    out << "unsupported\n";
    return;
  }
  touch(root / "mnt/p/package.json");
  allocate(root / "mnt/p/node_modules/blob", kBig);
  // Written after the mount, so the blob lies on the tmpfs; a file placed there before would be
  // hidden by it. Each 16 MiB mount has ample room for 1,500,000 bytes.
  allocate(root / "mounted/node_modules/blob", kBig);
  out << (fs::exists(root / "mnt/p/node_modules/blob") ? "mounted" : "not mounted") << "\n";
  // The stream is closed when the test returns, so the file is complete before the parent's wait
  // ends.
  for (const Artifact& a : scanOne(root)) out << a.path << "\n";
}

}  // namespace
}  // namespace quillbay
