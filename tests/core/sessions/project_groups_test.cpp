/*
 * Checks how findings are gathered into one group for each project, with the summed size, the
 * recipes, the newest activity and whether the project's folder is gone. The helpers make items
 * whose project follows from a token or a transcript path, and those made by inProject also
 * register their project in the index that known() shares. groupWith takes the folder test as an
 * argument, so a test can record or fake the answers; group looks at the disk itself, and groups
 * also works out the index. The remaining tests cover the age rule, equality and hashing, and the
 * demo data.
 */
#include "core/sessions/project_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/platform/launch_args.h"
#include "tests/support/scoped_launch_arguments.h"
#include "tests/support/temp_home.h"
#include "tests/support/transcript_fixtures.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using ProjectAttribution::Index;
using std::chrono::seconds;
using test::ScopedLaunchArguments;

// A fixed moment, so that ages come out the same whenever the tests run.
const Date kNow = dateFromSecondsSince1970(1750000000);
constexpr seconds kDay{86400};
// The id of the group without a project. That group has no path to serve as its id, yet it needs
// one.
const std::string kEmDash = "\xE2\x80\x94";

FindingItem item(std::string id, std::int64_t bytes, std::optional<std::string> path = {},
                 std::optional<Date> modified = {}, std::optional<std::string> token = {}) {
  // Stays empty when no path is given, so an item without a path is not confused with one whose
  // path is empty text.
  std::optional<fs::path> url;
  if (path) url = fs::path(*path);
  return FindingItem::make(std::move(id), std::move(url), "label", std::nullopt, bytes, modified,
                           std::move(token));
}

// A worktree item: its project is its token, whatever text that is.
FindingItem inWorktree(std::string id, std::int64_t bytes, std::string project) {
  // This works only under the recipe "ai.worktrees", whose rule answers with the token. Under an
  // ordinary recipe such an item has neither path nor project.
  return item(std::move(id), bytes, std::nullopt, std::nullopt, std::move(project));
}

// The index that knows every project inProject was given.
Index& known() {
  // One index for the whole test program: entries are added and never removed. Tests can share it
  // because a project always encodes to the same name. Two projects that encode alike, such as
  // "/p/a-b" and "/p/a/b", would overwrite each other, so they should not both be used.
  static Index index;
  return index;
}

// An item of any recipe inside the transcript folder of `project` (an absolute path).
FindingItem inProject(std::string id, std::int64_t bytes, const std::string& project,
                      std::optional<Date> modified = {}) {
  // Builds the folder name a transcript would have, so "/p/ten" becomes "-p-ten". Without the
  // entry added below, the item's project would come out as "~-p-ten".
  std::string encoded = project;
  std::replace(encoded.begin(), encoded.end(), '/', '-');
  known().cwdByEncoded[encoded] = project;
  // The id is copied and not moved, because the same call also needs it for the file name, and the
  // order in which arguments are evaluated is not fixed.
  return item(id, bytes, "/home/me/.claude/projects/" + encoded + "/" + id + ".jsonl", modified);
}

// The category defaults to ai because only findings of that category are grouped. A test of the
// others has to name one.
Finding finding(std::string recipeID, std::vector<FindingItem> items,
                RecipeCategory category = RecipeCategory::ai) {
  Recipe recipe;
  recipe.id = std::move(recipeID);
  recipe.category = category;
  return Finding(std::move(recipe), std::move(items));
}

// A folder test that answers "gone" for nothing and remembers what it was asked.
struct RecordingFolderTest {
  // Keeps each question in order, repeats included, so that a folder probed twice shows up as two
  // entries.
  std::vector<std::string> asked;
  ProjectAttribution::FolderTest test() {
    // The returned function holds a pointer to this object, so the object has to stay alive and in
    // place while the function is in use.
    return [this](const std::string& project) {
      asked.push_back(project);
      return false;
    };
  }
};

// Reduces groups to their ids in list order, for tests that care about the order alone.
std::vector<std::string> ids(const std::vector<ProjectGroup>& groups) {
  std::vector<std::string> out;
  for (const ProjectGroup& group : groups) out.push_back(group.id());
  return out;
}

// --- Grouping -------------------------------------------------------------------------------

