/*
 * Lays out browser profiles as plain files in a temporary home and checks what browserExtensions
 * gathers from them and how assessExtension rates an extension. The Chrome-family tests mostly go
 * through manifest(), which writes one extension version, and then read(), which runs the scan on
 * that home. Firefox is set up separately, since its extensions are listed together in a profile's
 * extensions.json. The store-host check, the message lookup and the rating are also called
 * directly with tables of cases.
 */
#include "core/protection/browser_extensions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_home.h"

namespace quillbay::ProtectionScanner {
namespace {

namespace fs = std::filesystem;

// Made with parentheses because braces would give a string of two characters. The length counts:
// an id of 31 letters is passed over further down.
const std::string kIdA(32, 'a');
const std::string kIdB(32, 'b');

class BrowserExtensionsTest : public ::testing::Test {
 protected:
  // Writes a manifest into the Chrome-family extension folder of `browserFolder`.
  fs::path manifest(const std::string& browserFolder, const std::string& profile,
                    const std::string& id, const std::string& version, const std::string& json) {
    const std::string relative =
        ".config/" + browserFolder + "/" + profile + "/Extensions/" + id + "/" + version;
    home_.file(relative + "/manifest.json", json);
    // Returns the version folder, not the manifest, as that is what BrowserExtension's path is
    // compared with.
    return home_.path(relative);
  }
  std::vector<BrowserExtension> read() { return browserExtensions(home_.home().string()); }

  test::TempHome home_;
};

TEST_F(BrowserExtensionsTest, ReadsTheLastVersionInTextOrderWithItsPermissions) {
  // Versions are compared as text: 9.0 comes after 10.0 because '9' sorts after '1', so Nine is
  // the one reported.
  manifest("google-chrome", "Default", kIdA, "10.0", R"({"name": "Ten"})");
  const fs::path nine = manifest("google-chrome", "Default", kIdA, "9.0", R"({
    "name": "Nine",
    "permissions": ["tabs", 7, "cookies", "tabs"],
    "host_permissions": ["https://*/*"],
    "content_scripts": [{"matches": ["https://a.example/*", "<all_urls>"]}, {"js": ["x.js"]}],
    "update_url": "https://clients2.google.com/service/update2/crx"
  })");
  // The permissions, host permissions and script matches end up in one sorted list without
  // repeats: tabs is there once, the 7 is left out, and the script entry without matches adds
  // nothing.
  const std::vector<BrowserExtension> expected = {
      {"Chrome",
       kIdA,
       "Nine",
       {"<all_urls>", "cookies", "https://*/*", "https://a.example/*", "tabs"},
       true,
       nine.string()}};
  EXPECT_EQ(read(), expected);
}

TEST_F(BrowserExtensionsTest, MistypedPermissionListsContributeNothing) {
  // Unlike in permissions, one wrong element here spoils its whole list: the host pattern beside
  // the 3 is lost, and so are the matches beside the bare string.
  manifest("google-chrome", "Default", kIdA, "1.0", R"({
    "name": "Mixed",
    "host_permissions": ["https://*/*", 3],
    "content_scripts": [{"matches": ["<all_urls>"]}, "not an object"]
  })");
  ASSERT_EQ(read().size(), 1u);
  EXPECT_TRUE(read()[0].permissions.empty());
}

TEST_F(BrowserExtensionsTest, OnePerBrowserWhateverTheProfiles) {
  manifest("google-chrome", "Default", kIdA, "1.0", R"({"name": "A"})");
  // The same id in a second profile of Chrome is not listed again, but in Brave it counts as a
  // separate extension.
  manifest("google-chrome", "Profile 1", kIdA, "1.0", R"({"name": "A"})");
  manifest("BraveSoftware/Brave-Browser", "Default", kIdA, "1.0", R"({"name": "A"})");
  manifest("chromium", "Profile 2", kIdB, "1.0", R"({"name": "B"})");
  // Folders that are not profiles, ids of the wrong length.
  manifest("google-chrome", "System Profile", kIdB, "1.0", R"({"name": "B"})");
  manifest("google-chrome", "Default", std::string(31, 'c'), "1.0", R"({"name": "C"})");

  std::vector<std::string> seen;
  for (const BrowserExtension& e : read()) seen.push_back(e.browser + " " + e.name);
  // The order matters too: Chrome comes before Brave, so the list is not sorted by browser name.
  EXPECT_EQ(seen, (std::vector<std::string>{"Chrome A", "Brave A", "Chromium B"}));
}

TEST_F(BrowserExtensionsTest, OperaProfileIsItsDataFolder) {
  home_.file(".config/opera/Extensions/" + kIdA + "/1.0/manifest.json", R"({"name": "O"})");
  const std::vector<BrowserExtension> found = read();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].browser, "Opera");
  EXPECT_EQ(found[0].path, home_.path(".config/opera/Extensions/" + kIdA + "/1.0").string());
}

