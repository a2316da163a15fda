/*
 * Checks how an item found on disk is traced to the project folder it belongs to. Most tests write
 * transcripts into a temporary home, then either build an Index from them or read one file's
 * working folder directly. The Index holds two maps: an encoded folder name leads to a working
 * folder, and a session id leads to an encoded folder name. The table tests pass an item, a recipe
 * id and an Index to project(), which answers with a working folder, with "~" and the encoded name
 * when the Index lacks that folder, or with nothing.
 */
#include "core/sessions/project_attribution.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/recipe_fixtures.h"
#include "tests/support/temp_home.h"
#include "tests/support/transcript_fixtures.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using ProjectAttribution::Index;
using test::itemAt;

// The number of bytes transcriptCwd reads from the start of a file. The edge tests pad their files
// to exactly this size, so it has to change together with the reader's limit.
constexpr std::size_t kHead = 16384;

// The names in `folder`, in the file system's order.
std::vector<std::string> listingOrder(const fs::path& folder) {
  // directory_iterator promises no particular order, so a test that depends on the order has to
  // ask the disk instead of assuming an alphabetical one.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

// GoogleTest makes a new fixture object for each test, so transcripts written by one test do not
// show up in another's index.
class ProjectAttributionTest : public ::testing::Test {
 protected:
  test::TempHome home_;
  // Initialised from home_, and members are set up in the order they are declared, so this has to
  // stay below home_.
  test::TranscriptFixtures agents_{home_.home()};
};

// --- Building the index from disk --------------------------------------------------------

TEST_F(ProjectAttributionTest, BuildLearnsWorkingFoldersAndSessionsFromTranscripts) {
  // Both transcripts land in the one folder "-home-me-app", the path with its slashes turned into
  // hyphens. That gives one entry in cwdByEncoded and two in encodedBySession.
  agents_.claudeTranscript("/home/me/app", "a");
  agents_.claudeTranscript("/home/me/app", "b");
  agents_.claudeFile("-home-me-app", "memory/notes.md", "remember");
  // A subagent's file is no session of the folder.
  agents_.claudeFile("-home-me-app", "agents/sub.jsonl", test::claudeUserLine("/x", "sub"));
  // A folder whose transcripts record no working folder still maps its sessions.
  agents_.claudeFile("-home-me-quiet", "q.jsonl", test::claudeSummaryLine());
  // Names without a leading "-" are not transcript folders.
  agents_.claudeFile("notes", "n.jsonl", test::claudeUserLine("/home/me/notes", "n"));
  // The empty folder name puts this file beside the transcript folders. Its name starts with "-",
  // but it is a file and not a folder, so neither map gains an entry.
  agents_.claudeFile("", "-stray.jsonl", test::claudeUserLine("/home/me/stray", "s"));
  // Capital letters are another extension; ".jsonl" alone gives the empty session id.
  agents_.claudeFile("-home-me-app", "C.JSONL", test::claudeUserLine("/home/me/app", "C"));
  // The file is empty, which shows that a session id is taken from the file name and needs no
  // readable content.
  agents_.claudeFile("-home-me-quiet", ".jsonl", "");

  const Index index = Index::build(home_.home().string());
  // The maps are compared whole, so an extra entry fails the test as surely as a missing one.
  // "-home-me-quiet" is absent here but present below, because the two maps are filled
  // independently.
  EXPECT_EQ(index.cwdByEncoded,
            (std::map<std::string, std::string>{{"-home-me-app", "/home/me/app"}}));
  EXPECT_EQ(index.encodedBySession, (std::map<std::string, std::string>{{"", "-home-me-quiet"},
                                                                        {"a", "-home-me-app"},
                                                                        {"b", "-home-me-app"},
                                                                        {"q", "-home-me-quiet"}}));
}

TEST_F(ProjectAttributionTest, BuildReadsEscapedSlashesAndTheJsonKeyOnly) {
  // The raw string keeps the backslashes, so the file holds "\/home\/me\/esc". JSON allows a slash
  // to be escaped this way, and without unescaping the map would hold a path that matches no real
  // folder.
  agents_.claudeFile("-home-me-esc", "e.jsonl", R"({"type":"user","cwd":"\/home\/me\/esc"})");
  // Claude Code's folders are read for the JSON key alone, not for a tag.
  agents_.claudeFile("-home-me-tag", "t.jsonl", "<cwd>/home/me/tag</cwd>\n");
  const Index index = Index::build(home_.home().string());
  // The tagged folder is missing here, although transcriptCwd would accept the same text. The
  // index and that function follow different rules for tags.
  EXPECT_EQ(index.cwdByEncoded,
            (std::map<std::string, std::string>{{"-home-me-esc", "/home/me/esc"}}));
}

// encodedBySession holds one folder for each session id, so when two folders have a transcript of
// the same name, the later one replaces the earlier.
TEST_F(ProjectAttributionTest, ASessionInTwoFoldersKeepsTheFolderListedLast) {
  agents_.claudeTranscript("/home/me/one", "same");
  agents_.claudeTranscript("/home/me/two", "same");
  // Nothing is written between this listing and the build, so both are expected to meet the two
  // folders in the same order.
  const std::vector<std::string> order = listingOrder(agents_.claudeProjects());
  // Stops the test if a folder is missing, since order.back() would then prove nothing or, on an
  // empty list, be undefined.
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(Index::build(home_.home().string()).encodedBySession.at("same"), order.back());
}

TEST_F(ProjectAttributionTest, AMissingOrUnreadableProjectsFolderGivesAnEmptyIndex) {
  // No transcript has been written yet, so the projects folder is missing under an existing home.
  // The next line goes further and names a home that does not exist.
  EXPECT_EQ(Index::build(home_.home().string()), Index());
  EXPECT_EQ(Index::build((home_.home() / "nowhere").string()), Index());
  // A plain file where the folder should be.
  home_.file(".claude/projects", "not a folder");
  // Listing a plain file as a folder fails. The build has to turn that failure into an empty index
  // and not let an exception out.
  EXPECT_EQ(Index::build(home_.home().string()), Index());
}

TEST_F(ProjectAttributionTest, AFifoAmongTheTranscriptsDoesNotHangTheBuild) {
  // The folder is made by hand because the fixtures write regular files, and this test needs a
  // pipe under a transcript's name.
  const fs::path folder = agents_.claudeProjects() / "-home-me-fifo";
  fs::create_directories(folder);
  // Opening a pipe for reading normally waits until somebody opens it for writing, and nobody does
  // so here. A build that opened it in the plain way would never return.
  ASSERT_EQ(::mkfifo((folder / "pipe.jsonl").c_str(), 0600), 0);
  const Index index = Index::build(home_.home().string());
  EXPECT_TRUE(index.cwdByEncoded.empty());
  // The pipe's name still counts as a session, since the id needs no reading. Only the working
  // folder stays unknown.
  EXPECT_EQ(index.encodedBySession.at("pipe"), "-home-me-fifo");
}

// --- Building the index from findings -----------------------------------------------------

TEST(ProjectAttributionIndex, FindingsMapTheFirstUsersComponentWithHyphensAsSlashes) {
  // Findings can supply working folders without touching the disk, by decoding names that stand in
  // the item paths.
  Finding first;
  // Each hyphen becomes a slash, so "-Users-me-my-app" gives "/Users/me/my/app": a hyphen that
  // belonged to the real name cannot be told apart. The item with only a token adds nothing, and
  // in the last path "-Users-demo-Atlas" is taken while "-Users-demo-Other" after it is ignored.
  first.items = {itemAt("/tmp/x/-Users-me-my-app/y"), itemAt(std::nullopt, "token-only"),
                 itemAt("/Users/demo/.claude/projects/-Users-demo-Atlas/-Users-demo-Other")};
  Finding second;
  // Kept items are read as well as the items proper. This is the only place "-Users-demo-Orchard"
  // occurs, so its entry in the expected map proves it.
  second.kept = {itemAt("/tmp/claude-501/-Users-demo-Orchard")};
  // Neither path yields an entry: the component has to begin with "-Users-", capital letter
  // included, so "-home-" and "-users-" are passed over.
  second.items = {itemAt("/home/me/-home-me-app"), itemAt("/tmp/-users-lower/x")};

  EXPECT_EQ(Index({first, second}).cwdByEncoded,
            (std::map<std::string, std::string>{{"-Users-me-my-app", "/Users/me/my/app"},
                                                {"-Users-demo-Atlas", "/Users/demo/Atlas"},
                                                {"-Users-demo-Orchard", "/Users/demo/Orchard"}}));
  // Session ids are learned from transcript files alone, so an index made from findings cannot
  // resolve an edit checkpoint.
  EXPECT_TRUE(Index({first, second}).encodedBySession.empty());
  EXPECT_EQ(Index(std::vector<Finding>{}), Index());
}

// --- Finding an item's project ------------------------------------------------------------

TEST(ProjectAttributionProject, RulesInOrder) {
  // Filled by hand so that both outcomes of a session lookup occur: "a" leads on to a known
  // working folder, while "old" leads to a folder with no entry in cwdByEncoded and so ends as
  // "~-home-me-gone".
  Index index;
  index.cwdByEncoded = {{"-home-me-app", "/home/me/app"}};
  index.encodedBySession = {{"a", "-home-me-app"}, {"old", "-home-me-gone"}};

  struct Case {
    // Worktrees and orphaned sessions have rules of their own that look at the token. For the
    // other recipes in the table a token without a path gives no project.
    const char* recipe;
    std::optional<std::string> path;
    std::optional<std::string> token;
    // A "~" in front marks an encoded name whose working folder is unknown. It is kept encoded
    // because turning hyphens back into slashes could name the wrong folder.
    std::optional<std::string> project;
  };
  // Rows that look alike differ in where the search stops. In
  // "/srv/projects/tmp/claude-7/-home-me-app" the first "projects" does not follow ".claude", so
  // that rule fails and the temporary-folder rule finds the project. "claude-abc" is skipped and a
  // later "claude-1000" still counts, but "claude-1000/x" ends the search, so the "claude-2000"
  // behind it is not tried.
  const Case cases[] = {
      // Worktrees answer with the token alone.
      {"ai.worktrees", "/home/me/.claude/projects/-home-me-else/a.jsonl", "/home/me/app",
       "/home/me/app"},
      {"ai.worktrees", "/home/me/.claude/projects/-home-me-app/a.jsonl", std::nullopt,
       std::nullopt},
      // Orphaned sessions through the token's last component; without one, by path.
      {"ai.orphanSessions", std::nullopt, "/home/me/.claude/projects/-Users-old-gone",
       "~-Users-old-gone"},
      {"ai.orphanSessions", std::nullopt, "/home/me/.claude/projects/-home-me-app/",
       "/home/me/app"},
      {"ai.orphanSessions", "/home/me/.claude/projects/-home-me-app", std::nullopt, "/home/me/app"},
      // Transcript folders.
      {"ai.oldSessions", "/home/me/.claude/projects/-home-me-app/a.jsonl", std::nullopt,
       "/home/me/app"},
      {"ai.oldSessions", "/home/me/.claude/projects/-home-me-new/a.jsonl", std::nullopt,
       "~-home-me-new"},
      {"ai.caches", "//home//me/.claude/projects/-home-me-app", std::nullopt, "/home/me/app"},
      {"ai.caches", "/home/me/.claude/projects", std::nullopt, std::nullopt},
      {"ai.caches", "/projects/-home-me-app", std::nullopt, std::nullopt},
      {"ai.caches", "/home/me/projects/-home-me-app/x", std::nullopt, std::nullopt},
      {"ai.caches", "/home/me/.Claude/projects/-home-me-app/x", std::nullopt, std::nullopt},
      // Only the first "projects" counts; a failed one falls through to the later rules.
      {"ai.caches", "/srv/projects/.claude/projects/-home-me-app", std::nullopt, std::nullopt},
      {"ai.caches", "/srv/projects/tmp/claude-7/-home-me-app", std::nullopt, "/home/me/app"},
      // Edit checkpoints through their session.
      {"ai.caches", "/home/me/.claude/file-history/a", std::nullopt, "/home/me/app"},
      {"ai.caches", "/home/me/.claude/file-history/a/v2", std::nullopt, "/home/me/app"},
      {"ai.caches", "/home/me/.claude/file-history/old", std::nullopt, "~-home-me-gone"},
      // An unknown session ends the search, though the temporary-folder rule would match.
      {"ai.caches", "/tmp/claude-1000/-home-me-app/.claude/file-history/zzz", std::nullopt,
       std::nullopt},
      {"ai.caches", "/home/me/.claude/file-history", std::nullopt, std::nullopt},
      // Claude Code's temporary folders.
      {"ai.scratch", "/tmp/claude-1000/-home-me-app/x", std::nullopt, "/home/me/app"},
      {"ai.scratch", "/private/tmp/claude-501/-home-me-app/x", std::nullopt, "/home/me/app"},
      {"ai.scratch", "/tmp/claude-/-home-me-app", std::nullopt, "/home/me/app"},
      {"ai.scratch", "/tmp/claude-1000/-home-me-new", std::nullopt, "~-home-me-new"},
      {"ai.scratch", "/tmp/claude-\xD9\xA5\xD9\xA0\xD9\xA1/-home-me-app", std::nullopt,
       "/home/me/app"},
      {"ai.scratch", "/tmp/claude-abc/-home-me-app/x", std::nullopt, std::nullopt},
      {"ai.scratch", "/tmp/claude-501x/-home-me-app/x", std::nullopt, std::nullopt},
      {"ai.scratch", "/tmp/Claude-501/-home-me-app/x", std::nullopt, std::nullopt},
      {"ai.scratch", "/private/tmp/claude-501/scratch", std::nullopt, std::nullopt},
      {"ai.scratch", "/tmp/claude-1000", std::nullopt, std::nullopt},
      {"ai.scratch", "/tmp/claude-abc/claude-1000/-home-me-app", std::nullopt, "/home/me/app"},
      {"ai.scratch", "/tmp/claude-1000/x/claude-2000/-home-me-app", std::nullopt, std::nullopt},
      // Nothing to go by.
      {"ai.caches", std::nullopt, std::nullopt, std::nullopt},
      {"ai.caches", std::nullopt, "/home/me/.claude/projects/-home-me-app", std::nullopt},
      {"ai.caches", "/home/me/Downloads/app.zip", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // The path and token go into the message because many rows share a recipe id, which alone
    // would not tell which row failed.
    EXPECT_EQ(ProjectAttribution::project(itemAt(c.path, c.token), c.recipe, index), c.project)
        << c.recipe << " " << c.path.value_or("(no path)") << " " << c.token.value_or("");
  }
}

// A Codex path does not spell out the project, so project() has to open the rollout and read the
// working folder from its first bytes.
TEST_F(ProjectAttributionTest, CodexRolloutFilesAreReadForTheirWorkingFolder) {
  const Date when = dateFromSecondsSince1970(1748770200);
  const fs::path dated = agents_.codexRollout("/home/me/api", "0197-aa", when);
  const fs::path flat = agents_.codexFlatRollout("/home/me/old", "0196-bb", when);
  const fs::path capital =
      agents_.codexFile("rollout-x.JSONL", test::codexSessionMetaLine("/c", "c"));
  const fs::path headless = agents_.codexFile("2025/06/01/rollout-h.jsonl", "{}\n");
  // Left empty on purpose: an answer can then come only from the rollout file itself.
  const Index index;

  struct Case {
    std::string path;
    std::optional<std::string> project;
  };
  // The capital-letter file does record a working folder, so its empty result comes from the
  // extension. The headless one is read but has no folder to offer, and the missing one gives no
  // project instead of an error.
  const Case cases[] = {
      {dated.string(), "/home/me/api"},
      {flat.string(), "/home/me/old"},
      {capital.string(), std::nullopt},
      {headless.string(), std::nullopt},
      {(agents_.codexSessions() / "missing.jsonl").string(), std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProjectAttribution::project(itemAt(c.path), "ai.codexSessions", index), c.project)
        << c.path;

  // The same file outside ".codex/sessions/" is not read.
  const fs::path elsewhere =
      home_.file("notes/rollout-z.jsonl", test::codexSessionMetaLine("/z", "z"));
  EXPECT_EQ(ProjectAttribution::project(itemAt(elsewhere.string()), "ai.caches", index),
            std::nullopt);
}

// Where CLAUDE_CONFIG_DIR and CODEX_HOME move the agents' folders, the index and the rules
// follow them.
TEST_F(ProjectAttributionTest, MovedAgentFoldersAreIndexedAndRecognised) {
  // These folders contain no ".claude" or ".codex" component, so rules that knew only the usual
  // names would not match the paths below.
  const fs::path claude = home_.path("agents/claude"), codex = home_.path("agents/codex");
  // Both variables stay set until the test ends, because build() has to find the moved folder and
  // project() has to recognise paths inside it.
  test::ScopedEnv claudeDir("CLAUDE_CONFIG_DIR", claude.string());
  test::ScopedEnv codexHome("CODEX_HOME", codex.string());
  // A second set of fixtures writes to the moved folders, since agents_ was set up for the usual
  // places under the home.
  test::TranscriptFixtures moved(claude, codex);
  moved.claudeTranscript("/home/me/app", "s1");
  const fs::path rollout =
      moved.codexRollout("/home/me/api", "0197-cc", dateFromSecondsSince1970(1748770200));

  // The home is still the argument, although the transcripts now lie where the variable points.
  const Index index = Index::build(home_.home().string());
  EXPECT_EQ(index.cwdByEncoded,
            (std::map<std::string, std::string>{{"-home-me-app", "/home/me/app"}}));
  EXPECT_EQ(index.encodedBySession, (std::map<std::string, std::string>{{"s1", "-home-me-app"}}));
  struct Case {
    fs::path path;
    std::optional<std::string> project;
  };
  // One recipe id serves a transcript, an edit checkpoint and a Codex rollout alike, so here it is
  // the path and not the recipe that selects the rule.
  const Case cases[] = {
      {claude / "projects/-home-me-app/s1.jsonl", "/home/me/app"},
      {claude / "file-history/s1/x", "/home/me/app"},
      {rollout, "/home/me/api"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProjectAttribution::project(itemAt(c.path.string()), "ai.oldSessions", index),
              c.project)
        << c.path;
}

// --- Reading a transcript's working folder -------------------------------------------------

TEST_F(ProjectAttributionTest, TranscriptCwdPrefersTheTagAndUnescapesSlashes) {
  struct Case {
    std::string text;
    std::optional<std::string> cwd;
  };
  // A candidate that fails does not end the search. "<cwd>/a<b</cwd>" is refused for the "<"
  // inside it and the next tag gives "/second"; an empty key value is passed over for
  // "/after/empty". The key has to be followed directly by its value, so a space after the colon
  // finds nothing. A byte that is not valid UTF-8 becomes the replacement character, and the path
  // is still returned.
  const Case cases[] = {
      {test::codexSessionMetaLine("/home/me/api", "id"), "/home/me/api"},
      {test::codexFlatHeadLines("/home/me/old", "id"), "/home/me/old"},
      {R"({"cwd":"\/home\/me\/esc"})", "/home/me/esc"},
      // The tag wins wherever it stands.
      {R"({"cwd":"/from/key"})"
       "\n<cwd>/from/tag</cwd>",
       "/from/tag"},
      {R"(<cwd>\/tag\/esc</cwd>)", "/tag/esc"},
      // Empty or unclosed tags do not count; the key is then taken.
      {R"(<cwd></cwd> <cwd>/open {"cwd":"/key"})", "/key"},
      {R"(<cwd>/a<b</cwd> <cwd>/second</cwd>)", "/second"},
      {R"({"cwd":""} {"cwd":"/after/empty"})", "/after/empty"},
      {R"({"cwd": "/spaced"})", std::nullopt},
      {R"({"type":"summary","summary":"nothing here"})", std::nullopt},
      {"<cwd>/caf\xFF</cwd>", "/caf\xEF\xBF\xBD"},
      {"", std::nullopt},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The counter gives every case a file of its own, so no case reads text left by the one
    // before.
    const fs::path file = home_.file("heads/" + std::to_string(n++) + ".jsonl", c.text);
    EXPECT_EQ(ProjectAttribution::transcriptCwd(file), c.cwd) << c.text;
  }
  EXPECT_EQ(ProjectAttribution::transcriptCwd(home_.path("heads/missing.jsonl")), std::nullopt);
  // A folder may carry a transcript's name. It has to give no result, just as the missing file
  // above does.
  EXPECT_EQ(ProjectAttribution::transcriptCwd(home_.folder("heads/folder.jsonl")), std::nullopt);
}

TEST_F(ProjectAttributionTest, TranscriptCwdReadsOnlyTheFirst16384Bytes) {
  const std::string key = R"("cwd":"/edge")";
  // The key is 13 bytes long, so 16371 spaces go before it and its closing quote is byte 16384,
  // the last one read. With one more space the quote becomes byte 16385 and the value is left
  // unclosed.
  const fs::path inside = home_.file("inside.jsonl", std::string(kHead - key.size(), ' ') + key);
  EXPECT_EQ(ProjectAttribution::transcriptCwd(inside), "/edge");
  // One byte more and the closing quote falls outside.
  const fs::path beyond =
      home_.file("beyond.jsonl", std::string(kHead - key.size() + 1, ' ') + key + "\n");
  EXPECT_EQ(ProjectAttribution::transcriptCwd(beyond), std::nullopt);
  // A tag cut by the limit does not count; the key inside the head is taken instead.
  const std::string tag = "<cwd>/tag</cwd>";
  // 14 is the length of the key object in front and the tag has 15 bytes, so 16356 spaces make
  // 16385 bytes in all. Only the tag's final ">" falls outside, which is enough to leave it
  // unclosed.
  const fs::path cut = home_.file(
      "cut.jsonl", R"({"cwd":"/key"})" + std::string(kHead - 14 - tag.size() + 1, ' ') + tag);
  EXPECT_EQ(ProjectAttribution::transcriptCwd(cut), "/key");
}

TEST_F(ProjectAttributionTest, TranscriptCwdOfAFifoOrDeviceGivesNothingAtOnce) {
  const fs::path fifo = home_.path("pipe.jsonl");
  // Nobody opens this pipe for writing, so an ordinary blocking open would wait here for good.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ProjectAttribution::transcriptCwd(fifo), std::nullopt);
  // A link to a device reads as the device: not a transcript.
  const fs::path device = home_.path("zero.jsonl");
  // /dev/zero never reaches an end, so a reader that waited for one would not return. The link's
  // target decides, not the link itself.
  fs::create_symlink("/dev/zero", device);
  EXPECT_EQ(ProjectAttribution::transcriptCwd(device), std::nullopt);
  // A link to a regular file is read.
  const fs::path real = home_.file("real.txt", R"({"cwd":"/linked"})");
  // Links as such are not refused, and the target's ".txt" name does not matter either.
  fs::create_symlink(real, home_.path("link.jsonl"));
  EXPECT_EQ(ProjectAttribution::transcriptCwd(home_.path("link.jsonl")), "/linked");
}

// --- Display names -------------------------------------------------------------------------

TEST(ProjectAttributionShortName, LastTwoPieces) {
  // The name is split at hyphens, empty pieces are dropped and the last two are joined again:
  // "-a--b-" leaves "a" and "b" and gives "a-b". A short project name therefore takes its parent
  // along, as in "me-app", and a name with no pieces left gives an empty string.
  const std::pair<const char*, const char*> cases[] = {
      {"-Users-me-my-app", "my-app"},
      {"-Users-me-app", "me-app"},
      {"-home-me-app", "me-app"},
      {"-tmp", "tmp"},
      {"", ""},
      {"---", ""},
      {"-a--b-", "a-b"},
      {"plain", "plain"},
  };
  for (const auto& [encoded, name] : cases)
    EXPECT_EQ(ProjectAttribution::shortName(encoded), name) << encoded;
}

}  // namespace
}  // namespace quillbay
