/*
 * Checks how findings of a scan become a saved clean plan for one project or one session. The
 * first tests take the two steps that need no disk: comparing one attribution with what was asked,
 * then sorting items into planned, kept and unavailable lists. The fixture tests add an
 * attribution index, session records and a plan folder, so they also cover ids, order and the file
 * that is written. The last test starts from transcripts and checkpoint files in a temporary home
 * and follows them through to the saved plan.
 */
#include "core/sessions/agent_handoff.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/clean/clean_plan.h"
#include "core/providers/providers.h"
#include "core/scan/catalog.h"
#include "core/sessions/session_store.h"
#include "tests/support/temp_home.h"
#include "tests/support/transcript_fixtures.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using AgentHandoff::Attribute;
using AgentHandoff::KeptItem;
using AgentHandoff::PlannedItem;
using AgentHandoff::UnavailableRecipe;
using Confidence = Attribution::Confidence;
using Opt = std::optional<std::string>;

// A fixed time lets the fixture tests compare the plan's creation date exactly and load the plan
// again at the very moment it was made.
const Date kNow = parseIso8601("2025-06-01T12:00:00Z").value();

// The cwd is a folder that no test asks for, so a match has to come from the repo, the worktree or
// the resources a test sets.
SessionRecord session(std::string tool, std::string id, Opt repo = {}, Opt worktree = {}) {
  SessionRecord record;
  record.tool = std::move(tool);
  record.sessionID = std::move(id);
  record.cwd = "/work/elsewhere";
  record.repo = std::move(repo);
  record.worktree = std::move(worktree);
  record.started = kNow - std::chrono::hours(3);
  record.ended = kNow - std::chrono::hours(2);
  return record;
}

// The confidence follows the strongest evidence passed in: a session wins over a project, and
// neither gives none. So owned("/p", abc) has session confidence and owned("/p") project
// confidence.
Attribution owned(Opt project, std::optional<SessionRecord> by = std::nullopt) {
  Attribution attribution;
  attribution.project = std::move(project);
  attribution.session = std::move(by);
  attribution.confidence = attribution.session   ? Confidence::session
                           : attribution.project ? Confidence::project
                                                 : Confidence::none;
  return attribution;
}

// The first argument of make stays empty; the tests below rely on the item's id then being its
// path.
FindingItem item(const std::string& path, std::int64_t bytes, Opt detail = {}) {
  return FindingItem::make(std::nullopt, fs::path(path), fs::path(path).filename().string(),
                           std::move(detail), bytes);
}

// The globs are empty because these recipes are never scanned: their findings are built by hand
// with the items already in them.
Recipe recipe(const std::string& id, RecipeCategory category = RecipeCategory::ai) {
  Recipe made;
  made.id = id;
  made.title = id;
  made.category = category;
  made.source = source::Globs{};
  return made;
}

