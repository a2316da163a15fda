/*
 * Checks how sessions are inferred from the transcripts that Claude Code and Codex leave in a home
 * folder, and how these are merged with recorded sessions. The fixture gives a test a temporary
 * home; the test writes transcripts through agents_, dates them against the fixed now_ and
 * compares what claude() or codex() return. A file has to be dated after its last write, because
 * writing sets the modification time anew. The merge test needs no files and builds its records in
 * memory.
 */
#include "core/sessions/session_inference.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/platform/file_times.h"
#include "tests/support/file_dates.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_home.h"
#include "tests/support/transcript_fixtures.h"

namespace quillbay {
// Named, not anonymous: the folder's tests compile together in batches.
namespace session_inference_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// More than the files written by the tests that rely on it, so files are cut off only where a test
// passes its own limit.
constexpr std::size_t kLimit = 60;

Date at(std::int64_t seconds) {
  return Date{} + std::chrono::seconds(seconds);
}

// The id joins tool and session ID, as in "claude-code:top", so one comparison checks tool, name
// and order together.
std::vector<std::string> idsOf(const std::vector<SessionRecord>& sessions) {
  std::vector<std::string> ids;
  for (const SessionRecord& session : sessions) ids.push_back(session.id());
  return ids;
}

class SessionInferenceTest : public ::testing::Test {
 protected:
  std::vector<SessionRecord> claude(std::size_t limit = kLimit) const {
    return SessionInference::claudeSessions(home_.home().string(), now_, limit);
  }
  std::vector<SessionRecord> codex(std::size_t limit = kLimit) const {
    return SessionInference::codexSessions(home_.home().string(), now_, limit);
  }
  // Dates the file `seconds` before now_.
  void age(const fs::path& file, std::int64_t seconds) const {
    // ASSERT_TRUE leaves this helper and not the calling test, which is marked as failed but runs
    // on with a wrongly dated file.
    ASSERT_TRUE(test::setModificationDate(file, now_ - std::chrono::seconds(seconds))) << file;
  }

