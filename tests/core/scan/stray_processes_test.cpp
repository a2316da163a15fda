#include "core/scan/stray_processes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/platform/proc.h"
#include "core/scan/shell.h"
#include "tests/support/fake_process_reader.h"
#include "tests/support/fake_runner.h"

namespace quillbay {
namespace {

using Kind = StrayProcess::Kind;
using Verdict = StrayProcess::Verdict;
using std::chrono::seconds;

const Date kNow = Date(seconds(1'800'000'000));

// ---- Classification ---------------------------------------------------------------------

struct ClassifyCase {
  std::string command;
  std::optional<Kind> kind;
  Verdict verdict = Verdict::checkFirst;
  std::string title;  // checked when a kind is expected
};

ClassifyCase unclassified(std::string command) {
  return ClassifyCase{std::move(command), std::nullopt, Verdict::checkFirst, ""};
}

class ClassifyTest : public testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyTest, GivesKindVerdictAndTitle) {
  const ClassifyCase& c = GetParam();
  auto result = StrayProcesses::classify(c.command);
  if (!c.kind) {
    EXPECT_FALSE(result.has_value()) << toString(result->first);
    return;
  }
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->first, *c.kind);
  EXPECT_EQ(result->second, c.verdict);
  StrayProcess process{1, kNow, c.command, result->first, result->second, 0, 0};
  EXPECT_EQ(process.title(), c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ClassifyTest,
    testing::Values(
        // System programs are never strays, whatever they look like.
        unclassified("/usr/libexec/chrome --headless --remote-debugging-port=0"),
        unclassified("/System/Library/x/node server.js"), unclassified("/usr/sbin/python3 mcp"),
        unclassified("/sbin/bash /tmp/claude-1/x"),
        // Driven browsers.
        ClassifyCase{"/opt/google/chrome/chrome --headless=new --remote-debugging-port=9222",
                     Kind::testBrowser, Verdict::likelyStray, "Headless Chrome"},
        ClassifyCase{"/opt/browser/app --user-data-dir=/tmp/profile-abc", Kind::testBrowser,
                     Verdict::checkFirst, "Test browser"},
        ClassifyCase{"/opt/firefox/firefox --remote-debugging-port 0", Kind::testBrowser,
                     Verdict::checkFirst, "Test Firefox"},
        unclassified(
            "/x/Firefox.app/Contents/MacOS/firefox --headless --marionette"),  // --headless alone
                                                                               // needs "chrome" in
                                                                               // the command
        ClassifyCase{"/Users/u/Library/Caches/ms-playwright/chromium-1/chrome-linux/chrome",
                     Kind::testBrowser, Verdict::likelyStray, "Test browser"},
        ClassifyCase{"/opt/chrome-headless-shell/chrome-headless-shell --no-sandbox",
                     Kind::testBrowser, Verdict::likelyStray, "Headless Chrome"},
        ClassifyCase{"/opt/x/headless_shell --no-sandbox", Kind::testBrowser, Verdict::likelyStray,
                     "Headless Chrome"},
        ClassifyCase{"/opt/CHROMIUM/bin --headless", Kind::testBrowser, Verdict::likelyStray,
                     "Headless Chrome"},
        ClassifyCase{"/opt/b --remote-debugging-pipe --user-data-dir=/var/folders/x/y",
                     Kind::testBrowser, Verdict::checkFirst, "Test browser"},
        // A browser's own helper goes on to the later rules.
        unclassified("/Applications/Google Chrome.app/Contents/Frameworks/Helper.app/Contents/"
                     "MacOS/Google Chrome Helper --type=renderer --headless "
                     "--remote-debugging-port=0"),
        unclassified("/opt/chrome/chrome --type=gpu-process --headless"),
        ClassifyCase{"node /x/chrome-launcher.js --type=renderer --headless", Kind::script,
                     Verdict::checkFirst, "node chrome-launcher.js --type=renderer --headless"},
        // Agent shells.
        ClassifyCase{"/bin/zsh -c source /Users/u/.claude/shell-snapshots/snap.sh",
                     Kind::agentShell, Verdict::likelyStray, "Agent shell (Claude Code)"},
        ClassifyCase{"bash -c cd /tmp/claude-1234/work && make", Kind::agentShell,
                     Verdict::likelyStray, "Agent shell (Claude Code)"},
        ClassifyCase{"/bin/sh /home/u/.codex/run.sh", Kind::agentShell, Verdict::likelyStray,
                     "Agent shell (Codex)"},
        ClassifyCase{"/bin/bash -lc /home/u/.gemini/tmp/x", Kind::agentShell, Verdict::likelyStray,
                     "Agent shell (Gemini)"},
        unclassified("/bin/zsh -c /Users/u/.cursor/snap.sh"),
        unclassified("/bin/fish -c /Users/u/.claude/shell-snapshots/x"),
        // Simulator automation helpers.
        ClassifyCase{"/usr/local/bin/idb_companion --udid X", Kind::automationHelper,
                     Verdict::likelyStray, "idb_companion"},
        ClassifyCase{"/tmp/d/WebDriverAgentRunner", Kind::automationHelper, Verdict::likelyStray,
                     "WebDriverAgentRunner"},
        // Code inside a bundle belongs to its application.
        unclassified("/Applications/Tool.app/Contents/Resources/node server.js"),
        unclassified("node /Library/Frameworks/X.framework/run.js"),
        // Runtimes: tool servers and scripts.
        ClassifyCase{"node /usr/local/bin/vite --port 5173", Kind::toolServer, Verdict::checkFirst,
                     "node vite --port 5173"},
        ClassifyCase{"python3 train.py", Kind::script, Verdict::checkFirst, "python3 train.py"},
        ClassifyCase{"python3.12 -m http.server", Kind::toolServer, Verdict::checkFirst,
                     "python3.12 -m http.server"},
        ClassifyCase{"/usr/bin/python -m Jupyter lab", Kind::toolServer, Verdict::checkFirst,
                     "python -m Jupyter lab"},
        ClassifyCase{"npx -y @acme/My-MCP-Server", Kind::toolServer, Verdict::checkFirst,
                     "npx -y @acme/My-MCP-Server"},
        ClassifyCase{"uvx ruff", Kind::script, Verdict::checkFirst, "uvx ruff"},
        ClassifyCase{"/usr/bin/java -jar app.jar", Kind::script, Verdict::checkFirst,
                     "java -jar app.jar"},
        unclassified("/Applications/Some Tool/bin/node server.js"), unclassified("python2 x.py"),
        unclassified("/usr/bin/vim"), unclassified("")));

TEST(StrayProcessTest, ExecutableNameIsTheLastComponentOfTheFirstWord) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"/bin/zsh -c x", "zsh"},
      {"  node   server.js", "node"},
      {"/Applications/Some Tool/bin/node", "Some"},
      {"/usr/local/bin/", "bin"},
      {"/", "/"},
      {"", ""},
      {"idb_companion", "idb_companion"},
  };
  for (const auto& [command, name] : cases) {
    EXPECT_EQ(StrayProcess::executableName(command), name) << command;
  }
}