// A requested session settles the answer alone; the project is compared only when no session is
// given. The comparison is by whole path, so a subfolder of the project does not match.
TEST(AgentHandoffMatches, SessionFirstThenTheProjectByEquality) {
  test::TempHome home;
  const std::string h = home.home().string();
  const SessionRecord abc = session("claude-code", "abc", "/repo/main", "/repo/wt");
  struct Case {
    const char* name;
    Attribution attribution;
    Opt project;
    Opt session;
    bool expected;
  };
  // Two rows show the precedence: with project "/p" equal on both sides, asking for session "zzz"
  // is still false, and so is asking for "abc" when the attribution has no session. The path rows
  // show what is evened out before comparing: "~", "..", a trailing slash and a leading
  // "/private".
  const Case cases[] = {
      {"session id", owned("/p", abc), {}, "abc", true},
      {"record id", owned("/p", abc), {}, "claude-code:abc", true},
      {"other tool's record id", owned("/p", abc), {}, "codex:abc", false},
      {"session wins over a matching project", owned("/p", abc), "/p", "zzz", false},
      {"session given, attribution has none", owned("/p"), "/p", "abc", false},
      {"project equal", owned("/tmp/demo"), "/private/tmp/demo/", {}, true},
      {"project with tilde and ..", owned(h + "/Code/app"), "~/Code/app/../app", {}, true},
      {"attribution written with /private", owned("/private/tmp/demo"), "/tmp/demo", {}, true},
      {"repo of the session", owned("/other", abc), "/repo/main", {}, true},
      {"worktree of the session", owned(std::nullopt, abc), "/repo/wt", {}, true},
      {"folder inside the project", owned("/p/sub"), "/p", {}, false},
      {"no project at all", owned(std::nullopt), "/p", {}, false},
      {"neither given", owned("/p", abc), {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AgentHandoff::matches(c.attribution, c.project, c.session), c.expected);
  }
}

// Items under "/p/…" belong to the project "/p"; everything else to nobody.
Attribute byFolder() {
  // The second argument is ignored, and an item without a url belongs to nobody. "/p/a1" gives
  // project "/p", while "/q/a2" gives an attribution without project or session.
  return [](const FindingItem& found, const std::string&) {
    const std::string path = found.url ? *found.url : "";
    return path.starts_with("/p/") ? owned("/p") : owned(std::nullopt);
  };
}

// Each finding takes another route through makePlan, and most mix "/p" with "/q" items to show
// that the lists hold just what belongs to the requested project.
TEST(AgentHandoffMakePlan, SortsMatchingItemsIntoPlannedKeptAndUnavailable) {
  Finding open(recipe("ai.a"), {item("/p/a1", 10), item("/q/a2", 20)});
  // Both guards are expected to hold at once, so the reason has to join the two display names into
  // one text.
  Finding blocked(recipe("ai.b"), {item("/p/b1", 10), item("/q/b2", 5)},
                  {RunningGuard::forProcess("claude", "Claude"),
                   RunningGuard::forBundleID("com.cursor", "Cursor")});
  Finding unavailable(recipe("ai.c"), {item("/p/c1", 7)}, {}, std::nullopt, "Docker isn't running");
  Finding unrelatedUnavailable(recipe("ai.d"), {item("/q/d1", 7)}, {}, std::nullopt, "Not here");
  // The text "skipped 3" is in the place where the unavailable findings pass nothing. It must not
  // put ai.e among the unavailable recipes.
  Finding withKept(recipe("ai.e"), {}, {}, "skipped 3", std::nullopt,
                   {item("/p/e1", 1, "Newest 2 kept"), item("/p/e2", 2), item("/q/e3", 3)});
  // This finding has an item in "/p" and a reason for being unavailable, yet it appears in no
  // list, because its category is not ai.
  Finding other(recipe("dev.x", RecipeCategory::developer), {item("/p/x1", 99)}, {}, std::nullopt,
                "Tool missing");

  AgentHandoff::PlanLists lists =
      AgentHandoff::makePlan({open, blocked, unavailable, unrelatedUnavailable, withKept, other},
                             "/p", std::nullopt, byFolder());

  // Finding items are sorted largest first, so "/p/a1" is met after "/q/a2".
  ASSERT_EQ(lists.items.size(), 1u);
  EXPECT_EQ(lists.items[0], (PlannedItem{item("/p/a1", 10), "ai.a", owned("/p")}));
  // Order follows the findings, then their items. An item of an unavailable recipe gets a general
  // reason here, while the specific text goes to the list below. A kept item's own detail serves
  // as its reason, and "Kept" fills in where it has none.
  EXPECT_EQ(lists.kept, (std::vector<KeptItem>{
                            {item("/p/b1", 10), "ai.b", "Claude, Cursor is open"},
                            {item("/p/c1", 7), "ai.c", "Unavailable right now"},
                            {item("/p/e1", 1, "Newest 2 kept"), "ai.e", "Newest 2 kept"},
                            {item("/p/e2", 2), "ai.e", "Kept"},
                        }));
  // The project does not filter this list: ai.d is named although its one item lies in "/q".
  EXPECT_EQ(lists.unavailable, (std::vector<UnavailableRecipe>{{"ai.c", "Docker isn't running"},
                                                               {"ai.d", "Not here"}}));

  // Nothing asked for: nothing matches, but the unavailable recipes are still listed.
  AgentHandoff::PlanLists none =
      AgentHandoff::makePlan({open, unavailable}, std::nullopt, std::nullopt, byFolder());
  EXPECT_TRUE(none.items.empty());
  EXPECT_TRUE(none.kept.empty());
  EXPECT_EQ(none.unavailable.size(), 1u);
}

// Index and sessions start empty, so each test states all the evidence that can tie an item to a
// project.
class AgentHandoffPlanFromFindings : public ::testing::Test {
 protected:
  test::TempHome home;
  // Members are initialised in the order they are declared, so home has to stay above this one.
  fs::path plans = home.root() / "plans";
  ProjectAttribution::Index index;
  std::vector<SessionRecord> sessions;

  // Passes the fixture's current state on every call, which lets a test change index, sessions or
  // plans right up to the call.
  AgentHandoff::PlanResult planFor(const std::vector<Finding>& findings, Opt project,
                                   Opt sessionID = {}) {
    return AgentHandoff::planFromFindings(findings, project, sessionID, index, sessions, plans,
                                          kNow);
  }
};

TEST_F(AgentHandoffPlanFromFindings, SavesTheMatchingItemsLargestFirstUnderANewId) {
  // Checkpoints of a Claude Code session in /p: an index that knows the session's folder.
  index.cwdByEncoded["-p"] = "/p";
  index.cwdByEncoded["-q"] = "/q";
  index.encodedBySession["s1"] = "-p";
  index.encodedBySession["s2"] = "-q";
  const std::string history = home.home().string() + "/.claude/file-history/";
  Finding checkpoints(*Catalog::find("ai.checkpoints"), {});
  // Session s3 is missing from the index, so the largest item has no known project, and s2 leads
  // to "/q". Of 10, 50 and 70 bytes just the 10 remain for "/p".
  checkpoints.items = {item(history + "s1", 10), item(history + "s2", 50),
                       item(history + "s3", 70)};
  // A recipe that contributes no item must not be named in the plan, even when its finding comes
  // first.
  Finding empty(*Catalog::find("ai.caches"), {});

  AgentHandoff::PlanResult result = planFor({empty, checkpoints}, "/p");
  EXPECT_EQ(result.project, Opt("/p"));
  EXPECT_EQ(result.session, std::nullopt);
  ASSERT_EQ(result.items.size(), 1u);
  EXPECT_EQ(result.items[0].item.id, history + "s1");
  EXPECT_EQ(result.items[0].attribution.project, Opt("/p"));
  EXPECT_EQ(result.plan.recipes, std::vector<std::string>{"ai.checkpoints"});
  EXPECT_EQ(result.plan.created, kNow);
  EXPECT_TRUE(std::regex_match(result.plan.id, std::regex("[0-9a-f]{8}")));
  // Reading the file back shows that the saved items equal those in the returned plan.
  EXPECT_EQ(CleanPlan::load(result.plan.id, plans, kNow).items, result.plan.items);
}

// Two orders are in play: the result's items stay as the findings gave them, while the plan puts
// the 30-byte item of ai.scratch before its 10-byte one. The recipes keep the order of the
// findings.
TEST_F(AgentHandoffPlanFromFindings, ThePlanListsARecipesItemsLargerFirst) {
  Finding scratch(*Catalog::find("ai.scratch"), {});
  scratch.items = {item("/p/small", 10), item("/p/large", 30)};  // as given, not sorted
  Finding cache(*Catalog::find("ai.caches"), {});
  cache.items = {item("/p/cache", 5)};
  // The project comes from the index only through real paths; tie these through a session.
  sessions = {session("claude-code", "s1", "/p")};
  // Listing the paths as resources of s1 gives the items that session's repo, "/p", as their
  // project.
  sessions[0].resources = {"/p/small", "/p/large", "/p/cache"};

  AgentHandoff::PlanResult result = planFor({scratch, cache}, "/p");
  ASSERT_EQ(result.items.size(), 3u);
  EXPECT_EQ(result.items[0].item.id, "/p/small");
  EXPECT_EQ(result.items[1].item.id, "/p/large");
  EXPECT_EQ(result.plan.recipes, (std::vector<std::string>{"ai.scratch", "ai.caches"}));
  ASSERT_EQ(result.plan.items.size(), 3u);
  EXPECT_EQ(result.plan.items[0].id, "/p/large");
  EXPECT_EQ(result.plan.items[1].id, "/p/small");
  EXPECT_EQ(result.plan.items[2].id, "/p/cache");
  EXPECT_EQ(result.plan.totalBytes(), 45);
}

// An empty plan is saved like any other, so a caller always gets an id that has a file behind it.
TEST_F(AgentHandoffPlanFromFindings, EveryCallWritesANewPlanFileEvenWhenNothingMatches) {
  std::set<std::string> ids;
  for (int i = 0; i < 5; ++i) {
    AgentHandoff::PlanResult result = planFor({}, "/nothing/here");
    EXPECT_TRUE(result.items.empty());
    EXPECT_TRUE(result.plan.recipes.empty());
    EXPECT_TRUE(fs::exists(plans / (result.plan.id + ".json")));
    ids.insert(result.plan.id);
  }
  EXPECT_EQ(ids.size(), 5u);
  std::size_t files = 0;
  // Counting the folder's entries as well as the ids shows that a save leaves nothing else behind
  // in it.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(plans)) ++files;
  EXPECT_EQ(files, 5u);
}

// The byte 0xff cannot occur in UTF-8 text but is allowed in a Linux file name. Such an item moves
// to the kept list, and the good item beside it is still planned.
TEST_F(AgentHandoffPlanFromFindings, AnItemAPlanCannotHoldIsKeptWithTheReason) {
  Finding scratch(*Catalog::find("ai.scratch"), {});
  const std::string bad = "/p/bad\xff";
  scratch.items = {item("/p/good", 10), item(bad, 20)};
  sessions = {session("claude-code", "s1", "/p")};
  sessions[0].resources = {"/p/good", bad};

  AgentHandoff::PlanResult result = planFor({scratch}, std::nullopt, "s1");
  ASSERT_EQ(result.items.size(), 1u);
  EXPECT_EQ(result.items[0].item.id, "/p/good");
  ASSERT_EQ(result.kept.size(), 1u);
  EXPECT_EQ(result.kept[0].item.id, bad);
  // The expected text comes from CleanPlan itself, so the test does not repeat its wording;
  // value() would throw if the item could be stored after all.
  EXPECT_EQ(result.kept[0].reason, CleanPlan::unstorable(scratch.items[1]).value());
  EXPECT_EQ(result.plan.items.size(), 1u);
}

TEST_F(AgentHandoffPlanFromFindings, ASaveFailureIsThrownUnchanged) {
  home.file("../plans-file", "not a folder");
  // A regular file now stands where the plan folder belongs, so no plan can be written beneath it.
  // Even a request without findings has to save, and therefore throws.
  plans = home.root() / "plans-file";
  EXPECT_THROW(planFor({}, "/p"), std::exception);
}

TEST(AgentHandoffPlan, AttributesTheScannedItemsThroughTheHomesTranscripts) {
  test::TempHome home;
  const std::string project = (home.root() / "code" / "app").string();
  fs::create_directories(project);
  test::TranscriptFixtures transcripts(home.home());
  transcripts.claudeTranscript(project, "5e551011-0000-4000-8000-000000000001");
  // An old checkpoint folder of that session.
  const fs::path checkpoint =
      home.file("~/.claude/file-history/5e551011-0000-4000-8000-000000000001/a@v1", "x");
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
  fs::last_write_time(checkpoint, old);
  // The folder needs a date of its own: creating the file inside it had set its modification time
  // to the present.
  fs::last_write_time(checkpoint.parent_path(), old);

  AgentHandoff::PlanResult result =
      AgentHandoff::plan(project, std::nullopt, home.home().string(), Providers::lookup());
  ASSERT_EQ(result.items.size(), 1u);
  EXPECT_EQ(result.items[0].recipe, "ai.checkpoints");
  // The item is the session's whole checkpoint folder, not the single file in it.
  EXPECT_EQ(result.items[0].item.url, checkpoint.parent_path());
  EXPECT_EQ(result.items[0].attribution.confidence, Confidence::session);
  // This entry point takes no plan folder and saves in the default one.
  EXPECT_TRUE(fs::exists(CleanPlan::directory() / (result.plan.id + ".json")));

  // Asking by record id, tool and session joined by a colon, leads to the same single item but
  // saves a second plan under another id.
  AgentHandoff::PlanResult bySession = AgentHandoff::plan(
      std::nullopt, "claude-code:5e551011-0000-4000-8000-000000000001", home.home().string(),
      Providers::lookup());
  EXPECT_EQ(bySession.items.size(), 1u);
  EXPECT_NE(bySession.plan.id, result.plan.id);
}

}  // namespace
}  // namespace quillbay
