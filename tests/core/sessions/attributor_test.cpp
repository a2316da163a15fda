/*
 * Checks how Attributor ties a path or a process to a session or project, comparing whole evidence
 * sentences rather than just the outcome. The builders at the top make SessionRecords around a
 * fixed clock, pathInput puts them into an Input, and attribute turns that into an Attribution
 * with a confidence, session, project and evidence. The item overload comes first because it
 * yields a project with its sentence, the same pair that an Input carries as project and
 * projectWhy. The later tests take the rules one by one, then how their lines combine, and finally
 * the helpers, the summary text and the value semantics. Most tests loop over a table whose
 * behaviour text labels a failing row.
 */
#include "core/sessions/attributor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "tests/support/recipe_fixtures.h"
#include "tests/support/temp_home.h"
#include "tests/support/transcript_fixtures.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using Attributor::Input;
using Attributor::ProjectAndWhy;
using test::itemAt;
using Confidence = Attribution::Confidence;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Lines = std::vector<std::string>;

// Session times and window edges are offsets from this instant, so the boundary cases don't depend
// on when the tests run. The default session lasts from 09:00 to 10:00 UTC, two hours before now.
const Date kNow = parseIso8601("2025-06-01T12:00:00Z").value();
const Date kStart = kNow - hours(3);
const Date kEnd = kNow - hours(2);

// These ids appear shortened in the expected sentences: this one as 0f3c2a1b, its first piece, and
// the Codex one as 2025, because the rollout- prefix is dropped before the first piece is taken.
constexpr const char* kClaudeID = "0f3c2a1b-77aa-4c1e-9f00-123456789abc";
constexpr const char* kCodexID = "rollout-2025-01-01T10-00-00-abc";
// The whole evidence when no rule has anything to say and no project is known. It is compared word
// for word, so a change of wording in the attributor has to be made here too.
constexpr const char* kNothing =
    "Nothing on this computer ties it to a project or session \u2014 it's judged on its own (age, "
    "size, what made it).";

// The working folder, worktree and repository differ on purpose: an expected project then shows
// which of the three was used. Passing nullopt for ended makes the session a running one.
SessionRecord session(std::string tool, std::string id, std::optional<Date> ended = kEnd) {
  SessionRecord record;
  record.tool = std::move(tool);
  record.sessionID = std::move(id);
  record.cwd = "/Users/me/app/sub";
  record.worktree = "/Users/me/app";
  record.repo = "/Users/me/app-main";
  record.started = kStart;
  record.ended = ended;
  return record;
}

SessionRecord claude(std::optional<Date> ended = kEnd) {
  return session("claude-code", kClaudeID, ended);
}

SessionRecord codex(std::optional<Date> ended = kEnd) {
  return session("codex", kCodexID, ended);
}

// Takes the record by value and returns it, so calls can be nested and the caller's record stays
// as it was. Processes are appended, while withResources replaces the whole list.
SessionRecord withProcess(SessionRecord record, std::int32_t pid, Date started) {
  record.processes.push_back({pid, started, "node agent.js"});
  return record;
}

SessionRecord withResources(SessionRecord record, std::vector<std::string> resources) {
  record.resources = std::move(resources);
  return record;
}

// Leaves process, project, projectWhy and modified unset, so only the path rules can answer; tests
// of the other rules set those fields afterwards. The default source isn't ai.worktrees, which
// keeps the working-folder rule out unless a test asks for it.
Input pathInput(std::string path, const std::vector<SessionRecord>& sessions,
                std::string source = "ai.scratch") {
  Input input;
  input.path = std::move(path);
  input.source = std::move(source);
  input.sessions = sessions;
  input.now = kNow;
  return input;
}

// --- The project sentence of a finding item ----------------------------------------------

