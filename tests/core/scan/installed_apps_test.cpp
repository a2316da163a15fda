/*
 * Lays small application trees on disk under a temporary home and checks what the inventory
 * reports: which bundles are found and in what order, how they are measured, whether one is
 * running, which leftover files belong to it and how Flatpak installations map to the same record.
 * The fixtures own a TempHome, so a test first creates files, then calls AppInventory or
 * InstalledApp, then compares paths, ids or whole records. Folders and files that must not be
 * reported are created beside the expected ones, so an over-eager rule shows up as an extra entry.
 * Results come in discovery order without measuring and largest first with it.
 */
#include "core/scan/installed_apps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "core/platform/plist.h"
#include "core/platform/proc.h"
#include "core/platform/shell.h"
#include "core/scan/app_leftovers.h"
#include "core/scan/disk_usage.h"
#include "tests/support/disk_fixtures.h"
#include "tests/support/fake_process_reader.h"
#include "tests/support/flatpak_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

// Creates missing parent folders first, so callers can name a deep path directly. The stream is a
// temporary that closes at the end of the statement, so the contents are on disk before the
// inventory looks at them.
void writeFile(const fs::path& path, const std::string& contents) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

// A bundle folder with an XML Contents/Info.plist holding the given string keys, and a
// small program in Contents/MacOS.
fs::path makeBundle(const fs::path& bundle, const std::map<std::string, std::string>& keys) {
  // Keys and values are inserted without XML escaping, so callers must pass text free of
  // characters such as & and <.
  std::string plist =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n";
  for (const auto& [key, value] : keys) {
    plist += "  <key>" + key + "</key>\n  <string>" + value + "</string>\n";
  }
  plist += "</dict>\n</plist>\n";
  writeFile(bundle / "Contents" / "Info.plist", plist);
  // The program is named after the bundle without its extension: Mine.app gets
  // Contents/MacOS/Mine. The running-process test builds its executable path by the same rule.
  writeFile(bundle / "Contents" / "MacOS" / bundle.stem(), "#!/bin/sh\n");
  return bundle;
}

// An empty bundleID still writes the key, with an empty string as its value. That differs from
// leaving the key out, which needs the map overload.
fs::path makeBundle(const fs::path& bundle, const std::string& bundleID) {
  return makeBundle(bundle, {{"CFBundleIdentifier", bundleID}});
}

using test::duBytes;

// Keeps order and duplicates, so comparing the result also checks sorting and repeated entries.
std::vector<std::string> paths(const std::vector<InstalledApp>& apps) {
  std::vector<std::string> result;
  for (const InstalledApp& app : apps) result.push_back(app.url.string());
  return result;
}

std::vector<std::string> ids(const std::vector<FindingItem>& items) {
  std::vector<std::string> result;
  for (const FindingItem& item : items) result.push_back(item.id);
  return result;
}

// ---- Installed applications -------------------------------------------------------------

class InventoryTest : public testing::Test {
 protected:
  InventoryTest()
      : system_(home_.root() / "Applications"),
        utilities_(system_ / "Utilities"),
        user_(home_.home() / "Applications") {}

  // These are scanned in this order, which shows in unmeasured results. Since utilities_ lies
  // inside system_, a bundle there is both directly in a root and one folder down from another;
  // Term.app must still be listed once.
  std::vector<fs::path> roots() const { return {system_, utilities_, user_}; }

  // Must stay declared before the paths: members are initialised in declaration order, and the
  // paths are computed from home_. In the same way utilities_ is computed from system_.
  test::TempHome home_;
  fs::path system_, utilities_, user_;
};

