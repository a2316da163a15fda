/*
 * Exercises the provider that gathers data left behind by applications that are no longer
 * installed, from reading identifiers out of file names to moving files to the Trash. isOrphan
 * weighs an identifier against installed and running applications, and the scan joins the places
 * of one identifier into a single item whose token lists their paths, one to a line. The clean
 * works from that token and records its moves in the shared TrashLog. The fixture replaces that
 * process-wide log with one in its temporary home and puts the old one back at the end. Several
 * tests use the real Scanner to check that no byte is counted under two recipes.
 */
#include "core/providers/orphan_app_data_provider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/clean/trash_log.h"
#include "core/platform/freedesktop_trash.h"
#include "core/scan/catalog.h"
#include "core/scan/disk_usage.h"
#include "core/scan/scanner.h"
#include "tests/support/file_dates.h"
#include "tests/support/flatpak_fixtures.h"
#include "tests/support/recipe_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using std::chrono::hours;
using std::chrono::seconds;
using Provider = OrphanAppDataProvider;

// One day in seconds, so that 30 * kDay is the 2592000 seconds at which data becomes old enough to
// offer.
constexpr std::int64_t kDay = 86400;

// Writes real bytes instead of just setting a length, so the file takes up blocks and its
// allocated size means something.
void writeFile(const fs::path& path, std::int64_t bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(bytes, 'd');
}