TEST(StrayProcessTest, ShortCommandKeepsFourArgumentsAndCutsAtSixtyCharacters) {
  EXPECT_EQ(StrayProcess::shortCommand("/usr/bin/node /a/b/server.js one two three four"),
            "node server.js one two three");
  EXPECT_EQ(StrayProcess::shortCommand("   "), "   ");
  const std::string longArgument(70, 'x');
  EXPECT_EQ(StrayProcess::shortCommand("node " + longArgument),
            "node " + std::string(54, 'x') + "\u2026");
  // Exactly 60 characters stay whole; multi-byte characters count once.
  const std::string sixty = "node " + std::string(53, 'y') + "\u00e9\u00e9";
  EXPECT_EQ(StrayProcess::shortCommand(sixty), sixty);
  EXPECT_EQ(StrayProcess::shortCommand(sixty + "z"),
            "node " + std::string(53, 'y') + "\u00e9\u2026");
}

TEST(StrayProcessTest, IdIsPidAndWholeSecondsTruncatedTowardZero) {
  StrayProcess process{
      42, Date(std::chrono::milliseconds(3900)), "x", Kind::script, Verdict::checkFirst, 0, 0};
  EXPECT_EQ(process.id(), "42@3");
  process.started = Date(std::chrono::milliseconds(-1500));
  EXPECT_EQ(process.id(), "42@-1");
}