TEST_F(InventoryTest, FindsBundlesInRootsAndOneFolderDown) {
  makeBundle(system_ / "Zed.app", "com.z.zed");
  makeBundle(system_ / "Uninstall Tool.app", "com.t.uninstaller");  // taken: directly in a root
  makeBundle(system_ / "Tool" / "Tool.app", "com.t.tool");
  // One folder down, bundles whose names begin with "uninstall" are left out, whatever the case:
  // neither this one nor uninstaller.app below is in the expected list, while the same name
  // directly in a root is.
  makeBundle(system_ / "Tool" / "Uninstall Tool.app", "com.t.uninstaller2");
  makeBundle(system_ / "Tool" / "uninstaller.app", "com.t.uninstaller3");
  makeBundle(system_ / "Suite" / "Suite.app", "com.s.suite");
  // Two folders below the root, one level too deep to be listed.
  makeBundle(system_ / "Suite" / "Sub" / "Deep.app", "com.s.deep");
  // The depth would be fine, but the folder name begins with a dot, so its bundle is not expected.
  makeBundle(system_ / ".hidden" / "Hidden.app", "com.h.hidden");
  makeBundle(utilities_ / "Term.app", "com.u.term");
  // Has an Info.plist but no identifier, so it is skipped. The map type is spelled out because a
  // single pair of string literals in double braces could also build a std::string from two
  // pointers, making the overloads ambiguous.
  makeBundle(system_ / "NoID.app", std::map<std::string, std::string>{{"CFBundleName", "NoID"}});
  writeFile(system_ / "File.app", "not a bundle");
  makeBundle(system_ / "Renamed.app", {{"CFBundleIdentifier", "com.r.renamed"},
                                       {"CFBundleName", "Other Name"},
                                       {"CFBundleDisplayName", "Display Name"}});
  // The real bundle lies outside the roots and is reached through the folder link made next. It is
  // expected under the link's path, Linked/Linked.app, not under its resolved location.
  makeBundle(home_.root() / "elsewhere" / "Linked.app", "com.l.linked");
  fs::create_directory_symlink(home_.root() / "elsewhere", system_ / "Linked");
  makeBundle(user_ / "Mine.app",
             {{"CFBundleIdentifier", "com.apple.mine"}, {"CFBundleShortVersionString", "2.1"}});
  // The receipt and the com.apple. identifier account for the two true flags in the record
  // expected for Mine.app. Renamed.app has neither, and both its flags are false.
  writeFile(user_ / "Mine.app" / "Contents" / "_MASReceipt" / "receipt", "r");

  std::vector<InstalledApp> apps = AppInventory::installedAppsIn(roots(), false);

  // Without sizes the order is discovery order: a root's bundles, then its folders' bundles.
  EXPECT_EQ(paths(apps), (std::vector<std::string>{
                             (system_ / "Renamed.app").string(),
                             (system_ / "Uninstall Tool.app").string(),
                             (system_ / "Zed.app").string(),
                             (system_ / "Linked" / "Linked.app").string(),
                             (system_ / "Suite" / "Suite.app").string(),
                             (system_ / "Tool" / "Tool.app").string(),
                             (utilities_ / "Term.app").string(),
                             (user_ / "Mine.app").string(),
                         }));
  // Stops the test on a wrong count, because front() and back() below are undefined on an empty
  // vector.
  ASSERT_EQ(apps.size(), 8u);
  // Compares the whole record at once. The byte count is 0 because this scan was asked not to
  // measure.
  EXPECT_EQ(
      apps.back(),
      (InstalledApp{
          user_ / "Mine.app", "Mine", "com.apple.mine", "2.1", 0, std::nullopt, true, true, {}}));
  EXPECT_EQ(apps.front().name, "Renamed");  // the file name, not the Info dictionary's
  EXPECT_EQ(apps.front().version, "");
  EXPECT_FALSE(apps.front().isAppStore);
  EXPECT_FALSE(apps.front().isApple);
  EXPECT_EQ(apps.front().id(), (system_ / "Renamed.app").string());
}