  test::TempHome home_;
  // Built from home_, so it has to stay declared after it: members are initialised in the order of
  // their declaration.
  test::TranscriptFixtures agents_{home_.home()};
  // Whole seconds, so that a date set on a file and read back can be compared exactly. Files a
  // test does not date are written after this moment and so count as the newest.
  Date now_ = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
};

// --- Claude Code ----------------------------------------------------------------------------

TEST_F(SessionInferenceTest, ATranscriptBecomesAnInferredSession) {
  const fs::path file = agents_.claudeTranscript("/home/me/app", "5f0c2d1e");
  age(file, 7200);
  const Date modified = now_ - 7200s;

  SessionRecord expected;
  expected.tool = "claude-code";
  expected.sessionID = "5f0c2d1e";
  expected.cwd = "/home/me/app";
  // The birth time where the file system keeps one, else the modification time.
  expected.started = platform::creationDate(file).value_or(modified);
  // 7200 seconds is past the 1800 after which a session counts as ended, and the end is the last
  // change, not the time of asking.
  expected.ended = modified;
  expected.source = SessionRecord::Source::inferred;
  EXPECT_EQ(claude(), std::vector<SessionRecord>{expected});
}

TEST_F(SessionInferenceTest, NoAgentFoldersOrALimitOfZeroGiveNoSessions) {
  EXPECT_TRUE(claude().empty());
  EXPECT_TRUE(codex().empty());
  agents_.claudeTranscript("/home/me/app", "a");
  agents_.codexRollout("/home/me/app", "b", now_);
  // Both agents have a transcript by now, so these empty results come from the limit alone; the
  // same files give one session each below.
  EXPECT_TRUE(claude(0).empty());
  EXPECT_TRUE(codex(0).empty());
  EXPECT_EQ(claude().size(), 1u);
  EXPECT_EQ(codex().size(), 1u);
}

TEST_F(SessionInferenceTest, OnlyTheNewestTranscriptsAreReadAndHeadlessOnesKeepTheirPlace) {
  // 100 transcripts over four project folders, transcript i modified i minutes ago; five of
  // the 60 newest record no working folder.
  const std::set<int> headless = {0, 17, 30, 44, 59};
  std::vector<std::string> expected;
  for (int i = 0; i < 100; ++i) {
    const std::string id = "s" + std::to_string(i);
    // Neighbours in age lie in different folders (s0 in p0, s1 in p1, s4 in p0 again), so the
    // newest 60 can only be found by sorting all folders together.
    const std::string folder = "-home-me-p" + std::to_string(i % 4);
    const fs::path file = agents_.claudeFile(
        folder, id + ".jsonl",
        headless.contains(i) ? test::claudeSummaryLine() : test::claudeUserLine("/home/me/p", id));
    age(file, 60 * i);
    // Files 0 to 59 fill the limit of 60. The five headless ones among them yield nothing, which
    // leaves 55, and files 60 to 64 do not move up. The loop runs from new to old, the order
    // expected of the result.
    if (i < 60 && !headless.contains(i)) expected.push_back("claude-code:" + id);
  }
  const std::vector<SessionRecord> sessions = claude(60);
  EXPECT_EQ(sessions.size(), 55u);
  EXPECT_EQ(idsOf(sessions), expected);
}

TEST_F(SessionInferenceTest, ASessionEndsOnlyMoreThan1800SecondsAfterItsLastChange) {
  struct Case {
    std::string id;
    std::int64_t age;  // seconds before now; negative: in the future
    bool ended;
  };
  // The bound is strict: at 1800 seconds a session still runs, at 1801 it has ended. A date in the
  // future counts as running.
  const Case cases[] = {
      {"now", 0, false},       {"edge", 1800, false},      {"past-edge", 1801, true},
      {"future", -600, false}, {"old", 86400 * 400, true},
  };
  for (const Case& c : cases) age(agents_.claudeTranscript("/home/me/app", c.id), c.age);
  const std::vector<SessionRecord> sessions = claude();
  ASSERT_EQ(sessions.size(), std::size(cases));
  for (const Case& c : cases) {
    const auto found = std::find_if(sessions.begin(), sessions.end(),
                                    [&](const SessionRecord& s) { return s.sessionID == c.id; });
    ASSERT_NE(found, sessions.end()) << c.id;
    EXPECT_EQ(found->ended.has_value(), c.ended) << c.id;
    EXPECT_EQ(found->isRunning(), !c.ended) << c.id;
    if (c.ended) {
      EXPECT_EQ(*found->ended, now_ - std::chrono::seconds(c.age)) << c.id;
    }
  }
}

TEST_F(SessionInferenceTest, OnlyJsonlFilesDirectlyInsideProjectFoldersAreCandidates) {
  agents_.claudeTranscript("/home/me/app", "top");
  // Hidden files and folders count, but the extension has to be lower-case. A transcript lies
  // exactly one folder deep: agents/sub.jsonl is a level too low, loose.jsonl a level too high.
  agents_.claudeFile("-home-me-app", ".hidden.jsonl", test::claudeUserLine("/home/me/app", "h"));
  agents_.claudeFile(".hidden-folder", "in-hidden.jsonl", test::claudeUserLine("/home/me/h", "i"));
  agents_.claudeFile("-home-me-app", "CAPS.JSONL", test::claudeUserLine("/home/me/app", "C"));
  agents_.claudeFile("-home-me-app", "notes.txt", test::claudeUserLine("/home/me/app", "n"));
  agents_.claudeFile("-home-me-app", "agents/sub.jsonl", test::claudeUserLine("/home/me/a", "s"));
  agents_.claudeFile("", "loose.jsonl", test::claudeUserLine("/home/me/loose", "l"));
  // The files are undated and written almost at once, so their order by age is not dependable.
  std::vector<std::string> ids = idsOf(claude());
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"claude-code:.hidden", "claude-code:in-hidden",
                                           "claude-code:top"}));
}

