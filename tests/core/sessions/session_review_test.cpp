/*
 * Checks how SessionReviewBuilder::build turns session records, cleanup findings, stray processes
 * and a list of live processes into one review per session, whose rows carry a decision and a
 * reason. The helpers make inputs around one fixed moment, and Owners plays the attribution step:
 * a test fills its map first, build calls back into it while running, and the recorded calls can
 * be inspected afterwards. Findings and strays reach a session through that map, while live
 * process rows and resource rows come from what the session record itself lists. The closing tests
 * cover totals, the mapping from recipe to row kind, and the text forms of the enums.
 */
#include "core/sessions/session_review.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillbay {
namespace {

using ReviewRow = SessionReview::Row;
using Kind = ReviewRow::Kind;
using Decision = ReviewRow::Decision;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Procs = std::vector<SessionRecord::Proc>;

// Passed to build as the current time, so window edges and ages come out the same on each run,
// whatever the machine's clock says.
const Date kReviewNow = parseIso8601("2025-06-01T12:00:00Z").value();
// Measured in days: 7.0 × 86,400 s gives the 604,800 s edge that the window test probes.
constexpr double kWeek = 7.0;
// The reason expected on item rows of a running session. Stray, live process and resource rows of
// such a session have wordings of their own.
constexpr const char* kRunningReason = "The session is still running \u2014 decide when it ends.";

// An empty end time is what marks a session as running. The tool is the same for each record made
// here, so two sessions differ in identity by sessionID alone; the id of a review joins both, as
// in "claude-code:done". The default start is 07:00 on the fixed day.
SessionRecord session(std::string id, std::optional<Date> ended,
                      Date started = kReviewNow - hours(5)) {
  SessionRecord record;
  record.tool = "claude-code";
  record.sessionID = std::move(id);
  record.cwd = "/home/me/app";
  record.started = started;
  record.ended = ended;
  return record;
}

// Ends at 11:00 by default, one hour before the fixed now and so well inside the seven-day window.
SessionRecord finished(std::string id = "done", Date ended = kReviewNow - hours(1)) {
  return session(std::move(id), ended);
}

// Has no end time, so the window does not exclude it however long ago it started.
SessionRecord running(std::string id = "live") {
  return session(std::move(id), std::nullopt);
}

// The text is built from r.id because the parameter has already been moved from. The category
// defaults to ai since build asks for the owners of items in that category and skips developer
// findings.
Recipe recipe(std::string id, RecipeCategory category = RecipeCategory::ai) {
  Recipe r;
  r.id = std::move(id);
  r.category = category;
  r.whySafe = "Safe: " + r.id + " is rebuilt on demand.";
  return r;
}

// The label reads made.id, not the moved-from parameter. A missing detail and an empty one stay
// distinct inputs, and the reason tests use both.
FindingItem reviewItem(std::string id, std::int64_t bytes, std::optional<std::string> detail = {}) {
  FindingItem made;
  made.id = std::move(id);
  made.label = "Label of " + made.id;
  made.bytes = bytes;
  made.detail = std::move(detail);
  return made;
}

// The start is fixed at 09:00 UTC, epoch second 1748768400. A stray's id is its pid, an @ and that
// second, so pid 11 becomes "11@1748768400" in the expectations below.
StrayProcess stray(std::int32_t pid, std::string command, StrayProcess::Kind kind,
                   std::int64_t memory = 4096) {
  StrayProcess process;
  process.pid = pid;
  process.started = parseIso8601("2025-06-01T09:00:00Z").value();
  process.command = std::move(command);
  process.kind = kind;
  process.memory = memory;
  return process;
}

// The attribution functions: each thing's id maps to the session it belongs to; every call
// is recorded.
struct Owners {
  // Keyed by item id or by StrayProcess::id(), so one map serves both callbacks. Each entry is a
  // copy of the session, taken when the test fills it.
  std::map<std::string, SessionRecord> byID;
  // Both callbacks append to this one list, which lets a test check the order of item calls
  // relative to process calls.
  std::vector<std::string> calls;