TEST(StrayProcessTest, ExplanationPerKind) {
  const std::vector<std::pair<Kind, std::string>> cases{
      {Kind::testBrowser,
       "A browser started for automated testing. The test that drove it has finished."},
      {Kind::agentShell,
       "A shell an agent opened for a command. The agent session has closed, but the shell kept "
       "running."},
      {Kind::toolServer,
       "A dev or tool server whose terminal or agent has closed. Check you aren't still using "
       "it."},
      {Kind::automationHelper,
       "Helps tools drive the Simulator. The tool that started it has closed."},
      {Kind::script,
       "Started from a terminal or agent that has since closed. Check you aren't still using "
       "it."},
  };
  for (const auto& [kind, text] : cases) {
    StrayProcess process{1, kNow, "x", kind, Verdict::checkFirst, 0, 0};
    EXPECT_EQ(process.explanation(), text) << toString(kind);
  }
}

TEST(StrayProcessTest, AgentShellTitleNamesTheFirstMarkerOrNone) {
  StrayProcess process{1, kNow, "/bin/zsh /x/.cursor/y", Kind::agentShell, Verdict::likelyStray,
                       0, 0};
  EXPECT_EQ(process.title(), "Agent shell (Cursor)");
  process.command = "/bin/zsh -c true";
  EXPECT_EQ(process.title(), "Agent shell");
}

TEST(StrayProcessTest, RawValuesRoundTrip) {
  for (Kind kind : {Kind::testBrowser, Kind::agentShell, Kind::toolServer, Kind::automationHelper,
                    Kind::script}) {
    EXPECT_EQ(parseStrayProcessKind(toString(kind)), kind);
  }
  EXPECT_EQ(toString(Kind::automationHelper), "automationHelper");
  EXPECT_EQ(parseStrayProcessVerdict("likelyStray"), Verdict::likelyStray);
  EXPECT_EQ(parseStrayProcessVerdict("checkFirst"), Verdict::checkFirst);
  EXPECT_FALSE(parseStrayProcessKind("Script").has_value());
  EXPECT_FALSE(parseStrayProcessVerdict("").has_value());
}