// An application bundle with an XML Contents/Info.plist naming its identifier.
void makeBundle(const fs::path& bundle, const std::string& bundleID) {
  // Creating MacOS also creates Contents, which has to exist before Info.plist can be opened for
  // writing.
  fs::create_directories(bundle / "Contents" / "MacOS");
  std::ofstream(bundle / "Contents" / "Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n  <key>CFBundleIdentifier</key>\n  <string>"
      << bundleID << "</string>\n</dict>\n</plist>\n";
  // stem() drops the extension, so Editor.app gets a file named Editor here.
  std::ofstream(bundle / "Contents" / "MacOS" / bundle.stem()) << "#!/bin/sh\n";
}

// Gives each test a temporary home, a context that points at it and a TrashLog of its own.
class OrphanAppDataTest : public ::testing::Test {
 protected:
  // log_ takes its folder from home_. That works because members are initialised in the order of
  // their declaration, and home_ is declared first.
  OrphanAppDataTest() : log_(std::make_shared<TrashLog>(home_.path("data"))) {
    context_ = test::fixtureContext(home_.home());
    context_.now = now_;
    // The shared log outlives the test, so the earlier one is kept for the destructor. Without
    // that, later tests would go on writing to a log inside a home that no longer exists.
    previous_ = TrashLog::shared();
    TrashLog::setShared(log_);
  }
  ~OrphanAppDataTest() override { TrashLog::setShared(previous_); }

  // A Library entry (a file, or a folder holding one file) of `bytes`, last changed `age`
  // before now.
  fs::path entry(const std::string& relative, std::int64_t bytes = 40000,
                 seconds age = seconds(40 * kDay), bool folder = false) {
    const fs::path path = home_.path("Library/" + relative);
    const fs::path file = folder ? path / "data" : path;
    writeFile(file, bytes);
    test::setFileDates(file, now_ - age);
    // Creating the file inside gave the folder a current date, so the folder is dated after it has
    // been filled.
    if (folder) test::setFileDates(path, now_ - age);
    return path;
  }

  Finding scan() const { return provider_.scan(recipe_, context_); }

  // Runs a new scan on each call and keys its items by label, which a scan sets to the
  // application's identifier, so tests can look them up in any order.
  std::map<std::string, FindingItem> itemsByLabel() const {
    std::map<std::string, FindingItem> items;
    for (const FindingItem& item : scan().items) items[item.label] = item;
    return items;
  }

  test::TempHome home_;
  Date now_ = std::chrono::floor<seconds>(std::chrono::system_clock::now());
  ScanContext context_;
  Provider provider_;
  Recipe recipe_ = test::providerRecipe("apps.orphans", ProviderID::orphanAppData);
  std::shared_ptr<TrashLog> log_, previous_;
};

// --- Names, keys and the orphan test -----------------------------------------------------

TEST(OrphanAppDataNames, BundleIdentifierFromAFileName) {
  // An accepted name has three or more parts without spaces, none of them empty, and starts with a
  // known top-level domain in either case. In com.example.app.plist.savedState, .plist is not at
  // the end when its turn comes; then .savedState is cut and .plist stays. Suffixes are matched
  // with their case, so .PLIST is kept as a fourth part.
  const std::map<std::string, std::optional<std::string>> cases = {
      {"com.example.app.plist", "com.example.app"},
      {"com.example.app.savedState", "com.example.app"},
      {"com.example.app.binarycookies", "com.example.app"},
      {"com.example.app", "com.example.app"},
      {"COM.Example.App", "COM.Example.App"},
      {"io.my-tool.helper_2", "io.my-tool.helper_2"},
      // Each suffix is cut at most once, in the order .plist, .savedState, .binarycookies.
      {"com.example.app.plist.savedState", "com.example.app.plist"},
      {"com.example.app.savedState.plist", "com.example.app"},
      {"com.example.app.binarycookies.plist", "com.example.app"},
      {"com.example", std::nullopt},
      {"Google", std::nullopt},
      {"group.com.example", std::nullopt},
      {"ABCDE12345.com.example", std::nullopt},
      {"xyz.example.app", std::nullopt},
      {"com.example.my app", std::nullopt},
      {"com..example.app", std::nullopt},
      {".com.example.app", std::nullopt},
      {"com.example.app.", std::nullopt},
      {"com_x.example.app", std::nullopt},  // "_" only after the first part
      {"com.example.app.PLIST", "com.example.app.PLIST"},
      {".plist", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, id] : cases) EXPECT_EQ(Provider::bundleID(name), id) << name;
}

TEST(OrphanAppDataNames, DeveloperKeyIsTheFirstTwoPartsLowercased) {
  // Lowercasing lets differently written identifiers of one developer compare equal. Empty parts
  // are skipped, so com..example.x still gives com.example, and a name with a single part comes
  // back as it is.
  EXPECT_EQ(Provider::developerKey("com.example.Editor"), "com.example");
  EXPECT_EQ(Provider::developerKey("COM.Example.Editor.Helper"), "com.example");
  EXPECT_EQ(Provider::developerKey("com..example.x"), "com.example");
  EXPECT_EQ(Provider::developerKey("single"), "single");
  EXPECT_EQ(Provider::developerKey(""), "");
}

TEST(OrphanAppDataNames, TopLevelDomainsAndLibraryFolders) {
  EXPECT_EQ(Provider::knownTopLevelDomains.size(), 19u);
  // The gathering test below relies on this order too: it expects Cookies last both in the detail
  // and in the token.
  EXPECT_EQ(Provider::libraryFolders.front(), "Application Support");
  EXPECT_EQ(Provider::libraryFolders.back(), "Cookies");
}

TEST_F(OrphanAppDataTest, OrphanTest) {
  // The developer key of this bundle, net.lone, is not in `keys`, so the last row can be decided
  // only by finding the bundle itself.
  makeBundle(home_.path("Applications/Lone.app"), "net.lone.Lone");
  // Written as developerKey returns them: two parts in lowercase.
  const std::set<std::string> keys = {"com.example"};
  struct Case {
    std::string id;
    std::set<std::string> running;
    bool orphan;
  };
  // An orphan has to pass several checks, and one hit is enough to keep the data. The check
  // against running applications ignores case and works in both directions: com.other.app is kept
  // when com.other.app.agent runs, and the agent when com.other.app runs. Sharing just com.other
  // with a running tool is not enough, as that check does not compare developers.
  const Case cases[] = {
      {"com.other.viewer", {}, true},
      {"com.example.viewer", {}, false},  // an installed app of the same developer
      {"COM.EXAMPLE.viewer", {}, false},
      {"com.apple.Safari", {}, false},
      {"Com.Apple.Notes", {}, false},
      {"group.com.other.shared", {}, false},
      {"org.swift.swiftpm", {}, false},
      {"com.other.app", {"com.other.app.agent"}, false},
      {"com.other.app.agent", {"com.other.app"}, false},
      {"com.other.application", {"com.other.app"}, false},  // plain text prefix, no dots
      {"com.other.app", {"com.other.ap"}, false},
      {"com.other.app", {"COM.OTHER.APP"}, false},
      {"com.other.app", {"com.other.tool"}, true},
      {"net.lone.Lone", {}, false},  // known to the system by its bundle
  };
  for (const Case& c : cases)
    EXPECT_EQ(Provider::isOrphan(c.id, c.running, keys), c.orphan) << c.id;
}

TEST_F(OrphanAppDataTest, IsInstalledAsksTheApplicationFolders) {
  // isInstalled receives nothing but the identifier, so it has to find the Applications folder of
  // the temporary home without the scan context.
  makeBundle(home_.path("Applications/Editor.app"), "com.example.editor");
  EXPECT_TRUE(Provider::isInstalled("com.example.editor"));
  EXPECT_FALSE(Provider::isInstalled("com.example.viewer"));
}

TEST(OrphanAppDataNames, TrashLabel) {
  const FindingItem item =
      FindingItem::make("orphan:com.example.app", std::nullopt, "com.example.app", std::nullopt, 1);
  // The clean tests expect this same text in the step message and in the TrashLog records.
  EXPECT_EQ(Provider::trashLabel(item), "com.example.app leftovers");
}

// --- Scan --------------------------------------------------------------------------------

TEST_F(OrphanAppDataTest, OneItemGathersEveryPlaceOfAnIdentifier) {
  const fs::path prefs = entry("Preferences/com.example.app.plist");
  const fs::path state =
      entry("Saved Application State/com.example.app.savedState", 40000, seconds(45 * kDay), true);
  const fs::path cookies = entry("Cookies/com.example.app.binarycookies");
  const fs::path caches = entry("Caches/com.example.app", 40000, seconds(50 * kDay), true);
  // At 31 days this is the newest of the five places, the others being 40 to 50 days old, so it
  // supplies the item's date.
  const fs::path container = entry("Containers/com.example.app", 40000, seconds(31 * kDay), true);
  // Neither of these two names yields an identifier, as each has a single part, so they add no
  // item and no place.
  entry("Preferences/not-a-bundle.plist");
  entry("Caches/Google");

  const Finding finding = scan();
  EXPECT_EQ(finding.id(), "apps.orphans");
  EXPECT_TRUE(finding.blockedBy.empty());
  EXPECT_FALSE(finding.skippedNote || finding.unavailableReason);
  ASSERT_EQ(finding.items.size(), 1u);
  const FindingItem& item = finding.items[0];
  EXPECT_EQ(item.id, "orphan:com.example.app");
  EXPECT_EQ(item.label, "com.example.app");
  EXPECT_EQ(item.url, std::nullopt);
  EXPECT_EQ(item.detail,
            "5 places · Caches, Preferences, Saved Application State, Containers, Cookies");
  // The paths stand in the order of the folders in the detail, not in the order in which the test
  // created them, with a line feed between them.
  EXPECT_EQ(item.token, caches.string() + "\n" + prefs.string() + "\n" + state.string() + "\n" +
                            container.string() + "\n" + cookies.string());
  std::int64_t bytes = 0;
  for (const fs::path& path : {prefs, state, cookies, caches, container})
    bytes += DiskUsage::measure(path).allocated;
  EXPECT_EQ(item.bytes, bytes);
  EXPECT_EQ(item.modified, now_ - seconds(31 * kDay));
}

TEST_F(OrphanAppDataTest, DetailCountsOnePlace) {
  // 70000 bytes is enough for an item with one place. The two places of com.example.two hold 40000
  // bytes each, too little alone, and qualify by their sum.
  entry("Preferences/com.example.one.plist", 70000);
  entry("Preferences/com.example.two.plist", 40000);
  entry("Caches/com.example.two", 40000, seconds(40 * kDay), true);
  const auto items = itemsByLabel();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items.at("com.example.one").detail, "1 place · Preferences");
  EXPECT_EQ(items.at("com.example.two").detail, "2 places · Caches, Preferences");
}

