/*
 * Checks how a scanned item's path becomes the label shown for it, and how an installed
 * application is found from its bundle identifier. The text rules run as tables of input and
 * expected output. Label rules take the application lookup as an AppLocator, so the table tests
 * pass a fake one that records what it was asked; calls that leave it out use the real lookup,
 * which reads the Applications folder of a temporary home. That home must exist before such a
 * call. The last tests shorten paths with a tilde, using a process-wide display home that has to
 * be cleared again.
 */
#include "core/scan/item_labels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/platform/plist.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

// A fake set of installed applications that records which identifiers were asked for.
struct FakeApps {
  // Bundle identifier to bundle path. An identifier with no entry counts as not installed.
  std::map<std::string, std::filesystem::path> installed;
  // Grows by one entry for each lookup, in call order and with repeats kept.
  std::vector<std::string> asked;

  // The returned function holds a pointer to this object, so the FakeApps must outlive it and stay
  // where it is.
  AppLocator locator() {
    return [this](const std::string& bundleID) -> std::optional<std::filesystem::path> {
      // Recorded before the search, so a lookup that finds nothing still counts as asked.
      asked.push_back(bundleID);
      auto it = installed.find(bundleID);
      if (it == installed.end()) return std::nullopt;
      return it->second;
    };
  }
};

// The last component is only "Caches", so a useful label has to come from the component after
// "Containers".
const std::string kNotesCaches =
    "/Users/ann/Library/Containers/com.example.notes/Data/Library/Caches";

// The expected text is a plain string, so a function that returns an empty optional never equals
// it. Inputs without a label therefore have tests of their own.
struct TextCase {
  std::string input;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << '"' << c.input << '"';
}

class OwningBundleID : public ::testing::TestWithParam<TextCase> {};

TEST_P(OwningBundleID, NamesTheContainerOrTheLastComponent) {
  EXPECT_EQ(owningBundleID(GetParam().input), GetParam().expected);
}

// The component after the first "Containers" wins: "/a/Containers/first/Containers/second" gives
// "first". When nothing follows it, with or without a trailing slash, the last component is used,
// here "Containers" itself. Doubled slashes make no empty component, and "/" and the empty string
// come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, OwningBundleID,
    ::testing::Values(TextCase{kNotesCaches, "com.example.notes"},
                      TextCase{"/Users/ann/Library/Containers", "Containers"},
                      TextCase{"/Users/ann/Library/Containers/", "Containers"},
                      TextCase{"/Users/ann//Library/Containers//com.x.y", "com.x.y"},
                      TextCase{"/Users/ann/Library/Group Containers/G.com.x", "G.com.x"},
                      TextCase{"/a/Containers/first/Containers/second", "first"},
                      TextCase{"/Users/ann/Library/Caches/com.example.tool", "com.example.tool"},
                      TextCase{"/", "/"}, TextCase{"", ""}));

class HuggingFaceLabel : public ::testing::TestWithParam<TextCase> {};