TEST_F(SessionInferenceTest, TheWorkingFolderComesFromTheFirst65536BytesAsWritten) {
  constexpr std::size_t kHead = 65536;
  const std::string key = R"("cwd":"/edge")";
  struct Case {
    std::string id;
    std::string text;
    std::optional<std::string> cwd;
  };
  // The key is found as plain text, even after filler that is no JSON, and without a space after
  // the colon. Of the escapes only \/ is undone. The key takes 13 bytes: after 65,523 of filler
  // its closing quote is byte 65,536 and still read, while one more byte of filler pushes the
  // quote out and the folder is lost.
  const Case cases[] = {
      {"escaped", R"({"type":"user","cwd":"\/home\/me\/esc"})", "/home/me/esc"},
      {"first", test::claudeUserLine("/first", "x") + test::claudeUserLine("/second", "x"),
       "/first"},
      {"other-escapes", R"({"cwd":"/a\u00e9\tb"})", R"(/a\u00e9\tb)"},
      {"inside", std::string(kHead - key.size(), 'x') + key, "/edge"},
      {"beyond", std::string(kHead - key.size() + 1, 'x') + key, std::nullopt},
      {"summary-only", test::claudeSummaryLine() + test::claudeSummaryLine("again"), std::nullopt},
      // Claude Code's transcripts are read for the JSON key alone.
      {"tag", "<cwd>/tagged</cwd>\n", std::nullopt},
      {"spaced", R"({"cwd": "/spaced"})", std::nullopt},
  };
  for (const Case& c : cases) agents_.claudeFile("-home-me-x", c.id + ".jsonl", c.text);
  const std::vector<SessionRecord> sessions = claude();
  for (const Case& c : cases) {
    const auto found = std::find_if(sessions.begin(), sessions.end(),
                                    [&](const SessionRecord& s) { return s.sessionID == c.id; });
    // A transcript without a working folder gives no session at all, so a missing record is what
    // nullopt stands for; a record with an empty folder would fail here.
    EXPECT_EQ(found == sessions.end() ? std::nullopt : std::optional(found->cwd), c.cwd) << c.id;
  }
}

TEST_F(SessionInferenceTest, AFifoNamedLikeATranscriptIsSkippedWithoutWaiting) {
  const fs::path folder = agents_.claudeProjects() / "-home-me-fifo";
  fs::create_directories(folder);
  // Opening a FIFO for reading blocks until a writer comes, and none does, so a reader that opened
  // it plainly would hang the test.
  ASSERT_EQ(::mkfifo((folder / "pipe.jsonl").c_str(), 0600), 0);
  // An hour back, so that the FIFO made just now is the newer one; the limit of 1 below relies on
  // it.
  age(agents_.claudeTranscript("/home/me/app", "real"), 3600);
  fs::create_directories(agents_.codexSessions() / "2025/06/01");
  ASSERT_EQ(::mkfifo((agents_.codexSessions() / "2025/06/01/rollout-pipe.jsonl").c_str(), 0600), 0);
  const fs::path rollout = agents_.codexRollout("/home/me/app", "real", now_);
  age(rollout, 3600);

  EXPECT_EQ(idsOf(claude()), std::vector<std::string>{"claude-code:real"});
  EXPECT_EQ(idsOf(codex()), std::vector<std::string>{"codex:" + rollout.stem().string()});
  // The newer FIFO took the only place.
  EXPECT_TRUE(claude(1).empty());
  EXPECT_TRUE(codex(1).empty());
}

