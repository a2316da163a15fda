/*
 * Checks the project builds page's rules as plain functions: sort order, staleness, the page's
 * state, its texts and the edits to the searched folders. Ages are measured against a fixed moment
 * passed in as now, so the clock does not matter. Sorting returns indexes into the artifact list
 * and leaves the list alone. A folder edit returns the new list with two flags, one to store it
 * and one to scan, and leaves both steps to the caller.
 */
#include "Quillbay/views/projects/projects_rules.h"

#include <gtest/gtest.h>

#include <chrono>

#include "Quillbay/views/relative_date.h"
#include "core/vocabulary/byte_format.h"
#include "tests/support/scoped_launch_arguments.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

// The artifact list below takes its dates from this one. Both are built at start-up in the order
// they are defined, so this must stay above it.
const Date kProjectsNow = parseIso8601("2026-06-10T12:00:00Z").value();
constexpr std::int64_t kGB = 1'000'000'000;

Artifact artifact(const std::string& path, std::int64_t bytes, std::optional<Date> touched,
                  Safety safety = Safety::safe) {
  Artifact a;
  a.path = path;
  // The project is the folder that holds the build folder: "/p/five/node_modules" gives "/p/five".
  a.project = path.substr(0, path.rfind('/'));
  a.bytes = bytes;
  a.projectTouched = touched;
  // The safety picks the kind, so a review artifact is also a "dist" folder titled "Build output".
  a.kind.id = safety == Safety::safe ? "node" : "dist";
  a.kind.title = safety == Safety::safe ? "node_modules" : "Build output";
  a.kind.rebuild = "npm install";
  a.kind.safety = safety;
  return a;
}

// Turns the sorted indexes back into paths, so that a failed comparison can be read.
std::vector<std::string> paths(const std::vector<Artifact>& artifacts,
                               const std::vector<std::size_t>& order) {
  std::vector<std::string> out;
  for (std::size_t i : order) out.push_back(artifacts[i].path);
  return out;
}

// The model's order: largest first.
const std::vector<Artifact> kArtifacts = {
    artifact("/p/five/node_modules", 5 * kGB, kProjectsNow - hours(24 * 10)),
    artifact("/p/three/node_modules", 3 * kGB, kProjectsNow - hours(24 * 40)),
    artifact("/p/one/node_modules", 1 * kGB, std::nullopt),
};

// The list is already largest first, so sorting by size gives 0, 1, 2. By staleness, the unknown
// date comes first, then 40 days, then 10, which gives 2, 1, 0.
TEST(ProjectsSort, SizeKeepsTheModelsOrderStalePutsUnknownThenOldestFirst) {
  EXPECT_EQ(paths(kArtifacts, sortedArtifacts(kArtifacts, ProjectsSort::size)),
            (std::vector<std::string>{"/p/five/node_modules", "/p/three/node_modules",
                                      "/p/one/node_modules"}));
  EXPECT_EQ(paths(kArtifacts, sortedArtifacts(kArtifacts, ProjectsSort::stale)),
            (std::vector<std::string>{"/p/one/node_modules", "/p/three/node_modules",
                                      "/p/five/node_modules"}));
  EXPECT_EQ(label(ProjectsSort::size).toStdString(), "Size");
  EXPECT_EQ(label(ProjectsSort::stale).toStdString(), "Least recently touched");
}

// The input runs from 9 bytes down to 5, and ties must keep that order: "/a/unknown1" before
// "/a/unknown2", and "/a/big" before "/a/small". An unstable sort could swap them.
TEST(ProjectsSort, EqualTouchesKeepTheLargerFirst) {
  const Date when = kProjectsNow - hours(5);
  const std::vector<Artifact> artifacts = {
      artifact("/a/big", 9, when),
      artifact("/a/unknown1", 8, std::nullopt),
      artifact("/a/small", 7, when),
      artifact("/a/unknown2", 6, std::nullopt),
      artifact("/a/older", 5, when - hours(1)),
  };
  EXPECT_EQ(
      paths(artifacts, sortedArtifacts(artifacts, ProjectsSort::stale)),
      (std::vector<std::string>{"/a/unknown1", "/a/unknown2", "/a/older", "/a/big", "/a/small"}));
}