TEST(ProjectGroups, ItemsOfOneProjectFromTwoFindingsMakeOneGroup) {
  Index index;
  index.cwdByEncoded = {{"-Users-me-app", "/Users/me/app"}};
  const Date yesterday = kNow - kDay;
  // The two items reach the project by different rules, one through the transcript folder and the
  // other through the temporary folder. The same path text is what brings them together.
  const std::vector<Finding> findings = {
      finding("ai.oldSessions",
              {item("t1", 100, "/Users/me/.claude/projects/-Users-me-app/t1.jsonl", yesterday)}),
      finding("ai.scratch", {item("s1", 50, "/tmp/claude-501/-Users-me-app/s1", kNow - 7 * kDay)}),
  };
  RecordingFolderTest folders;
  const std::vector<ProjectGroup> groups =
      ProjectAttribution::groupWith(findings, index, folders.test());

  // The size is 100 + 50, and the activity is yesterday's because the other item is seven days
  // old. Items and recipes stand in the order they were met.
  const ProjectGroup expected{
      "/Users/me/app", "app", {"t1", "s1"}, {"ai.oldSessions", "ai.scratch"}, 150,
      yesterday,       false};
  EXPECT_EQ(groups, std::vector<ProjectGroup>{expected});
  // The folder is looked at once, when its group is made.
  EXPECT_EQ(folders.asked, std::vector<std::string>{"/Users/me/app"});
}

TEST(ProjectGroups, RecipesAreListedOnceAndDatesKeepTheNewest) {
  const Date older = kNow - 30 * kDay;
  const Date newer = kNow - 2 * kDay;
  // The newest date sits in the middle: "w2" after the first date has none, and "w3" at the end is
  // older again. Neither may replace or clear a newer date. The recipe "ai.worktrees" returns in
  // the third finding but keeps its one place at the front.
  const std::vector<Finding> findings = {
      finding("ai.worktrees", {item("w1", 5, std::nullopt, older, "/p"),
                               item("w2", 4, std::nullopt, std::nullopt, "/p")}),
      finding("ai.other", {inProject("o1", 3, "/p", newer)}),
      finding("ai.worktrees", {item("w3", 2, std::nullopt, older, "/p")}),
  };
  const std::vector<ProjectGroup> groups = ProjectAttribution::group(findings, known());
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].itemIDs, (std::vector<std::string>{"w1", "w2", "o1", "w3"}));
  EXPECT_EQ(groups[0].recipes, (std::vector<std::string>{"ai.worktrees", "ai.other"}));
  // 5 + 4 + 3 + 2, so the item without a date still counts towards the size.
  EXPECT_EQ(groups[0].bytes, 14);
  EXPECT_EQ(groups[0].lastActivity, newer);
}

TEST(ProjectGroups, OnlyTheItemsOfActionableAIFindingsAreGrouped) {
  // Each finding that must be left out holds an item of the same project "/p" as the good one. If
  // it slipped through, its id would appear in the group's list.
  Finding developer = finding("dev.caches", {inProject("dev", 1, "/p")}, RecipeCategory::developer);
  Finding blocked = finding("ai.blocked", {inProject("blocked", 1, "/p")});
  // A finding held back by a running program is not actionable, and neither is the next one, which
  // carries a reason for being unavailable.
  blocked.blockedBy = {RunningGuard::forProcess("claude", "Claude Code")};
  Finding unavailable = finding("ai.unavailable", {inProject("unavailable", 1, "/p")});
  unavailable.unavailableReason = "Docker is not running";
  Finding empty = finding("ai.empty", {});
  // Kept items do not stand in for items: a finding that has only these contributes nothing.
  empty.kept = {inProject("kept-of-empty", 1, "/p")};
  Finding good = finding("ai.good", {inProject("good", 1, "/p")});
  // The second kept item belongs to "/q", so counting kept items would also show as an additional
  // group.
  good.kept = {inProject("kept", 1, "/p"), inProject("kept-elsewhere", 1, "/q")};
  const std::vector<Finding> apps = {
      finding("apps.caches", {inProject("app", 1, "/a")}, RecipeCategory::apps),
      finding("files.old", {inProject("file", 1, "/f")}, RecipeCategory::files)};

  std::vector<Finding> findings = {developer, blocked, unavailable, empty, good};
  findings.insert(findings.end(), apps.begin(), apps.end());
  const std::vector<ProjectGroup> groups = ProjectAttribution::group(findings, known());
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].itemIDs, std::vector<std::string>{"good"});
  EXPECT_EQ(groups[0].recipes, std::vector<std::string>{"ai.good"});

  // With the good finding taken away the result is an empty list, not a group with nothing in it.
  EXPECT_TRUE(ProjectAttribution::group({developer, blocked, unavailable, empty}, known()).empty());
  EXPECT_TRUE(ProjectAttribution::group({}, Index()).empty());
}