  // The returned function captures this, so the Owners object must stay alive and in place for as
  // long as build may call it. The tests ensure that by keeping it as a local across the call.
  SessionReviewBuilder::ItemAttribution items() {
    return [this](const FindingItem& found, const std::string& recipe) {
      calls.push_back(recipe + ":" + found.id);
      return owner(found.id);
    };
  }
  // Logs with a "stray:" prefix where items log their recipe id, so the two kinds of call can be
  // told apart in the shared list. It has the same lifetime rule as items().
  SessionReviewBuilder::ProcessAttribution processes() {
    return [this](const StrayProcess& process) {
      calls.push_back("stray:" + process.id());
      return owner(process.id());
    };
  }
  // An id without an entry yields a default Attribution with no session assigned, which is how a
  // test expresses an unowned thing. Using find keeps the lookup from adding entries, as
  // operator[] would.
  Attribution owner(const std::string& id) const {
    Attribution attribution;
    if (auto found = byID.find(id); found != byID.end()) {
      attribution.session = found->second;
      attribution.confidence = Attribution::Confidence::session;
    }
    return attribution;
  }
};

// Takes its arguments in a different order from the builder, so that strays, live processes and
// the window can be left out. Owners is a non-const reference because the callbacks write to its
// call list.
std::vector<SessionReview> build(const std::vector<SessionRecord>& sessions,
                                 const std::vector<Finding>& findings, Owners& owners,
                                 const std::vector<StrayProcess>& strays = {},
                                 const Procs& live = {}, double withinDays = kWeek) {
  return SessionReviewBuilder::build(sessions, findings, strays, owners.items(), owners.processes(),
                                     withinDays, live, kReviewNow);
}

// Keeps row order, so comparing the result checks the sorting as well as which rows exist.
std::vector<std::string> ids(const SessionReview& review) {
  std::vector<std::string> out;
  for (const ReviewRow& row : review.rows) out.push_back(row.id);
  return out;
}

// --- Which sessions are reviewed ---------------------------------------------------------

TEST(SessionReviewBuild, OnlySessionsWithinTheWindowAreReviewed) {
  struct Case {
    const char* behaviour;
    std::optional<Date> ended;
    bool reviewed;
  };
  // The window includes its edge: an end exactly 604,800 s back is still reviewed, while one
  // millisecond more is not, so the age must not be rounded to whole seconds or days. An end in
  // the future counts as recent.
  const Case cases[] = {
      {"running", std::nullopt, true},
      {"ended exactly 604,800 s ago", kReviewNow - seconds(604800), true},
      {"ended a second earlier", kReviewNow - seconds(604801), false},
      {"ended a millisecond too early", kReviewNow - seconds(604800) - milliseconds(1), false},
      {"ended after now", kReviewNow + hours(1), true},
  };
  for (const Case& c : cases) {
    const SessionRecord record = session("s", c.ended);
    Owners owners;
    // The session needs one owned item, because a session without rows yields no review. With the
    // item in place, an empty result can be put down to the window.
    owners.byID["x"] = record;
    const auto reviews = build({record}, {Finding(recipe("ai.scratch"), {reviewItem("x", 1)})}, owners);
    EXPECT_EQ(reviews.size(), c.reviewed ? 1u : 0u) << c.behaviour;
  }
}

TEST(SessionReviewBuild, NoRecentSessionGivesNothingAndAsksNoAttribution) {
  // The map stays empty because the point is the call list: if build consulted either callback, a
  // call would be logged even without an owner.
  Owners owners;
  const std::vector<Finding> findings = {Finding(recipe("ai.scratch"), {reviewItem("x", 1)})};
  const std::vector<StrayProcess> strays = {stray(7, "node x.js", StrayProcess::Kind::script)};
  EXPECT_TRUE(build({}, findings, owners, strays).empty());
  // 24 × 8 = 192 hours, against a window of 168, so the listed session is too old to be
  // considered.
  EXPECT_TRUE(
      build({finished("old", kReviewNow - hours(24 * 8))}, findings, owners, strays).empty());
  EXPECT_TRUE(owners.calls.empty());
}

TEST(SessionReviewBuild, AsksEachAttributionOnceInInputOrder) {
  Owners owners;
  // The last argument holds the items the finding keeps. Items a and b are passed smallest first,
  // so the expected order b, a shows that the finding sorts them by size.
  Finding first(recipe("ai.scratch"), {reviewItem("a", 1), reviewItem("b", 2)}, {}, std::nullopt, std::nullopt,
                {reviewItem("k", 3)});
  Finding other(recipe("dev.caches", RecipeCategory::developer), {reviewItem("d", 9)});
  Finding second(recipe("ai.caches"), {reviewItem("c", 5)});
  // The running session is there to make build ask at all, since without a recent session it makes
  // no calls. The returned reviews are ignored; the calls are what is checked.
  build({running()}, {first, other, second}, owners,
        {stray(1, "node a", StrayProcess::Kind::script),
         stray(2, "node b", StrayProcess::Kind::script)});
  // Items are sorted by size inside a finding; other categories are not asked about.
  EXPECT_EQ(owners.calls,
            (std::vector<std::string>{"ai.scratch:b", "ai.scratch:a", "ai.scratch:k", "ai.caches:c",
                                      "stray:1@1748768400", "stray:2@1748768400"}));
}

TEST(SessionReviewBuild, ItemsOfOtherSessionsOrCategoriesMakeNoRow) {
  const SessionRecord mine = finished("mine");
  Owners owners;
  // This owner is a recent session that is not in the list given to build. Attribution alone must
  // not bring a session into the result.
  owners.byID["outsider"] = finished("not-listed");
  // The owner is the listed session, so the developer category of the finding is the one thing
  // that can keep this item out.
  owners.byID["dev"] = mine;
  owners.byID["ok"] = mine;
  const auto reviews = build(
      {mine},
      {Finding(recipe("ai.scratch"), {reviewItem("outsider", 1), reviewItem("unowned", 1), reviewItem("ok", 1)}),
       Finding(recipe("dev.caches", RecipeCategory::developer), {reviewItem("dev", 1)})},
      owners);
  ASSERT_EQ(reviews.size(), 1u);
  EXPECT_EQ(ids(reviews[0]), std::vector<std::string>{"ok"});
}

// --- Item rows ---------------------------------------------------------------------------

TEST(SessionReviewBuild, ItemsOfARunningSessionWaitWhateverTheirFinding) {
  const SessionRecord live = running();
  Owners owners;
  // Covers three states an item can be in: removable, kept by its finding, and held back by a
  // guard on a running program. For a finished session these would give different decisions; a
  // running session overrides them.
  for (const char* id : {"plain", "kept", "blocked"}) owners.byID[id] = live;
  Finding blocked(recipe("ai.testBrowsers"), {reviewItem("blocked", 1)},
                  {RunningGuard::forProcess("Chrome", "Chrome")});
  // The kept item has a detail that would be its reason in a finished session. Here the
  // running-session text must replace it.
  Finding plain(recipe("ai.scratch"), {reviewItem("plain", 2)}, {}, std::nullopt, std::nullopt,
                {reviewItem("kept", 3, "Newest kept")});
  const auto reviews = build({live}, {plain, blocked}, owners);
  ASSERT_EQ(reviews.size(), 1u);
  ASSERT_EQ(reviews[0].rows.size(), 3u);
  for (const ReviewRow& row : reviews[0].rows) {
    EXPECT_EQ(row.decision, Decision::inProgress) << row.id;
    EXPECT_EQ(row.reason, kRunningReason) << row.id;
  }
}

TEST(SessionReviewBuild, ItemsOfAFinishedSessionAreKeptOrRemovedWithAReason) {
  // Matches the whySafe text that recipe() builds for "ai.scratch". It is the fallback for
  // removable items whose detail does not serve as a reason.
  const std::string safe = "Safe: ai.scratch is rebuilt on demand.";
  struct Case {
    const char* behaviour;
    Finding finding;
    Decision decision;
    std::string reason;
  };
  const RunningGuard chrome = RunningGuard::forProcess("Chrome", "Chrome");
  // Two chains of fallback are covered. Kept, blocked or unavailable items use their detail, then
  // the finding's unavailable reason, then "Kept.". Removable items use their detail only if it is
  // non-empty and does not look like a path, then whySafe. Hence "/tmp/x" is the reason when the
  // finding is blocked, but gives way to whySafe when the item can be removed.
  const Case cases[] = {
      {"a kept item with a detail",
       Finding(recipe("ai.scratch"), {}, {}, std::nullopt, std::nullopt,
               {reviewItem("x", 1, "Newest 2 kept")}),
       Decision::keep, "Newest 2 kept"},
      {"a kept item without a detail, in a finding with an unavailable reason",
       Finding(recipe("ai.scratch"), {}, {}, std::nullopt, "Needs Full Disk Access",
               {reviewItem("x", 1)}),
       Decision::keep, "Needs Full Disk Access"},
      {"an item of a blocked finding without detail or reason",
       Finding(recipe("ai.scratch"), {reviewItem("x", 1)}, {chrome}), Decision::keep, "Kept."},
      {"an item of a blocked finding with a detail",
       Finding(recipe("ai.scratch"), {reviewItem("x", 1, "/tmp/x")}, {chrome}), Decision::keep, "/tmp/x"},
      {"an item of an unavailable finding",
       Finding(recipe("ai.scratch"), {reviewItem("x", 1)}, {}, std::nullopt, "Docker is not running"),
       Decision::keep, "Docker is not running"},
      {"an actionable item with a sentence",
       Finding(recipe("ai.scratch"), {reviewItem("x", 1, "Left by a finished test run.")}),
       Decision::remove, "Left by a finished test run."},
      {"an actionable item whose detail is a path",
       Finding(recipe("ai.scratch"), {reviewItem("x", 1, "/tmp/x")}), Decision::remove, safe},
      {"an actionable item whose detail is a home path",
       Finding(recipe("ai.scratch"), {reviewItem("x", 1, "~/x")}), Decision::remove, safe},
      {"an actionable item with an empty detail", Finding(recipe("ai.scratch"), {reviewItem("x", 1, "")}),
       Decision::remove, safe},
      {"an actionable item without a detail", Finding(recipe("ai.scratch"), {reviewItem("x", 1)}),
       Decision::remove, safe},
  };
  const SessionRecord done = finished();
  for (const Case& c : cases) {
    Owners owners;
    owners.byID["x"] = done;
    const auto reviews = build({done}, {c.finding}, owners);
    // These are ASSERT checks because the code below indexes the first review and row; continuing
    // after a mismatch would read past the end of an empty vector.
    ASSERT_EQ(reviews.size(), 1u) << c.behaviour;
    ASSERT_EQ(reviews[0].rows.size(), 1u) << c.behaviour;
    const ReviewRow& row = reviews[0].rows[0];
    EXPECT_EQ(row.decision, c.decision) << c.behaviour;
    EXPECT_EQ(row.reason, c.reason) << c.behaviour;
  }
}

TEST(SessionReviewBuild, ItemRowCarriesTheItemAndItsRecipe) {
  const SessionRecord done = finished();
  Owners owners;
  owners.byID["/home/me/.codex/worktrees/a"] = done;
  const FindingItem worktree = reviewItem("/home/me/.codex/worktrees/a", 1234, "Clean, pushed");
  const auto reviews = build({done}, {Finding(recipe("ai.worktrees"), {worktree})}, owners);
  ASSERT_EQ(reviews.size(), 1u);
  // Fields left at their defaults are part of the check too: the whole row is compared, so a stray
  // process value on an item row would fail the test.
  ReviewRow expected;
  expected.id = "/home/me/.codex/worktrees/a";
  expected.kind = Kind::worktree;
  expected.label = "Label of /home/me/.codex/worktrees/a";
  expected.bytes = 1234;
  expected.decision = Decision::remove;
  expected.reason = "Clean, pushed";
  expected.recipe = "ai.worktrees";
  // The row carries the complete item beside the copied label and size, so the two must agree.
  expected.item = worktree;
  EXPECT_EQ(reviews[0].rows, std::vector<ReviewRow>{expected});
  EXPECT_EQ(reviews[0].session, done);
  EXPECT_EQ(reviews[0].id(), "claude-code:done");
}

// --- Process rows ------------------------------------------------------------------------

TEST(SessionReviewBuild, StrayProcessesQuitAfterTheirSessionOrWaitWhileItRuns) {
  const SessionRecord done = finished();
  const SessionRecord live = running();
  // The memory differs from the 4096 default, so the row's size has to come from this process.
  const StrayProcess shell =
      stray(11, "/bin/zsh -c /tmp/claude-501/x", StrayProcess::Kind::agentShell, 8192);
  const StrayProcess server = stray(12, "node server.js", StrayProcess::Kind::toolServer);
  Owners owners;
  owners.byID[shell.id()] = done;
  owners.byID[server.id()] = live;
  // The finished session's review comes first and the running one's second, which is why the
  // checks below can use fixed indexes.
  const auto reviews = build({done, live}, {}, owners, {shell, server});
  ASSERT_EQ(reviews.size(), 2u);

  ReviewRow quit;
  quit.id = "11@1748768400";
  quit.kind = Kind::process;
  quit.label = shell.title();
  // For a process row, bytes holds memory rather than disk space. The totals test shows that quit
  // rows stay out of bytesToRemove().
  quit.bytes = 8192;
  quit.decision = Decision::quit;
  // The reason joins a fixed lead-in about the ended session with an explanation of this kind of
  // process.
  quit.reason =
      "Still running after the session ended. A shell an agent opened for a command. The agent "
      "session has closed, but the shell kept running.";
  quit.process = shell;
  EXPECT_EQ(reviews[0].rows, std::vector<ReviewRow>{quit});

  ASSERT_EQ(reviews[1].rows.size(), 1u);
  EXPECT_EQ(reviews[1].rows[0].decision, Decision::inProgress);
  EXPECT_EQ(reviews[1].rows[0].reason, "Part of the running session.");
}

// --- Live rows of a running session ------------------------------------------------------

TEST(SessionReviewBuild, LiveBrowserAndRunnerProcessesOfARunningSession) {
  // The recorded start of the process, 11:00. Cases vary the live start against it, because a pid
  // alone can be reused by a different program.
  const Date started = kReviewNow - hours(1);
  struct Case {
    const char* behaviour;
    std::string command;
    Date liveStart;
    std::optional<std::string> label;  // nothing: no row
  };
  // Starts are compared by whole second: 11:00:00.700 still matches a record of 11:00:00, while
  // 11:00:01 does not. A matching process gets a row only if its command is recognised as a
  // browser or test runner. The Chromium renderer without test flags is labelled with its program
  // name, and "Playwright.js" fails on its capital P.
  const Case cases[] = {
      {"a headless Chrome", "/opt/google/chrome/chrome --headless --remote-debugging-port=9222",
       started, "Headless Chrome"},
      {"the same start second with a fraction", "/usr/bin/chromium --headless",
       started + milliseconds(700), "Headless Chrome"},
      {"another start second", "/usr/bin/chromium --headless", started + seconds(1), std::nullopt},
      {"a plain node", "node /home/me/app/build.js", started, std::nullopt},
      {"a Chromium that is not a test browser", "/usr/lib/Chromium/chromium --type=renderer",
       started, "chromium"},
      {"a Playwright runner", "node /home/me/app/node_modules/.bin/playwright test", started,
       "Playwright test runner"},
      {"a Puppeteer script", "node puppeteer-run.js", started, "Puppeteer script"},
      {"case matters for the runners", "node Playwright.js", started, std::nullopt},
  };
  for (const Case& c : cases) {
    SessionRecord live = running();
    // The record and the live list get the same pid and command, leaving the start time as the one
    // difference a case can introduce. The owner map stays empty, so attribution plays no part in
    // these rows.
    live.processes = {{31, started, c.command}};
    Owners owners;
    const auto reviews = build({live}, {}, owners, {}, {{31, c.liveStart, c.command}});
    // With no other source of rows, an unrecognised or mismatched process leaves the session
    // without a review, not with an empty one.
    if (!c.label) {
      EXPECT_TRUE(reviews.empty()) << c.behaviour;
      continue;
    }
    ASSERT_EQ(reviews.size(), 1u) << c.behaviour;
    ReviewRow expected;
    expected.id = "proc:31";
    expected.kind = Kind::process;
    expected.label = *c.label;
    expected.decision = Decision::inProgress;
    expected.reason = "Open right now under this session (process 31, recorded when it started).";
    EXPECT_EQ(reviews[0].rows, std::vector<ReviewRow>{expected}) << c.behaviour;
  }
}

TEST(SessionReviewBuild, FinishedSessionsGetNoLiveRows) {
  // The process is recorded, recognisable and live with an equal start, so it would produce a row
  // for a running session. The end time is what suppresses it, along with the recorded resource.
  SessionRecord done = finished();
  done.processes = {{31, kReviewNow - hours(2), "chromium --headless"}};
  done.resources = {"/tmp/playwright-artifacts-1"};
  Owners owners;
  EXPECT_TRUE(build({done}, {}, owners, {}, {done.processes[0]}).empty());
}

TEST(SessionReviewBuild, AStrayAndALiveRecordedProcessMakeTwoRows) {
  SessionRecord live = running();
  // The record below copies this pid, start and command, so one process is reported by two routes.
  // The row ids differ in form, "40@1748768400" against "proc:40", and the rows are not merged.
  const StrayProcess browser = stray(40, "/usr/bin/chromium --headless --remote-debugging-pipe",
                                     StrayProcess::Kind::testBrowser, 1000);
  live.processes = {{40, browser.started, browser.command}};
  Owners owners;
  owners.byID[browser.id()] = live;
  const auto reviews = build({live}, {}, owners, {browser}, live.processes);
  ASSERT_EQ(reviews.size(), 1u);
  // Both are process rows, so size decides: the stray brings 1000 bytes of memory and comes before
  // the live row, which has none set.
  EXPECT_EQ(ids(reviews[0]), (std::vector<std::string>{"40@1748768400", "proc:40"}));
}

TEST(SessionReviewBuild, RecordedResourcesOfARunningSession) {
  const Date started = kReviewNow - hours(1);
  SessionRecord live = running();
  // Process 50 is a plain node script and gets no row. Process 51 gets one, and its user-data-dir
  // argument also ties it to a resource listed below.
  live.processes = {
      {50, started, "node /home/me/app/build.js"},
      {51, started, "/usr/bin/chromium --user-data-dir=/tmp/playwright_chromiumdev_profile-Ab"},
  };
  // The second path has a /private prefix that the Chromium's argument lacks, yet the two must be
  // taken as the same directory. The first is also an attributed item, so it must appear once, as
  // the item row.
  live.resources = {
      "/tmp/claude-501/ours",                            // an item row speaks for it
      "/private/tmp/playwright_chromiumdev_profile-Ab",  // held by the live Chromium
      "/tmp/notes",                                      // nobody holds it
      "/tmp/lighthouse.123",
      "/tmp/my-profile",
  };
  Owners owners;
  owners.byID["/tmp/claude-501/ours"] = live;
  const auto reviews =
      build({live}, {Finding(recipe("ai.scratch"), {reviewItem("/tmp/claude-501/ours", 77)})}, owners, {},
            live.processes);
  ASSERT_EQ(reviews.size(), 1u);

  // Sets only the fields these rows are expected to have, leaving bytes, recipe, item and process
  // at their defaults.
  const auto resource = [](std::string id, Kind kind, std::string label, std::string reason) {
    ReviewRow row;
    row.id = std::move(id);
    row.kind = kind;
    row.label = std::move(label);
    row.decision = Decision::inProgress;
    row.reason = std::move(reason);
    return row;
  };
  const std::string unheld = "Used by this session \u2014 left alone while it runs.";
  // Browser rows come first, then the process, then scratch. Within scratch the 77-byte item
  // leads, and the unsized resources follow in the order they were recorded. "/tmp/my-profile"
  // ranks as a browser resource even though no process holds it, and keeps its last path component
  // as label, like "/tmp/notes".
  const std::vector<ReviewRow> expected = {
      resource("/private/tmp/playwright_chromiumdev_profile-Ab", Kind::browser,
               "Playwright Chromium profile",
               "In use by the session's browser (chromium, process 51) \u2014 left alone while "
               "the session runs."),
      resource("/tmp/my-profile", Kind::browser, "my-profile", unheld),
      resource("proc:51", Kind::process, "Test browser",
               "Open right now under this session (process 51, recorded when it started)."),
      resource("/tmp/claude-501/ours", Kind::scratch, "Label of /tmp/claude-501/ours",
               kRunningReason),
      resource("/tmp/notes", Kind::scratch, "notes", unheld),
      resource("/tmp/lighthouse.123", Kind::scratch, "Lighthouse run", unheld),
  };
  ASSERT_EQ(reviews[0].rows.size(), expected.size());
  // Compares field by field because the item row also carries 77 bytes, a recipe and its item,
  // which the expected rows leave unset. A whole-row comparison would fail there.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ReviewRow& row = reviews[0].rows[i];
    EXPECT_EQ(row.id, expected[i].id) << i;
    EXPECT_EQ(row.kind, expected[i].kind) << i;
    EXPECT_EQ(row.label, expected[i].label) << i;
    EXPECT_EQ(row.decision, Decision::inProgress) << i;
    EXPECT_EQ(row.reason, expected[i].reason) << i;
  }
  // The resource rows carry no bytes, recipe, item or process.
  EXPECT_EQ(reviews[0].rows[0], expected[0]);
}