TEST_F(OrphanAppDataTest, ContainersNeedFullDiskAccess) {
  entry("Containers/com.example.boxed", 80000, seconds(40 * kDay), true);
  entry("Containers/com.example.both", 80000, seconds(40 * kDay), true);
  entry("Preferences/com.example.both.plist", 80000);
  // Without this access the Containers folder does not count: com.example.boxed has no other place
  // and disappears, while com.example.both keeps its preferences. At 80000 bytes for each place,
  // size is not what leaves anything out.
  context_.fullDiskAccess = false;
  const auto items = itemsByLabel();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items.at("com.example.both").detail, "1 place · Preferences");
}

TEST_F(OrphanAppDataTest, InstalledOrRunningApplicationsKeepTheirData) {
  makeBundle(home_.path("Applications/Editor.app"), "com.example.editor");
  entry("Preferences/com.example.viewer.plist", 80000);  // same developer as the editor
  // The one entry that remains: its developer key com.other differs from the installed editor's
  // com.example, even though both identifiers end in "editor".
  entry("Preferences/com.other.editor.plist", 80000);
  entry("Preferences/com.busy.app.plist", 80000);
  entry("Preferences/com.apple.finder.plist", 80000);
  // The running identifier is longer than the one in the file name; the shared beginning is enough
  // to keep the data of com.busy.app.
  context_.runningBundleIDs = {"com.busy.app.agent"};
  const auto items = itemsByLabel();
  EXPECT_EQ(items.size(), 1u);
  EXPECT_TRUE(items.contains("com.other.editor"));
}