TEST(ProjectGroups, ItemsWithoutAProjectShareOneGroupListedLast) {
  // The items without a project add up to 600 + 100 + 200 = 900 bytes against 10 for the real
  // project, so size alone would put them first.
  const std::vector<Finding> findings = {
      finding("ai.caches", {item("zip", 600, "/home/me/Downloads/app.zip"), item("bare", 100)}),
      finding("ai.project", {inProject("small", 10, "/home/me/app")}),
      // A worktree item without a token has no project either.
      finding("ai.worktrees", {item("untokened", 200, "/home/me/wt")}),
  };
  RecordingFolderTest folders;
  const std::vector<ProjectGroup> groups =
      ProjectAttribution::groupWith(findings, known(), folders.test());
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].path, "/home/me/app");
  const ProjectGroup expected{std::nullopt,
                              "Not tied to one project",
                              {"zip", "bare", "untokened"},
                              {"ai.caches", "ai.worktrees"},
                              900,
                              std::nullopt,
                              false};
  EXPECT_EQ(groups[1], expected);
  EXPECT_EQ(groups[1].id(), kEmDash);
  // The shared group has no folder, so nothing is asked on its behalf.
  EXPECT_EQ(folders.asked, std::vector<std::string>{"/home/me/app"});
}

TEST(ProjectGroups, NamesAndFolderTestsByProjectText) {
  struct Case {
    std::string project;
    std::string name;
    bool tested;  // whether the folder test is asked
  };
  // Two rules meet in this table. Text that starts with "~-" is named by its last pieces, other
  // text by its last path component, with a closing slash ignored. Separately, a "~" in front
  // keeps the folder test from being asked, because such text is not a path that can be looked up.
  const Case cases[] = {
      {"~-Users-me-my-app", "my-app", false},
      {"~-home-me-app", "me-app", false},
      {"~-", "", false},
      // Only "~-" names are decoded; other "~" texts are names as they stand.
      {"~notes", "~notes", false},
      {"~/src/app", "app", false},
      {"/Users/me/app", "app", true},
      {"/Users/me/app/", "app", true},
      {"/", "/", true},
      {"relative/api", "api", true},
      // An empty project is still a project, apart from the group without one.
      {"", "", true},
  };
  for (const Case& c : cases) {
    RecordingFolderTest folders;
    // The worktree recipe passes a token through untouched, which lets odd texts such as "~-" or
    // an empty string arrive as projects.
    const std::vector<ProjectGroup> groups = ProjectAttribution::groupWith(
        {finding("ai.worktrees", {inWorktree("i", 1, c.project)})}, Index(), folders.test());
    ASSERT_EQ(groups.size(), 1u) << c.project;
    EXPECT_EQ(groups[0].path, c.project);
    EXPECT_EQ(groups[0].id(), c.project);
    EXPECT_EQ(groups[0].name, c.name) << c.project;
    EXPECT_FALSE(groups[0].folderGone) << c.project;
    // Checking the count and not just folderGone matters: the recording test answers false, so the
    // flag alone could not tell whether it was asked.
    EXPECT_EQ(folders.asked.size(), c.tested ? 1u : 0u) << c.project;
  }
}

TEST(ProjectGroups, AnUnresolvedTranscriptFolderIsNamedFromItsPiecesAndNeverGone) {
  const std::vector<Finding> findings = {finding(
      "ai.oldSessions", {item("t", 1, "/home/me/.claude/projects/-Users-me-my-app/t.jsonl")})};
  int asked = 0;
  // This folder test answers true for everything, so folderGone would be set if it were consulted
  // even once.
  const std::vector<ProjectGroup> groups =
      ProjectAttribution::groupWith(findings, Index(), [&](const std::string&) {
        ++asked;
        return true;
      });
  ASSERT_EQ(groups.size(), 1u);
  // The empty index cannot resolve the folder, so the path keeps its encoded form behind the "~".
  EXPECT_EQ(groups[0].path, "~-Users-me-my-app");
  EXPECT_EQ(groups[0].name, "my-app");
  EXPECT_FALSE(groups[0].folderGone);
  EXPECT_EQ(asked, 0);
}