TEST_F(BrowserExtensionsTest, AnUnreadableManifestLeavesTheExtensionToTheNextProfile) {
  // This is valid JSON but an array, not an object. The id must not be marked as seen because of
  // it, or the good copy in Profile 1 would be skipped.
  manifest("google-chrome", "Default", kIdA, "1.0", "[1, 2]");
  manifest("google-chrome", "Profile 1", kIdA, "1.0", R"({"name": "Second"})");
  const std::vector<BrowserExtension> found = read();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "Second");
}

TEST_F(BrowserExtensionsTest, ManifestThatIsNotARegularFileIsPassedOverWithoutBlocking) {
  const fs::path folder = home_.folder(".config/google-chrome/Default/Extensions/" + kIdA + "/1.0");
  // Opening a FIFO for reading normally waits for a writer, and none comes here, so a reader that
  // opened it that way would hang the test.
  ASSERT_EQ(::mkfifo((folder / "manifest.json").c_str(), 0600), 0);
  EXPECT_TRUE(read().empty());
}

TEST_F(BrowserExtensionsTest, StoreOriginNeedsTheStoresExactHttpsHost) {
  struct Case {
    const char* updateUrl;
    bool fromStore;
  };
  // The host must match as a whole, but letter case and the port 443 make no difference. In the
  // address with an @, the store name is merely the user part and the host is what follows. A port
  // that is not a number is refused.
  const std::vector<Case> cases = {
      {"https://clients2.google.com/service/update2/crx", true},
      {"https://edge.microsoft.com/extensionwebstorebase/v1/crx", true},
      {"HTTPS://Clients2.Google.COM:443/service/update2/crx", true},
      {"https://clients2.google.com", true},
      {"http://clients2.google.com/service/update2/crx", false},
      {"https://clients2.google.com.evil.example/crx", false},
      {"https://evil.example/clients2.google.com/crx", false},
      {"https://evil.example/?u=https://clients2.google.com/", false},
      {"https://clients2.google.com@evil.example/crx", false},
      {"https://notclients2.google.com/crx", false},
      {"https://clients2.google.com:http/crx", false},
      {"clients2.google.com", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        isHttpsAddressOn(c.updateUrl, {kChromiumStoreHosts.begin(), kChromiumStoreHosts.end()}),
        c.fromStore)
        << c.updateUrl;
  }
  // And end to end: a sideload that names a store only as part of its host.
  manifest("google-chrome", "Default", kIdA, "1.0",
           R"({"name": "Spoof", "update_url": "https://clients2.google.com.evil.example/crx"})");
  ASSERT_EQ(read().size(), 1u);
  EXPECT_FALSE(read()[0].fromStore);
}

TEST_F(BrowserExtensionsTest, MessageNameResolvesThroughTheLocales) {
  // No de folder is written, so the lookup has to move on to en, where APPNAME matches appName
  // because letter case is ignored in message names.
  const fs::path version = manifest("google-chrome", "Default", kIdA, "1.0",
                                    R"({"name": "__MSG_appName__", "default_locale": "de"})");
  home_.file(fs::relative(version, home_.home()).string() + "/_locales/en/messages.json",
             R"({"other": {"message": "x"}, "APPNAME": {"message": "Translated"}})");
  ASSERT_EQ(read().size(), 1u);
  EXPECT_EQ(read()[0].name, "Translated");
}

TEST_F(BrowserExtensionsTest, LocalizedMessageTable) {
  const fs::path version = home_.folder("ext/1.0");
  home_.file("ext/1.0/_locales/en/messages.json", R"({"title": {"message": "English"}})");
  // The key only_us exists just in this table, so asking for it with fr shows the search going on
  // past fr and en to en_US.
  home_.file("ext/1.0/_locales/en_US/messages.json",
             R"({"title": {"message": "US"}, "only_us": {"message": "Only US"},
                 "broken": "not an object"})");
  home_.file("ext/1.0/_locales/fr/messages.json", R"({"Title": {"message": "Français"}})");
  home_.file("ext/1.0/_locales/bad/messages.json", "{not json");
  // A message file the default locale must not reach by climbing out of _locales.
  home_.file("ext/secret/messages.json", R"({"title": {"message": "Outside"}})");

  struct Case {
    const char* name;
    std::optional<std::string> locale;
    std::optional<std::string> message;
  };
  // An unusable locale gives the same answer as none at all: the search falls back to English.
  // That covers the last two entries as well, where fr is followed by a newline or by the UTF-8
  // bytes of the control character U+0085.
  const std::vector<Case> cases = {
      {"__MSG_title__", "fr", "Français"},        {"__MSG_title__", std::nullopt, "English"},
      {"__MSG_title__", "bad", "English"},        {"__MSG_title__", "xx", "English"},
      {"__MSG_only_us__", "fr", "Only US"},       {"__MSG_broken__", std::nullopt, std::nullopt},
      {"__MSG_missing__", "fr", std::nullopt},    {"__MSG_title__", "../../secret", "English"},
      {"__MSG_title__", "..", "English"},         {"__MSG_title__", "a\\b", "English"},
      {"__MSG_title__", "", "English"},           {"__MSG_title__", "fr\n", "English"},
      {"__MSG_title__", "fr\xC2\x85", "English"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(localizedMessage(c.name, version, c.locale), c.message)
        << c.name << " " << c.locale.value_or("(none)");
  }
}

TEST(AssessExtension, ScoresBroadAccessSensitivePermissionsAndOrigin) {
  struct Case {
    const char* name;
    std::vector<std::string> permissions;
    bool fromStore;
    // The totals in the case names add up from 2 for broad access, 1 for each sensitive permission
    // and 2 for sideloading: 2 + 1 + 1 + 2 = 6. The total alone does not settle the risk, since 4
    // is low from a store and medium when sideloaded.
    Risk risk;
    std::vector<std::string> reasons;
  };
  const std::string broad = "Can read and change every website you visit";
  // Several sensitive permissions share one reason, and not in the order given: the cases list
  // history first, yet cookies leads here.
  const std::string cookiesAndHistory = "Can access your cookies, your browsing history";
  const std::string sideloaded = "Not installed from a web store";
  const std::vector<Case> cases = {
      {"store, broad and two sensitive: 4",
       {"<all_urls>", "history", "cookies"},
       true,
       Risk::low,
       {broad, cookiesAndHistory}},
      {"sideloaded, the same: 6",
       {"<all_urls>", "history", "cookies"},
       false,
       Risk::high,
       {broad, cookiesAndHistory, sideloaded}},
      {"store, basic", {"tabs", "storage"}, true, Risk::info, {"Basic permissions only"}},
      {"sideloaded, basic", {"tabs"}, false, Risk::low, {sideloaded}},
      {"sideloaded, one sensitive: 3",
       {"clipboardRead"},
       false,
       Risk::medium,
       {"Can access your clipboard", sideloaded}},
      {"sideloaded, broad host pattern: 4", {"*://*/*"}, false, Risk::medium, {broad, sideloaded}},
      {"a narrower host pattern is not broad",
       {"https://*.example.com/*"},
       true,
       Risk::info,
       {"Basic permissions only"}},
  };
  for (const Case& c : cases) {
    const Assessment result =
        assessExtension({"Chrome", kIdA, "X", c.permissions, c.fromStore, "/p"});
    EXPECT_EQ(result.risk, c.risk) << c.name;
    EXPECT_EQ(result.reasons, c.reasons) << c.name;
  }
}

TEST_F(BrowserExtensionsTest, FirefoxUserInstalledExtensions) {
  // Of the four entries two are kept: the built-in one and the theme are dropped. Permissions and
  // origins are merged into one list.
  home_.file(".mozilla/firefox/abcd1234.default-release/extensions.json", R"({
    "schemaVersion": 36,
    "addons": [
      {"id": "uBlock0@raymondhill.net", "type": "extension", "location": "app-profile",
       "defaultLocale": {"name": "uBlock Origin"},
       "userPermissions": {"permissions": ["storage", "webRequest"], "origins": ["<all_urls>"]},
       "sourceURI": "https://addons.mozilla.org/firefox/downloads/file/1/ublock.xpi",
       "path": "/home/ann/.mozilla/firefox/abcd1234.default-release/extensions/u.xpi"},
      {"id": "helper@spoof", "type": "extension", "location": "app-system-user",
       "defaultLocale": {"name": "Helper"},
       "userPermissions": {"permissions": ["cookies"], "origins": []},
       "sourceURI": "https://addons.mozilla.org.spoof.example/helper.xpi",
       "path": "/home/ann/../../etc/passwd"},
      {"id": "screenshots@mozilla.org", "type": "extension", "location": "app-builtin"},
      {"id": "theme@x", "type": "theme", "location": "app-profile"}
    ]
  })");
  // The second entry's path climbs out with .. and comes back as the profile folder; its source
  // host merely begins with the store's name, so fromStore is false.
  const std::string profile = home_.path(".mozilla/firefox/abcd1234.default-release").string();
  const std::vector<BrowserExtension> expected = {
      {"Firefox",
       "uBlock0@raymondhill.net",
       "uBlock Origin",
       {"<all_urls>", "storage", "webRequest"},
       true,
       "/home/ann/.mozilla/firefox/abcd1234.default-release/extensions/u.xpi"},
      {"Firefox", "helper@spoof", "Helper", {"cookies"}, false, profile},
  };
  EXPECT_EQ(read(), expected);
}

TEST_F(BrowserExtensionsTest, ConfigurationFolderComesFromXdgConfigHome) {
  const fs::path config = home_.folder("elsewhere");
  // With the variable set, .config is not read in addition, so the extension written there must
  // stay out.
  test::ScopedEnv xdg("XDG_CONFIG_HOME", config.string());
  home_.file("elsewhere/google-chrome/Default/Extensions/" + kIdA + "/1.0/manifest.json",
             R"({"name": "Here"})");
  manifest("google-chrome", "Default", kIdB, "1.0", R"({"name": "Not here"})");
  const std::vector<BrowserExtension> found = read();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "Here");
}

}  // namespace
}  // namespace quillbay::ProtectionScanner