TEST(StrayProcessTest, JsonKeepsKeyOrderAndRoundTrips) {
  StrayProcess process{
      7,  Date(seconds(1'700'000'000)), "node x.js", Kind::toolServer, Verdict::checkFirst, 2048,
      1.5};
  nlohmann::ordered_json json = process;
  EXPECT_EQ(json.dump(),
            R"({"pid":7,"started":"2023-11-14T22:13:20Z","command":"node x.js",)"
            R"("kind":"toolServer","verdict":"checkFirst","memory":2048,"cpuSeconds":1.5})");
  EXPECT_EQ(json.get<StrayProcess>(), process);
  EXPECT_EQ(nlohmann::json::parse(json.dump()).get<StrayProcess>(), process);

  json["kind"] = "daemon";
  EXPECT_THROW(json.get<StrayProcess>(), nlohmann::json::exception);
}

// ---- Rows and candidates ----------------------------------------------------------------

StrayProcesses::Row row(std::int32_t pid, std::int32_t ppid, std::int64_t rssKB, Date started,
                        std::string command) {
  return StrayProcesses::Row{pid, ppid, rssKB, 0.5, started, std::move(command)};
}

TEST(CandidatesTest, KeepsOldOrphanedClassifiedProcessesLargestMemoryFirst) {
  const Date old = kNow - seconds(StrayProcesses::minimumAge);
  std::vector<StrayProcesses::Row> rows{
      row(10, 1, 100, old, "python3 a.py"),
      row(11, 500, 900, old - seconds(9999), "python3 child.py"),  // parent still alive
      row(12, 1, 900, old, "python3 own.py"),                      // this process
      row(13, 1, 900, old, "python3 job.py"),                      // launchd job
      row(14, 1, 900, old + seconds(60), "python3 young.py"),      // 11 h 59 min
      row(15, 1, 900, old, "/usr/bin/vim notes"),                  // not classified
      row(16, 1, 300, old, "node /x/vite"),
      row(17, 1, 100, old - seconds(1), "python3 b.py"),
  };
  std::vector<StrayProcess> strays = StrayProcesses::candidates(rows, {13}, 12, kNow);
  ASSERT_EQ(strays.size(), 3u);
  EXPECT_EQ(strays[0], (StrayProcess{16, old, "node /x/vite", Kind::toolServer, Verdict::checkFirst,
                                     300 * 1024, 0.5}));
  // Equal memory keeps the listing's order.
  EXPECT_EQ(strays[1].pid, 10);
  EXPECT_EQ(strays[2].pid, 17);
}

TEST(CandidatesTest, AgeBoundaryIsExactlyTwelveHours) {
  const Date exactly = kNow - seconds(43200);
  auto listed = [&](Date started) {
    return StrayProcesses::candidates({row(20, 1, 1, started, "python3 x.py")}, {}, 1, kNow).size();
  };
  EXPECT_EQ(listed(exactly), 1u);
  EXPECT_EQ(listed(exactly + std::chrono::milliseconds(1)), 0u);
  EXPECT_EQ(listed(kNow - seconds(11 * 3600 + 59 * 60)), 0u);
}

TEST(RowsTest, DerivesPsFieldsFromProcessRows) {
  platform::ProcessRow process = test::FakeProcessReader::row(
      300, "node", {"/usr/bin/node", "server.js", "--port", "80 80", ""});
  process.ppid = 1;
  process.rssBytes = 10 * 1024 + 512;
  process.cpuSeconds = 12.25;
  process.started = Date(std::chrono::milliseconds(1'700'000'000'999));
  StrayProcesses::Row row = StrayProcesses::toRow(process);
  EXPECT_EQ(row, (StrayProcesses::Row{300, 1, 10, 12.25, Date(seconds(1'700'000'000)),
                                      "/usr/bin/node server.js --port 80 80"}));

  platform::ProcessRow thread = test::FakeProcessReader::row(2, "kthreadd");
  EXPECT_EQ(StrayProcesses::toRow(thread).command, "[kthreadd]");
  platform::ProcessRow padded = test::FakeProcessReader::row(3, "sh", {"\t sh", "-c x \t"});
  EXPECT_EQ(StrayProcesses::toRow(padded).command, "sh -c x");
}

TEST(LaunchdTest, ParsesFirstColumnAfterTheHeader) {
  const std::string captured =
      "PID\tStatus\tLabel\n"
      "-\t0\tcom.apple.SafariHistoryServiceAgent\n"
      "612\t0\tcom.apple.Finder\n"
      "\t+45\t-9\tcom.example.leading-tab\n"
      "99999999999\t0\tcom.example.too-big\n"
      "12a\t0\tcom.example.bad\n"
      "\n"
      "-3\t0\tcom.example.negative\r\n"
      "700\t0\tcom.example.last";
  EXPECT_EQ(StrayProcesses::parseLaunchdPIDs(captured), (std::set<std::int32_t>{-3, 45, 612, 700}));
  EXPECT_TRUE(StrayProcesses::parseLaunchdPIDs("612\t0\tcom.apple.Finder\n").empty());
  EXPECT_TRUE(StrayProcesses::parseLaunchdPIDs("").empty());
}

TEST(FindTest, ListsTheUsersOrphansAndLeavesOutLaunchdJobs) {
  const Date old =
      Date(std::chrono::floor<seconds>(std::chrono::system_clock::now())) - seconds(2 * 43200);
  auto orphan = [&](std::int32_t pid, std::vector<std::string> argv, std::int64_t rss) {
    platform::ProcessRow process = test::FakeProcessReader::row(pid, "x", std::move(argv));
    process.started = old;
    process.rssBytes = rss;
    return process;
  };
  test::FakeProcessReader reader;
  reader.addRow(orphan(100, {"python3", "a.py"}, 4096));
  reader.addRow(orphan(101, {"/bin/zsh", "-c", "/u/.claude/shell-snapshots/s.sh"}, 8192));
  reader.addRow(orphan(102, {"node", "/x/vite"}, 1 << 20));  // a launchd job
  platform::ProcessRow otherUser = orphan(103, {"python3", "b.py"}, 1 << 22);
  otherUser.uid = static_cast<std::uint32_t>(::geteuid()) + 1;
  reader.addRow(otherUser);
  platform::ProcessRow self = orphan(::getpid(), {"python3", "me.py"}, 1 << 23);
  reader.addRow(self);
  platform::ScopedProcessReader useReader(reader);

  test::FakeRunner runner;
  runner.script("/bin/launchctl", {"list"}, {0, "PID\tStatus\tLabel\n102\t0\tcom.x.vite\n", ""});
  Shell::ScopedRunner useRunner(runner);

  std::vector<StrayProcess> strays = StrayProcesses::find(std::chrono::system_clock::now());
  ASSERT_EQ(strays.size(), 2u);
  EXPECT_EQ(strays[0], (StrayProcess{101, old, "/bin/zsh -c /u/.claude/shell-snapshots/s.sh",
                                     Kind::agentShell, Verdict::likelyStray, 8192, 0}));
  EXPECT_EQ(strays[1].pid, 100);
  EXPECT_EQ(runner.calls(),
            (std::vector<test::FakeRunner::Call>{{"/bin/launchctl", {"list"}, 10}}));
}

TEST(FindTest, MissingLaunchctlExcludesNothing) {
  test::FakeProcessReader reader;
  platform::ProcessRow process = test::FakeProcessReader::row(102, "node", {"node", "/x/vite"});
  process.started = std::chrono::system_clock::now() - seconds(50'000);
  reader.addRow(process);
  platform::ScopedProcessReader useReader(reader);
  test::FakeRunner runner;  // answers 127, as on Linux
  Shell::ScopedRunner useRunner(runner);
  ASSERT_EQ(StrayProcesses::find(std::chrono::system_clock::now()).size(), 1u);
}

TEST(FindTest, EmptyProcessTableGivesNothing) {
  test::FakeProcessReader reader;
  platform::ScopedProcessReader useReader(reader);
  test::FakeRunner runner;
  Shell::ScopedRunner useRunner(runner);
  EXPECT_TRUE(StrayProcesses::find(std::chrono::system_clock::now()).empty());
}

// ---- Quitting real processes ------------------------------------------------------------

// A child running /bin/sleep, reaped (killing it first if needed) when the test ends.
class Child {
 public:
  explicit Child(bool ignoreTerminate) {
    pid_ = ::fork();
    if (pid_ == 0) {
      if (ignoreTerminate) ::signal(SIGTERM, SIG_IGN);  // kept across exec
      ::execl("/bin/sleep", "/bin/sleep", "1000", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      wait();
    }
  }
  pid_t pid() const { return pid_; }

  // The child's row once it runs sleep (fork's copy of our own argv shows until exec).
  std::optional<StrayProcesses::Row> row() const {
    for (int attempt = 0; attempt < 500; ++attempt) {
      for (const StrayProcesses::Row& r : StrayProcesses::rows()) {
        if (r.pid == pid_ && r.command == "/bin/sleep 1000") return r;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }
  // The wait status; blocks.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }
  bool running() const {
    int status = 0;
    return ::waitpid(pid_, &status, WNOHANG) == 0;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

StrayProcess strayOf(const StrayProcesses::Row& row) {
  return StrayProcess{row.pid,       row.started,         row.command,
                      Kind::script,  Verdict::checkFirst, row.rssKB * 1024,
                      row.cpuSeconds};
}

TEST(QuitTest, AsksARealProcessToQuitThenFindsItGone) {
  Child child(false);
  ASSERT_GT(child.pid(), 0);
  auto row = child.row();
  ASSERT_TRUE(row.has_value());
  StrayProcess process = strayOf(*row);

  EXPECT_EQ(StrayProcesses::quit(process), StrayProcesses::QuitResult(StrayProcesses::Asked{}));
  int status = child.wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(StrayProcesses::quit(process),
            StrayProcesses::QuitResult(StrayProcesses::AlreadyGone{}));
}

TEST(QuitTest, SendsTerminateOnlyAndNeverEscalates) {
  Child child(true);
  ASSERT_GT(child.pid(), 0);
  auto row = child.row();
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(StrayProcesses::quit(strayOf(*row)),
            StrayProcesses::QuitResult(StrayProcesses::Asked{}));
  EXPECT_TRUE(child.running()) << "a process that ignores SIGTERM keeps running";
}

TEST(QuitTest, ReusedPidIsNotSignalled) {
  Child child(false);
  ASSERT_GT(child.pid(), 0);
  auto row = child.row();
  ASSERT_TRUE(row.has_value());

  StrayProcess earlier = strayOf(*row);
  earlier.started -= seconds(2);  // the listed process started at another time
  EXPECT_EQ(StrayProcesses::quit(earlier),
            StrayProcesses::QuitResult(StrayProcesses::NotTheSameProcess{}));
  StrayProcess otherProgram = strayOf(*row);
  otherProgram.command = "/bin/sleep 999";
  EXPECT_EQ(StrayProcesses::quit(otherProgram),
            StrayProcesses::QuitResult(StrayProcesses::NotTheSameProcess{}));
  EXPECT_TRUE(child.running());

  // Start times within 1.5 s are the same process (ps shows whole seconds).
  StrayProcess close = strayOf(*row);
  close.started += std::chrono::milliseconds(1400);
  EXPECT_EQ(StrayProcesses::quit(close), StrayProcesses::QuitResult(StrayProcesses::Asked{}));
  EXPECT_TRUE(WIFSIGNALED(child.wait()));
}

TEST(QuitTest, UnlistedPidIsAlreadyGone) {
  test::FakeProcessReader reader;
  platform::ScopedProcessReader useReader(reader);
  StrayProcess process{::getpid(), kNow, "x", Kind::script, Verdict::checkFirst, 0, 0};
  EXPECT_EQ(StrayProcesses::quit(process),
            StrayProcesses::QuitResult(StrayProcesses::AlreadyGone{}));
  process.pid = 0;  // would address our own process group
  reader.addRow(test::FakeProcessReader::row(0, "x", {"x"}));
  EXPECT_EQ(StrayProcesses::quit(process),
            StrayProcesses::QuitResult(StrayProcesses::AlreadyGone{}));
}

TEST(QuitTest, ProcessThatEndedAfterTheListingIsAlreadyGone) {
  // pid_max itself is never handed out, so the listed row names a process that has ended.
  std::ifstream pidMaxFile("/proc/sys/kernel/pid_max");
  std::int32_t pidMax = 0;
  ASSERT_TRUE(pidMaxFile >> pidMax);
  test::FakeProcessReader reader;
  platform::ProcessRow gone = test::FakeProcessReader::row(pidMax, "sleep", {"sleep", "5"});
  gone.started = kNow;
  reader.addRow(gone);
  platform::ScopedProcessReader useReader(reader);
  StrayProcess process{pidMax, kNow, "sleep 5", Kind::script, Verdict::checkFirst, 0, 0};
  EXPECT_EQ(StrayProcesses::quit(process),
            StrayProcesses::QuitResult(StrayProcesses::AlreadyGone{}));
}

TEST(QuitTest, RefusedSignalReportsTheSystemText) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to drop to another user";
  // A child that drops to "nobody" asks its root-owned parent (this test) to quit; the
  // system refuses. The child reports through its exit status.
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::geteuid() == 0) ::_exit(77);
    test::FakeProcessReader reader;
    platform::ProcessRow self = test::FakeProcessReader::row(parent, "test", {"test"});
    self.started = kNow;
    reader.addRow(self);
    platform::ScopedProcessReader useReader(reader);
    StrayProcess process{parent, kNow, "test", Kind::script, Verdict::checkFirst, 0, 0};
    bool refused = StrayProcesses::quit(process) ==
                   StrayProcesses::QuitResult(StrayProcesses::Failed{"Operation not permitted"});
    ::_exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "could not drop privileges here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "quit did not report EPERM as its text";
}

}  // namespace
}  // namespace quillbay