TEST_F(OrphanAppDataTest, DataChangedWithinThirtyDaysIsLeftOut) {
  entry("Preferences/com.example.recent.plist", 80000, seconds(29 * kDay));
  // The limit includes the thirtieth day, so data exactly that old is offered.
  entry("Preferences/com.example.edge.plist", 80000, seconds(30 * kDay));
  entry("Preferences/com.example.mixed.plist", 80000, seconds(90 * kDay));
  // The newest place decides for the whole identifier: the preferences are 90 days old, but this
  // cache is one second short of 30 days, so both are left out.
  entry("Caches/com.example.mixed", 80000, seconds(30 * kDay - 1), true);
  // A date two hours ahead gives a negative age, which counts as recent.
  entry("Preferences/com.example.future.plist", 80000, -hours(2));
  const auto items = itemsByLabel();
  EXPECT_EQ(items.size(), 1u);
  EXPECT_TRUE(items.contains("com.example.edge"));
}

TEST_F(OrphanAppDataTest, SixtyFourKilobytesOrLessIsNotOffered) {
  // The expected result has 65536 bytes offered and 61440 not, so the smallest size on offer lies
  // above the second figure and no higher than the first.
  const fs::path exact = entry("Preferences/com.example.exact.plist", 65536);
  const fs::path below = entry("Preferences/com.example.below.plist", 61440);
  // Both sizes are multiples of 4096 (16 and 15 blocks), which common file systems allocate
  // exactly. Where the allocated size differs, the comparison would say nothing about the limit.
  if (DiskUsage::measure(exact).allocated != 65536 || DiskUsage::measure(below).allocated != 61440)
    GTEST_SKIP() << "this file system does not allocate these sizes exactly";
  const auto items = itemsByLabel();
  EXPECT_EQ(items.size(), 1u);
  EXPECT_TRUE(items.contains("com.example.exact"));
}

TEST_F(OrphanAppDataTest, ItemsComeLargestFirstThenByIdentifier) {
  // Created in an order that differs from the expected one. The two files of equal size are
  // settled by identifier, com.a before com.b, after the larger one has come first.
  entry("Preferences/com.b.same.plist", 100000);
  entry("Preferences/com.a.same.plist", 100000);
  entry("Preferences/com.c.large.plist", 300000);
  const Finding finding = scan();
  ASSERT_EQ(finding.items.size(), 3u);
  EXPECT_EQ(finding.items[0].label, "com.c.large");
  EXPECT_EQ(finding.items[1].label, "com.a.same");
  EXPECT_EQ(finding.items[2].label, "com.b.same");
}

TEST_F(OrphanAppDataTest, NoLibraryGivesAnEmptyFinding) {
  // Nothing has been created under Library here; folders that are missing count as empty and do
  // not raise an error.
  EXPECT_TRUE(scan().items.empty());
}

// --- Clean -------------------------------------------------------------------------------