TEST(ProjectGroups, GroupsWithAPathComeFirstLargestFirst) {
  // The smallest project is met first and the 900 bytes without a project second, so neither the
  // order of arrival nor plain size gives the expected list.
  const std::vector<Finding> findings = {
      finding("ai.a", {inProject("ten", 10, "/p/ten"), item("none", 900)}),
      finding("ai.b", {inProject("three", 300, "/p/three"), inProject("two", 200, "/p/two")}),
  };
  EXPECT_EQ(ids(ProjectAttribution::group(findings, known())),
            (std::vector<std::string>{"/p/three", "/p/two", "/p/ten", kEmDash}));
}

TEST(ProjectGroups, EqualSizesKeepTheOrderFirstMet) {
  // "/p/b" gets a second item of 0 bytes, so its total stays 5 and the three projects are level.
  // The expected order b, a, c is neither alphabetical nor reversed, which shows that ties fall
  // back to the first meeting.
  const std::vector<Finding> findings = {
      finding("ai.a", {inProject("1", 5, "/p/b"), inProject("2", 5, "/p/a"),
                       inProject("3", 5, "/p/c"), inProject("4", 0, "/p/b")}),
  };
  EXPECT_EQ(ids(ProjectAttribution::group(findings, known())),
            (std::vector<std::string>{"/p/b", "/p/a", "/p/c"}));
}

TEST(ProjectGroups, ItemsWithoutDatesLeaveTheActivityUnknown) {
  const std::vector<ProjectGroup> groups = ProjectAttribution::group(
      {finding("ai.a", {inProject("1", 5, "/p"), inProject("2", 6, "/p")})}, known());
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_TRUE(groups[0].activityUnknown());
  // Without a date a group must not pass for an old one, whatever limit is set. The negative
  // limits matter most, since a dated group with activity at this very moment would be untouched
  // for them: 0 is more than -1.
  for (double days : {-1e9, -1.0, 0.0, 90.0, 1e9})
    EXPECT_FALSE(groups[0].isUntouched(days, kNow)) << days;
}

// --- Untouched projects ---------------------------------------------------------------------

TEST(ProjectGroupUntouched, StrictlyMoreThanTheDaysSinceTheLastActivity) {
  struct Case {
    Date last;
    double days;
    bool untouched;
  };
  // Exactly 90 days is not enough, while one nanosecond more is, so the age must not be rounded to
  // days or seconds before it is compared. Activity one day ahead has an age of -1 day, which is
  // more than -2 but not more than 0.
  const Case cases[] = {
      {kNow - 90 * kDay, 90, false},
      {kNow - 90 * kDay - seconds(1), 90, true},
      {kNow - 90 * kDay + seconds(1), 90, false},
      {kNow - 90 * kDay - std::chrono::nanoseconds(1), 90, true},
      {kNow - kDay / 2, 0.5, false},
      {kNow - kDay / 2 - seconds(1), 0.5, true},
      {kNow, 0, false},
      {kNow - seconds(1), 0, true},
      // Activity after now is never untouched for days of zero or more.
      {kNow + kDay, 0, false},
      {kNow + kDay, -2, true},
      // The clock's far ends are more apart than one count holds.
      {dateFromSecondsSince1970(-1e12), 90, true},
      {dateFromSecondsSince1970(-1e12), 1e9, false},
  };
  for (const Case& c : cases) {
    // Only the date is set, because the age rule depends on nothing else in the group.
    ProjectGroup group;
    group.lastActivity = c.last;
    EXPECT_FALSE(group.activityUnknown());
    EXPECT_EQ(group.isUntouched(c.days, kNow), c.untouched)
        << secondsSince1970(c.last) << " " << c.days;
  }

  ProjectGroup farFuture;
  // The activity lies about 2e12 seconds after the given moment, an age of roughly -23 million
  // days. A plain subtraction could overflow and turn this into a large positive age. The limit of
  // -1e9 days is lower still, so there the answer is true.
  farFuture.lastActivity = dateFromSecondsSince1970(1e12);
  EXPECT_FALSE(farFuture.isUntouched(90, dateFromSecondsSince1970(-1e12)));
  EXPECT_TRUE(farFuture.isUntouched(-1e9, dateFromSecondsSince1970(-1e12)));
}