// Thirty days are 30 × 86,400 = 2,592,000 s. Exactly that age is still fresh; one second more is
// stale.
TEST(ProjectsStale, StrictlyMoreThanThirtyDaysOrUnknown) {
  // The zone is fixed so that the relative texts cannot vary with the machine's own.
  test::ScopedEnv zone("TZ", "UTC");
  struct Case {
    const char* behaviour;
    std::optional<Date> touched;
    bool stale;
    const char* line;
  } cases[] = {
      {"exactly 2,592,000 s", kProjectsNow - seconds(2'592'000), false, nullptr},
      {"one second more", kProjectsNow - seconds(2'592'001), true, nullptr},
      {"unknown", std::nullopt, true, "project age unknown"},
      {"recent", kProjectsNow - hours(3), false, "project touched 3 hours ago"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    EXPECT_EQ(isStale(c.touched, kProjectsNow), c.stale);
    const TouchLine line = touchLine(c.touched, kProjectsNow);
    // Green marks the stale folders, not the recently touched ones.
    EXPECT_EQ(line.green, c.stale);
    // A null line means the text is built from relativeDate. That reads the date, so a case with
    // an unknown date must give its line in full.
    const QString expected =
        c.line ? QString::fromUtf8(c.line)
               : QStringLiteral("project touched ") + relativeDate(*c.touched, kProjectsNow);
    EXPECT_EQ(line.text, expected);
  }
  // A date far in the future gives a negative age, which counts as fresh.
  EXPECT_FALSE(isStale(Date::max(), kProjectsNow));
}

// The function gets no current selection, so its result can only replace one. "/p/review/dist" has
// an unknown age but is not safe, "/p/edge/node_modules" is exactly thirty days old and
// "/p/five/node_modules" only ten, so all three stay out.
TEST(ProjectsStale, SelectStaleReplacesTheSelectionWithStaleSafeFolders) {
  std::vector<Artifact> artifacts = kArtifacts;
  artifacts.push_back(artifact("/p/review/dist", 2 * kGB, std::nullopt, Safety::review));
  artifacts.push_back(artifact("/p/edge/node_modules", kGB, kProjectsNow - seconds(2'592'000)));
  EXPECT_EQ(staleSelection(artifacts, kProjectsNow),
            (std::set<std::string>{"/p/one/node_modules", "/p/three/node_modules"}));
}

// The order of the checks matters: artifacts show the list even during a scan, and a scan hides
// the empty states. Only with neither does access to the folders decide between the wall and the
// plain empty page.
TEST(ProjectsPage, StateFollowsArtifactsScanAndReachableRoots) {
  test::TempHome home;
  const std::string h = home.home().string();
  const std::vector<std::string> none;
  const std::vector<std::string> reachable = {h + "/src"};
  const std::vector<Artifact> one = {kArtifacts[0]};
  EXPECT_EQ(projectsPageState(one, true, none, h), ProjectsPage::Face::List);
  EXPECT_EQ(projectsPageState({}, true, none, h), ProjectsPage::Face::Scanning);
  EXPECT_EQ(projectsPageState({}, false, none, h), ProjectsPage::Face::Empty)
      << "no folder to search, with access";
  {
    // The switch takes access away for this block only; the check after it runs with access again.
    test::ScopedLaunchArguments noAccess({"--no-fda"});
    EXPECT_EQ(projectsPageState({}, false, none, h), ProjectsPage::Face::PrivacyWall);
  }
  EXPECT_EQ(projectsPageState({}, false, reachable, h), ProjectsPage::Face::Empty);

  // The flag says whether the empty page is the privacy wall, and chooses its title, message and
  // action.
  EXPECT_EQ(projectsEmptyState(true).title.toStdString(),
            "Your projects are behind a privacy wall");
  EXPECT_EQ(projectsEmptyState(true).message.toStdString(),
            "Your project folders sit in Desktop or Documents, which the system keeps private, so "
            "Quillbay can't look inside.");
  EXPECT_EQ(projectsEmptyState(false).action.toStdString(), "Scan projects");
}

TEST(ProjectsPage, HeaderBarAndRowTexts) {
  // 5 + 3 + 1 GB make the 9 GB shown.
  EXPECT_EQ(projectsSubtitle(kArtifacts).toStdString(),
            "3 build folders · " + ByteFormat::string(9 * kGB) +
                " · projects untouched for 30+ days are pre-selected");
  EXPECT_EQ(selectedFoldersText(2).toStdString(), "2 folders selected");
  // The button needs at least one selected folder, and the second argument turns it off whatever
  // the count.
  EXPECT_FALSE(reviewArtifactsEnabled(0, false));
  EXPECT_FALSE(reviewArtifactsEnabled(2, true));
  EXPECT_TRUE(reviewArtifactsEnabled(2, false));

  // Zero gives no text at all, so the row does not say "keeps 0 archives".
  EXPECT_EQ(keptArchivesText(0), std::nullopt);
  EXPECT_EQ(keptArchivesText(1), QStringLiteral("keeps 1 archive"));
  EXPECT_EQ(keptArchivesText(3), QStringLiteral("keeps 3 archives"));
  // The label joins the last part of the project's path, "five", with the kind's title.
  EXPECT_EQ(artifactCheckLabel(kArtifacts[0]).toStdString(), "five node_modules");
  EXPECT_EQ(comesBackWithText(kArtifacts[0]).toStdString(), "Comes back with: npm install");
}

// Only the home part is shortened, and home itself becomes a bare "~". The order stays the stored
// one, unsorted.
TEST(ProjectRoots, MenuShowsShortPathsInOrder) {
  const std::vector<std::string> roots = {"/home/u/src", "/srv/work", "/home/u"};
  EXPECT_EQ(rootsMenuItems(roots, "/home/u"),
            (std::vector<RootMenuItem>{{"/home/u/src", QStringLiteral("~/src")},
                                       {"/srv/work", QStringLiteral("/srv/work")},
                                       {"/home/u", QStringLiteral("~")}}));
}

TEST(ProjectRoots, EditsGiveTheWholeListToStore) {
  // "/a" is listed twice on purpose: removing it drops both, while adding folders leaves an old
  // duplicate in place and only skips new ones.
  const std::vector<std::string> roots = {"/a", "/b", "/a"};
  struct Case {
    const char* behaviour;
    RootsEdit edit;
    // The flags after the list are store and scan, and they are independent. Removing stores
    // without a scan; adding "/b" again scans without a store, because the list is unchanged; a
    // cancelled picker does neither.
    RootsEdit expected;
  } cases[] = {
      {"remove drops every equal entry and does not scan",
       removeRoot(roots, "/a"),
       {{"/b"}, true, false}},
      {"removing an unlisted folder still stores the list",
       removeRoot(roots, "/z"),
       {{"/a", "/b", "/a"}, true, false}},
      {"a cancelled picker changes nothing",
       addRoots(roots, std::nullopt),
       {{"/a", "/b", "/a"}, false, false}},
      {"two new folders are appended in the picker's order, one scan",
       addRoots(roots, std::vector<std::string>{"/d", "/c"}),
       {{"/a", "/b", "/a", "/d", "/c"}, true, true}},
      {"a folder already listed still rescans",
       addRoots(roots, std::vector<std::string>{"/b"}),
       {{"/a", "/b", "/a"}, false, true}},
      {"a folder chosen twice is added once",
       addRoots({}, std::vector<std::string>{"/c", "/c"}),
       {{"/c"}, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    EXPECT_EQ(c.edit, c.expected);
  }
}

}  // namespace
}  // namespace quillbay
