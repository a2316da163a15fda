/*
 * Checks how a path on disk is tied to a project or session, using a temporary home with real
 * files and a hand-made list of sessions. Each test passes the path, the home folder, the sessions
 * and a fixed current time to attributePath, then compares the confidence and the exact evidence
 * sentences. The cases go from a full session match, through a project alone and an unreadable
 * folder name, down to timing and no link at all.
 */
#include "core/sessions/path_attribution.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/file_dates.h"
#include "tests/support/temp_home.h"
#include "tests/support/transcript_fixtures.h"

namespace quillbay {
// Named, not anonymous: the folder's tests compile together in batches.
namespace path_attribution_test {

using Confidence = Attribution::Confidence;
using Lines = std::vector<std::string>;

// A fixed time keeps results independent of the day the tests run; every other date here is
// derived from it.
const Date kNow = parseIso8601("2025-06-01T12:00:00Z").value();
const Date kStart = kNow - std::chrono::hours(3);
constexpr const char* kNothing =
    "Nothing on this computer ties it to a project or session \u2014 it's judged on its own (age, "
    "size, what made it).";

// The session runs from 09:00 to 10:00 on the fixed day: it starts three hours before kNow and
// ends two hours before.
SessionRecord claudeSession(std::string id, std::string cwd) {
  SessionRecord record;
  record.tool = "claude-code";
  record.sessionID = std::move(id);
  record.cwd = std::move(cwd);
  record.started = kStart;
  record.ended = kNow - std::chrono::hours(2);
  return record;
}

TEST(AttributePath, ATranscriptGivesItsProjectFromDiskAndItsSession) {
  test::TempHome home;
  test::TranscriptFixtures agents(home.home());
  // The fixture gets the same folder and id as the session record below, so both the file and the
  // list point to one session.
  const std::string transcript = agents.claudeTranscript("/work/app", "abc123").string();
  const std::vector<SessionRecord> sessions = {claudeSession("abc123", "/work/app")};

  const Attribution found =
      Attributor::attributePath(transcript, home.home().string(), sessions, kNow);
  EXPECT_EQ(found.confidence, Confidence::session);
  ASSERT_TRUE(found.session);
  EXPECT_EQ(found.session->sessionID, "abc123");
  EXPECT_EQ(found.project, "/work/app");

  // Without the session the folder's recorded working folder still names the project.
  const Attribution projectOnly =
      Attributor::attributePath(transcript, home.home().string(), {}, kNow);
  EXPECT_EQ(projectOnly.confidence, Confidence::project);
  EXPECT_EQ(projectOnly.project, "/work/app");
  EXPECT_EQ(projectOnly.evidence,
            Lines{"Claude Code's transcripts for this folder record app as the working folder."});
}

TEST(AttributePath, AnUnresolvedTranscriptFolderNamesNoProjectButKeepsItsSentence) {
  test::TempHome home;
  test::TranscriptFixtures agents(home.home());
  // The transcript holds only an empty object and so records no working folder. The project stays
  // unset, though the sentence can still mention my-app from the folder name.
  const std::string file = agents.claudeFile("-Users-me-my-app", "s.jsonl", "{}\n").string();

  const Attribution got = Attributor::attributePath(file, home.home().string(), {}, kNow);
  EXPECT_EQ(got.project, std::nullopt);
  EXPECT_EQ(got.confidence, Confidence::none);
  EXPECT_EQ(got.evidence,
            Lines{"Named after the project folder my-app; Quillbay couldn't read which folder "
                  "that was."});
}

// The modification date read from disk dates the path for the timing rule; a path that is
// not there has none.
TEST(AttributePath, TheModificationDateOnDiskDatesThePath) {
  test::TempHome home;
  const auto notes = home.file("notes/draft.txt", "x");
  // The date is the very first moment of the session, so this also pins that the start counts as
  // active.
  ASSERT_TRUE(test::setModificationDate(notes, kStart));
  // The working folder is unrelated to the notes file, which leaves timing as the only possible
  // link.
  const std::vector<SessionRecord> sessions = {claudeSession("s1", "/elsewhere")};
  const std::string root = home.home().string();

  EXPECT_EQ(Attributor::attributePath(notes.string(), root, sessions, kNow).evidence,
            Lines{"Last changed while a Claude Code session was active \u2014 timing alone "
                  "doesn't prove it was that session's."});
  // The file was never created, so it has no date to compare. The same session that matched above
  // now gives the fallback sentence.
  const Attribution missing =
      Attributor::attributePath(home.path("notes/gone.txt").string(), root, sessions, kNow);
  EXPECT_EQ(missing.evidence, Lines{kNothing});
  EXPECT_EQ(missing.confidence, Confidence::none);
}

}  // namespace path_attribution_test
}  // namespace quillbay