// --- Identity, equality and hashing ---------------------------------------------------------

TEST(ProjectGroupValue, EveryFieldTakesPartInEqualityAndHashing) {
  const ProjectGroup base{"/p", "p", {"a", "b"}, {"r"}, 7, kNow, false};
  // One copy for each of the seven fields, and each changes exactly one of them. A field added to
  // ProjectGroup needs another copy here, and the set size below has to grow with it.
  std::vector<ProjectGroup> changed(7, base);
  changed[0].path = std::nullopt;
  changed[1].name = "q";
  // The same ids in another order make a different group, so the lists are compared as sequences.
  changed[2].itemIDs = {"b", "a"};
  changed[3].recipes = {};
  changed[4].bytes = 8;
  changed[5].lastActivity = std::nullopt;
  changed[6].folderGone = true;

  const std::hash<ProjectGroup> hash;
  // Equal groups must hash alike, or the unordered set could hold the same group twice.
  EXPECT_EQ(hash(base), hash(ProjectGroup(base)));
  std::unordered_set<ProjectGroup> set{base};
  for (const ProjectGroup& other : changed) {
    EXPECT_NE(other, base);
    // Hashes of unequal values may legally collide, so this holds for these particular values. A
    // change to the hash function could break it by chance.
    EXPECT_NE(hash(other), hash(base));
    set.insert(other);
  }
  // The base and its seven variants. The number also shows that the variants differ from each
  // other, not only from the base.
  EXPECT_EQ(set.size(), 8u);
  EXPECT_EQ(base.id(), "/p");
  EXPECT_EQ(changed[0].id(), kEmDash);
}

// --- Folders that are gone ------------------------------------------------------------------

class ProjectGroupsOnDiskTest : public ::testing::Test {
 protected:
  // Gives an absolute path as text and creates nothing, so a path from here exists only if a test
  // makes it.
  std::string at(std::string_view relative) const { return home_.path(relative).string(); }
  std::string home() const { return home_.home().string(); }

  test::TempHome home_;
};

TEST_F(ProjectGroupsOnDiskTest, AProjectIsGoneOnlyWhenItsFolderProvablyIsMissing) {
  // Creating "src/app" also makes "src", so "src/gone" is missing from a folder that does exist.
  home_.folder("src/app");
  home_.folder("Desktop");
  const std::string present = at("src/app");
  const std::string missing = at("src/gone");
  const std::string onDesktop = at("Desktop/old");
  // Nothing is created here either, yet neither list below contains it: a missing folder in cloud
  // storage is not taken as proof that the project is gone.
  const std::string cloud = at("Library/CloudStorage/Drive/proj");
  // The sizes rise with the ids and groups are listed largest first, which is why the Desktop
  // project of 3 bytes comes before the missing one of 2 in the expected list. The "~" text and
  // the relative path are not reported, as neither names a definite place on the disk.
  const std::vector<Finding> findings = {finding(
      "ai.worktrees", {inWorktree("1", 1, present), inWorktree("2", 2, missing),
                       inWorktree("3", 3, onDesktop), inWorktree("4", 4, cloud),
                       inWorktree("5", 5, "~" + missing), inWorktree("6", 6, "relative/gone")})};

  const auto goneIn = [&](const std::vector<ProjectGroup>& groups) {
    std::vector<std::string> gone;
    for (const ProjectGroup& group : groups)
      if (group.folderGone) gone.push_back(group.id());
    return gone;
  };
  {
    // The arguments hold for this block only, so the second block can run the same findings with
    // the option added.
    const ScopedLaunchArguments args({"quillbay"});
    // The temporary home is passed along so that its own Desktop and Library folders are the ones
    // recognised, not those of the user running the tests.
    EXPECT_EQ(goneIn(ProjectAttribution::group(findings, Index(), home())),
              (std::vector<std::string>{onDesktop, missing}));
  }
  {
    // A folder whose reading would ask the user is never probed.
    const ScopedLaunchArguments args({"quillbay", "--no-prompts"});
    EXPECT_EQ(goneIn(ProjectAttribution::group(findings, Index(), home())),
              std::vector<std::string>{missing});
  }
}