TEST_F(OrphanAppDataTest, CleanMovesThePathsToTheTrashWithTrashLogRecords) {
  const fs::path prefs = entry("Preferences/com.example.app.plist", 80000);
  const fs::path caches = entry("Caches/com.example.app", 80000, seconds(40 * kDay), true);
  const Finding finding = scan();
  ASSERT_EQ(finding.items.size(), 1u);

  std::vector<std::string> steps;
  const auto failures = provider_.clean(finding.items, context_,
                                        [&](const std::string& step) { steps.push_back(step); });
  EXPECT_TRUE(failures.empty());
  // One step for the item, although two paths are moved.
  EXPECT_EQ(steps, std::vector<std::string>{"Moving com.example.app leftovers to the Trash"});
  EXPECT_FALSE(fs::exists(prefs));
  EXPECT_FALSE(fs::exists(caches));

  const std::vector<TrashLog::Record> records = log_->records();
  // One record for each moved path, which lets them be traced back one by one; the shared label
  // ties them to the item.
  ASSERT_EQ(records.size(), 2u);
  std::set<std::string> originals;
  for (const TrashLog::Record& record : records) {
    originals.insert(record.original);
    EXPECT_EQ(record.label, "com.example.app leftovers");
    // The Trash follows the freedesktop.org layout: the moved item lies in files, and info holds a
    // companion with the same name plus .trashinfo. The name is taken from the record, as it may
    // differ from the original one.
    EXPECT_EQ(fs::path(record.inTrash).parent_path(), platform::homeTrash() / "files");
    EXPECT_TRUE(fs::exists(record.inTrash));
    EXPECT_TRUE(fs::exists(platform::homeTrash() / "info" /
                           (fs::path(record.inTrash).filename().string() + ".trashinfo")));
  }
  EXPECT_EQ(originals, (std::set<std::string>{prefs.string(), caches.string()}));
}

TEST_F(OrphanAppDataTest, CleanReportsProtectedPathsAndMovesTheRest) {
  const fs::path secret = home_.path(".ssh/com.example.app.plist");
  writeFile(secret, 100);
  const fs::path prefs = entry("Preferences/com.example.app.plist", 80000);
  // A Library folder that is really a link elsewhere: reached through a symbolic link.
  const fs::path real = home_.path("elsewhere/com.example.app.binarycookies");
  writeFile(real, 100);
  fs::create_symlink(real.parent_path(), home_.path("Library/Cookies"));
  const fs::path linked = home_.path("Library/Cookies/com.example.app.binarycookies");
  // The token mixes one ordinary path with four that have to be refused: a protected folder, a
  // path through a link, a relative path and the root. The empty line between the first two is
  // skipped without a failure of its own.
  const FindingItem item = FindingItem::make(
      "orphan:com.example.app", std::nullopt, "com.example.app", std::nullopt, 1, std::nullopt,
      secret.string() + "\n\n" + prefs.string() + "\n" + linked.string() + "\nrelative/path\n/");

  // The step callback is left empty, so the clean has to work without one.
  const auto failures = provider_.clean({item}, context_, {});
  // Refused paths are reported under the path itself. A move that was tried and failed is reported
  // under the item's id, as the next test shows.
  const std::map<std::string, std::string> expected = {{secret.string(), "Protected"},
                                                       {linked.string(), "Protected"},
                                                       {"relative/path", "Protected"},
                                                       {"/", "Protected"}};
  EXPECT_EQ(failures, expected);
  EXPECT_TRUE(fs::exists(secret));
  EXPECT_TRUE(fs::exists(real));
  EXPECT_FALSE(fs::exists(prefs));
  const std::vector<TrashLog::Record> records = log_->records();
  // The one path that was moved is the one that is recorded; refusals leave no trace in the log.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].original, prefs.string());
  EXPECT_EQ(records[0].label, "com.example.app leftovers");
}