TEST(SessionReviewBuild, InUseReasonNamesTheHoldersProgram) {
  // The program name is the last path component of the command's first word, so
  // "/opt/chrome/chrome --headless" is shown as "chrome".
  EXPECT_EQ(SessionReviewBuilder::inUseReason({7, Date{}, "/opt/chrome/chrome --headless"}),
            "In use by the session's browser (chrome, process 7) \u2014 left alone while the "
            "session runs.");
}

// --- Order and totals --------------------------------------------------------------------

TEST(SessionReviewBuild, RowsByKindRankThenLargestFirst) {
  const SessionRecord done = finished();
  Owners owners;
  // Deliberately out of the expected order, with the recipe id deciding each row's kind.
  // "ai.other" is not a mapped recipe, so its item falls into the other kind despite the ai
  // prefix.
  const std::vector<std::pair<std::string, std::string>> made = {
      {"ai.oldSessions", "transcript"}, {"ai.scratch", "small scratch"},
      {"ai.testBrowsers", "browser"},   {"ai.scratch", "big scratch"},
      {"ai.worktrees", "worktree"},     {"ai.other", "other"},
      {"ai.caches", "tied scratch"},
  };
  // Sizes work against the kind order: the trillion-byte "other" still goes last and the 10-byte
  // worktree first. Two scratch items tie at 5 bytes, and the one given earlier stays ahead.
  const std::map<std::string, std::int64_t> bytes = {
      {"transcript", 1},   {"small scratch", 5}, {"browser", 5'000'000'000},
      {"big scratch", 50}, {"worktree", 10},     {"other", 1'000'000'000'000},
      {"tied scratch", 5},
  };
  std::vector<Finding> findings;
  for (const auto& [recipeID, id] : made) {
    owners.byID[id] = done;
    // Each item gets a finding of its own, so the sorting inside a finding cannot produce the
    // expected order; build has to sort across findings.
    findings.push_back(Finding(recipe(recipeID), {reviewItem(id, bytes.at(id))}));
  }
  // One byte of memory is the smallest size here along with the transcript, yet the process must
  // still land between browser and scratch rows.
  const StrayProcess process = stray(9, "node x", StrayProcess::Kind::script, 1);
  owners.byID[process.id()] = done;
  const auto reviews = build({done}, findings, owners, {process});
  ASSERT_EQ(reviews.size(), 1u);
  EXPECT_EQ(ids(reviews[0]),
            (std::vector<std::string>{"worktree", "browser", "9@1748768400", "big scratch",
                                      "small scratch", "tied scratch", "transcript", "other"}));
}

TEST(SessionReviewBuild, FinishedReviewsFirstThenNewestFirst) {
  // Both finished sessions share the default start, so their order can come only from the end
  // time: 2 hours ago goes before 30.
  const SessionRecord older = finished("older", kReviewNow - hours(30));
  const SessionRecord newer = finished("newer", kReviewNow - hours(2));
  // Running sessions have no end time, so their start decides. The one started an hour ago
  // precedes the one started 50 hours ago, and both follow the finished sessions.
  const SessionRecord liveOld = session("live-old", std::nullopt, kReviewNow - hours(50));
  const SessionRecord liveNew = session("live-new", std::nullopt, kReviewNow - hours(1));
  Owners owners;
  std::vector<Finding> findings;
  // The input alternates running and finished sessions, so returning them as given would fail.
  // Each gets one item, since a session without rows would drop out of the result.
  for (const SessionRecord* record : {&liveOld, &older, &liveNew, &newer}) {
    owners.byID[record->sessionID] = *record;
    findings.push_back(Finding(recipe("ai.scratch"), {reviewItem(record->sessionID, 1)}));
  }
  const auto reviews = build({liveOld, older, liveNew, newer}, findings, owners);
  std::vector<std::string> order;
  for (const SessionReview& review : reviews) order.push_back(review.session.sessionID);
  EXPECT_EQ(order, (std::vector<std::string>{"newer", "older", "live-new", "live-old"}));
}

TEST(SessionReviewBuild, ASessionWithoutRowsGetsNoReviewAndARepeatedIdOneReview) {
  const SessionRecord done = finished();
  Owners owners;
  owners.byID["x"] = done;
  // The same record is listed twice around a session that owns nothing. The repeat must neither
  // add a second review nor double the row in the first.
  const auto reviews = build({done, finished("empty"), done},
                             {Finding(recipe("ai.scratch"), {reviewItem("x", 1)})}, owners);
  ASSERT_EQ(reviews.size(), 1u);
  EXPECT_EQ(reviews[0].session.sessionID, "done");
  EXPECT_EQ(reviews[0].rows.size(), 1u);
}

TEST(SessionReview, BytesToRemoveAndActionCount) {
  SessionReview review;
  const auto row = [](Decision decision, std::int64_t bytes) {
    ReviewRow made;
    made.decision = decision;
    made.bytes = bytes;
    return made;
  };
  review.rows = {row(Decision::remove, 5), row(Decision::keep, 7), row(Decision::quit, 3),
                 row(Decision::inProgress, 2)};
  // Only the removed row's 5 bytes count, since quitting a process frees memory and not disk. Both
  // remove and quit count as actions, giving 2; kept and in-progress rows add to neither figure.
  EXPECT_EQ(review.bytesToRemove(), 5);
  EXPECT_EQ(review.actionCount(), 2u);

  // The sum stops at INT64_MAX instead of passing it: adding 1 to that value in plain signed
  // arithmetic would be undefined behaviour.
  review.rows = {row(Decision::remove, INT64_MAX), row(Decision::remove, 1)};
  EXPECT_EQ(review.bytesToRemove(), INT64_MAX);
  EXPECT_EQ(SessionReview{}.bytesToRemove(), 0);
}

TEST(SessionReviewBuilderKind, MapsRecipesExactly) {
  // Matching is on the full id, so a capital letter or trailing space gives other. An unmapped or
  // empty id also gives other rather than an error.
  const std::pair<const char*, Kind> cases[] = {
      {"ai.worktrees", Kind::worktree},
      {"ai.testBrowsers", Kind::browser},
      {"ai.browserBuilds", Kind::browser},
      {"ai.scratch", Kind::scratch},
      {"ai.agentDownloads", Kind::scratch},
      {"ai.caches", Kind::scratch},
      {"ai.oldSessions", Kind::transcript},
      {"ai.orphanSessions", Kind::transcript},
      {"ai.checkpoints", Kind::transcript},
      {"AI.worktrees", Kind::other},
      {"ai.worktrees ", Kind::other},
      {"dev.node", Kind::other},
      {"", Kind::other},
  };
  for (const auto& [id, kind] : cases) EXPECT_EQ(SessionReviewBuilder::kind(id), kind) << id;
}

TEST(SessionReviewRow, RawValuesAreTheCaseNames) {
  // Each name is checked in both directions, so text written by toString can be parsed back to the
  // same value. Changing a name would break reading of text made with the old one.
  const std::pair<Kind, const char*> kinds[] = {
      {Kind::worktree, "worktree"},     {Kind::browser, "browser"}, {Kind::scratch, "scratch"},
      {Kind::transcript, "transcript"}, {Kind::process, "process"}, {Kind::other, "other"},
  };
  for (const auto& [kind, name] : kinds) {
    EXPECT_EQ(toString(kind), name);
    EXPECT_EQ(parseSessionReviewRowKind(name), kind);
  }
  const std::pair<Decision, const char*> decisions[] = {
      {Decision::remove, "remove"},
      {Decision::keep, "keep"},
      {Decision::quit, "quit"},
      {Decision::inProgress, "inProgress"},
  };
  for (const auto& [decision, name] : decisions) {
    EXPECT_EQ(toString(decision), name);
    EXPECT_EQ(parseSessionReviewRowDecision(name), decision);
  }
  // Parsing is case-sensitive and reports an unknown name as an empty result instead of falling
  // back to a default such as other.
  EXPECT_FALSE(parseSessionReviewRowKind("Worktree"));
  EXPECT_FALSE(parseSessionReviewRowDecision("in_progress"));
}

}  // namespace
}  // namespace quillbay