TEST_F(ProjectGroupsOnDiskTest, GroupsReadsTheIndexFromTheTranscriptsAtHome) {
  test::TranscriptFixtures agents(home_.home());
  // Never created, so the transcript outlives the project it names. The hyphen in "old-api" has a
  // purpose: a name decoded from the folder would be split there, while the recorded working
  // folder keeps it whole.
  const std::string gone = at("work/old-api");
  const std::string kept = at("work/site");
  home_.folder("work/site");
  const fs::path goneTranscript = agents.claudeTranscript(gone, "s1");
  const fs::path keptTranscript = agents.claudeTranscript(kept, "s2");
  // The checkpoint path does not have to exist, since its session id "s1" is read from the text of
  // the path. The index then leads from "s1" to the transcript folder and on to the project.
  const std::vector<Finding> findings = {
      finding("ai.oldSessions",
              {item("a", 10, goneTranscript.string()), item("b", 20, keptTranscript.string())}),
      // Checkpoints reach their project through the transcript's session id.
      finding("ai.fileHistory", {item("c", 5, at(".claude/file-history/s1"))}),
  };

  const ScopedLaunchArguments args({"quillbay"});
  const std::vector<ProjectGroup> groups = ProjectAttribution::groups(findings, home());
  ASSERT_EQ(groups.size(), 2u);
  // The 20 bytes of the kept project outweigh the 10 + 5 of the gone one, so it is listed first
  // although it was met second.
  EXPECT_EQ(groups[0].path, kept);
  EXPECT_EQ(groups[0].name, "site");
  EXPECT_FALSE(groups[0].folderGone);
  EXPECT_EQ(groups[1].path, gone);
  EXPECT_EQ(groups[1].name, "old-api");
  EXPECT_EQ(groups[1].itemIDs, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(groups[1].recipes, (std::vector<std::string>{"ai.oldSessions", "ai.fileHistory"}));
  EXPECT_EQ(groups[1].bytes, 15);
  EXPECT_TRUE(groups[1].folderGone);
}

// --- Demo data ------------------------------------------------------------------------------

TEST(ProjectGroupsDemo, TheAtlasProjectIsGoneWithoutLookingAtTheDisk) {
  // Three of the folder names start with "-Users-" and can be decoded from the findings alone. The
  // last starts with "-home-" and stays encoded. "Atlasold" is there to show that a name merely
  // beginning with "Atlas" is not marked as gone.
  const std::vector<Finding> findings = {finding(
      "ai.oldSessions",
      {item("atlas", 300, "/Users/demo/.claude/projects/-Users-demo-Projects-Atlas/s.jsonl"),
       item("orchard", 200, "/Users/demo/.claude/projects/-Users-demo-Projects-Orchard/s.jsonl"),
       item("atlasold", 100, "/Users/demo/.claude/projects/-Users-demo-Atlasold/s.jsonl"),
       item("loose", 50, "/Users/demo/.claude/projects/-home-demo-Atlas/s.jsonl")})};
  // Called without a home, in contrast to the test above.
  const std::vector<ProjectGroup> groups = ProjectAttribution::groups(findings);

  struct Expected {
    std::string id;
    std::string name;
    bool gone;
  };
  // Orchard's folder does not exist here either, yet only Atlas counts as gone.
  const Expected expected[] = {
      {"/Users/demo/Projects/Atlas", "Atlas", true},
      {"/Users/demo/Projects/Orchard", "Orchard", false},
      {"/Users/demo/Atlasold", "Atlasold", false},
      {"~-home-demo-Atlas", "demo-Atlas", false},
  };
  // The loop reads expected by the index of groups, so a longer result would run past the end of
  // the array if the test went on.
  ASSERT_EQ(groups.size(), std::size(expected));
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // The ids follow the sizes 300, 200, 100 and 50. The unresolved project takes its place by
    // size like the rest, because a "~" name still counts as a path.
    EXPECT_EQ(groups[i].id(), expected[i].id);
    EXPECT_EQ(groups[i].name, expected[i].name);
    EXPECT_EQ(groups[i].folderGone, expected[i].gone) << expected[i].id;
  }
}

}  // namespace
}  // namespace quillbay