TEST_F(OrphanAppDataTest, AFailedMoveIsReportedUnderTheItemAndTheOtherPathsStillGo) {
  const fs::path prefs = entry("Preferences/com.example.app.plist", 80000);
  // This path is not created, so moving it fails. It comes first in the token, which shows that
  // the loop carries on to the preferences.
  const fs::path missing = home_.path("Library/Caches/com.example.app");
  const FindingItem first =
      FindingItem::make("orphan:com.example.app", std::nullopt, "com.example.app", std::nullopt, 1,
                        std::nullopt, missing.string() + "\n" + prefs.string());
  const fs::path other = entry("Preferences/com.other.tool.plist", 80000);
  const FindingItem second =
      FindingItem::make("orphan:com.other.tool", std::nullopt, "com.other.tool", std::nullopt, 1,
                        std::nullopt, other.string());
  // Without a token there is nothing to move: the item adds no failure, but its step is still
  // announced, as the last check shows.
  const FindingItem tokenless =
      FindingItem::make("orphan:com.none.x", std::nullopt, "com.none.x", std::nullopt, 1);

  std::vector<std::string> steps;
  const auto failures = provider_.clean({first, second, tokenless}, context_,
                                        [&](const std::string& step) { steps.push_back(step); });
  ASSERT_EQ(failures.size(), 1u);
  ASSERT_TRUE(failures.contains("orphan:com.example.app"));
  // The wording of the reason is left open; the test asks just that there is one.
  EXPECT_FALSE(failures.at("orphan:com.example.app").empty());
  EXPECT_FALSE(fs::exists(prefs));
  EXPECT_FALSE(fs::exists(other));
  // One record for the preferences and one for the second item; the failed move adds none.
  EXPECT_EQ(log_->records().size(), 2u);
  EXPECT_EQ(steps, (std::vector<std::string>{"Moving com.example.app leftovers to the Trash",
                                             "Moving com.other.tool leftovers to the Trash",
                                             "Moving com.none.x leftovers to the Trash"}));
}

}  // namespace
}  // namespace quillbay

