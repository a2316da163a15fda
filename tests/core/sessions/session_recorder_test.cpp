/*
 * Checks how a hook event of an agent becomes a stored session record: the input is decoded, the
 * agent is found among the ancestors of the hook's process, its process tree and temporary files
 * are gathered, and the result is merged into the record of that session. The first tests feed
 * these steps one by one with hand-made rows and paths. The later ones put a fake process table
 * and a fake command runner in place through ScopedSeam, run record() as a whole against a
 * temporary store and compare what it returns with what the store loads. The last ones use real
 * threads, a real file lock and real git checkouts.
 */
#include "core/sessions/session_recorder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/atomic_file.h"
#include "core/platform/file_lock.h"
#include "core/platform/seam.h"
#include "core/scan/git_command.h"
#include "core/sessions/session_store.h"
#include "tests/support/fake_process_reader.h"
#include "tests/support/fake_runner.h"
#include "tests/support/git_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using platform::ProcessReader;
using platform::ScopedSeam;
using Proc = SessionRecord::Proc;
using Row = StrayProcesses::Row;
using Texts = std::vector<std::string>;

Date when(std::int64_t seconds) {
  return Date(std::chrono::seconds(seconds));
}

// The two fields after pid and ppid stay 0, since the expectations here rest on pid, parent, start
// and command.
Row row(std::int32_t pid, std::int32_t ppid, std::string command, Date started = when(0)) {
  return Row{pid, ppid, 0, 0, started, std::move(command)};
}

std::vector<std::int32_t> pids(const std::vector<Proc>& procs) {
  std::vector<std::int32_t> out;
  for (const Proc& proc : procs) out.push_back(proc.pid);
  return out;
}

// ---- Hook input ----------------------------------------------------------------------