TEST_F(SessionInferenceTest, AFileWhoseDatesCannotBeReadSortsAfterEveryDatedFile) {
  // Ten years old, so the undated file cannot come second merely by being older.
  age(agents_.claudeTranscript("/home/me/dated", "dated"), 86400 * 3650);
  const fs::path shut = agents_.claudeProjects() / "-home-me-shut";
  agents_.claudeTranscript("/home/me/shut", "undated");
  // Listed but not searchable: the names show, their dates and contents do not.
  ASSERT_EQ(::chmod(shut.c_str(), 0444), 0);
  const fs::path home = home_.home();
  const Date now = now_;
  // Permission bits do not hold root back, so the calls are made unprivileged; otherwise the shut
  // folder could be read in a test run as root.
  const int code = test::runUnprivileged(home_.root(), [&]() -> int {
    const auto first = SessionInference::claudeSessions(home.string(), now, 1);
    CHILD_CHECK(first.size() == 1 && first[0].sessionID == "dated");
    // The undated file takes the second place, but its contents cannot be read, so one session
    // remains.
    CHILD_CHECK(SessionInference::claudeSessions(home.string(), now, 2).size() == 1);
    return 0;
  });
  EXPECT_EQ(code, 0);
}

// --- Codex --------------------------------------------------------------------------------

TEST_F(SessionInferenceTest, RolloutFilesAnywhereBelowTheSessionsFolderBecomeSessions) {
  const Date when = dateFromSecondsSince1970(1748770200);  // 2025-06-01T09:30:00Z
  const fs::path dated = agents_.codexRollout("/home/me/api", "0197-aa", when);
  const fs::path flat = agents_.codexFlatRollout("/home/me/old", "0196-bb", when);
  const fs::path deep =
      agents_.codexFile("a/b/c/d/e/f/rollout-deep.jsonl",
                        R"({"type":"session_meta","payload":{"cwd":"\/home\/me\/deep"}})");
  const fs::path hidden = agents_.codexFile(".archive/rollout-hidden.jsonl",
                                            test::codexSessionMetaLine("/home/me/hidden", "h"));
  age(dated, 3600);
  age(flat, 7200);
  age(deep, 10800);
  age(hidden, 14400);
  // Not candidates: another name, however deep; a capital extension.
  age(agents_.codexFile("a/b/c/d/e/f/session-x.jsonl", test::codexSessionMetaLine("/x", "x")), 1);
  // The rejected files are dated one second back, so any of them that slipped through would head
  // the list.
  age(agents_.codexFile("rollout-caps.JSONL", test::codexSessionMetaLine("/y", "y")), 1);
  // Read heads stop at 16,384 bytes, and a head without a working folder is dropped.
  const std::string key = R"("cwd":"/late")";
  // 16,372 spaces and the 13 bytes of the key make 16,385, which leaves just the closing quote
  // outside the head.
  age(agents_.codexFile("rollout-late.jsonl", std::string(16384 - key.size() + 1, ' ') + key), 1);

  const std::vector<SessionRecord> sessions = codex();
  ASSERT_EQ(sessions.size(), 4u);
  // The session ID is the whole file name without its extension, time stamp included.
  const std::string stamp = "rollout-2025-06-01T09-30-00-";
  EXPECT_EQ(idsOf(sessions),
            (std::vector<std::string>{"codex:" + stamp + "0197-aa", "codex:" + stamp + "0196-bb",
                                      "codex:rollout-deep", "codex:rollout-hidden"}));
  const std::vector<std::string> cwds = {"/home/me/api", "/home/me/old", "/home/me/deep",
                                         "/home/me/hidden"};
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    EXPECT_EQ(sessions[i].tool, "codex");
    EXPECT_EQ(sessions[i].cwd, cwds[i]);
    EXPECT_EQ(sessions[i].source, SessionRecord::Source::inferred);
    EXPECT_TRUE(sessions[i].ended.has_value());
  }
  EXPECT_EQ(sessions[0].ended, now_ - 3600s);
}