namespace quillbay {
namespace {

// Orphaned data in ~/Library/Caches is also an App caches candidate; through the real
// scanner and the catalogue's own recipes, each of its bytes counts under one finding.
TEST_F(OrphanAppDataTest, ScannedWithAppCachesEveryByteShowsUnderOneFinding) {
  const fs::path caches = entry("Caches/com.example.gone", 90000, seconds(40 * kDay), true);
  const fs::path prefs = entry("Preferences/com.example.gone.plist", 40000);
  const fs::path other = entry("Caches/org.sample.other", 90000, seconds(40 * kDay), true);
  // With this bundle installed, the data of org.sample.other is no orphan and is left to the cache
  // recipe.
  makeBundle(home_.path("Applications/Other.app"), "org.sample.other");

  std::vector<Recipe> recipes;
  // Picking from the full list keeps the two recipes in the catalogue's own order.
  for (const Recipe& recipe : Catalog::all()) {
    if (recipe.id == "apps.orphans" || recipe.id == "appCaches") recipes.push_back(recipe);
  }
  ASSERT_EQ(recipes.size(), 2u);
  ASSERT_EQ(recipes[0].id, "apps.orphans");  // catalogue order decides who keeps the folder
  const std::vector<Finding> findings = Scanner(context_, recipes).scan({}, {});

  ASSERT_EQ(findings[0].items.size(), 1u);
  // The scanner puts the recipe's id in front of the item's own id, orphan:com.example.gone.
  EXPECT_EQ(findings[0].items[0].id, "apps.orphans:orphan:com.example.gone");
  EXPECT_EQ(findings[0].items[0].bytes,
            DiskUsage::measure(caches).allocated + DiskUsage::measure(prefs).allocated);
  // The orphan's cache folder also lies in Library/Caches, but the earlier recipe has claimed it,
  // so it is missing here.
  EXPECT_EQ(test::itemPaths(findings[1]), std::vector<std::string>{other.string()});
  // The sum over both findings equals the three sizes together, so nothing is counted twice and
  // nothing is lost.
  EXPECT_EQ(findings[0].totalBytes() + findings[1].totalBytes(),
            DiskUsage::measure(caches).allocated + DiskUsage::measure(prefs).allocated +
                DiskUsage::measure(other).allocated);
}

// --- Flatpak data folders ------------------------------------------------------------------

// A Flatpak application's data folder ~/.var/app/<id> with a cache file of `bytes`, all of it
// last changed `age` before now.
fs::path varApp(test::TempHome& home, const std::string& id, Date now, std::int64_t bytes = 90000,
                seconds age = seconds(40 * kDay)) {
  const fs::path folder = home.path(".var/app/" + id);
  writeFile(folder / "cache" / "blob", bytes);
  // Dates are set once the file exists, because creating it gives the folders above it current
  // dates.
  for (const fs::path& path : {folder / "cache" / "blob", folder / "cache", folder})
    test::setFileDates(path, now - age);
  return folder;
}

TEST_F(OrphanAppDataTest, DataOfAFlatpakApplicationNoInstallationKnowsIsOffered) {
  const fs::path gone = varApp(home_, "org.gone.App", now_);
  const fs::path prefs = entry("Preferences/org.gone.App.plist", 40000);
  varApp(home_, "org.user.Kept", now_);
  varApp(home_, "io.system.Kept", now_);
  varApp(home_, "net.busy.App", now_);
  varApp(home_, "org.gone.Recent", now_, 90000, seconds(3 * kDay));
  // One application is installed for the user and the other system-wide, so both installations
  // have to be consulted to keep their data.
  test::installFlatpak(home_.path(".local/share/flatpak"), {"org.user.Kept", "Kept"});
  test::installFlatpak(home_.systemFlatpak(), {"io.system.Kept", "Kept"});
  // net.busy.App is in neither installation; the fact that it is running is what keeps its data.
  context_.runningBundleIDs = {"net.busy.App"};

  const Finding finding = scan();
  ASSERT_EQ(finding.items.size(), 1u);
  const FindingItem& item = finding.items[0];
  EXPECT_EQ(item.id, "orphan:org.gone.App");
  EXPECT_EQ(item.label, "org.gone.App");
  // The Flatpak folder is named by its path, which holds the application's id.
  EXPECT_EQ(item.detail, "2 places · Preferences, ~/.var/app/org.gone.App");
  // Places from Library come first and the Flatpak folder follows them.
  EXPECT_EQ(item.token, prefs.string() + "\n" + gone.string());
  EXPECT_EQ(item.bytes, DiskUsage::measure(gone).allocated + DiskUsage::measure(prefs).allocated);

  // The clean moves the folder to the Trash like any other place.
  EXPECT_TRUE(provider_.clean(finding.items, context_, {}).empty());
  EXPECT_FALSE(fs::exists(gone));
  // The folder keeps its name and its contents in the Trash, as it is moved whole.
  EXPECT_TRUE(fs::exists(home_.path(".local/share/Trash/files/org.gone.App/cache/blob")));
  EXPECT_EQ(log_->records().size(), 2u);
}

TEST_F(OrphanAppDataTest, AnUnreadableInstallationMakesNoFlatpakDataLookOrphaned) {
  varApp(home_, "org.gone.App", now_);
  fs::create_directories(home_.systemFlatpak());
  // The link points at its own name, so following it fails with a loop error. Removing permissions
  // would not do, because root could still list the folder.
  fs::create_symlink("app", home_.systemFlatpak() / "app");  // cannot be listed, even by root
  // When the list of installed applications cannot be read, an unknown identifier may still belong
  // to one of them, so the data is not offered.
  EXPECT_TRUE(scan().items.empty());
}

// Through the real scanner with the catalogue's recipes: an orphan's data shows whole under
// apps.orphans and nowhere under a cache recipe; an installed application's cache stays a
// sandboxed cache.
TEST_F(OrphanAppDataTest, FlatpakDataShowsUnderOneRecipeOnly) {
  const fs::path gone = varApp(home_, "org.gone.App", now_);
  const fs::path kept = varApp(home_, "org.user.Kept", now_);
  test::installFlatpak(home_.path(".local/share/flatpak"), {"org.user.Kept", "Kept"});
  std::vector<Recipe> recipes;
  for (const Recipe& recipe : Catalog::all()) {
    if (recipe.id == "apps.orphans" || recipe.id == "containerCaches") recipes.push_back(recipe);
  }
  ASSERT_EQ(recipes.size(), 2u);
  // Fixes the answer to an empty snapshot, so the result does not depend on what the machine
  // running the test has in use.
  context_.inUse = [] { return InUseSnapshot::empty(); };
  const std::vector<Finding> findings = Scanner(context_, recipes).scan({}, {});

  ASSERT_EQ(findings[0].items.size(), 1u);
  EXPECT_EQ(findings[0].items[0].id, "apps.orphans:orphan:org.gone.App");
  EXPECT_EQ(findings[0].items[0].bytes, DiskUsage::measure(gone).allocated);
  // The cache recipe lists what lies inside the cache folder and not the folder itself. The
  // orphan's own blob is missing here because its whole folder belongs to the first finding.
  EXPECT_EQ(test::itemPaths(findings[1]), std::vector<std::string>{(kept / "cache/blob").string()});
}

}  // namespace
}  // namespace quillbay