TEST_P(HuggingFaceLabel, NamesTheRepository) {
  EXPECT_EQ(huggingFaceLabel(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HuggingFaceLabel,
    ::testing::Values(TextCase{"models--meta-llama--Llama-3.2-1B",
                               "meta-llama/Llama-3.2-1B \u00B7 Hugging Face model"},
                      TextCase{"datasets--squad", "squad \u00B7 Hugging Face dataset"},
                      TextCase{"spaces--a--b--c", "a/b/c \u00B7 Hugging Face space"},
                      TextCase{"models--single-dash-name",
                               "single-dash-name \u00B7 Hugging Face model"}));

// The parameterised cases register under "Cases/HuggingFaceLabel", so this plain test can use the
// same suite name without mixing two fixture classes. The names fail for different reasons: a
// missing "s", a capital letter, no kind at all, empty text, and a prefix that isn't at the start.
TEST(HuggingFaceLabel, OtherNamesHaveNone) {
  for (const char* name : {"model--x", "Models--x--y", "blobs", "", "xmodels--a--b"}) {
    EXPECT_EQ(huggingFaceLabel(name), std::nullopt) << name;
  }
}

class ScratchLabel : public ::testing::TestWithParam<TextCase> {};

TEST_P(ScratchLabel, NamesTheKindByPrefix) {
  EXPECT_EQ(scratchLabel(GetParam().input), GetParam().expected);
}

// Some prefixes differ only slightly, so each needs its own row: ".com.google.Chrome." has a
// leading dot and a capital, while "com.google.chrome.for.testing." has neither and names another
// program. The Puppeteer profile without a browser in its name gets the general label.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScratchLabel,
    ::testing::Values(TextCase{"remotion-webpack-bundle-abc", "Remotion render bundle"},
                      TextCase{"remotion-v4.0.1", "Remotion render assets"},
                      TextCase{"playwright_chromiumdev_profile-1", "Playwright Chromium profile"},
                      TextCase{"playwright_firefoxdev_profile-1", "Playwright Firefox profile"},
                      TextCase{"playwright-artifacts-xyz", "Playwright test artifacts"},
                      TextCase{"puppeteer_dev_chrome_profile-x", "Puppeteer Chrome profile"},
                      TextCase{"puppeteer_dev_firefox_profile-x", "Puppeteer Firefox profile"},
                      TextCase{"puppeteer_dev_profile-x", "Puppeteer profile"},
                      TextCase{".org.chromium.Chromium.abc", "Chromium temp files"},
                      TextCase{".com.google.Chrome.abc", "Chrome temp files"},
                      TextCase{"com.google.chrome.for.testing.1", "Chrome for Testing temp files"},
                      TextCase{"chrome-devtools-mcp-1", "Chrome DevTools MCP profile"},
                      TextCase{"lighthouse.12345", "Lighthouse run"}));

// "lighthouse" lacks the dot that "lighthouse.12345" has, ".com.google.chrome.x" differs from a
// known prefix only in case, "remotion-" stops before the part that tells bundle from assets, and
// "x-lighthouse.1" has its prefix too late.
TEST(ScratchLabel, OtherNamesHaveNone) {
  // Prefixes are case-sensitive and must be whole.
  for (const char* name : {"lighthouse", ".com.google.chrome.x", "remotion-", "x-lighthouse.1"}) {
    EXPECT_EQ(scratchLabel(name), std::nullopt) << name;
  }
}

// Each row is evaluated twice, once with applications installed and once with none, so it shows
// both the name and the fallback.
struct LabelCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits or underscores.
  const char* name;
  std::string path;
  std::string withApps;     // label with the fake applications installed
  std::string withoutApps;  // label with no application installed
  bool asksForApps;         // whether the label needs the application lookup at all
};

void PrintTo(const LabelCase& c, std::ostream* os) {
  *os << c.name;
}

class ItemLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ItemLabel, FollowsTheLabelRules) {
  const LabelCase& c = GetParam();
  // A new fake for each row, so the record of questions starts empty.
  FakeApps apps;
  apps.installed = {{"com.example.notes", "/Applications/Notes.app"},
                    {"com.example.tool", "/Applications/Tool.app"},
                    {"com.example.updater", "/Applications/Updater.app"}};
  EXPECT_EQ(itemLabel(c.path, apps.locator()), c.withApps);
  // Must follow the call above, which fills the record. It checks only whether a question was
  // asked, not how many or which.
  EXPECT_EQ(apps.asked.empty(), !c.asksForApps);

  // With nothing installed each lookup fails, and a label that depended on it falls back to the
  // bundle identifier.
  FakeApps none;
  EXPECT_EQ(itemLabel(c.path, none.locator()), c.withoutApps);
}

// The notes path yields "com.example.notes", the fake answers "/Applications/Notes.app", and the
// label is "Notes". Only the container's Caches folder is named that way; its Logs folder keeps
// its own name. The model folder and "Foo.xcarchive" contain dots yet must not cause a lookup, and
// the Sparkle folder takes the identifier from its parent. The closing lambda names each test
// after its row.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemLabel,
    ::testing::Values(
        LabelCase{"ContainerCachesNameTheApp", kNotesCaches, "Notes", "com.example.notes", true},
        LabelCase{"ContainerOtherFolderKeepsItsName",
                  "/Users/ann/Library/Containers/com.example.notes/Data/Library/Logs", "Logs",
                  "Logs", false},
        LabelCase{"ModelCacheWinsOverEverything",
                  "/Users/ann/.cache/huggingface/hub/models--meta-llama--Llama-3.2-1B",
                  "meta-llama/Llama-3.2-1B \u00B7 Hugging Face model",
                  "meta-llama/Llama-3.2-1B \u00B7 Hugging Face model", false},
        LabelCase{"ScratchFolder", "/tmp/puppeteer_dev_profile-x", "Puppeteer profile",
                  "Puppeteer profile", false},
        LabelCase{"SparkleFolderNamesItsParentApp",
                  "/Users/ann/Library/Caches/com.example.updater/org.sparkle-project.Sparkle",
                  "Updater", "com.example.updater", true},
        LabelCase{"NameWithoutDotIsItsOwnLabel", "/Users/ann/project/build", "build", "build",
                  false},
        LabelCase{"ArchiveIsItsOwnLabel", "/Users/ann/Archives/Foo.xcarchive", "Foo.xcarchive",
                  "Foo.xcarchive", false},
        LabelCase{"BundleIdentifierNameNamesTheApp", "/Users/ann/Library/Caches/com.example.tool",
                  "Tool", "com.example.tool", true},
        LabelCase{"TrailingSlashIsIgnored", "/Users/ann/Library/Caches/com.example.tool/", "Tool",
                  "com.example.tool", true}),
    [](const auto& info) { return std::string(info.param.name); });

