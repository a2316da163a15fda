/*
 * Checks the rules behind the apps page: which apps a query shows, when a reading is needed or
 * shown as running, what an empty list says, and the texts on a tile. The filter hands back
 * positions in the given list, so the inventory's size order carries through to the page. The
 * rules take the current state and time as arguments, so no page or real inventory is needed.
 */
#include "Quillbay/views/apps/apps_rules.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/vocabulary/byte_format.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

InstalledApp app(std::string name, std::string bundleID, std::int64_t bytes) {
  InstalledApp a;
  // The path is built before name is moved from, since the parameter can't be relied on
  // afterwards. For the same reason isApple reads the stored a.bundleID.
  a.url = "/Applications/" + name + ".app";
  a.name = std::move(name);
  a.bundleID = std::move(bundleID);
  a.bytes = bytes;
  a.isApple = a.bundleID.starts_with("com.apple.");
  return a;
}

// Largest first, as the inventory hands them over.
const std::vector<InstalledApp> kApps{
    app("Google Chrome", "com.google.Chrome", 900),
    app("Xcode", "com.apple.dt.Xcode", 800),
    app("Figma", "com.figma.Desktop", 700),
    app("Safari", "com.apple.Safari", 600),
    app("zoom.us", "us.zoom.xos", 500),
};

// Turns the returned positions back into names, in the order they came, so the comparisons below
// check order as well as membership.
std::vector<std::string> names(const QString& query, bool showApple) {
  std::vector<std::string> out;
  for (std::size_t i : visibleApps(kApps, query, showApple)) out.push_back(kApps[i].name);
  return out;
}

TEST(AppsFilter, NameCaseAppleAppsAndSpaces) {
  using Names = std::vector<std::string>;
  // The bundle identifier and path cases turn Apple apps on, so an empty result can only come from
  // the query. A space is matched literally: " " finds "Google Chrome", while " figma" fails
  // because no space stands before that name.
  struct Case {
    const char* behaviour;
    QString query;
    bool showApple;
    Names names;
  } cases[] = {
      {"empty query, Apple hidden", "", false, {"Google Chrome", "Figma", "zoom.us"}},
      {"Apple apps shown in their size place",
       "",
       true,
       {"Google Chrome", "Xcode", "Figma", "Safari", "zoom.us"}},
      {"lower case finds capitals", "figma", false, {"Figma"}},
      {"upper case finds lower", "ZOOM", false, {"zoom.us"}},
      {"an Apple app stays hidden though it matches", "safari", false, {}},
      {"and shows with the switch", "safari", true, {"Safari"}},
      {"bundle identifiers are not searched", "com.figma", true, {}},
      {"paths are not searched", "Applications", true, {}},
      {"one space keeps names with a space", " ", true, {"Google Chrome"}},
      {"not trimmed", " figma", true, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(names(c.query, c.showApple), c.names) << c.behaviour;
}

// Progress needs both a running phase and no earlier reading, so a repeat reading leaves the
// listed apps in view. Whether a scan is needed depends only on whether a reading exists.
TEST(AppsFilter, ProgressOnlyWhileTheFirstReadingRuns) {
  const Date t = parseIso8601("2026-06-10T12:00:00Z").value();
  EXPECT_TRUE(appsShowProgress(false, Phase::running(std::nullopt, "Reading Applications")));
  EXPECT_FALSE(appsShowProgress(true, Phase::running(std::nullopt, "Reading Applications")));
  EXPECT_FALSE(appsShowProgress(false, Phase::done(t)));
  EXPECT_TRUE(appsNeedScan(false));
  EXPECT_FALSE(appsNeedScan(true));
}

// A reading that found nothing says what the page lists here and that none were found;
// nothing is said while apps are listed or a reading runs.
TEST(AppsFilter, AnEmptyListSaysItListsFlatpakAppsAndFoundNone) {
  const Date t = parseIso8601("2026-06-10T12:00:00Z").value();
  const Phase reading = Phase::running(std::nullopt, "Reading Applications");
  EXPECT_EQ(appsEmptyText(false, Phase::done(t)),
            "No Flatpak apps found. On Linux this page lists the Flatpak apps installed for you "
            "or for everyone on this computer.");
  EXPECT_EQ(appsEmptyText(false, reading), "");
  EXPECT_EQ(appsEmptyText(true, Phase::done(t)), "");
  EXPECT_EQ(appsEmptyText(true, reading), "");
}

TEST(AppTile, LastUseLineAndStaleness) {
  test::ScopedEnv zone("TZ", "UTC");
  const Date now = parseIso8601("2026-06-10T12:00:00Z").value();
  using std::chrono::hours;
  InstalledApp a = app("Figma", "com.figma.Desktop", 2'000'000);
  const AppTileTexts unknown = appTileTexts(a, now);
  EXPECT_EQ(unknown.name, "Figma");
  EXPECT_EQ(unknown.size, QString::fromStdString(ByteFormat::string(2'000'000)));
  // No last use is known yet, which means no line at all and not a stale one.
  EXPECT_EQ(unknown.lastUsed, std::nullopt);
  EXPECT_FALSE(unknown.lastUsedStale);

  // Stale means more than 90 days before now: 91 days is, 90 exactly is not. A last use one hour
  // in the future is not stale either.
  struct Case {
    Date lastUsed;
    bool stale;
  } cases[] = {
      {now - hours(24 * 91), true},
      {now - hours(24 * 89), false},
      {now - hours(24 * 90), false},  // exactly 90 days is not more than 90
      {now + hours(1), false},
  };
  for (const auto& c : cases) {
    a.lastUsed = c.lastUsed;
    const AppTileTexts texts = appTileTexts(a, now);
    // Stops here if the text is missing, because the next line dereferences it.
    ASSERT_TRUE(texts.lastUsed);
    EXPECT_TRUE(texts.lastUsed->startsWith("used "));
    EXPECT_EQ(texts.lastUsedStale, c.stale);
  }
}

}  // namespace
}  // namespace quillbay