TEST_F(SessionInferenceTest, TheCodexWalkNeverFollowsSymbolicLinks) {
  const fs::path outside = home_.file("elsewhere/2025/rollout-linked.jsonl",
                                      test::codexSessionMetaLine("/home/me/linked", "l"));
  const fs::path own = agents_.codexRollout("/home/me/api", "own", now_);
  age(own, 100);
  fs::create_symlink(home_.path("elsewhere"), agents_.codexSessions() / "linked-folder");
  // A link back up would loop forever if it were followed.
  fs::create_symlink(agents_.codexSessions(), own.parent_path() / "loop");
  EXPECT_EQ(idsOf(codex()), std::vector<std::string>{"codex:" + own.stem().string()});
  // The linked rollout exists and has a fitting name and content, so it is the link that keeps it
  // out of the result.
  EXPECT_TRUE(fs::exists(outside));
}

TEST_F(SessionInferenceTest, ASessionsFolderReachedThroughALinkIsWalked) {
  const fs::path real = home_.folder("data/codex-sessions");
  fs::create_directories(home_.path(".codex"));
  // Here the start of the walk is itself a link, which is followed, unlike the links met below it.
  fs::create_symlink(real, agents_.codexSessions());
  age(agents_.codexFile("2025/06/01/rollout-a.jsonl", test::codexSessionMetaLine("/p", "a")), 10);
  EXPECT_EQ(idsOf(codex()), std::vector<std::string>{"codex:rollout-a"});
}

TEST_F(SessionInferenceTest, CodexKeepsTheNewestFilesAcrossFoldersInModificationOrder) {
  for (int i = 0; i < 10; ++i) {
    // The day folders do not follow the age: rollout-9 lies in 01, rollout-8 in 03 and rollout-7
    // in 02, so walking them in name order would give another result.
    const fs::path file = agents_.codexFile(
        "2025/06/0" + std::to_string(i % 3 + 1) + "/rollout-" + std::to_string(i) + ".jsonl",
        i == 2 ? "{}\n" : test::codexSessionMetaLine("/home/me/p", std::to_string(i)));
    age(file, 1000 - 100 * i);  // the higher i, the newer
  }
  EXPECT_EQ(idsOf(codex(4)), (std::vector<std::string>{"codex:rollout-9", "codex:rollout-8",
                                                       "codex:rollout-7", "codex:rollout-6"}));
  // rollout-2 records no folder but takes its place among the eight newest.
  EXPECT_EQ(codex(8).size(), 7u);
}

// --- Merging ------------------------------------------------------------------------------

SessionRecord session(std::string tool, std::string id, std::int64_t started,
                      SessionRecord::Source source, std::string cwd = "/home/me/app") {
  SessionRecord record;
  record.tool = std::move(tool);
  record.sessionID = std::move(id);
  record.cwd = std::move(cwd);
  record.started = at(started);
  record.source = source;
  return record;
}

TEST(SessionInferenceMerge, RecordedSessionsWinTheirIdAndEverythingSortsByStart) {
  using enum SessionRecord::Source;
  const std::vector<SessionRecord> stored = {
      session("claude-code", "a", 100, recorded),
      session("claude-code", "c", 150, recorded),
  };
  // A found session is dropped when a stored one has the same tool and ID, even if its start is
  // later. Found sessions are not checked against each other.
  const std::vector<SessionRecord> found = {
      session("claude-code", "a", 200, inferred, "/elsewhere"),  // known: dropped
      session("codex", "a", 90, inferred),                       // another tool: kept
      session("codex", "rollout-x", 150, inferred),              // ties with a record
      session("claude-code", "b", 50, inferred, "/first"),       // two alike: both kept
      session("claude-code", "b", 50, inferred, "/second"),
  };
  const std::vector<SessionRecord> merged = SessionInference::merge(stored, found);
  // Newest start first: 150, 150, 100, 90, 50, 50. On a tie the stored record goes before the
  // found one, and the two at 50 keep the order they came in.
  EXPECT_EQ(merged, (std::vector<SessionRecord>{stored[1], found[2], stored[0], found[1], found[3],
                                                found[4]}));
  EXPECT_TRUE(SessionInference::merge({}, {}).empty());
  EXPECT_EQ(SessionInference::merge(stored, {}),
            (std::vector<SessionRecord>{stored[1], stored[0]}));
}

}  // namespace session_inference_test
}  // namespace quillbay