// "com." and "x.." are installed in the fake, so a lookup that did happen would return "Bad" and
// fail the test. Split at the dots, each of these identifiers has fewer than two non-empty pieces.
TEST(AppName, NeedsTwoPiecesBeforeAskingTheLocator) {
  FakeApps apps;
  apps.installed = {{"com.", "/Applications/Bad.app"}, {"x..", "/Applications/Bad.app"}};
  for (const char* id : {"com.", "x..", ".x", "plain", ""}) {
    EXPECT_EQ(appName(id, apps.locator()), std::nullopt) << id;
  }
  // A missing answer could also come from a failed lookup, so the empty record is what proves that
  // none was made.
  EXPECT_TRUE(apps.asked.empty());
}

// Only the last extension goes: "My.application.app" becomes "My.application", and "Plain" has
// none to lose. An identifier that isn't installed gives no name, and falling back to the
// identifier is left to itemLabel.
TEST(AppName, IsTheBundleNameWithoutItsExtension) {
  FakeApps apps;
  apps.installed = {{"com.example.notes", "/Applications/Notes.app"},
                    {"com.example.dots", "/Applications/My.application.app"},
                    {"com.example.plain", "/opt/Plain"}};
  EXPECT_EQ(appName("com.example.notes", apps.locator()), "Notes");
  EXPECT_EQ(appName("com.example.dots", apps.locator()), "My.application");
  EXPECT_EQ(appName("com.example.plain", apps.locator()), "Plain");
  EXPECT_EQ(appName("com.example.missing", apps.locator()), std::nullopt);
}

// Writes an application bundle whose Info.plist holds the given text.
void writeBundle(test::TempHome& home, const std::string& relative, const std::string& plist) {
  home.file(relative + "/Contents/Info.plist", plist);
}

// CFBundleName differs from every bundle file name used here, so a label taken from the wrong one
// shows up. The identifier is inserted without escaping and must not contain characters special to
// XML.
std::string infoPlist(const std::string& bundleID) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleName</key><string>Other Name</string>
  <key>CFBundleIdentifier</key><string>)" +
         bundleID + R"(</string>
</dict>
</plist>
)";
}

// Broken.app holds no property list, Wrong.app has an array where a dictionary belongs, and
// NoPlist.app has no Info.plist. The lookup has to pass over them and still find Notes.app.
TEST(LocateApplication, FindsBundlesInTheHomeApplicationsFolder) {
  test::TempHome home;
  writeBundle(home, "Applications/Broken.app", "not a property list");
  writeBundle(home, "Applications/Notes.app", infoPlist("com.example.notes"));
  writeBundle(home, "Applications/Wrong.app", "<plist><array/></plist>");
  writeBundle(home, "Applications/Sub/Deep.app", infoPlist("com.example.deep"));
  home.file("Applications/NoPlist.app/Contents/readme", "x");

  EXPECT_EQ(locateApplication("com.example.notes"), home.path("Applications/Notes.app"));
  // Deep.app has a valid Info.plist but lies one folder down, and only bundles directly in
  // Applications count.
  EXPECT_EQ(locateApplication("com.example.deep"), std::nullopt);
  EXPECT_EQ(locateApplication("com.example.missing"), std::nullopt);
  // The default lookup serves labels: the bundle's file name, not its CFBundleName.
  EXPECT_EQ(appName("com.example.notes"), "Notes");
  // The path names another user's home that need not exist: the label is worked out from the text,
  // and only the application is looked up on disk.
  EXPECT_EQ(itemLabel(kNotesCaches), "Notes");
  EXPECT_EQ(itemLabel("/Users/ann/Library/Caches/com.example.missing"), "com.example.missing");
}

// B.app is written before A.app, so the answer must follow the names and not the order of
// creation.
TEST(LocateApplication, ReadsBinaryPlistsAndTakesTheFirstBundleByName) {
  test::TempHome home;
  for (const char* bundle : {"Applications/B.app", "Applications/A.app"}) {
    platform::PlistDict info{{"CFBundleIdentifier", platform::PlistValue("com.example.same")}};
    ASSERT_TRUE(platform::writeBinaryPlist(home.path(bundle) / "Contents/Info.plist", info));
  }
  EXPECT_EQ(locateApplication("com.example.same"), home.path("Applications/A.app"));
}