TEST(SessionRecorderHookInput, DecodesTheThreeTextsAndRejectsOtherShapes) {
  using SessionRecorder::HookInput;
  struct Case {
    std::string bytes;
    std::optional<HookInput> expected;
  };
  // A null and a missing key both leave the text unset, and unknown keys are ignored whatever
  // their type. A known key with a value of another type rejects the whole input, as does anything
  // that is not a complete JSON object, empty input included.
  const std::vector<Case> cases = {
      {R"({"session_id":"abc","cwd":"/w","transcript_path":"/t.jsonl"})",
       HookInput{"abc", "/w", "/t.jsonl"}},
      {R"({"session_id":null,"cwd":"/w","hook_event_name":"SessionStart","n":5})",
       HookInput{std::nullopt, "/w", std::nullopt}},
      {"{}", HookInput{}},
      {R"({"session_id":5})", std::nullopt},
      {R"({"cwd":["/w"]})", std::nullopt},
      {R"({"transcript_path":false})", std::nullopt},
      {"[]", std::nullopt},
      {R"("abc")", std::nullopt},
      {"", std::nullopt},
      {"{\"cwd\":", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SessionRecorder::decodeHookInput(c.bytes), c.expected) << c.bytes;
}

// ---- Finding the agent -----------------------------------------------------------------

TEST(SessionRecorderAgent, ClimbsFromTheHookToTheAgent) {
  // hook 500 → shell 400 running the tool → agent 300 → login shell 200 → 1
  const std::vector<Row> chain = {
      row(500, 400, "quillbay-cli session start --tool claude-code"),
      row(400, 300, "/bin/sh -c quillbay-cli session start --tool claude-code"),
      row(300, 200, "node /opt/homebrew/bin/claude"),
      row(200, 1, "-zsh"),
  };
  // Nine ancestors, the agent being the eighth or the ninth.
  auto deep = [](int agentAt) {
    // Row 1000 + i is the i-th ancestor of the hook, so deep(8) puts the agent at 1008, the last
    // one looked at, and deep(9) puts it at 1009, one too far.
    std::vector<Row> rows = {row(1000, 1001, "hook")};
    for (int i = 1; i <= 9; ++i)
      rows.push_back(row(1000 + i, 1001 + i, i == agentAt ? "codex exec" : "sh"));
    // Completes the chain up to pid 1, so that deep(9) fails for its depth and not for a missing
    // row.
    rows.push_back(row(1010, 1, "init-ish"));
    return rows;
  };
  struct Case {
    std::string name;
    std::int32_t start;
    std::vector<Row> rows;
    std::string tool;
    // Unset when the climb ends without a match: at pid 1 or 0, at a pid that has no row, or after
    // eight ancestors. Pid 1 is not taken even if its own command would match.
    std::optional<std::int32_t> agent;
  };
  // The key claude-code matches a command that merely contains "claude", in any case. The shell
  // that runs the hook has claude-code in its command line too and must be passed over, or 400
  // would be taken for the agent instead of 300. The key itself is compared as given, so
  // Claude-Code is not treated as claude-code and finds nothing.
  const std::vector<Case> cases = {
      {"the tool's own shell is passed over", 500, chain, "claude-code", 300},
      {"case is ignored",
       500,
       {row(500, 400, "hook"), row(400, 1, "/Applications/Claude.app/Contents/MacOS/Claude")},
       "claude-code",
       400},
      {"any other key is its own needle",
       500,
       {row(500, 400, "hook"), row(400, 300, "claude"), row(300, 1, "node codex")},
       "codex",
       300},
      {"the key is not lower-cased", 500, chain, "Claude-Code", std::nullopt},
      {"eighth ancestor", 1000, deep(8), "codex", 1008},
      {"ninth ancestor is too far", 1000, deep(9), "codex", std::nullopt},
      {"parent is 1", 500, {row(500, 1, "hook"), row(1, 0, "claude")}, "claude-code", std::nullopt},
      {"parent is 0", 500, {row(500, 0, "hook")}, "claude-code", std::nullopt},
      {"no row of the start", 77, chain, "claude-code", std::nullopt},
      {"an ancestor is not listed",
       500,
       {row(500, 400, "hook"), row(400, 300, "sh")},
       "claude-code",
       std::nullopt},
      {"the climb reaches 1",
       500,
       {row(500, 400, "hook"), row(400, 1, "sh")},
       "claude-code",
       std::nullopt},
      {"the first row of a pid wins",
       500,
       {row(500, 400, "hook"), row(400, 1, "sh"), row(400, 1, "claude")},
       "claude-code",
       std::nullopt},
      {"an empty table", 500, {}, "claude-code", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SessionRecorder::agentPID(c.start, c.rows, c.tool), c.agent) << c.name;
}

// ---- The agent's process tree ------------------------------------------------------------

TEST(SessionRecorderTree, ListsTheAgentThenItsDescendantsDepthFirst) {
  const std::vector<Row> rows = {
      row(10, 1, "claude", when(100)),
      row(11, 10, "node a"),
      row(12, 10, "node b"),
      row(13, 11, "sleep"),
      row(14, 12, "ps"),
      row(99, 1, "other"),
  };
  const std::vector<Proc> tree = SessionRecorder::processTree(10, rows);
  // Of two children the one listed last comes first, followed by its own descendants, as when
  // working from a stack: 12 with 14, then 11 with 13.
  EXPECT_EQ(pids(tree), (std::vector<std::int32_t>{10, 12, 14, 11, 13}));
  EXPECT_EQ(tree.front(), (Proc{10, when(100), "claude"}));
  // A pid without a row gives an empty tree, not an error.
  EXPECT_TRUE(SessionRecorder::processTree(77, rows).empty());
}

TEST(SessionRecorderTree, StopsAt401ProcessesAndCutsCommandsTo300Characters) {
  std::vector<Row> rows = {row(1, 0, "agent")};
  for (int i = 0; i < 600; ++i) rows.push_back(row(100 + i, 1, "child"));
  // The table holds 601 processes; the agent and 400 descendants are kept.
  EXPECT_EQ(SessionRecorder::processTree(1, rows).size(), 401u);

  std::string longCommand;
  for (int i = 0; i < 350; ++i) longCommand += "\xC3\xA9";  // two bytes, one character
  const std::vector<Proc> tree = SessionRecorder::processTree(5, {row(5, 1, longCommand)});
  ASSERT_EQ(tree.size(), 1u);
  // The cut counts characters, not bytes: 350 characters are 700 bytes here, and the 300 kept are
  // 600. Cutting at 300 bytes would leave just 150 characters, and with an odd limit it would
  // split one.
  EXPECT_EQ(tree[0].command, longCommand.substr(0, 600));
}

// A parent loop in a damaged table ends at the cap instead of running on.
TEST(SessionRecorderTree, AParentLoopEndsAtTheCap) {
  // Each row is the other's parent, so the walk goes 5, 6, 5, 6 and so on. Pids already seen are
  // not remembered, which is why two rows give 401 entries and why the cap is what ends the walk.
  EXPECT_EQ(SessionRecorder::processTree(5, {row(5, 6, "a"), row(6, 5, "b")}).size(), 401u);
}

// ---- Temporary resources -------------------------------------------------------------------

TEST(SessionRecorderResources, TemporaryRootsInTheirOrder) {
  test::TempHome home;
  const std::string h = home.home().string();
  const Texts systemRoots = {"/private/var/folders/", "/var/folders/", "/private/tmp/", "/tmp/",
                             h + "/Library/Caches/"};
  // Puts the expected list together: what the temporary folder adds, then the fixed roots, then
  // the cache folder. The order is part of what is compared.
  auto with = [&](Texts head, std::string cache) {
    head.insert(head.end(), systemRoots.begin(), systemRoots.end());
    head.push_back(cache);
    return head;
  };
  EXPECT_EQ(SessionRecorder::temporaryRoots(home.home()),
            with({home.tmp().string() + "/"}, h + "/.cache/"));
  {
    test::ScopedEnv cache("XDG_CACHE_HOME", "/var/cache/me");
    test::ScopedEnv tmp("TMPDIR", "/tmp");
    // TMPDIR adds nothing here because /tmp/ is already among the fixed roots. XDG_CACHE_HOME
    // takes the place of .cache in the home folder and gets the closing slash it lacks.
    EXPECT_EQ(SessionRecorder::temporaryRoots(home.home()), with({}, "/var/cache/me/"));
  }
  // A temporary folder that is the top or holds the home folder would take in everything.
  for (const std::string& tmpdir : {std::string("/"), h, home.root().string()}) {
    test::ScopedEnv tmp("TMPDIR", tmpdir);
    EXPECT_EQ(SessionRecorder::temporaryRoots(home.home()), with({}, h + "/.cache/")) << tmpdir;
  }
}

TEST(SessionRecorderResources, KeepsTheTopItemsOfTemporaryPathsOutsideTheSession) {
  test::TempHome home;
  // A home of its own: the test's home lies below /tmp, which is a root before it.
  const fs::path userHome = "/home/u";
  const std::string h = userHome.string();
  const std::string tmp = home.tmp().string();
  // The session folder reached through a link: the processes report its real path.
  const fs::path real = home.tmp() / "checkout";
  fs::create_directories(real);
  fs::create_symlink(real, home.path("linked"));
  const std::string folder = home.path("linked").string();

  struct Case {
    std::string held;
    std::optional<std::string> resource;
  };
  // What is kept is the first name below a root, with two exceptions: below claude-501 or claude-0
  // in a temporary folder one name more, and below /var/folders/ the fourth, as in ab, cd1234, T,
  // playwright-xyz. A leading /private is dropped, so both spellings of a path give one resource.
  // Paths that hold quillbay-demo or quillbay-scratch are left out, at the first level or deeper.
  const std::vector<Case> cases = {
      {"/private/var/folders/ab/cd1234/T/playwright-xyz/profile/Cookies",
       "/var/folders/ab/cd1234/T/playwright-xyz"},
      {"/private/tmp/claude-501/task-7/out.log", "/tmp/claude-501/task-7"},
      {h + "/Library/Caches/ms-playwright/chromium-1/chrome", h + "/Library/Caches/ms-playwright"},
      {"/private/tmp/x.sock", "/tmp/x.sock"},
      {"/tmp/claude-0/-home-u-app/tasks/b1.output", "/tmp/claude-0/-home-u-app"},
      {tmp + "/playwright-abc/profile/Cookies", tmp + "/playwright-abc"},
      {tmp + "/claude-0/session/x", tmp + "/claude-0/session"},
      {h + "/.cache/ms-playwright/chromium-1/chrome", h + "/.cache/ms-playwright"},
      {"/tmp/quillbay-demo/state.json", std::nullopt},
      {"/tmp/build/quillbay-scratch/x", std::nullopt},
      {"/tmp/claude-501", std::nullopt},               // too shallow for its depth
      {"/var/folders/ab/cd/T", std::nullopt},          // likewise
      {"/tmp", std::nullopt},                          // the root itself
      {real.string() + "/build/out.o", std::nullopt},  // inside the session, through the link
      {real.string(), std::nullopt},
      {tmp + "/checkout-2/x", tmp + "/checkout-2"},  // a neighbour is outside
      {"/tmp/gone.log (deleted)", std::nullopt},
      {"/tmp/bad\xFF/x", std::nullopt},  // would be stored lossily
      {"/tmp/fine/bad\xFF", "/tmp/fine"},
      {"/usr/lib/x86_64-linux-gnu/libc.so.6", std::nullopt},
      {"pipe:[1234]", std::nullopt},
  };
  for (const Case& c : cases) {
    // Each path is passed alone, so a case cannot hide behind another. The bytes have to be valid
    // text just in the part that is kept: bad\xFF as the item itself is dropped, but below
    // /tmp/fine it is cut away and /tmp/fine stays.
    const Texts expected = c.resource ? Texts{*c.resource} : Texts{};
    EXPECT_EQ(SessionRecorder::temporaryResources({c.held}, folder, userHome), expected) << c.held;
  }
  // The folder as given counts too (a trailing slash aside), and one name for many paths
  // comes once, sorted.
  EXPECT_EQ(SessionRecorder::temporaryResources({"/tmp/b/1", "/tmp/proj/src/a.c", "/tmp/a/2",
                                                 "/tmp/proj", "/tmp/b/3", "/tmp/projector/x"},
                                                "/tmp/proj/", userHome),
            (Texts{"/tmp/a", "/tmp/b", "/tmp/projector"}));
}

// ---- With a fake process table -------------------------------------------------------------

class SessionRecorderFake : public ::testing::Test {
 protected:
  SessionRecorderFake() : readerSeam_(reader_), runnerSeam_(runner_) {}

  // A process of the user, as the fake table lists it.
  void addProcess(std::int32_t pid, std::int32_t ppid, Texts argv, Date started = when(1000)) {
    // The first argument also serves as the process name, so argv must not be empty.
    platform::ProcessRow process = test::FakeProcessReader::row(pid, argv.front(), argv);
    process.ppid = ppid;
    process.started = started;
    reader_.addRow(std::move(process));
  }
  // The agent (pid 300) running this test's process as its hook.
  void agentRunsTheHook(std::string hookCommand = "quillbay-cli session start") {
    addProcess(kAgent, 1, {"node", "/usr/bin/claude"});
    // The hook's row has this process's real pid, because record() is not told a pid and starts
    // its climb from the process it runs in. Without this row the agent would not be found.
    addProcess(self(), kAgent, {hookCommand});
  }
  static std::int32_t self() { return static_cast<std::int32_t>(::getpid()); }

  // The events of one test share store_, so a second call with the same ID meets the record the
  // first one left.
  SessionRecord recordEvent(const std::string& event, SessionRecorder::HookInput input, Date now) {
    return SessionRecorder::record(event, "claude-code", input, home_.home(), now, store_);
  }

  static constexpr std::int32_t kAgent = 300;
  test::TempHome home_;
  fs::path store_ = home_.path("data/sessions");
  test::FakeProcessReader reader_;
  test::FakeRunner runner_;  // git is missing unless a test says otherwise

 private:
  // The seams are declared after the fakes they are given, so the fakes are built before them and
  // outlive them. Moving them up would break both.
  ScopedSeam<ProcessReader> readerSeam_;
  ScopedSeam<CommandRunner> runnerSeam_;
};

TEST_F(SessionRecorderFake, OpenResourcesReadsOnlyTheAgentsTree) {
  addProcess(kAgent, 1, {"claude"});
  addProcess(301, kAgent, {"node", "mcp-server"});
  addProcess(302, 1, {"vim"});
  reader_.setOpenFiles(kAgent, {"/tmp/claude-0/t/out.log", "/tmp/gone (deleted)", "/usr/bin/node"});
  // Working folders and socket paths are held paths just like open files, and they are gathered
  // from the agent's child as well as from the agent.
  reader_.setWorkingFolder(301, "/tmp/scratch");
  reader_.setSocketPaths(301, {"/tmp/mcp.sock"});
  reader_.setOpenFiles(302, {"/tmp/other/x"});
  const SessionRecorder::OpenResources found =
      SessionRecorder::openResources(kAgent, "/home/u/app", home_.home());
  EXPECT_EQ(pids(found.processes), (std::vector<std::int32_t>{kAgent, 301}));
  EXPECT_EQ(found.processes[1], (Proc{301, when(1000), "node mcp-server"}));
  // From the agent's open files just one path remains: the deleted file and the one under /usr are
  // dropped. Process 302 is no descendant, so /tmp/other does not appear. The list is sorted and
  // not in the order of reading.
  EXPECT_EQ(found.resources, (Texts{"/tmp/claude-0/t", "/tmp/mcp.sock", "/tmp/scratch"}));

  // No row has pid 999: an agent that is gone gives an empty result instead of an error.
  EXPECT_EQ(SessionRecorder::openResources(999, "/home/u/app", home_.home()),
            SessionRecorder::OpenResources{});
  const int reads = reader_.processCalls();
  EXPECT_EQ(SessionRecorder::openResources(std::nullopt, "/home/u/app", home_.home()),
            SessionRecorder::OpenResources{});
  EXPECT_EQ(reader_.processCalls(), reads);  // nothing is read without an agent
}

TEST_F(SessionRecorderFake, LiveProcessesAreTheUsersWholeCommandLines) {
  // Longer than the 300 characters at which processTree cuts a command, to show that this list
  // keeps it whole.
  const std::string longArgument(400, 'x');
  addProcess(20, 1, {"node", longArgument},
             when(1000) + std::chrono::milliseconds(700));  // cut to the second
  addProcess(21, 20, {"sleep", "5"});
  platform::ProcessRow stranger = test::FakeProcessReader::row(22, "sshd", {"sshd"});
  // A uid other than the user's own, so this process must be left out of the list.
  stranger.uid += 1;
  reader_.addRow(stranger);
  EXPECT_EQ(
      SessionRecorder::liveProcesses(),
      (std::vector<Proc>{{20, when(1000), "node " + longArgument}, {21, when(1000), "sleep 5"}}));
  reader_.setUnreadable(true);
  // A table that cannot be read counts as no processes; the caller gets an empty list and no
  // exception.
  EXPECT_TRUE(SessionRecorder::liveProcesses().empty());
}

// The repository is read from its own files (GitCheckout): whatever a git on the path would
// answer, it is never started.
TEST_F(SessionRecorderFake, GitInfoStartsNoProgram) {
  test::TempHome home;
  const test::GitRepo repo(home.path("app"));
  const std::string app = fs::canonical(repo.folder()).string();
  test::FakeRunner runner;
  // The scripted answer differs from the truth, so a call to git would show in the result as well
  // as in the runner's list of calls.
  runner.script("git", gitArguments(app, {"rev-parse", "--show-toplevel"}),
                {0, "/elsewhere\n", ""});
  ScopedSeam<CommandRunner> scoped(runner);
  EXPECT_EQ(SessionRecorder::gitInfo(app), (SessionRecorder::GitInfo{app, app}));
  EXPECT_EQ(SessionRecorder::gitInfo("/r/wt/src"), SessionRecorder::GitInfo{});
  EXPECT_TRUE(runner.calls().empty());
}

TEST_F(SessionRecorderFake, AStartCreatesTheRecordAndSavesIt) {
  agentRunsTheHook();
  reader_.setOpenFiles(kAgent, {"/tmp/claude-0/task-1/out.log", "/home/u/app/src/main.c"});
  // The 900 milliseconds are there to be cut off: started is expected at the full second.
  const Date now = when(1'700'000'000) + std::chrono::milliseconds(900);
  const SessionRecord saved = recordEvent("start", {"abc", "/home/u/app", std::nullopt}, now);

  SessionRecord expected;
  expected.tool = "claude-code";
  expected.sessionID = "abc";
  expected.cwd = "/home/u/app";
  expected.started = when(1'700'000'000);
  expected.processes = {{kAgent, when(1000), "node /usr/bin/claude"},
                        {self(), when(1000), "quillbay-cli session start"}};
  // The record keeps its processes sorted by pid, and this process's own pid may lie on either
  // side of 300.
  std::sort(expected.processes.begin(), expected.processes.end(),
            [](const Proc& a, const Proc& b) { return a.pid < b.pid; });
  // The source file is not listed, since it lies below the session's folder and in no temporary
  // root.
  expected.resources = {"/tmp/claude-0/task-1"};
  EXPECT_EQ(saved, expected);
  EXPECT_EQ(SessionStore::load("claude-code:abc", store_), expected);
  // No one made store_ beforehand, so the save created it, and it has to be open to its owner
  // alone.
  EXPECT_EQ(fs::status(store_).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(SessionRecorderFake, EventsMergeIntoTheStoredRecord) {
  struct Case {
    std::string name;
    std::optional<SessionRecord> stored;
    std::string event;
    // Unset after a start, even if the stored record had already ended; after an end it is the
    // time of the event.
    std::optional<Date> ended;
    Date started;
    std::vector<Proc> processes;
    Texts resources;
  };
  const Date now = when(2'000'000'000);
  const Proc agent{kAgent, when(1000), "node /usr/bin/claude"};
  const Proc hook{self(), when(1000), "quillbay-cli session start"};
  const Proc oldHook{self(), when(1000), "quillbay-cli session end"};  // same pid, other command
  SessionRecord ended;
  ended.tool = "claude-code";
  ended.sessionID = "s1";
  ended.cwd = "/home/u/first";
  ended.worktree = "/home/u/first";
  ended.repo = "/home/u/first";
  ended.started = when(1'000'000'000);
  ended.ended = when(1'000'000'100);
  // The stored list shares its pid, but not its command, with the hook of the new event. Both have
  // to survive the merge, because pids are used again and a pid alone does not name a process.
  ended.processes = {{1, when(5), "launchd"}, oldHook};
  ended.resources = {"/tmp/z-old"};
  auto sorted = [](std::vector<Proc> procs) {
    // Two entries have this process's pid. A stable sort leaves the stored one before the new one,
    // which is the order the record is expected to have.
    std::stable_sort(procs.begin(), procs.end(),
                     [](const Proc& a, const Proc& b) { return a.pid < b.pid; });
    return procs;
  };
  const std::vector<Case> cases = {
      {"an end without a record starts and ends it at once",
       std::nullopt,
       "end",
       now,
       now,
       sorted({agent, hook}),
       {"/tmp/task-out"}},
      {"a start reopens an ended session and merges both events",
       ended,
       "start",
       std::nullopt,
       ended.started,
       sorted({{1, when(5), "launchd"}, oldHook, agent, hook}),
       {"/tmp/task-out", "/tmp/z-old"}},
      {"an end ends it",
       ended,
       "end",
       now,
       ended.started,
       sorted({{1, when(5), "launchd"}, oldHook, agent, hook}),
       {"/tmp/task-out", "/tmp/z-old"}},
  };
  for (const Case& c : cases) {
    // A home, store and process table for each case, so that nothing saved in one round is merged
    // into the next.
    test::TempHome home;
    const fs::path store = home.path("sessions");
    test::FakeProcessReader reader;
    ScopedSeam<ProcessReader> scoped(reader);
    platform::ProcessRow agentRow =
        test::FakeProcessReader::row(kAgent, "node", {"node", "/usr/bin/claude"});
    agentRow.started = when(1000);
    platform::ProcessRow hookRow =
        test::FakeProcessReader::row(self(), "quillbay-cli", {"quillbay-cli", "session", "start"});
    hookRow.ppid = kAgent;
    hookRow.started = when(1000);
    reader.setRows({agentRow, hookRow});
    reader.setOpenFiles(kAgent, {"/tmp/task-out"});
    if (c.stored) SessionStore::save(*c.stored, store);

    // The event names another folder than the stored record, so the check of cwd below can tell
    // which of the two was kept.
    const SessionRecord saved = SessionRecorder::record(
        c.event, "claude-code", {"s1", "/home/u/second", std::nullopt}, home.home(), now, store);
    EXPECT_EQ(saved.ended, c.ended) << c.name;
    EXPECT_EQ(saved.started, c.started) << c.name;
    EXPECT_EQ(saved.processes, c.processes) << c.name;
    EXPECT_EQ(saved.resources, c.resources) << c.name;
    // What the first event stored is never changed by a later one.
    EXPECT_EQ(saved.cwd, c.stored ? "/home/u/first" : "/home/u/second") << c.name;
    EXPECT_EQ(saved.worktree, c.stored ? c.stored->worktree : std::nullopt) << c.name;
    EXPECT_EQ(SessionStore::load("claude-code:s1", store), saved) << c.name;
  }
  // No program runs on the hook's road.
  EXPECT_EQ(runner_.callCount("git"), 0u);
}

TEST_F(SessionRecorderFake, EventsWithoutAnIdMakeOneRecordPerSecond) {
  agentRunsTheHook();
  // 999 milliseconds, so that rounding instead of cutting would give the ID of the next second and
  // both events would end up in one record.
  const SessionRecord first =
      recordEvent("start", {}, when(1'700'000'000) + std::chrono::milliseconds(999));
  const SessionRecord second = recordEvent("end", {}, when(1'700'000'001));
  EXPECT_EQ(first.sessionID, "unknown-1700000000");
  EXPECT_EQ(second.sessionID, "unknown-1700000001");
  EXPECT_EQ(first.cwd, fs::current_path().string());  // no folder: the process's own
  // The end had no ID either and came a second later, so it made a record of its own and left this
  // one running.
  EXPECT_TRUE(SessionStore::load("claude-code:unknown-1700000000", store_)->isRunning());
  EXPECT_EQ(SessionStore::all(store_).size(), 2u);
}

TEST_F(SessionRecorderFake, WithoutAnAgentTheRecordIsStillSaved) {
  addProcess(self(), 1, {"quillbay-cli", "session", "start"});  // started by pid 1
  // A temporary file held by the hook itself, which must not be listed: resources are gathered
  // from an agent's tree, and here there is none.
  reader_.setOpenFiles(self(), {"/tmp/mine/x"});
  const SessionRecord saved = recordEvent("start", {"s2", "/home/u/app", std::nullopt}, when(50));
  EXPECT_TRUE(saved.processes.empty());
  EXPECT_TRUE(saved.resources.empty());
  EXPECT_EQ(SessionStore::load("claude-code:s2", store_), saved);
  // Only the hook's own ancestry was looked at: the whole table waits for an agent.
  EXPECT_EQ(reader_.parentCalls(), 0);
}

TEST_F(SessionRecorderFake, TheWholeTableIsReadOnceAnAgentIsFound) {
  agentRunsTheHook();
  addProcess(301, kAgent, {"node", "mcp-server"});
  const SessionRecord saved = recordEvent("start", {"s3", "/home/u/app", std::nullopt}, when(60));
  const std::vector<std::int32_t> found = pids(saved.processes);
  EXPECT_NE(std::find(found.begin(), found.end(), 301), found.end());  // the agent's child
  // The ancestors were read one at a time; finding the child takes a look at the parents of all
  // processes, and that must happen just once per event.
  EXPECT_EQ(reader_.parentCalls(), 1);
}

TEST_F(SessionRecorderFake, TheAncestorsAreReadNoFurtherThanTheAgent) {
  // The hook's shell, the agent, and above it a terminal's shells the hook needs nothing of.
  addProcess(500, 1, {"login"});
  addProcess(400, 500, {"bash"});
  addProcess(kAgent, 400, {"node", "/usr/bin/claude"});
  addProcess(200, kAgent, {"/bin/sh", "-c", "quillbay-cli session start"});
  addProcess(self(), 200, {"quillbay-cli", "session", "start"});
  recordEvent("start", {"s5", "/home/u/app", std::nullopt}, when(70));
  // 400 and 500 lie above the agent, so a climb that went on past it would push this count beyond
  // four.
  const int ancestorReads = reader_.processCalls() - reader_.parentCalls();
  // Itself, the shell and the agent, then the agent's tree once.
  EXPECT_EQ(ancestorReads, 3 + 1);
}

TEST_F(SessionRecorderFake, WhereTheKernelListsChildrenTheWholeTableIsNeverRead) {
  reader_.setListsChildren(true);
  agentRunsTheHook();
  addProcess(301, kAgent, {"node", "mcp-server"});
  // A grandchild, so that the children of children have to be asked for too. Process 400 hangs off
  // pid 1 and must stay out.
  addProcess(302, 301, {"npm", "run", "dev"});
  addProcess(400, 1, {"unrelated"});
  const SessionRecord saved = recordEvent("start", {"s4", "/home/u/app", std::nullopt}, when(60));
  const std::vector<std::int32_t> found = pids(saved.processes);
  // Compared as sets, since the place of this process's own pid in the list differs from run to
  // run.
  EXPECT_EQ(std::set<std::int32_t>(found.begin(), found.end()),
            (std::set<std::int32_t>{kAgent, self(), 301, 302}));
  EXPECT_EQ(reader_.parentCalls(), 0);
}

TEST_F(SessionRecorderFake, TheSessionFolderIsTheWorktreeElseTheEventsFolder) {
  agentRunsTheHook();
  // One file in each of three folders, so every event below shows by the missing one which folder
  // it took for the session's own.
  reader_.setOpenFiles(kAgent, {"/tmp/wt/build/a.o", "/tmp/event/x.log", "/tmp/cwd/y"});
  // Not a repository: the event's folder is left out.
  EXPECT_EQ(recordEvent("start", {"s3", "/tmp/event", std::nullopt}, when(50)).resources,
            (Texts{"/tmp/cwd", "/tmp/wt"}));
  // A stored worktree is left out instead, whatever folder the event names.
  SessionRecord stored;
  stored.tool = "claude-code";
  stored.sessionID = "s4";
  stored.cwd = "/tmp/cwd";
  stored.worktree = "/tmp/wt";
  stored.repo = "/tmp/wt";
  SessionStore::save(stored, store_);
  // The stored cwd is not left out: once a worktree is known, it alone marks the session's own
  // files, and /tmp/cwd counts as outside.
  EXPECT_EQ(recordEvent("end", {"s4", "/tmp/event", std::nullopt}, when(60)).resources,
            (Texts{"/tmp/cwd", "/tmp/event"}));
}

TEST_F(SessionRecorderFake, AFailedSaveIsThrown) {
  agentRunsTheHook();
  fs::create_directories(store_.parent_path());
  // A file in the folder's place makes the save fail for root too, whom missing permissions would
  // not stop.
  test::writeFile(store_, "a file where the folder belongs");
  EXPECT_THROW(recordEvent("start", {"s5", "/home/u/app", std::nullopt}, when(50)),
               std::runtime_error);
  // The folder would be usable here; it is the line break in the tool name that makes the record
  // impossible to save. That has to be thrown as well, not passed over.
  EXPECT_THROW(SessionRecorder::record("start", "a\nb", {"s5", "/w", std::nullopt}, home_.home(),
                                       when(50), home_.path("other")),
               std::runtime_error);
}

TEST_F(SessionRecorderFake, AnUndecodableRecordIsMovedAsideBeforeTheNextSave) {
  agentRunsTheHook();
  fs::create_directories(store_);
  const std::string damaged = "{\"tool\": \"claude-code\", \"sessionID\": \"abc\", cut off";
  const std::string file = *SessionStore::fileName("claude-code:abc");
  test::writeFile(store_ / file, damaged);

  // The damaged record counts as absent, so the event makes a new one under the same name, and
  // that one has to load again.
  const SessionRecord saved = recordEvent("end", {"abc", "/home/u/app", std::nullopt}, at(70));
  EXPECT_EQ(SessionStore::load("claude-code:abc", store_), saved);
  std::vector<std::string> asides;
  for (const auto& entry : fs::directory_iterator(store_)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("corrupt-")) {
      asides.push_back(name);
      // The original name stays at the end of the new one and the bytes stay as they were, so the
      // damaged record can still be traced and looked into.
      EXPECT_TRUE(name.ends_with("-" + file)) << name;
      EXPECT_EQ(platform::readFile(entry.path()), damaged);
    }
  }
  // Exactly one: the event puts the damaged record aside a single time.
  EXPECT_EQ(asides.size(), 1u);
}

// A record file that never ends (a link into /proc, which states size 0) or is far larger
// than any record is unreadable: it is moved aside and the agent's event is still recorded.
TEST_F(SessionRecorderFake, AnEndlessOrHugeRecordDoesNotLoseTheEvent) {
  agentRunsTheHook();
  fs::create_directories(store_);
  const std::string file = *SessionStore::fileName("claude-code:abc");
  for (const char* kind : {"endless", "huge"}) {
    SCOPED_TRACE(kind);
    // Clears what the round before saved. In the first round there is nothing to remove, which
    // fs::remove reports without throwing.
    fs::remove(store_ / file);
    if (std::string(kind) == "endless") {
      fs::create_symlink("/proc/self/pagemap", store_ / file);
    } else {
      test::writeFile(store_ / file, "{");
      // One byte past the cap. Stretching a one-byte file gives it that size without writing the
      // content.
      fs::resize_file(store_ / file, platform::kSessionRecordCap + 1);
    }
    const SessionRecord saved = recordEvent("start", {"abc", "/home/u/app", std::nullopt}, at(70));
    // The new record has to load under the usual name, so the link or the huge file no longer
    // stands in its place.
    EXPECT_EQ(SessionStore::load("claude-code:abc", store_), saved);
  }
}

// ---- The lock between two events --------------------------------------------------------

// A process table in which this process's command line names the thread that reads it, so
// two threads recording at once each add a process of their own.
class PerThreadReader : public test::FakeProcessReader {
 public:
  // One value per thread: both threads share the reader, and a plain static would let one
  // overwrite the other's marker.
  static thread_local std::string marker;

  std::optional<std::vector<platform::ProcessRow>> tryProcesses() override {
    // Changes the copy the fake hands out, so the table both threads share stays as it was set.
    auto rows = FakeProcessReader::tryProcesses();
    if (rows) {
      for (platform::ProcessRow& process : *rows) {
        if (process.pid == ::getpid()) process.argv = {"quillbay-cli", "session", marker};
      }
    }
    return rows;
  }
};
thread_local std::string PerThreadReader::marker = "main";

TEST(SessionRecorderLock, TwoEventsOfOneSessionAtOnceKeepBothProcesses) {
  test::TempHome home;
  const fs::path store = home.path("sessions");
  PerThreadReader reader;
  test::FakeRunner runner;
  ScopedSeam<ProcessReader> readerSeam(reader);
  ScopedSeam<CommandRunner> runnerSeam(runner);
  platform::ProcessRow agent = test::FakeProcessReader::row(300, "claude", {"claude"});
  // The argument "x" is a filler: tryProcesses replaces the arguments of this process's row each
  // time the table is read.
  platform::ProcessRow hook = test::FakeProcessReader::row(::getpid(), "quillbay-cli", {"x"});
  hook.ppid = 300;
  reader.setRows({agent, hook});

  // Without the lock one save overwrites the other now and then; many rounds show it.
  constexpr int kRounds = 30;
  for (int round = 0; round < kRounds; ++round) {
    // A new ID for each round, so a record starts empty and processes from earlier rounds cannot
    // make up for a lost one.
    const std::string id = "race-" + std::to_string(round);
    // Holds both threads until the other has arrived, so that their events overlap; otherwise the
    // first might be done before the second has begun.
    std::latch start(2);
    auto event = [&](std::string marker, std::string word) {
      // Has to be set inside the thread, since the marker belongs to the thread that sets it.
      PerThreadReader::marker = marker;
      start.arrive_and_wait();
      SessionRecorder::record(word, "claude-code", {id, "/home/u/app", std::nullopt}, home.home(),
                              when(100 + round), store);
    };
    std::thread a(event, "thread-a", "start");
    std::thread b(event, "thread-b", "end");
    a.join();
    b.join();
    const std::optional<SessionRecord> saved = SessionStore::load("claude-code:" + id, store);
    ASSERT_TRUE(saved) << id;
    Texts commands;
    for (const Proc& proc : saved->processes) commands.push_back(proc.command);
    std::sort(commands.begin(), commands.end());
    // Three entries and not four: both events report the agent, and the merge keeps equal entries
    // once. The two hooks have the same pid and start but different commands, so each stays. Which
    // event is saved first does not matter after the sort.
    EXPECT_EQ(commands,
              (Texts{"claude", "quillbay-cli session thread-a", "quillbay-cli session thread-b"}))
        << id;
  }
}

// Whether the lock could be taken now: flock excludes a second open of the file even within
// one process.
bool lockIsFree(const fs::path& lockFile) {
  const int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return true;  // not made yet
  // LOCK_NB makes the probe answer at once instead of waiting. If it does get the lock, closing
  // the descriptor gives it up again, so probing leaves nothing locked.
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// A process table and a git that note whether they were asked while the lock was held.
class LockWatchingReader : public test::FakeProcessReader {
 public:
  fs::path lockFile;
  bool askedUnderLock = false;
  std::optional<std::vector<platform::ProcessRow>> tryProcesses() override {
    // The flag stays set once it is set, so a single read under the lock shows however many reads
    // without it follow.
    askedUnderLock |= !lockIsFree(lockFile);
    return FakeProcessReader::tryProcesses();
  }
  std::optional<std::vector<std::string>> openFiles(std::int32_t pid) override {
    askedUnderLock |= !lockIsFree(lockFile);
    return FakeProcessReader::openFiles(pid);
  }
};
class LockWatchingRunner : public CommandRunner {
 public:
  fs::path lockFile;
  int runs = 0;
  bool ranUnderLock = false;
  Shell::Output run(const std::string&, const std::vector<std::string>&, double) override {
    ++runs;
    ranUnderLock |= !lockIsFree(lockFile);
    // A successful answer, so that a caller that did run git would carry on and the test would
    // fail on the count, not on an error along the way.
    return {0, "/home/u/app\n", ""};
  }
};

TEST(SessionRecorderLock, NothingRunsOrIsReadWhileTheLockIsHeld) {
  test::TempHome home;
  const fs::path store = home.path("sessions");
  fs::create_directories(store);
  LockWatchingReader reader;
  LockWatchingRunner runner;
  // Both watchers probe the .lock file inside the store, so their flags mean something only as
  // long as record() locks this very path.
  reader.lockFile = runner.lockFile = store / ".lock";
  ScopedSeam<ProcessReader> readerSeam(reader);
  ScopedSeam<CommandRunner> runnerSeam(runner);
  platform::ProcessRow agent = test::FakeProcessReader::row(300, "claude", {"claude"});
  platform::ProcessRow hook = test::FakeProcessReader::row(::getpid(), "quillbay-cli", {"x"});
  hook.ppid = 300;
  reader.setRows({agent, hook});
  reader.setOpenFiles(300, {"/tmp/claude-0/t/x"});
  const SessionRecord saved = SessionRecorder::record(
      "start", "claude-code", {"calm", "/home/u/app", std::nullopt}, home.home(), when(1), store);
  // Shows that the agent's open files really were read, so the flag below is not false merely
  // because nobody asked.
  EXPECT_EQ(saved.resources, Texts{"/tmp/claude-0/t"});
  EXPECT_EQ(runner.runs, 0);  // the repository is read from its files, nothing is run
  EXPECT_FALSE(runner.ranUnderLock);
  EXPECT_FALSE(reader.askedUnderLock);
}

TEST(SessionRecorderLock, ALockHeldElsewhereDelaysTheSaveButDoesNotLoseIt) {
  test::TempHome home;
  const fs::path store = home.path("sessions");
  test::FakeProcessReader reader;
  test::FakeRunner runner;
  ScopedSeam<ProcessReader> readerSeam(reader);
  ScopedSeam<CommandRunner> runnerSeam(runner);
  fs::create_directories(store);
  // Held until the test ends, so record() cannot get the lock at any time: its wait has to run out
  // and the save has to go ahead without it.
  const std::optional<platform::FileLock> stuck = platform::FileLock::acquire(store / ".lock");
  ASSERT_TRUE(stuck);
  const SessionRecord saved = SessionRecorder::record(
      "end", "claude-code", {"held", "/home/u/app", std::nullopt}, home.home(), when(100), store);
  EXPECT_EQ(SessionStore::load("claude-code:held", store), saved);
}

// ---- Real git ----------------------------------------------------------------------------

TEST(SessionRecorderGit, WorktreeAndRepositoryOfRealCheckouts) {
  test::TempHome home;
  const test::GitRepo repo(home.path("app"));
  fs::create_directories(repo.folder() / "src");
  const fs::path linked = repo.addWorktree(home.path("app-wt"), "feature");
  fs::create_directories(home.path("plain"));
  // The results are compared as real paths, because the temporary home may itself be reached
  // through a link.
  const std::string app = fs::canonical(repo.folder()).string();
  const std::string wt = fs::canonical(linked).string();
  struct Case {
    fs::path cwd;
    SessionRecorder::GitInfo expected;
  };
  // A folder inside a checkout gives the top of that checkout. A linked worktree has its own
  // folder as worktree but the main checkout as repository, so the two differ there alone. A plain
  // folder and a missing one both give empty info.
  for (const Case& c : std::vector<Case>{{repo.folder(), {app, app}},
                                         {repo.folder() / "src", {app, app}},
                                         {linked, {wt, app}},
                                         {home.path("plain"), {}},
                                         {home.path("missing"), {}}}) {
    EXPECT_EQ(SessionRecorder::gitInfo(c.cwd.string()), c.expected) << c.cwd;
  }
}

}  // namespace
}  // namespace quillbay