TEST(AttributeItem, GivesTheIndexProjectWithTheSentenceOfHowItWasFound) {
  test::TempHome home;
  test::TranscriptFixtures agents(home.home());
  // This project is not reachable through the index below; the rollout has to exist as a file
  // because its sentence credits the session's first message.
  const fs::path rollout = agents.codexRollout("/Users/me/app", "r1", kStart);

  // Checkpoints need both maps: session abc123 leads to the encoded name -Users-me-app, and that
  // name leads to /Users/me/app. Transcript and scratch folders carry the encoded name in their
  // path and need just the first map.
  ProjectAttribution::Index index;
  index.cwdByEncoded["-Users-me-app"] = "/Users/me/app";
  index.encodedBySession["abc123"] = "-Users-me-app";

  struct Case {
    const char* behaviour;
    FindingItem item;
    std::string recipe;
    ProjectAndWhy expected;
  };
  // The encoded name can't be turned back by itself: -Users-me-my-app could stand for
  // /Users/me/my-app or /Users/me/my/app. As the index has no entry for it, the result keeps the
  // encoded name behind a "~" instead of guessing a path. The last two rows expect an empty pair,
  // with neither project nor sentence.
  const Case cases[] = {
      {"a worktree names its repository",
       itemAt("/Users/me/.codex/worktrees/x", "/Users/me/app"),
       "ai.worktrees",
       {"/Users/me/app", "A git worktree of app (its .git file points at that repository)."}},
      {"an unresolved transcript folder keeps its \"~\" form",
       itemAt("/Users/me/.claude/projects/-Users-me-my-app/s.jsonl"),
       "ai.oldSessions",
       {"~-Users-me-my-app",
        "Named after the project folder my-app; Quillbay couldn't read which folder that was."}},
      {"a transcript folder",
       itemAt("/Users/me/.claude/projects/-Users-me-app/s.jsonl"),
       "ai.oldSessions",
       {"/Users/me/app",
        "Claude Code's transcripts for this folder record app as the working folder."}},
      {"edit checkpoints",
       itemAt("/Users/me/.claude/file-history/abc123"),
       "ai.checkpoints",
       {"/Users/me/app", "Edit checkpoints of a Claude Code session that worked in app."}},
      {"a Codex rollout file",
       itemAt(rollout.string()),
       "ai.oldSessions",
       {"/Users/me/app", "The Codex session's first message names app as its folder."}},
      {"a scratch folder named after the project",
       itemAt("/tmp/claude-501/-Users-me-app/shell"),
       "ai.scratch",
       {"/Users/me/app",
        "Its folder is named after app (agents name scratch folders after the project)."}},
      {"no project, no sentence", itemAt("/tmp/other"), "ai.scratch", {}},
      {"an item without a location", itemAt(std::nullopt), "ai.scratch", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Attributor::attribute(c.item, c.recipe, index), c.expected) << c.behaviour;
}

// --- Attributing a path or a process -----------------------------------------------------

TEST(Attribute, StrayProcessStartedWithinTwoSecondsOfARecordedOne) {
  const Date recorded = kStart + seconds(10);
  struct Case {
    const char* behaviour;
    Date started;
    bool matches;
  };
  // The limit is strict and the same in both directions: 1.999 s still matches, exactly 2 s
  // doesn't.
  const Case cases[] = {
      {"1.5 s later", recorded + milliseconds(1500), true},
      {"1.5 s earlier", recorded - milliseconds(1500), true},
      {"1.999 s later", recorded + milliseconds(1999), true},
      {"2 s later", recorded + seconds(2), false},
      {"2 s earlier", recorded - seconds(2), false},
  };
  const std::vector<SessionRecord> sessions = {withProcess(claude(), 4242, recorded)};
  for (const Case& c : cases) {
    Input input;
    input.source = "strays";
    input.sessions = sessions;
    // No path is set, so the process is the only thing that can lead to the session.
    input.process = Attributor::ProcessStart{4242, c.started};
    input.now = kNow;
    const Attribution got = Attributor::attribute(input);
    if (c.matches) {
      EXPECT_EQ(got.confidence, Confidence::session) << c.behaviour;
      EXPECT_EQ(got.session, sessions[0]) << c.behaviour;
      EXPECT_EQ(got.project, "/Users/me/app-main") << c.behaviour;
      EXPECT_EQ(got.evidence, Lines{"Started under the Claude Code session 0f3c2a1b \u2014 "
                                    "Quillbay recorded process 4242 as part of it."})
          << c.behaviour;
    } else {
      EXPECT_EQ(got.confidence, Confidence::none) << c.behaviour;
      EXPECT_EQ(got.evidence, Lines{kNothing}) << c.behaviour;
    }
  }
  // Another pid with the same start is no match.
  Input other;
  other.source = "strays";
  other.sessions = sessions;
  other.process = Attributor::ProcessStart{4243, recorded};
  EXPECT_FALSE(Attributor::attribute(other).session);
}

// The process rule finds the session in each row, so the rows differ only in where the project
// comes from.
TEST(Attribute, FoundSessionGivesItsRepoElseWorktreeElseWorkingFolderAsProject) {
  SessionRecord full = withProcess(claude(), 7, kStart);
  // Each copy drops one more field than the one before: noRepo falls back to the worktree, and
  // cwdOnly, which has lost both, to the working folder.
  SessionRecord noRepo = full;
  noRepo.repo.reset();
  SessionRecord cwdOnly = noRepo;
  cwdOnly.worktree.reset();
  struct Case {
    SessionRecord record;
    std::optional<std::string> given;
    std::string expected;
  };
  // The last row has a repository and a given project at once: the given one wins.
  const Case cases[] = {
      {full, std::nullopt, "/Users/me/app-main"},
      {noRepo, std::nullopt, "/Users/me/app"},
      {cwdOnly, std::nullopt, "/Users/me/app/sub"},
      {full, "/Users/me/given", "/Users/me/given"},
  };
  for (const Case& c : cases) {
    const std::vector<SessionRecord> sessions = {c.record};
    Input input;
    input.source = "strays";
    input.sessions = sessions;
    input.process = Attributor::ProcessStart{7, kStart};
    input.project = c.given;
    EXPECT_EQ(Attributor::attribute(input).project, c.expected);
  }
}

// A session holds a path if its resource is the path itself, a folder above it or something below
// it. The /private and plain forms of /tmp and /var count as the same place.
TEST(Attribute, RecordedResourceTiesThePathToOneSession) {
  struct Case {
    const char* behaviour;
    std::string path;
    std::string resource;
    bool running;
    std::optional<std::string> line;  // nothing: no session
  };
  const std::string started =
      "The Claude Code session 0f3c2a1b had this folder open (recorded when it started).";
  const std::string ended =
      "The Claude Code session 0f3c2a1b had this folder open (recorded when it ended).";
  // For the first row, /private/tmp/claude-501/x/y counts as /tmp/claude-501/x/y, which lies below
  // /tmp/claude-501. The comparison goes by whole path components, so claude-5010 is not inside
  // claude-501. The bare /private/tmp row guards against handling the prefix only when a slash
  // follows. An empty resource must be skipped, because as a text prefix it would match every
  // path.
  const Case cases[] = {
      {"a path below the resource, /private form, running", "/private/tmp/claude-501/x/y",
       "/tmp/claude-501", true, started},
      {"the same for an ended session", "/private/tmp/claude-501/x/y", "/tmp/claude-501", false,
       ended},
      {"the resource itself", "/tmp/claude-501", "/tmp/claude-501", false, ended},
      {"a resource below the path", "/var/folders/ab/T", "/private/var/folders/ab/T/pw-1", false,
       ended},
      {"a resource in the /private/tmp form without a slash", "/tmp", "/private/tmp", false, ended},
      {"a sibling that shares a text prefix", "/tmp/claude-5010/x", "/tmp/claude-501", false,
       std::nullopt},
      {"an empty recorded resource holds nothing", "/tmp/x", "", false, std::nullopt},
  };
  for (const Case& c : cases) {
    // Whether the session has an end decides between "when it started" and "when it ended" in the
    // sentence. The explicit optional is needed because nullopt and a Date have no common type for
    // the conditional.
    const std::vector<SessionRecord> sessions = {
        withResources(claude(c.running ? std::nullopt : std::optional<Date>(kEnd)), {c.resource})};
    const Attribution got = Attributor::attribute(pathInput(c.path, sessions));
    if (c.line) {
      EXPECT_EQ(got.confidence, Confidence::session) << c.behaviour;
      EXPECT_EQ(got.evidence, Lines{*c.line}) << c.behaviour;
    } else {
      EXPECT_FALSE(got.session) << c.behaviour;
    }
  }
}

// An ambiguous rule adds its line and names no session, and the search goes on to the next rule.
TEST(Attribute, TwoSessionsHoldingThePathAreNoAnswerButLaterRulesStillRun) {
  const std::string path = "/tmp/claude-501/abc123";
  // The first session's resource is above the path and the second's is below it, so both hold it.
  // The third has no resources and can match only by its id, the last component of the path. The
  // evidence keeps the order in which the rules ran.
  const std::vector<SessionRecord> sessions = {
      withResources(claude(), {"/tmp/claude-501"}),
      withResources(codex(), {"/private/tmp/claude-501/abc123/log"}),
      session("claude-code", "abc123"),
  };
  const Attribution got = Attributor::attribute(pathInput(path, sessions));
  EXPECT_EQ(got.session, sessions[2]);
  EXPECT_EQ(got.evidence,
            (Lines{"2 recorded sessions had this folder open, so it isn't one session's alone.",
                   "Named after the Claude Code session abc123 that wrote it."}));
}

// The id has to be a whole path component, or the file name without its extension; sharing leading
// characters isn't enough.
TEST(Attribute, PathNamedAfterASession) {
  struct Case {
    const char* behaviour;
    std::string path;
    std::string sessionID;
    bool matches;
  };
  // The short id abc must not claim the checkpoints of abc123, and abc123 must not claim
  // abc123x.jsonl. A record with an empty id matches nothing, or it would answer for unrelated
  // paths.
  const Case cases[] = {
      {"a transcript", "/Users/me/.claude/projects/-Users-me-app/abc123.jsonl", "abc123", true},
      {"a checkpoint folder", "/Users/me/.claude/file-history/abc123/", "abc123", true},
      {"a file in a checkpoint folder", "/Users/me/.claude/file-history/abc123/f.txt", "abc123",
       true},
      {"a folder named after it", "/tmp/abc123", "abc123", true},
      {"checkpoints of a longer id", "/Users/me/.claude/file-history/abc123/f", "abc", false},
      {"a name that only begins with the id", "/tmp/abc123x.jsonl", "abc123", false},
      {"an empty id names nothing", "/Users/me/.claude/file-history/x", "", false},
  };
  for (const Case& c : cases) {
    const std::vector<SessionRecord> sessions = {session("claude-code", c.sessionID)};
    const Attribution got = Attributor::attribute(pathInput(c.path, sessions));
    if (c.matches) {
      // The raw id can be used in the expected sentence because abc123 is short enough for shortID
      // to leave unchanged.
      EXPECT_EQ(got.evidence,
                Lines{"Named after the Claude Code session " + c.sessionID + " that wrote it."})
          << c.behaviour;
    } else {
      EXPECT_FALSE(got.session) << c.behaviour;
    }
  }
}

TEST(Attribute, WorkingFolderGivesTheSessionOnlyForAWorktreeItem) {
  SessionRecord worker = codex();
  // Recorded in the /private form while the item uses /tmp, so this rule also has to treat the two
  // as one folder.
  worker.worktree = "/private/tmp/wt/feature";
  const std::vector<SessionRecord> sessions = {worker};

  const Attribution asWorktree =
      Attributor::attribute(pathInput("/tmp/wt/feature", sessions, "ai.worktrees"));
  EXPECT_EQ(asWorktree.confidence, Confidence::session);
  EXPECT_EQ(asWorktree.evidence, Lines{"The Codex session 2025 worked in this worktree."});

  // Same path and same sessions as above; only the source differs, and that alone switches the
  // rule off.
  const Attribution asScratch =
      Attributor::attribute(pathInput("/tmp/wt/feature", sessions, "ai.scratch"));
  EXPECT_FALSE(asScratch.session);
  EXPECT_EQ(asScratch.evidence, Lines{kNothing});

  // Two sessions in one folder (by cwd or worktree) tie it to neither.
  SessionRecord other = claude();
  // This session still has /Users/me/app as its worktree and matches by its working folder, while
  // worker matches by its worktree. Both kinds count towards the same total of 2.
  other.cwd = "/tmp/wt/feature";
  const std::vector<SessionRecord> two = {worker, other};
  const Attribution shared =
      Attributor::attribute(pathInput("/tmp/wt/feature", two, "ai.worktrees"));
  EXPECT_FALSE(shared.session);
  EXPECT_EQ(shared.evidence, Lines{"2 sessions worked in this folder."});
}

// The evidence explains the session first and the project second. The given /Users/me/app is also
// kept over the session's own repository, /Users/me/app-main.
TEST(Attribute, ProjectSentenceFollowsTheRuleLines) {
  const std::vector<SessionRecord> sessions = {session("claude-code", "abc123")};
  Input input = pathInput("/tmp/abc123", sessions);
  input.project = "/Users/me/app";
  input.projectWhy = "Its folder is named after app.";
  const Attribution got = Attributor::attribute(input);
  EXPECT_EQ(got.project, "/Users/me/app");
  EXPECT_EQ(got.evidence, (Lines{"Named after the Claude Code session abc123 that wrote it.",
                                 "Its folder is named after app."}));
}

// The fallback sentence needs both things to be absent: a line of evidence and a project. With a
// sentence but no project, that sentence stands alone; with a project but no sentence, the
// evidence stays empty.
TEST(Attribute, NothingKnownGivesConfidenceNoneWithOneSentence) {
  Input bare;
  bare.source = "strays";
  const Attribution nothing = Attributor::attribute(bare);
  EXPECT_EQ(nothing.confidence, Confidence::none);
  EXPECT_FALSE(nothing.project);
  EXPECT_EQ(nothing.evidence, Lines{kNothing});

  // A dropped "~" project: its sentence stands alone.
  Input dropped;
  dropped.source = "ai.oldSessions";
  dropped.path = "/Users/me/.claude/projects/-Users-me-app/s.jsonl";
  dropped.projectWhy =
      "Named after the project folder me-app; Quillbay couldn't read which "
      "folder that was.";
  const Attribution why = Attributor::attribute(dropped);
  EXPECT_EQ(why.confidence, Confidence::none);
  EXPECT_EQ(why.evidence, Lines{*dropped.projectWhy});

  // A project given without a sentence: confidence project and no evidence at all.
  Input project;
  project.source = "ai.scratch";
  project.project = "/Users/me/app";
  const Attribution known = Attributor::attribute(project);
  EXPECT_EQ(known.confidence, Confidence::project);
  EXPECT_TRUE(known.evidence.empty());
}

// The window runs from 300 s before the start to 300 s after the end, both edges included. For the
// 09:00 to 10:00 session, 08:55:00 and 10:05:00 count, while 08:54:59 and 10:05:01 don't. A
// running session uses now as its end, so its window closes at 12:05:00.
TEST(Attribute, TimingAddsALineButNeverTheSession) {
  const std::string one =
      "Last changed while a Claude Code session was active in app \u2014 timing alone doesn't "
      "prove it was that session's.";
  struct Case {
    const char* behaviour;
    std::vector<SessionRecord> sessions;
    std::optional<std::string> project;
    Date modified;
    Lines evidence;
  };
  SessionRecord inApp = claude();
  inApp.cwd = "/Users/me/app";
  SessionRecord running = inApp;
  running.ended.reset();
  // The worktree and repository have to be cleared as well: the inherited worktree is
  // /Users/me/app, which would still tie this session to the project.
  SessionRecord elsewhere = inApp;
  elsewhere.cwd = "/Users/me/other";
  elsewhere.worktree.reset();
  elsewhere.repo.reset();
  const Case cases[] = {
      {"299 s before the start", {inApp}, "/Users/me/app", kStart - seconds(299), {one}},
      {"300 s before the start", {inApp}, "/Users/me/app", kStart - seconds(300), {one}},
      {"301 s before the start", {inApp}, "/Users/me/app", kStart - seconds(301), {}},
      {"300 s after the end", {inApp}, "/Users/me/app", kEnd + seconds(300), {one}},
      {"301 s after the end", {inApp}, "/Users/me/app", kEnd + seconds(301), {}},
      {"a running session reaches 300 s past now",
       {running},
       "/Users/me/app",
       kNow + seconds(300),
       {one}},
      {"but not 301 s", {running}, "/Users/me/app", kNow + seconds(301), {}},
      {"another project's session", {elsewhere}, "/Users/me/app", kStart, {}},
      {"no project: any session, no folder named",
       {elsewhere},
       std::nullopt,
       kStart,
       {"Last changed while a Claude Code session was active \u2014 timing alone doesn't prove "
        "it was that session's."}},
      {"two sessions",
       {inApp, running},
       "/Users/me/app",
       kStart,
       {"Last changed while 2 sessions were active \u2014 Quillbay can't tell which one it "
        "belongs to."}},
  };
  for (const Case& c : cases) {
    // This path isn't named after a session and the records hold no resources, so timing is the
    // only rule left that can add a line.
    Input input = pathInput("/tmp/unrelated", c.sessions);
    input.project = c.project;
    input.modified = c.modified;
    const Attribution got = Attributor::attribute(input);
    EXPECT_FALSE(got.session) << c.behaviour;
    if (c.evidence.empty() && !c.project) {
      EXPECT_EQ(got.evidence, Lines{kNothing}) << c.behaviour;
    } else {
      EXPECT_EQ(got.evidence, c.evidence) << c.behaviour;
    }
    // Confidence depends on the given project alone here; a timing line doesn't raise it.
    EXPECT_EQ(got.confidence, c.project ? Confidence::project : Confidence::none) << c.behaviour;
  }
}

TEST(Attribute, TimingIsNotAddedOnceASessionIsFound) {
  const std::vector<SessionRecord> sessions = {session("claude-code", "abc123")};
  Input input = pathInput("/tmp/abc123", sessions);
  // Inside the session's window, so a timing line would appear if the name hadn't already settled
  // the session.
  input.modified = kStart;
  EXPECT_EQ(Attributor::attribute(input).evidence,
            Lines{"Named after the Claude Code session abc123 that wrote it."});
}

// Both records hold the same pid and start, so only their order in the vector separates them. This
// differs from the resource and worktree rules, where two matching sessions give no answer.
TEST(Attribute, FirstSessionInTheCallersOrderWins) {
  const std::vector<SessionRecord> sessions = {withProcess(codex(), 9, kStart),
                                               withProcess(claude(), 9, kStart)};
  Input input;
  input.source = "strays";
  input.sessions = sessions;
  input.process = Attributor::ProcessStart{9, kStart};
  EXPECT_EQ(Attributor::attribute(input).session, sessions[0]);
}

// The window and the start-time comparison both do arithmetic on dates, which would overflow at
// the ends of the range.
TEST(Attribute, ExtremeDatesSaturateInsteadOfWrapping) {
  SessionRecord early = claude();
  early.started = Date::min();
  early.ended = Date::max();
  // The recorded start and the process start below are as far apart as dates can be. With wrapping
  // arithmetic, max minus min comes out as -1 tick, which would look like a match within two
  // seconds.
  const std::vector<SessionRecord> sessions = {withProcess(early, 5, Date::min())};
  Input input = pathInput("/tmp/x", sessions);
  // Equals the session's start, where going back another 300 s has to stop at the minimum. The
  // check at the end covers the other side, 300 s past the maximum.
  input.modified = Date::min();
  input.process = Attributor::ProcessStart{5, Date::max()};
  const Attribution got = Attributor::attribute(input);
  EXPECT_FALSE(got.session);
  EXPECT_EQ(got.evidence.size(), 1u);
  EXPECT_TRUE(Attributor::wasActive(early, std::nullopt, Date::max(), kNow));
}

// --- Helpers -----------------------------------------------------------------------------

TEST(ShortID, KeepsTheFirstPieceOrCutsLongIDs) {
  struct Case {
    const char* id;
    const char* expected;
  };
  const Case cases[] = {
      {"0f3c2a1b-77aa-4c1e-9f00-123456789abc", "0f3c2a1b"},
      {"rollout-2025-01-01T10-00-00-abc", "2025"},
      {"abc123", "abc123"},
      {"abcdefghijklmnop", "abcdefgh\u2026"},
      {"ab-cdefghijklmn", "ab-cdefg\u2026"},
      {"abcd_efgh", "abcd"},
      {"abcdefghij-k", "abcdefghij"},
      {"abcdefghijk-l", "abcdefgh\u2026"},
      {"abcdefghij", "abcdefghij"},
      {"abcdefghijk", "abcdefgh\u2026"},
      {"rollout-", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Attributor::shortID(c.id), c.expected) << c.id;
}

// Plain text equality, without the path handling of the other rules: a trailing slash or a
// /private prefix is enough to fail. The moment is always kStart, inside the window, so only the
// project decides. Without a project, that condition is dropped.
TEST(WasActive, ProjectMustBeTheSessionsRepoWorktreeOrWorkingFolderExactly) {
  const SessionRecord record = claude();
  EXPECT_TRUE(Attributor::wasActive(record, "/Users/me/app-main", kStart, kNow));
  EXPECT_TRUE(Attributor::wasActive(record, "/Users/me/app", kStart, kNow));
  EXPECT_TRUE(Attributor::wasActive(record, "/Users/me/app/sub", kStart, kNow));
  EXPECT_FALSE(Attributor::wasActive(record, "/Users/me/app/", kStart, kNow));
  EXPECT_FALSE(Attributor::wasActive(record, "/private/Users/me/app", kStart, kNow));
  EXPECT_TRUE(Attributor::wasActive(record, std::nullopt, kStart, kNow));
}

TEST(AttributionSummary, NamesTheSessionAndWhenItEnded) {
  // Keeps the machine's own time zone from influencing the relative times in the summaries.
  test::ScopedEnv zone("TZ", "UTC");
  Attribution ended;
  ended.confidence = Confidence::session;
  ended.session = codex(kNow - hours(2));
  EXPECT_EQ(ended.summary(kNow), "Codex session \u00b7 ended 2 hours ago");

  Attribution weekAgo = ended;
  // 24 * 7 hours is exactly seven days, the point at which the text reads "1 week ago". Only the
  // copy changes; ended keeps its two hours.
  weekAgo.session->ended = kNow - hours(24 * 7);
  EXPECT_EQ(weekAgo.summary(kNow), "Codex session \u00b7 ended 1 week ago");

  Attribution running;
  running.confidence = Confidence::session;
  running.session = claude(std::nullopt);
  // A session without an end reads as running, whatever now is.
  EXPECT_EQ(running.summary(kNow), "Claude Code session \u00b7 still running");

  Attribution project;
  project.confidence = Confidence::project;
  project.project = "/Users/me/app";
  EXPECT_EQ(project.summary(kNow), "Project known \u00b7 session unknown");
  EXPECT_EQ(Attribution{}.summary(kNow), "Not tied to one project");
}

// The names round-trip through the parser, which is case-sensitive and refuses an empty string.
// The order none, project, session lets callers compare confidences by strength.
TEST(AttributionConfidence, NamesOrderAndHashing) {
  EXPECT_EQ(toString(Confidence::none), "none");
  EXPECT_EQ(toString(Confidence::project), "project");
  EXPECT_EQ(toString(Confidence::session), "session");
  for (auto value : {Confidence::none, Confidence::project, Confidence::session})
    EXPECT_EQ(parseAttributionConfidence(toString(value)), value);
  EXPECT_FALSE(parseAttributionConfidence("Session"));
  EXPECT_FALSE(parseAttributionConfidence(""));
  EXPECT_LT(Confidence::none, Confidence::project);
  EXPECT_LT(Confidence::project, Confidence::session);

  Attribution a;
  a.project = "/Users/me/app";
  a.confidence = Confidence::project;
  a.evidence = {"x"};
  Attribution b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<Attribution>{}(a), std::hash<Attribution>{}(b));
  // Evidence takes part in equality, so attributions that differ only in their sentences are
  // distinct. Their hashes aren't compared, since unequal values may share one; only equal values
  // must agree.
  b.evidence = {"y"};
  EXPECT_NE(a, b);
  // The second a is a duplicate and is dropped, leaving a and b.
  std::unordered_set<Attribution> set = {a, b, a};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace quillbay