// The comparison with locateApplication comes first, while the folder is unchanged; it also makes
// the index read the folder. Only then is the folder altered, to show that the old answers stay.
TEST(ApplicationIndex, AnswersAsTheLookupDoesAndReadsTheFoldersOnce) {
  test::TempHome home;
  writeBundle(home, "Applications/Broken.app", "not a property list");
  writeBundle(home, "Applications/Notes.app", infoPlist("com.example.notes"));
  for (const char* bundle : {"Applications/B.app", "Applications/A.app"}) {
    writeBundle(home, bundle, infoPlist("com.example.same"));
  }
  auto index = std::make_shared<const ApplicationIndex>();
  const AppLocator locate = ApplicationIndex::locator(index);
  for (const char* id : {"com.example.notes", "com.example.same", "com.example.missing"}) {
    EXPECT_EQ(locate(id), locateApplication(id)) << id;
  }
  EXPECT_EQ(itemLabel(kNotesCaches, locate), "Notes");

  // One reading per scan: an application installed after the first lookup is not seen,
  // and a removed one is still answered, until the next scan makes a new index.
  writeBundle(home, "Applications/Later.app", infoPlist("com.example.later"));
  std::filesystem::remove_all(home.path("Applications/Notes.app"));
  EXPECT_EQ(locate("com.example.later"), std::nullopt);
  EXPECT_EQ(locate("com.example.notes"), home.path("Applications/Notes.app"));
  // A new index reads the folder as it is now, which shows that Later.app was a valid bundle all
  // along.
  EXPECT_EQ(ApplicationIndex().locate("com.example.later"), home.path("Applications/Later.app"));
}

// A folder that doesn't exist is the same as an empty one: no application is found, and the label
// falls back to the identifier.
TEST(LocateApplication, MissingRootsFindNothing) {
  test::TempHome home;  // no Applications folder at all
  EXPECT_EQ(locateApplication("com.example.notes"), std::nullopt);
  EXPECT_EQ(itemLabel(kNotesCaches), "com.example.notes");
}

struct TildeCase {
  std::string path;
  std::string home;
  std::string expected;
};

void PrintTo(const TildeCase& c, std::ostream* os) {
  *os << c.path << " in " << c.home;
}

class TildePath : public ::testing::TestWithParam<TildeCase> {};

TEST_P(TildePath, ShortensOnlyPathsAtOrBelowHome) {
  EXPECT_EQ(tildePath(GetParam().path, GetParam().home), GetParam().expected);
}

// A slash at the end of the home makes no difference, while one at the end of the path is kept:
// "/home/ann/" becomes "~/". An empty home or "/" shortens nothing, since otherwise every absolute
// path would begin with a tilde. "/home" lies above the home and stays whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, TildePath,
    ::testing::Values(
        TildeCase{"/Users/ann/Documents", "/Users/ann", "~/Documents"},
        TildeCase{"/opt/x", "/Users/ann", "/opt/x"}, TildeCase{"/home/ann", "/home/ann", "~"},
        TildeCase{"/home/ann/", "/home/ann", "~/"},
        // A longer name that merely starts with the home text is not inside it.
        TildeCase{"/home/annabel/x", "/home/ann", "/home/annabel/x"},
        TildeCase{"/home/annabel", "/home/ann", "/home/annabel"},
        TildeCase{"/home/ann/x", "/home/ann/", "~/x"}, TildeCase{"/home/ann/x", "", "/home/ann/x"},
        TildeCase{"/home/ann/x", "/", "/home/ann/x"}, TildeCase{"/home", "/home/ann", "/home"}));

// The temporary home comes first, because the path inside it is shortened against the user's home
// as long as no display home is set.
TEST(DisplayHome, ShortensWithTheDisplayHomeWhenSetElseTheUsersHome) {
  test::TempHome home;
  EXPECT_EQ(displayHome(), std::nullopt);
  const std::string inside = (home.home() / "Library").string();
  EXPECT_EQ(tildePathForDisplay(inside), "~/Library");

  setDisplayHome("/demo/home");
  EXPECT_EQ(displayHome(), "/demo/home");
  EXPECT_EQ(tildePathForDisplay("/demo/home/Library/Caches"), "~/Library/Caches");
  // The display home replaces the user's home and isn't added to it, so a path in the real home is
  // now shown in full.
  EXPECT_EQ(tildePathForDisplay(inside), inside);

  // The setting outlives the test, so it is cleared here. A failed EXPECT doesn't return, so this
  // line is still reached.
  setDisplayHome(std::nullopt);
  EXPECT_EQ(tildePathForDisplay(inside), "~/Library");
}

}  // namespace
}  // namespace quillbay