TEST_F(InventoryTest, MeasuredSizesMatchDuLargestFirst) {
  makeBundle(system_ / "Small.app", "com.s.small");
  fs::path big = makeBundle(user_ / "Big.app", "com.b.big");
  writeFile(big / "Contents" / "Resources" / "data.bin", std::string(300'000, 'x'));
  // A second name for the same file. du counts a hard-linked file once, so the 300,000 bytes must
  // enter the total once rather than twice.
  fs::create_hard_link(big / "Contents" / "Resources" / "data.bin",
                       big / "Contents" / "Resources" / "link.bin");
  // Discovery order would be Small, Middle, Big, the reverse of the order by size, so the checks
  // below fail if measured results are not sorted.
  fs::path middle = makeBundle(system_ / "Folder" / "Middle.app", "com.m.middle");
  writeFile(middle / "Contents" / "Resources" / "data.bin", std::string(100'000, 'x'));

  std::vector<InstalledApp> apps = AppInventory::installedAppsIn(roots(), true);

  ASSERT_EQ(apps.size(), 3u);
  EXPECT_EQ(apps[0].url, user_ / "Big.app");
  EXPECT_EQ(apps[1].url, system_ / "Folder" / "Middle.app");
  EXPECT_EQ(apps[2].url, system_ / "Small.app");
  for (const InstalledApp& app : apps) EXPECT_EQ(app.bytes, duBytes(app.url)) << app.id();
}

TEST_F(InventoryTest, HomeApplicationsFolderIsARoot) {
  makeBundle(user_ / "Mine.app", "com.m.mine");
  std::vector<std::string> found = paths(AppInventory::installedApps(home_.home(), false));
  // Checks membership only, since the roots also include the absolute /Applications folders, whose
  // contents depend on the machine running the test.
  EXPECT_NE(std::find(found.begin(), found.end(), (user_ / "Mine.app").string()), found.end());
  EXPECT_EQ(
      AppInventory::applicationRoots("/home/u"),
      (std::vector<fs::path>{"/Applications", "/Applications/Utilities", "/home/u/Applications"}));
}

TEST_F(InventoryTest, MissingRootsGiveNothing) {
  // None of the three root folders has been created here; a missing root counts as empty, even
  // when sizes are requested.
  EXPECT_TRUE(AppInventory::installedAppsIn(roots(), true).empty());
}

TEST_F(InventoryTest, RecordNeedsABundleFolderWithAnIdentifier) {
  DiskUsage::Measure measure;
  // The measurement is passed in ready-made, so make() needs no disk scan for the size; this value
  // comes back as bytes in the successful case at the end.
  measure.allocated = 4096;
  EXPECT_FALSE(InstalledApp::make(system_ / "Missing.app", measure).has_value());
  writeFile(system_ / "File.app", "x");
  EXPECT_FALSE(InstalledApp::make(system_ / "File.app", measure).has_value());
  // The identifier key is present but empty, which is refused like a missing one.
  EXPECT_FALSE(InstalledApp::make(makeBundle(system_ / "Empty.app", ""), measure).has_value());
  fs::create_directories(system_ / "NoPlist.app");
  EXPECT_FALSE(InstalledApp::make(system_ / "NoPlist.app", measure).has_value());
  fs::path numeric = system_ / "Numeric.app";
  // The identifier is a number, not a string, so the record is refused. The write itself is
  // asserted because a plist that failed to appear would be refused too, and the check would pass
  // for the wrong reason.
  ASSERT_TRUE(platform::writeBinaryPlist(numeric / "Contents" / "Info.plist",
                                         platform::PlistDict{{"CFBundleIdentifier", 7}}));
  EXPECT_FALSE(InstalledApp::make(numeric, measure).has_value());

  // Binary Info.plist files read as well as XML ones.
  fs::path binary = system_ / "Binary.app";
  ASSERT_TRUE(
      platform::writeBinaryPlist(binary / "Contents" / "Info.plist",
                                 platform::PlistDict{{"CFBundleIdentifier", "com.b.binary"},
                                                     {"CFBundleShortVersionString", "3.0"}}));
  auto app = InstalledApp::make(binary, measure);
  // Ends the test here if no record was made, since the lines below dereference the optional.
  ASSERT_TRUE(app.has_value());
  EXPECT_EQ(app->bundleID, "com.b.binary");
  EXPECT_EQ(app->version, "3.0");
  EXPECT_EQ(app->bytes, 4096);
  EXPECT_FALSE(app->lastUsed.has_value()) << "no last-use record on this platform";
}

TEST_F(InventoryTest, RunningWhenAProcessRunsFromTheBundle) {
  fs::path mine = makeBundle(user_ / "Mine.app", "com.m.mine");
  fs::path other = makeBundle(user_ / "Other.app", "com.o.other");
  // Unmeasured, so Mine.app comes before Other.app and the indexes used below are fixed.
  std::vector<InstalledApp> apps = AppInventory::installedAppsIn({user_}, false);
  ASSERT_EQ(apps.size(), 2u);

  test::FakeProcessReader reader;
  platform::ProcessRow process = test::FakeProcessReader::row(500, "Mine", {"Mine"});
  // The process is tied to the bundle by this path, which lies inside Mine.app. No process has a
  // path inside Other.app, so that one must not count as running.
  process.executable = (mine / "Contents" / "MacOS" / "Mine").string();
  reader.addRow(process);
  // Declared after reader so that it is destroyed first, while the fake it refers to still exists.
  platform::ScopedSeam<platform::ProcessReader> useReader(reader);

  EXPECT_TRUE(AppInventory::isRunning(apps[0]));
  EXPECT_FALSE(AppInventory::isRunning(apps[1]));
}

TEST(InstalledAppTest, TotalsAddLeftoversAndSortIsStable) {
  InstalledApp app{"/A/X.app", "X", "com.x", "", 100, std::nullopt, false, false, {}};
  EXPECT_EQ(app.leftoverBytes(), 0);
  // The leftovers weigh 5 and 7 bytes, so leftoverBytes() is 12 and, with the app's own 100,
  // totalBytes() is 112.
  app.leftovers = {FindingItem{"a", std::nullopt, "a", std::nullopt, 5, std::nullopt, {}},
                   FindingItem{"b", std::nullopt, "b", std::nullopt, 7, std::nullopt, {}}};
  EXPECT_EQ(app.leftoverBytes(), 12);
  EXPECT_EQ(app.totalBytes(), 112);

  // Four copies get the sizes 100, 200, 100 and 50. Sorting puts 200 first and 50 last, and the
  // two of 100 must keep their order, "first" before "third".
  std::vector<InstalledApp> apps(4, app);
  apps[0].name = "first";
  apps[1].bytes = 200;
  apps[2].name = "third";
  apps[3].bytes = 50;
  AppInventory::sortByBytes(apps);
  EXPECT_EQ(apps[0].bytes, 200);
  EXPECT_EQ(apps[1].name, "first");
  EXPECT_EQ(apps[2].name, "third");
  EXPECT_EQ(apps[3].bytes, 50);
  // These two records differ only in name, so the name has to contribute to the hash.
  EXPECT_NE(std::hash<InstalledApp>{}(apps[1]), std::hash<InstalledApp>{}(apps[2]));
}

// ---- Leftovers --------------------------------------------------------------------------

TEST(LeftoverMatchTest, BundleIdentifierAfterSuffixesAreRemoved) {
  // Each row is a file name, an identifier and the expected answer. A match needs the identifier
  // itself or the identifier followed by a dot: com.example.editor.helper passes, while editorx
  // and editor-helper do not. Case counts, and a short identifier such as com.example also takes
  // com.example.other.
  const std::vector<std::tuple<std::string, std::string, bool>> cases{
      {"com.example.editor", "com.example.editor", true},
      {"com.example.editor.plist", "com.example.editor", true},
      {"com.example.editor.helper.plist", "com.example.editor", true},
      {"com.example.editor.savedState", "com.example.editor", true},
      {"com.example.editor.binarycookies", "com.example.editor", true},
      {"com.example.editor.plist.plist", "com.example.editor", true},
      {"com.example.editorx.plist", "com.example.editor", false},
      {"com.example.editor-helper", "com.example.editor", false},
      {"Com.Example.Editor.plist", "com.example.editor", false},
      {"com.example.other.plist", "com.example", true},
      {"com.examples.plist", "com.example", false},
  };
  for (const auto& [name, bundleID, matches] : cases) {
    EXPECT_EQ(AppInventory::matchesBundleID(name, bundleID), matches) << name << " / " << bundleID;
  }
}

class LeftoversTest : public testing::Test {
 protected:
  fs::path library(std::string_view relative) {
    return home_.path("Library/" + std::string(relative));
  }
  fs::path file(std::string_view relative, std::string_view contents = "x") {
    return home_.file("Library/" + std::string(relative), contents);
  }
  fs::path folder(std::string_view relative) {
    return home_.folder("Library/" + std::string(relative));
  }
  // Fills in the record by hand and creates no bundle at its path, so leftovers() has to work from
  // the name, identifier and path alone.
  InstalledApp app(std::string name, std::string bundleID) {
    return InstalledApp{home_.path("Applications/" + name + ".app"),
                        name,
                        bundleID,
                        "",
                        0,
                        std::nullopt,
                        false,
                        false,
                        {}};
  }

  test::TempHome home_;
};

TEST_F(LeftoversTest, FindsEntriesByBundleIdentifierAndName) {
  // A set, because this test is about which entries are found; their order is covered by the size
  // test further down.
  std::set<std::string> expected;
  for (const char* relative :
       {"Preferences/com.example.editor.plist", "Preferences/com.example.editor.helper.plist",
        "Cookies/com.example.editor.binarycookies", "HTTPStorages/com.example.editor",
        "LaunchAgents/com.example.editor.agent.plist", "Logs/Editor"}) {
    expected.insert(file(relative).string());
  }
  // These are created as folders, the ones above as plain files. In Group Containers the
  // identifier comes last, after a prefix such as "ABCDE12345." or "group.".
  for (const char* relative :
       {"Saved Application State/com.example.editor.savedState", "Containers/com.example.editor",
        "Caches/com.example.editor", "Application Support/Editor", "WebKit/com.example.editor",
        "Application Scripts/com.example.editor", "Group Containers/ABCDE12345.com.example.editor",
        "Group Containers/group.com.example.editor"}) {
    expected.insert(folder(relative).string());
  }
  // From here on, entries that must not be found: a longer word after the identifier, a group
  // container where the identifier is not last, a Library folder that is not searched, and a name
  // that merely begins with the app's name.
  file("Preferences/com.example.editorx.plist");
  folder("Group Containers/group.com.example.editorx");
  folder("Group Containers/com.example.editor.other");
  folder("Other/com.example.editor");
  folder("Caches/Editors");

  std::vector<FindingItem> items =
      AppInventory::leftovers(app("Editor", "com.example.editor"), home_.home());
  std::vector<std::string> found = ids(items);
  EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), expected);
  // The set comparison hides repeats, so the count is compared as well to catch a path listed
  // twice.
  EXPECT_EQ(found.size(), expected.size());

  auto plist = std::find_if(items.begin(), items.end(), [](const FindingItem& item) {
    return item.id.ends_with("/Preferences/com.example.editor.plist");
  });
  // Guards the dereferences below, which would be undefined on the end iterator.
  ASSERT_NE(plist, items.end());
  EXPECT_EQ(plist->url, fs::path(plist->id));
  // The label is the containing folder and the entry name joined by an angle mark; the detail is
  // the full path with the home folder shortened to ~.
  EXPECT_EQ(plist->label, "Preferences \u203a com.example.editor.plist");
  EXPECT_EQ(plist->detail, "~/Library/Preferences/com.example.editor.plist");
  EXPECT_EQ(plist->modified, DiskUsage::measure(plist->id).newestModification);
  EXPECT_FALSE(plist->token.has_value());
}

TEST_F(LeftoversTest, PrefixRuleTakesOtherAppsOfTheSameMaker) {
  // The identifier com.example followed by a dot also covers this file, though its name points to
  // another app. Anything that acts on leftovers has to expect such entries for short identifiers.
  fs::path other = file("Preferences/com.example.other.plist");
  EXPECT_EQ(ids(AppInventory::leftovers(app("Example", "com.example"), home_.home())),
            std::vector<std::string>{other.string()});
}

TEST_F(LeftoversTest, NameRuleNeedsMoreThanThreeCharacters) {
  folder("Application Support/Kit");
  fs::path kits = folder("Application Support/Kits");
  fs::path logs = file("Logs/Kits");  // a file counts as well as a folder
  // No entry carries either app's identifier, so only the name rule can match. Kit has three
  // characters and finds nothing although its folder exists; Kits has four and finds both entries.
  EXPECT_TRUE(AppInventory::leftovers(app("Kit", "com.k.kit"), home_.home()).empty());
  std::vector<std::string> found =
      ids(AppInventory::leftovers(app("Kits", "com.k.kits"), home_.home()));
  // Results are ordered by size, and a folder and a small file may take different space, so the
  // paths are sorted before comparing.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{kits.string(), logs.string()}));
  // A name that is no plain file name is never joined to a Library path.
  folder("Application Support/x/y");
  EXPECT_TRUE(
      AppInventory::leftovers(app("../Library/Application Support/x", "com.k.z"), home_.home())
          .empty());
}

TEST_F(LeftoversTest, SizesMatchDuLargestFirstEqualSizesInPathOrder) {
  fs::path container = folder("Containers/com.x.app");
  // Placed deep inside the container, so the container comes first only if its whole tree is
  // measured.
  home_.file("Library/Containers/com.x.app/Data/big.bin", std::string(200'000, 'b'));
  fs::path preferences = file("Preferences/com.x.app.plist", "p");
  fs::path caches = file("Caches/com.x.app", "c");
  fs::path cookies = file("Cookies/com.x.app.binarycookies", "k");

  std::vector<FindingItem> items = AppInventory::leftovers(app("App", "com.x.app"), home_.home());
  ASSERT_EQ(ids(items), (std::vector<std::string>{container.string(), caches.string(),
                                                  cookies.string(), preferences.string()}));
  for (const FindingItem& item : items) EXPECT_EQ(item.bytes, duBytes(item.id)) << item.id;
  // Confirms that the small files really tie, so their order of Caches, Cookies, Preferences comes
  // from the path and not from size.
  EXPECT_EQ(items[1].bytes, items[3].bytes);
}

TEST_F(LeftoversTest, PathReachedByTwoRulesCountsOnce) {
  // The app's name equals its identifier, so both rules lead to this one folder. Listing it twice
  // would also count its bytes twice in leftoverBytes().
  fs::path caches = folder("Caches/com.twice.app");
  EXPECT_EQ(ids(AppInventory::leftovers(app("com.twice.app", "com.twice.app"), home_.home())),
            std::vector<std::string>{caches.string()});
}

TEST_F(LeftoversTest, MissingLibraryOrEmptyIdentifierGivesNothing) {
  // Runs before this test has put anything under Library.
  EXPECT_TRUE(AppInventory::leftovers(app("Editor", "com.example.editor"), home_.home()).empty());
  // An empty identifier would otherwise match every name that begins with ".".
  file("Preferences/.GlobalPreferences.plist");
  // The same hazard at the other end of a name: "group." ends with a dot followed by an empty
  // identifier. The name "Ed" is too short for the name rule, so neither rule may find anything.
  folder("Group Containers/group.");
  EXPECT_TRUE(AppInventory::leftovers(app("Ed", ""), home_.home()).empty());
}

// ---- Flatpak applications ----------------------------------------------------------------

class FlatpakInventoryTest : public testing::Test {
 protected:
  // The default place of the per-user installation, used when XDG_DATA_HOME does not point
  // elsewhere.
  fs::path user() const { return home_.path(".local/share/flatpak"); }

  test::TempHome home_;
};

TEST_F(FlatpakInventoryTest, UserAndSystemApplicationsWithTheirMappedFields) {
  const fs::path editor = test::installFlatpak(
      user(), {"org.example.Editor", "Text Editor", "4.2", "flathub", 300'000});
  // The display name and version are left empty to exercise the fallbacks: the name becomes Tool,
  // the last part of the id, and the version stays empty.
  const fs::path tool =
      test::installFlatpak(user(), {"io.github.some.Tool", "", "", "my-remote", 20'000});
  const fs::path viewer = test::installFlatpak(
      home_.systemFlatpak(), {"org.example.Viewer", "Viewer", "1.0", "fedora", 100'000});

  const std::vector<InstalledApp> apps = AppInventory::installedApps(home_.home(), true);

  // By size the order is 300,000, 100,000, 20,000, which puts the system's Viewer between the two
  // user applications. Unmeasured, Tool leads instead, so the two modes cannot be confused.
  ASSERT_EQ(paths(apps), (std::vector<std::string>{editor.string(), viewer.string(),
                                                   tool.string()}));  // largest first
  // The first of the two flags is true here, where the remote is flathub, and false for the
  // applications from my-remote and fedora.
  EXPECT_EQ(apps[0], (InstalledApp{editor,
                                   "Text Editor",
                                   "org.example.Editor",
                                   "4.2",
                                   duBytes(editor),
                                   std::nullopt,
                                   true,
                                   false,
                                   {}}));
  EXPECT_EQ(apps[1], (InstalledApp{viewer,
                                   "Viewer",
                                   "org.example.Viewer",
                                   "1.0",
                                   duBytes(viewer),
                                   std::nullopt,
                                   false,
                                   false,
                                   {}}));
  // No desktop entry: the id's last part; no metainfo: no version.
  EXPECT_EQ(
      apps[2],
      (InstalledApp{
          tool, "Tool", "io.github.some.Tool", "", duBytes(tool), std::nullopt, false, false, {}}));

  // Without measuring: discovery order, the user installation first.
  EXPECT_EQ(paths(AppInventory::installedApps(home_.home(), false)),
            (std::vector<std::string>{tool.string(), editor.string(), viewer.string()}));
}

TEST_F(FlatpakInventoryTest, TheUserInstallationFollowsXdgDataHome) {
  const fs::path data = home_.path("elsewhere/share");
  // Has to be in place before the scan and stays in force until the test ends.
  test::ScopedEnv xdg("XDG_DATA_HOME", data.string());
  // Installed in the default place, which must now be ignored: the variable replaces that location
  // rather than adding a second one.
  test::installFlatpak(user(), {"org.example.Hidden", "Hidden"});
  const fs::path app = test::installFlatpak(data / "flatpak", {"org.example.Shown", "Shown"});
  EXPECT_EQ(paths(AppInventory::installedApps(home_.home(), false)),
            std::vector<std::string>{app.string()});
}

TEST_F(FlatpakInventoryTest, LeftoversAreTheDataFolderAndTheUsersDesktopEntries) {
  const fs::path app = test::installFlatpak(user(), {"org.example.Editor", "Text Editor"});
  const fs::path data = home_.folder(".var/app/org.example.Editor/config");
  // Makes the data folder clearly the largest, so it comes first. The two one-byte desktop entries
  // tie and follow in path order, .config before .local.
  writeFile(data / "settings.ini", std::string(50'000, 's'));
  const fs::path menu = home_.file(".local/share/applications/org.example.Editor.desktop", "x");
  const fs::path autostart = home_.file(".config/autostart/org.example.Editor.desktop", "x");
  home_.file(".var/app/org.example.EditorPlugin/f", "x");  // another application's
  // Only the exact id counts for desktop entries. The rule that accepts the identifier followed by
  // a dot in Preferences does not apply here.
  home_.file(".local/share/applications/org.example.Editor.Helper.desktop", "x");

  // The record is taken from a real scan because its path, inside the Flatpak installation,
  // matters to leftovers().
  const std::vector<InstalledApp> apps = AppInventory::installedApps(home_.home(), false);
  ASSERT_EQ(apps.size(), 1u);
  const std::vector<FindingItem> items = AppInventory::leftovers(apps[0], home_.home());
  // data is the config folder inside the application's own folder, so the expected entry is its
  // parent, org.example.Editor.
  ASSERT_EQ(ids(items), (std::vector<std::string>{data.parent_path().string(), autostart.string(),
                                                  menu.string()}));
  EXPECT_EQ(items[0].label, "app \u203a org.example.Editor");
  EXPECT_EQ(items[0].detail, "~/.var/app/org.example.Editor");
  EXPECT_EQ(items[0].bytes, duBytes(data.parent_path()));
  EXPECT_EQ(items[1].label, "autostart \u203a org.example.Editor.desktop");

  // An application bundle with the same identifier is no Flatpak: no such leftovers.
  InstalledApp bundle = apps[0];
  // Only the path changes; name and identifier stay the same. The Flatpak rules must therefore
  // depend on where the application lies, not on its identifier.
  bundle.url = home_.path("Applications/Editor.app");
  EXPECT_TRUE(AppInventory::leftovers(bundle, home_.home()).empty());
  (void)app;
}

TEST_F(FlatpakInventoryTest, AnUnreadableInstallationContributesNothing) {
  test::installFlatpak(user(), {"org.example.Editor", "Text Editor"});
  fs::create_directories(home_.systemFlatpak());
  // The link points to itself, so opening it fails with a loop error. Unlike removed permissions,
  // this also fails for root. The scan must still return the user's one application.
  fs::create_symlink("app", home_.systemFlatpak() / "app");
  EXPECT_EQ(AppInventory::installedApps(home_.home(), false).size(), 1u);
}

}  // namespace
}  // namespace quillbay
