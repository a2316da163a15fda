/*
 * Checks how a command line is sorted into a kind and a verdict, which rows of a process table
 * count as strays, and how a stray is asked to quit. Rows go from the process reader through toRow
 * and candidates to StrayProcess values, and quit compares such a value with the table again
 * before it signals. The find tests put a fake reader and a fake runner in place through
 * ScopedSeam objects, which must stay in scope during the call. Most quit tests start real child
 * processes, some under a fake table, and check whether the child was signalled or left running.
 */
#include "core/scan/stray_processes.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/platform/proc.h"
#include "core/platform/shell.h"
#include "tests/support/fake_process_reader.h"
#include "tests/support/fake_runner.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

using Kind = StrayProcess::Kind;
using Verdict = StrayProcess::Verdict;
using std::chrono::seconds;

// A fixed instant, so ages worked out from it are the same on each run. Calls to find take the
// system clock instead.
const Date kNow = Date(seconds(1'800'000'000));

// ---- Classification ---------------------------------------------------------------------

struct ClassifyCase {
  std::string command;
  // Empty means classify must return nothing; the verdict and title of the case are then not
  // looked at.
  std::optional<Kind> kind;
  Verdict verdict = Verdict::checkFirst;
  std::string title;  // checked when a kind is expected
};

ClassifyCase unclassified(std::string command) {
  return ClassifyCase{std::move(command), std::nullopt, Verdict::checkFirst, ""};
}

// Holds no state of its own. Both the Rules and the Captured rows run through it, each row as a
// separate test.
class ClassifyTest : public testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyTest, GivesKindVerdictAndTitle) {
  const ClassifyCase& c = GetParam();
  auto result = StrayProcesses::classify(c.command);
  if (!c.kind) {
    // The message reads `result` only when the expectation fails, which is just when it holds a
    // value.
    EXPECT_FALSE(result.has_value()) << toString(result->first);
    return;
  }
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->first, *c.kind);
  EXPECT_EQ(result->second, c.verdict);
  // The title is worked out from the kind and the command together, so a whole StrayProcess is
  // built; the pid, start, memory and CPU figures are fillers.
  StrayProcess process{1, kNow, c.command, result->first, result->second, 0, 0};
  EXPECT_EQ(process.title(), c.title);
}

// Earlier rules win. `/usr/libexec/chrome --headless --remote-debugging-port=0` has browser flags
// but stays unclassified because of its folder, while `/usr/bin/python` is still judged as a
// runtime. A browser needs --headless or another strong sign to be likelyStray: `/opt/browser/app
// --user-data-dir=/tmp/profile-abc` gives only checkFirst. With --type= a browser counts as a
// helper and falls through to the later rules, which is why the node launcher with the same flags
// ends up as a script. When adding a rule, add a near miss here as well as a match.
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

// Command lines as /proc showed them for real test browsers, agent shells, tool servers and
// scripts (home folders and random parts shortened).
INSTANTIATE_TEST_SUITE_P(
    Captured, ClassifyTest,
    testing::Values(
        // Playwright's Chromium and headless shell on Linux, and its renderer helper.
        ClassifyCase{"/home/u/.cache/ms-playwright/chromium-1105/chrome-linux/chrome "
                     "--disable-field-trial-config --disable-background-networking --headless "
                     "--no-sandbox --remote-debugging-pipe "
                     "--user-data-dir=/tmp/playwright_chromiumdev_profile-Xq2L about:blank",
                     Kind::testBrowser, Verdict::likelyStray, "Headless Chrome"},
        ClassifyCase{
            "/home/u/.cache/ms-playwright/chromium_headless_shell-1148/chrome-linux/"
            "headless_shell --disable-field-trial-config --no-sandbox "
            "--remote-debugging-pipe --user-data-dir=/tmp/playwright_chromiumdev_profile-1",
            Kind::testBrowser, Verdict::likelyStray, "Headless Chrome"},
        unclassified("/home/u/.cache/ms-playwright/chromium-1105/chrome-linux/chrome "
                     "--type=renderer --headless --lang=en-US --num-raster-threads=4"),
        ClassifyCase{"/home/u/.cache/ms-playwright/firefox-1438/firefox/firefox -no-remote "
                     "-headless -profile /tmp/playwright_firefoxdev_profile-9c -juggler-pipe",
                     Kind::testBrowser, Verdict::likelyStray, "Test Firefox"},
        // Puppeteer's Chrome for Testing, on Linux and inside its macOS bundle.
        ClassifyCase{"/home/u/.cache/puppeteer/chrome/linux-121.0.6167.85/chrome-linux64/chrome "
                     "--allow-pre-commit-input --headless=new --hide-scrollbars "
                     "--user-data-dir=/tmp/puppeteer_dev_chrome_profile-4bK "
                     "--remote-debugging-port=0 about:blank",
                     Kind::testBrowser, Verdict::likelyStray, "Headless Chrome"},
        ClassifyCase{"/Users/u/.cache/puppeteer/chrome/mac_arm-121.0.6167.85/chrome-mac-arm64/"
                     "Google Chrome for Testing.app/Contents/MacOS/Google Chrome for Testing "
                     "--remote-debugging-port=0 "
                     "--user-data-dir=/var/folders/x1/T/puppeteer_dev_chrome_profile-a",
                     Kind::testBrowser, Verdict::likelyStray, "Test browser"},
        // Chromium started by hand for a debugging protocol client, and Chrome under
        // chromedriver (visible window: check first).
        ClassifyCase{"/usr/lib/chromium/chromium --headless --remote-debugging-port=9222 "
                     "--no-sandbox --disable-gpu",
                     Kind::testBrowser, Verdict::likelyStray, "Headless Chrome"},
        ClassifyCase{"/opt/google/chrome/chrome --allow-pre-commit-input --enable-automation "
                     "--remote-debugging-port=0 --user-data-dir=/tmp/.org.chromium.Chromium.ab1 "
                     "data:,",
                     Kind::testBrowser, Verdict::checkFirst, "Test browser"},
        ClassifyCase{"/usr/lib/firefox-esr/firefox-esr --marionette --headless "
                     "--remote-debugging-port 39821 -no-remote -profile /tmp/rust_mozprofileQ",
                     Kind::testBrowser, Verdict::likelyStray, "Test Firefox"},
        // Agent shells: a Claude Code command shell; a plain "bash -lc" carries no marker.
        ClassifyCase{"/bin/bash -c -l source /home/u/.claude/shell-snapshots/"
                     "snapshot-bash-1718000000000-abc123.sh && eval 'npm run dev' < /dev/null "
                     "&& pwd -P >| /tmp/claude-4f2a-cwd",
                     Kind::agentShell, Verdict::likelyStray, "Agent shell (Claude Code)"},
        ClassifyCase{"/usr/bin/zsh -c source /home/u/.codex/shell_snapshots/s.sh && make test",
                     Kind::agentShell, Verdict::likelyStray, "Agent shell (Codex)"},
        unclassified("bash -lc npm test"),
        // Tool servers: MCP servers through npx, node and uvx, dev servers, notebooks.
        ClassifyCase{"npx -y @modelcontextprotocol/server-filesystem /home/u/projects",
                     Kind::toolServer, Verdict::checkFirst,
                     "npx -y @modelcontextprotocol/server-filesystem projects"},
        ClassifyCase{"node /home/u/.npm/_npx/a1b2c3d4/node_modules/.bin/mcp-server-filesystem "
                     "/home/u/projects",
                     Kind::toolServer, Verdict::checkFirst, "node mcp-server-filesystem projects"},
        ClassifyCase{"/home/u/.local/bin/uvx mcp-server-fetch", Kind::toolServer,
                     Verdict::checkFirst, "uvx mcp-server-fetch"},
        ClassifyCase{"node /home/u/app/node_modules/.bin/vite --port 5173 --host", Kind::toolServer,
                     Verdict::checkFirst, "node vite --port 5173 --host"},
        ClassifyCase{"/usr/bin/node /home/u/app/node_modules/next/dist/bin/next dev",
                     Kind::toolServer, Verdict::checkFirst, "node next dev"},
        ClassifyCase{"/usr/bin/python3 /home/u/.local/bin/jupyter-lab --no-browser",
                     Kind::toolServer, Verdict::checkFirst, "python3 jupyter-lab --no-browser"},
        ClassifyCase{"python3 -m http.server 8000", Kind::toolServer, Verdict::checkFirst,
                     "python3 -m http.server 8000"},
        // Scripts, and programs the rules leave alone.
        ClassifyCase{"python3 /home/u/app/scripts/train.py --epochs 10", Kind::script,
                     Verdict::checkFirst, "python3 train.py --epochs 10"},
        ClassifyCase{"node /home/u/app/scripts/seed-db.js", Kind::script, Verdict::checkFirst,
                     "node seed-db.js"},
        unclassified("/bin/bash /home/u/app/scripts/watch.sh"),
        unclassified("/usr/share/code/code --type=renderer --enable-crash-reporter"),
        unclassified("/usr/lib/systemd/systemd --user"), unclassified("/usr/bin/pipewire")));

// The command is split at blanks before the path is taken apart, so a folder name with a space
// ends the first word early: "/Applications/Some Tool/bin/node" gives the word
// "/Applications/Some" and the name "Some". A trailing slash is ignored, while a lone "/" and an
// empty command come back as they are.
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
  // Paths shrink to their last component in the program and in the arguments. Four arguments are
  // kept (server.js, one, two, three), so "four" is dropped, and no ellipsis marks the loss.
  EXPECT_EQ(StrayProcess::shortCommand("/usr/bin/node /a/b/server.js one two three four"),
            "node server.js one two three");
  // A command of blanks has no words to shorten and is returned unchanged instead of as an empty
  // string.
  EXPECT_EQ(StrayProcess::shortCommand("   "), "   ");
  const std::string longArgument(70, 'x');
  // The shortened text would be 5 + 70 = 75 characters. The cut keeps 59 of them (5 + 54) and puts
  // the ellipsis in the sixtieth place, so the result is never longer than the limit.
  EXPECT_EQ(StrayProcess::shortCommand("node " + longArgument),
            "node " + std::string(54, 'x') + "\u2026");
  // Exactly 60 characters stay whole; multi-byte characters count once.
  const std::string sixty = "node " + std::string(53, 'y') + "\u00e9\u00e9";
  EXPECT_EQ(StrayProcess::shortCommand(sixty), sixty);
  // 61 characters now, so 59 are kept: 5 + 53 + one accented letter, then the ellipsis. The cut
  // has to fall between characters, since cutting by bytes could split a two-byte letter and leave
  // invalid UTF-8.
  EXPECT_EQ(StrayProcess::shortCommand(sixty + "z"),
            "node " + std::string(53, 'y') + "\u00e9\u2026");
}

// The start time is part of the id, so a later process that gets the same pid has a different id.
// 3900 ms gives 3, and -1500 ms gives -1, where rounding down would give -2.
TEST(StrayProcessTest, IdIsPidAndWholeSecondsTruncatedTowardZero) {
  StrayProcess process{
      42, Date(std::chrono::milliseconds(3900)), "x", Kind::script, Verdict::checkFirst, 0, 0};
  EXPECT_EQ(process.id(), "42@3");
  process.started = Date(std::chrono::milliseconds(-1500));
  EXPECT_EQ(process.id(), "42@-1");
}

// The texts are compared word for word. The pid, command and verdict are the same in each case, so
// the kind alone selects the text.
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

// The title is worked out from the current command at each call, so changing `command` changes it.
// The title knows the `.cursor` marker although classify leaves a shell with that marker
// unclassified; without a marker the name in brackets is left out.
TEST(StrayProcessTest, AgentShellTitleNamesTheFirstMarkerOrNone) {
  StrayProcess process{1, kNow, "/bin/zsh /x/.cursor/y", Kind::agentShell, Verdict::likelyStray,
                       0, 0};
  EXPECT_EQ(process.title(), "Agent shell (Cursor)");
  process.command = "/bin/zsh -c true";
  EXPECT_EQ(process.title(), "Agent shell");
}

// The stored names must read back to the same value. Reading is case-sensitive and gives nothing
// for unknown or empty text, with no fallback to a default kind or verdict.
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
  // An ordered_json keeps the keys in the order they were written, so the dump can be compared as
  // one string.
  nlohmann::ordered_json json = process;
  EXPECT_EQ(json.dump(),
            R"({"pid":7,"started":"2023-11-14T22:13:20Z","command":"node x.js",)"
            R"("kind":"toolServer","verdict":"checkFirst","memory":2048,"cpuSeconds":1.5})");
  EXPECT_EQ(json.get<StrayProcess>(), process);
  // A plain nlohmann::json sorts its keys, so this also shows that reading goes by name and not by
  // position.
  EXPECT_EQ(nlohmann::json::parse(json.dump()).get<StrayProcess>(), process);

  // A kind that can't be parsed has to make the whole conversion fail, not give a process with a
  // made-up kind.
  json["kind"] = "daemon";
  EXPECT_THROW(json.get<StrayProcess>(), nlohmann::json::exception);
}

// A pid or a memory figure that does not fit is refused, never cut down to one that does.
TEST(StrayProcessTest, JsonRefusesIntegersThatDoNotFit) {
  const nlohmann::json good = nlohmann::json::parse(
      R"({"pid":7,"started":"2023-11-14T22:13:20Z","command":"node x.js",)"
      R"("kind":"toolServer","verdict":"checkFirst","memory":2048,"cpuSeconds":1.5})");
  // Shows that the base object is accepted, so each exception below comes from the one field that
  // was replaced.
  ASSERT_NO_THROW(good.get<StrayProcess>());
  // 4294967303 is 2^32 + 7, which would become the valid pid 7 if cut to 32 bits.
  // 18446744073709551615 is 2^64 - 1, which would turn into -1 as a signed 64-bit number. "1e3" is
  // a whole number but parses as floating point, so it is refused like 7.5.
  const std::vector<std::pair<std::string, std::string>> misfits = {
      {"pid", "4294967303"}, {"pid", "7.5"},
      {"pid", "\"7\""},      {"memory", "18446744073709551615"},
      {"memory", "1e3"},     {"memory", "null"},
  };
  for (const auto& [key, text] : misfits) {
    nlohmann::json json = good;
    json[key] = nlohmann::json::parse(text);
    EXPECT_THROW(json.get<StrayProcess>(), nlohmann::json::exception) << key << " = " << text;
  }
}

// ---- Rows and candidates ----------------------------------------------------------------

StrayProcesses::Row row(std::int32_t pid, std::int32_t ppid, std::int64_t rssKB, Date started,
                        std::string command) {
  // The CPU time is fixed at 0.5 seconds, the figure the expected stray repeats.
  return StrayProcesses::Row{pid, ppid, rssKB, 0.5, started, std::move(command)};
}

TEST(CandidatesTest, KeepsOldOrphanedClassifiedProcessesLargestMemoryFirst) {
  // Exactly the minimum age, so these rows only just qualify and a row 60 seconds younger doesn't.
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
  // {13} is the set of launchd jobs to leave out and 12 stands for the calling process. Each
  // rejected row fails one condition only and, apart from that, would qualify. Rows 10, 16 and 17
  // remain.
  std::vector<StrayProcess> strays = StrayProcesses::candidates(rows, {13}, 12, kNow);
  ASSERT_EQ(strays.size(), 3u);
  // The row holds kilobytes and the stray holds bytes: 300 becomes 300 * 1024 = 307200. Row 16
  // comes first because it uses the most memory of the three.
  EXPECT_EQ(strays[0], (StrayProcess{16, old, "node /x/vite", Kind::toolServer, Verdict::checkFirst,
                                     300 * 1024, 0.5}));
  // Equal memory keeps the listing's order.
  EXPECT_EQ(strays[1].pid, 10);
  // Row 17 is a second older than row 10 but still comes after it, so age plays no part in the
  // order and the sort must be stable.
  EXPECT_EQ(strays[2].pid, 17);
}

// 43200 seconds is 12 * 3600. The limit itself counts as old enough, and one millisecond less
// doesn't, so the age must not be rounded to whole seconds before it is compared.
TEST(CandidatesTest, AgeBoundaryIsExactlyTwelveHours) {
  const Date exactly = kNow - seconds(43200);
  auto listed = [&](Date started) {
    // The row has parent 1, and its pid 20 differs from the own pid 1 passed in, so the start time
    // alone decides the outcome.
    return StrayProcesses::candidates({row(20, 1, 1, started, "python3 x.py")}, {}, 1, kNow).size();
  };
  EXPECT_EQ(listed(exactly), 1u);
  EXPECT_EQ(listed(exactly + std::chrono::milliseconds(1)), 0u);
  EXPECT_EQ(listed(kNow - seconds(11 * 3600 + 59 * 60)), 0u);
}

// Both figures are rounded down: 10 * 1024 + 512 bytes give 10 KB, and a start at .999 seconds
// loses its fraction. Arguments are joined with single blanks, so the boundary inside "80 80" is
// lost, and the empty last argument leaves no blank at the end.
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

  // A process without arguments, such as a kernel thread, shows its name in brackets, so its
  // command is not empty and can't be mistaken for a program's command line.
  platform::ProcessRow thread = test::FakeProcessReader::row(2, "kthreadd");
  EXPECT_EQ(StrayProcesses::toRow(thread).command, "[kthreadd]");
  // Blanks are trimmed from the ends of the joined text: "\t sh" and "-c x \t" become "sh -c x",
  // with the blank inside the second argument kept.
  platform::ProcessRow padded = test::FakeProcessReader::row(3, "sh", {"\t sh", "-c x \t"});
  EXPECT_EQ(StrayProcesses::toRow(padded).command, "sh -c x");
}

TEST(LaunchdTest, ParsesFirstColumnAfterTheHeader) {
  // The rows cover the ways a first column can be odd. "-" stands for a job that isn't running and
  // gives no pid. A leading tab is skipped and a plus sign accepted, so "\t+45" gives 45.
  // 99999999999 doesn't fit in 32 bits and "12a" isn't a number, so both are dropped. -3 is kept
  // as it stands, and the last line counts although no newline ends it.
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
  // The first line is dropped as the header without looking at it, so a listing without a header
  // loses its first job.
  EXPECT_TRUE(StrayProcesses::parseLaunchdPIDs("612\t0\tcom.apple.Finder\n").empty());
  EXPECT_TRUE(StrayProcesses::parseLaunchdPIDs("").empty());
}

TEST(FindTest, ListsTheUsersOrphansAndLeavesOutLaunchdJobs) {
  // Cut to whole seconds because toRow drops the fraction, and the expected stray below is
  // compared for an equal start time. 2 * 43200 seconds is a full day, twice the minimum age.
  const Date old =
      Date(std::chrono::floor<seconds>(std::chrono::system_clock::now())) - seconds(2 * 43200);
  // The parent and the owner stay as the fake reader sets them, and the test counts on these
  // defaults meaning an orphan of the current user. Only what a case needs to differ is changed
  // afterwards.
  auto orphan = [&](std::int32_t pid, std::vector<std::string> argv, std::int64_t rss) {
    platform::ProcessRow process = test::FakeProcessReader::row(pid, "x", std::move(argv));
    process.started = old;
    process.rssBytes = rss;
    return process;
  };
  test::FakeProcessReader reader;
  reader.addRow(orphan(100, {"python3", "a.py"}, 4096));
  reader.addRow(orphan(101, {"/bin/zsh", "-c", "/u/.claude/shell-snapshots/s.sh"}, 8192));
  // The three rows that must be left out have the largest memory figures, so if one slipped
  // through it would come first in the list.
  reader.addRow(orphan(102, {"node", "/x/vite"}, 1 << 20));  // a launchd job
  platform::ProcessRow otherUser = orphan(103, {"python3", "b.py"}, 1 << 22);
  otherUser.uid = static_cast<std::uint32_t>(::geteuid()) + 1;
  reader.addRow(otherUser);
  // The test's own pid, so the row can be recognised as the calling process and left out although
  // its command looks like a stray script.
  platform::ProcessRow self = orphan(::getpid(), {"python3", "me.py"}, 1 << 23);
  reader.addRow(self);
  platform::ScopedSeam<platform::ProcessReader> useReader(reader);

  test::FakeRunner runner;
  runner.script("/bin/launchctl", {"list"}, {0, "PID\tStatus\tLabel\n102\t0\tcom.x.vite\n", ""});
  platform::ScopedSeam<CommandRunner> useRunner(runner);

  std::vector<StrayProcess> strays = StrayProcesses::find(std::chrono::system_clock::now());
  ASSERT_EQ(strays.size(), 2u);
  // The 8192 bytes pass through the row as 8 KB and come back as 8192. Rows that aren't a multiple
  // of 1024 would lose the remainder on the way.
  EXPECT_EQ(strays[0], (StrayProcess{101, old, "/bin/zsh -c /u/.claude/shell-snapshots/s.sh",
                                     Kind::agentShell, Verdict::likelyStray, 8192, 0}));
  EXPECT_EQ(strays[1].pid, 100);
  // The whole call list is compared, so a second command, or other arguments to this one, would
  // fail the test as well.
  EXPECT_EQ(runner.calls(),
            (std::vector<test::FakeRunner::Call>{{"/bin/launchctl", {"list"}, 10}}));
}

// A launchctl that can't be run means an empty set of jobs, not a failed search. The row is the
// vite server that the launchd listing kept out in the test above; here it has to appear.
TEST(FindTest, MissingLaunchctlExcludesNothing) {
  test::FakeProcessReader reader;
  platform::ProcessRow process = test::FakeProcessReader::row(102, "node", {"node", "/x/vite"});
  // 50,000 seconds is more than the 43,200 of the minimum age.
  process.started = std::chrono::system_clock::now() - seconds(50'000);
  reader.addRow(process);
  platform::ScopedSeam<platform::ProcessReader> useReader(reader);
  test::FakeRunner runner;  // answers 127, as on Linux
  platform::ScopedSeam<CommandRunner> useRunner(runner);
  ASSERT_EQ(StrayProcesses::find(std::chrono::system_clock::now()).size(), 1u);
}

TEST(FindTest, EmptyProcessTableGivesNothing) {
  test::FakeProcessReader reader;
  platform::ScopedSeam<platform::ProcessReader> useReader(reader);
  test::FakeRunner runner;
  platform::ScopedSeam<CommandRunner> useRunner(runner);
  EXPECT_TRUE(StrayProcesses::find(std::chrono::system_clock::now()).empty());
}

// A user's session as /proc showed it, with a live test run, what earlier runs and agents
// left behind, and the user's service manager that adopted some of them.
TEST(FindTest, CapturedSessionListsWhatWasLeftBehind) {
  // The same `now` dates the rows and goes to find, so the ages are exact whatever time the test
  // takes.
  const Date now = Date(std::chrono::floor<seconds>(std::chrono::system_clock::now()));
  const Date dayOld = now - seconds(24 * 3600);
  const std::uint32_t me = static_cast<std::uint32_t>(::geteuid());
  // Sets the parent explicitly for each row, since this test is about who the parent is. Memory is
  // given in kilobytes and stored in bytes.
  auto process = [&](std::int32_t pid, std::int32_t ppid, std::string name,
                     std::vector<std::string> argv, std::int64_t rssKB, Date started) {
    platform::ProcessRow row = test::FakeProcessReader::row(pid, std::move(name), std::move(argv));
    row.ppid = ppid;
    row.rssBytes = rssKB * 1024;
    row.started = started;
    return row;
  };
  const std::string chrome = "/home/u/.cache/ms-playwright/chromium-1105/chrome-linux/chrome";
  test::FakeProcessReader reader;
  // A row counts as left behind if its parent is pid 1 or the user's systemd, here 1200. So 3001
  // is kept out by its live parent 3000, and 4002 and 4301 by parents that are strays themselves:
  // only the top of each abandoned tree is listed. 4400 uses the most memory but is one hour old.
  // The parents of 4500 and 4600 are no service managers. 1200 and its own services match no
  // classification rule.
  reader.setRows({
      process(1200, 1, "systemd", {"/usr/lib/systemd/systemd", "--user"}, 9000, dayOld),
      process(1210, 1200, "pipewire", {"/usr/bin/pipewire"}, 8000, dayOld),
      process(1300, 1200, "(sd-pam)", {"(sd-pam)"}, 100, dayOld),
      // A test run still going: its browser's parent is alive.
      process(3000, 2100, "node", {"node", "/home/u/app/node_modules/.bin/playwright", "test"},
              90000, dayOld),
      process(3001, 3000, "chrome", {chrome, "--headless", "--remote-debugging-pipe"}, 200000,
              dayOld),
      // Left behind: a headless Chromium (with its renderer) re-parented to pid 1 ...
      process(4001, 1, "chromium",
              {"/usr/lib/chromium/chromium", "--headless", "--remote-debugging-port=9222"}, 300000,
              dayOld),
      process(4002, 4001, "chromium",
              {"/usr/lib/chromium/chromium", "--type=renderer", "--headless"}, 150000, dayOld),
      // ... Playwright's Chromium and an agent shell adopted by the user's systemd ...
      process(4100, 1200, "chrome",
              {chrome, "--headless", "--remote-debugging-pipe",
               "--user-data-dir=/tmp/playwright_chromiumdev_profile-Xq2L"},
              250000, dayOld),
      process(4200, 1200, "bash",
              {"/bin/bash", "-c", "-l",
               "source /home/u/.claude/shell-snapshots/snapshot-bash-1.sh && eval 'npm run dev'"},
              4000, dayOld),
      // ... an MCP server through npx with its node child, and a script started an hour ago.
      process(4300, 1, "npm exec",
              {"npx", "-y", "@modelcontextprotocol/server-filesystem", "/home/u/projects"}, 60000,
              dayOld),
      process(4301, 4300, "node",
              {"node", "/home/u/.npm/_npx/a1b2/node_modules/.bin/mcp-server-filesystem"}, 50000,
              dayOld),
      process(4400, 1, "python3", {"python3", "/home/u/app/scripts/train.py"}, 700000,
              now - seconds(3600)),
      // Adopted by a subreaper that is no service manager (a container's init): parent kept.
      process(4500, 5000, "python3", {"python3", "serve.py"}, 70000, dayOld),
      process(5000, 1, "tini", {"/sbin/tini", "--", "/bin/sh"}, 1000, dayOld),
      // Under a process that only looks like systemd by its arguments.
      process(4600, 5100, "node", {"node", "server.js"}, 70000, dayOld),
      process(5100, 1, "systemd-journal", {"/usr/lib/systemd/systemd-journald"}, 1000, dayOld),
  });
  // Another user's orphan, and one under another user's service manager.
  platform::ProcessRow stranger = process(6000, 1, "node", {"node", "mcp.js"}, 1, dayOld);
  stranger.uid = me + 1;
  reader.addRow(stranger);
  platform::ProcessRow otherManager =
      process(6100, 1, "systemd", {"/lib/systemd/systemd", "--user"}, 1, dayOld);
  otherManager.uid = me + 1;
  reader.addRow(otherManager);
  // The process is the user's own, but its parent is another user's systemd. Service managers are
  // looked for among the user's own processes only, so this one doesn't count as orphaned.
  reader.addRow(process(4700, 6100, "python3", {"python3", "x.py"}, 70000, dayOld));
  platform::ScopedSeam<platform::ProcessReader> useReader(reader);
  test::FakeRunner runner;
  // No launchctl answer is scripted, so no process is left out as a launchd job.
  platform::ScopedSeam<CommandRunner> useRunner(runner);

  struct Expected {
    std::int32_t pid;
    Kind kind;
    Verdict verdict;
    std::string title;
  };
  // Listed by memory, largest first: 300000, 250000, 60000 and 4000 KB. That puts the npx server
  // 4300 ahead of the agent shell 4200, against the order of the table.
  const std::vector<Expected> expected{
      {4001, Kind::testBrowser, Verdict::likelyStray, "Headless Chrome"},
      {4100, Kind::testBrowser, Verdict::likelyStray, "Headless Chrome"},
      {4300, Kind::toolServer, Verdict::checkFirst,
       "npx -y @modelcontextprotocol/server-filesystem projects"},
      {4200, Kind::agentShell, Verdict::likelyStray, "Agent shell (Claude Code)"},
  };
  std::vector<StrayProcess> strays = StrayProcesses::find(now);
  // The size is asserted first because the loop indexes `strays` by the positions of `expected`.
  ASSERT_EQ(strays.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].pid);
    EXPECT_EQ(strays[i].pid, expected[i].pid);
    EXPECT_EQ(strays[i].kind, expected[i].kind);
    EXPECT_EQ(strays[i].verdict, expected[i].verdict);
    EXPECT_EQ(strays[i].title(), expected[i].title);
  }
}

TEST(FindTest, ServiceManagersAreProcessesNamedExactlySystemd) {
  // The process name decides, not the arguments: pid 1 counts although its command is /sbin/init,
  // and 1203 doesn't although its arguments are systemd's. "systemd-journal" is the 15 characters
  // Linux keeps of a longer process name, so a comparison by prefix would wrongly take it in.
  std::vector<platform::ProcessRow> table{
      test::FakeProcessReader::row(1, "systemd", {"/sbin/init"}),
      test::FakeProcessReader::row(1200, "systemd", {"/lib/systemd/systemd", "--user"}),
      test::FakeProcessReader::row(1201, "systemd-journal", {"/lib/systemd/systemd-journald"}),
      test::FakeProcessReader::row(1202, "(sd-pam)", {"(sd-pam)"}),
      test::FakeProcessReader::row(1203, "node", {"/lib/systemd/systemd", "--user"}),
  };
  EXPECT_EQ(StrayProcesses::serviceManagerPIDs(table), (std::set<std::int32_t>{1, 1200}));

  const Date old = kNow - seconds(StrayProcesses::minimumAge);
  std::vector<StrayProcesses::Row> rows{row(10, 1200, 1, old, "python3 a.py"),
                                        row(11, 1201, 1, old, "python3 b.py"),
                                        row(12, 1, 1, old, "python3 c.py")};
  auto pids = [](const std::vector<StrayProcess>& strays) {
    std::vector<std::int32_t> result;
    for (const StrayProcess& stray : strays) result.push_back(stray.pid);
    return result;
  };
  // Rows 10, 11 and 12 differ only in their parent. With {1200} given, the children of 1200 and of
  // pid 1 are orphans; 1201 isn't in the set, so row 11 stays out.
  EXPECT_EQ(pids(StrayProcesses::candidates(rows, {}, 0, kNow, {1200})),
            (std::vector<std::int32_t>{10, 12}));
  // Without the last argument no service manager is known and only a parent of pid 1 counts.
  EXPECT_EQ(pids(StrayProcesses::candidates(rows, {}, 0, kNow)), (std::vector<std::int32_t>{12}));
}

// A long-running program the user's service manager runs as a service (a notebook server, a
// model runner) is no stray; one it merely adopted, or one launched from the desktop, is.
TEST(FindTest, AServiceOfTheUsersManagerIsNoStray) {
  const Date old = Date(std::chrono::floor<seconds>(std::chrono::system_clock::now())) -
                   seconds(2 * StrayProcesses::minimumAge);
  test::FakeProcessReader reader;
  reader.addRow(test::FakeProcessReader::row(1200, "systemd", {"/lib/systemd/systemd", "--user"}));
  // Two identical notebook servers under the same systemd. They differ only in the unit given to
  // 1300 below, so the unit alone must separate a service from a process that was merely adopted.
  for (std::int32_t pid : {1300, 1301}) {
    platform::ProcessRow process =
        test::FakeProcessReader::row(pid, "python3", {"python3", "-m", "jupyter", "lab"});
    process.ppid = 1200;
    process.started = old;
    reader.addRow(process);
  }
  reader.setServiceUnit(1300, "jupyter.service");
  platform::ScopedSeam<platform::ProcessReader> useReader(reader);
  test::FakeRunner runner;
  platform::ScopedSeam<CommandRunner> useRunner(runner);

  const std::vector<StrayProcess> strays = StrayProcesses::find(std::chrono::system_clock::now());
  ASSERT_EQ(strays.size(), 1u);
  EXPECT_EQ(strays[0].pid, 1301);
  // Checks the step behind the result directly: among the children of the managers passed in, only
  // the process that the reader reports as having a service unit is returned.
  EXPECT_EQ(StrayProcesses::servicePIDs(reader.processes(), {1200}, reader),
            std::set<std::int32_t>{1300});
}

TEST(FindTest, UnreadableProcessTableGivesNothing) {
  test::FakeProcessReader reader;
  platform::ProcessRow process = test::FakeProcessReader::row(102, "node", {"node", "/x/vite"});
  process.started = std::chrono::system_clock::now() - seconds(50'000);
  reader.addRow(process);
  // The row above would be listed if the table could be read, so the empty result comes from the
  // failed read and not from the filters.
  reader.setUnreadable(true);
  platform::ScopedSeam<platform::ProcessReader> useReader(reader);
  test::FakeRunner runner;
  platform::ScopedSeam<CommandRunner> useRunner(runner);
  EXPECT_TRUE(StrayProcesses::find(std::chrono::system_clock::now()).empty());
}

// ---- Quitting real processes ------------------------------------------------------------

// A child running /bin/sleep, reaped (killing it first if needed) when the test ends.
class Child {
 public:
  // The child replaces itself with sleep, so a signal acts on a separate program and not on a copy
  // of the test.
  explicit Child(bool ignoreTerminate) {
    pid_ = test::forkRunning([&]() -> int {
      if (ignoreTerminate) ::signal(SIGTERM, SIG_IGN);  // kept across exec
      ::execl("/bin/sleep", "/bin/sleep", "1000", static_cast<char*>(nullptr));
      // Reached only if exec fails. 127 is the shell's code for a command that couldn't be run.
      return 127;
    });
  }
  ~Child() {
    // Once the child has been waited for, the kernel may give its pid to another process, so it
    // must not be killed by number any more.
    if (pid_ > 0 && !reaped_) test::killChild(pid_);
  }
  pid_t pid() const { return pid_; }

  // The child's row once it runs sleep (fork's copy of our own argv shows until exec).
  std::optional<StrayProcesses::Row> row() const {
    // Looks up to 500 times with a 10 ms pause, about five seconds in all, and gives nothing if
    // the child never shows the expected command. A row returned here also shows that exec has
    // happened, so the child's signal setting is in place.
    for (int attempt = 0; attempt < 500; ++attempt) {
      for (const StrayProcesses::Row& r : StrayProcesses::rows()) {
        if (r.pid == pid_ && r.command == "/bin/sleep 1000") return r;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }
  // How the child ended; blocks.
  test::ChildEnd wait() {
    // Marked before the wait, so the destructor doesn't try to kill a pid that the wait has given
    // back to the kernel.
    reaped_ = true;
    return test::waitForChild(pid_);
  }
  bool running() const { return test::stillRunning(pid_); }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// Turns a listed row into the value quit expects, with kilobytes converted back to bytes. The kind
// and verdict are fixed fillers: classify isn't asked, so the quit tests can work on a plain
// sleep.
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

  // Asked means only that the signal was sent. Whether the process ends is its own affair, which
  // is why the test then waits for it.
  EXPECT_EQ(StrayProcesses::quit(process), StrayProcesses::QuitResult(StrayProcesses::Asked{}));
  const test::ChildEnd end = child.wait();
  ASSERT_TRUE(end.signalled());
  EXPECT_EQ(end.signal, SIGTERM);
  // This must come after the wait: until its parent reaps it, an ended child stays in the process
  // table as a zombie.
  EXPECT_EQ(StrayProcesses::quit(process),
            StrayProcesses::QuitResult(StrayProcesses::AlreadyGone{}));
}

TEST(QuitTest, SendsTerminateOnlyAndNeverEscalates) {
  Child child(true);
  ASSERT_GT(child.pid(), 0);
  auto row = child.row();
  ASSERT_TRUE(row.has_value());
  // The row was read after exec, so the child already ignores SIGTERM when the signal arrives. A
  // follow-up SIGKILL can't be ignored and would show up as a child that no longer runs.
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
  // Two seconds is beyond the 1.5-second tolerance, so the pid counts as reused even though the
  // command is the same.
  earlier.started -= seconds(2);  // the listed process started at another time
  EXPECT_EQ(StrayProcesses::quit(earlier),
            StrayProcesses::QuitResult(StrayProcesses::NotTheSameProcess{}));
  StrayProcess otherProgram = strayOf(*row);
  // The start time matches exactly here, so the differing command has to be enough for a refusal.
  otherProgram.command = "/bin/sleep 999";
  EXPECT_EQ(StrayProcesses::quit(otherProgram),
            StrayProcesses::QuitResult(StrayProcesses::NotTheSameProcess{}));
  // Has to be checked before the last call, which does end the child.
  EXPECT_TRUE(child.running());

  // Start times within 1.5 s are the same process (ps shows whole seconds).
  StrayProcess close = strayOf(*row);
  // 1400 ms is just inside the tolerance, so this counts as the same process and the signal is
  // sent.
  close.started += std::chrono::milliseconds(1400);
  EXPECT_EQ(StrayProcesses::quit(close), StrayProcesses::QuitResult(StrayProcesses::Asked{}));
  EXPECT_TRUE(child.wait().signalled());
}

TEST(QuitTest, UnlistedPidIsAlreadyGone) {
  test::FakeProcessReader reader;
  platform::ScopedSeam<platform::ProcessReader> useReader(reader);
  // The pid is the test's own and belongs to a live process, but the fake table is empty. quit
  // must go by the table, or the SIGTERM would hit the test itself.
  StrayProcess process{::getpid(), kNow, "x", Kind::script, Verdict::checkFirst, 0, 0};
  EXPECT_EQ(StrayProcesses::quit(process),
            StrayProcesses::QuitResult(StrayProcesses::AlreadyGone{}));
  process.pid = 0;  // would address our own process group
  // Lists pid 0, so the missing row can't be what stops the call. The pid has to be refused for
  // its value, because kill with pid 0 signals the caller's whole process group.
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
  // The row matches the process in pid, start and command, so quit gets past its comparison and it
  // is the signal itself that finds nobody. That outcome counts as already gone, not as a failure.
  gone.started = kNow;
  reader.addRow(gone);
  platform::ScopedSeam<platform::ProcessReader> useReader(reader);
  StrayProcess process{pidMax, kNow, "sleep 5", Kind::script, Verdict::checkFirst, 0, 0};
  EXPECT_EQ(StrayProcesses::quit(process),
            StrayProcesses::QuitResult(StrayProcesses::AlreadyGone{}));
}

TEST(QuitTest, RefusedSignalReportsTheSystemText) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to drop to another user";
  // A child that drops to "nobody" asks its root-owned parent (this test) to quit; the
  // system refuses. The child reports through its exit status.
  pid_t parent = ::getpid();
  // The fake reader and the call to quit live in the child, since a failed expectation there
  // wouldn't reach the test's own process. The child returns 0 if quit gave the expected failure
  // and 1 if not, and the parent judges the code.
  const int code = test::runUnprivileged([&]() -> int {
    test::FakeProcessReader reader;
    platform::ProcessRow self = test::FakeProcessReader::row(parent, "test", {"test"});
    self.started = kNow;
    reader.addRow(self);
    platform::ScopedSeam<platform::ProcessReader> useReader(reader);
    StrayProcess process{parent, kNow, "test", Kind::script, Verdict::checkFirst, 0, 0};
    bool refused = StrayProcesses::quit(process) ==
                   StrayProcesses::QuitResult(StrayProcesses::Failed{"Operation not permitted"});
    return refused ? 0 : 1;
  });
  ASSERT_NE(code, -1);
  // A separate exit code tells "could not become another user", which skips the test, from a wrong
  // result of quit, which fails it.
  if (code == test::kPrivilegesNotDropped) GTEST_SKIP() << "could not drop privileges here";
  EXPECT_EQ(code, 0) << "quit did not report EPERM as its text";
}

TEST(QuitTest, UnreadableProcessTableIsAFailureAndSendsNothing) {
  Child child(false);
  ASSERT_GT(child.pid(), 0);
  auto row = child.row();
  ASSERT_TRUE(row.has_value());
  // Failed, not AlreadyGone: a table that can't be read says nothing about whether the process
  // still exists. The row above was read before the reader is replaced, because child.row() needs
  // the real table.
  const StrayProcesses::QuitResult unreadable =
      StrayProcesses::Failed{"The process table could not be read"};
  {
    test::FakeProcessReader reader;
    reader.setUnreadable(true);
    platform::ScopedSeam<platform::ProcessReader> useReader(reader);
    // The child is alive and its details are correct, so only the unreadable table can stop the
    // signal. The seam ends with its block, so the second case starts without this fake.
    EXPECT_EQ(StrayProcesses::quit(strayOf(*row)), unreadable);
  }
  {
    // The real reader on a /proc that is not there.
    test::TempHome home;
    platform::ProcFsReader reader(home.path("no-proc"));
    platform::ScopedSeam<platform::ProcessReader> useReader(reader);
    EXPECT_EQ(StrayProcesses::quit(strayOf(*row)), unreadable);
  }
  // Covers both blocks: one signal sent by either of them would have ended the child.
  EXPECT_TRUE(child.running());
}

TEST(QuitTest, AnotherUsersProcessIsNeverSignalled) {
  Child child(false);
  ASSERT_GT(child.pid(), 0);
  auto row = child.row();
  ASSERT_TRUE(row.has_value());
  // The same pid, start and command, but owned by someone else now.
  test::FakeProcessReader reader;
  platform::ProcessRow listed =
      test::FakeProcessReader::row(row->pid, "sleep", {"/bin/sleep", "1000"});
  listed.started = row->started;
  // The only difference from the process that was listed. The result is AlreadyGone because the
  // user's own process of that pid no longer exists.
  listed.uid = static_cast<std::uint32_t>(::geteuid()) + 1;
  reader.addRow(listed);
  platform::ScopedSeam<platform::ProcessReader> useReader(reader);
  EXPECT_EQ(StrayProcesses::quit(strayOf(*row)),
            StrayProcesses::QuitResult(StrayProcesses::AlreadyGone{}));
  // The child really belongs to this user and the system would allow the signal, so its survival
  // shows that quit stopped at the owner in the table.
  EXPECT_TRUE(child.running());
}

TEST(QuitTest, ARealProcessOfAnotherUserIsLeftAlone) {
  // Root may signal every user's processes, so the system wouldn't refuse here. Only quit's own
  // comparison of owners keeps the child alive.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a process as another user";
  pid_t pid = test::forkRunning([]() -> int {
    if (!test::dropToNobody()) return test::kPrivilegesNotDropped;
    ::execl("/bin/sleep", "/bin/sleep", "1000", static_cast<char*>(nullptr));
    return 127;
  });
  ASSERT_GE(pid, 0);
  // The row as every user's table shows it, once the child runs sleep as "nobody".
  std::optional<platform::ProcessRow> found;
  // Tries for about five seconds. The owner and the arguments are checked together because the
  // child passes through two earlier states: still root, then "nobody" but still showing the
  // test's own command line.
  for (int attempt = 0; attempt < 500 && !found; ++attempt) {
    for (const platform::ProcessRow& process : platform::processReader().processes()) {
      if (process.pid == pid && process.uid == 65534 && process.argv.size() == 2 &&
          process.argv[0] == "/bin/sleep") {
        found = process;
      }
    }
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!found) {
    // Killing the child also tells how it ended. If it had already exited with the special code,
    // it couldn't change user and the test is skipped; otherwise the missing row is a real
    // failure.
    if (test::killChild(pid).exitCode == test::kPrivilegesNotDropped)
      GTEST_SKIP() << "cannot drop to nobody";
    FAIL() << "the child never ran sleep as nobody";
  }
  // Goes through toRow so that the command and the start time have the form quit compares, joined
  // arguments and whole seconds.
  StrayProcess process = strayOf(StrayProcesses::toRow(*found));
  EXPECT_EQ(StrayProcesses::quit(process),
            StrayProcesses::QuitResult(StrayProcesses::AlreadyGone{}));
  EXPECT_TRUE(test::stillRunning(pid)) << "the other user's process was signalled";
  test::killChild(pid);
}

// A grandchild left running when its parent exits, re-parented by the kernel the way a test
// runner's browser or an agent's shell is. Killed through a pidfd if the test leaves it.
class Orphan {
 public:
  // Starts /bin/sleep under the name "node" (so the rules see a runtime) through a parent
  // that exits at once; pid() is -1 when that failed.
  explicit Orphan(const std::string& seconds) {
    // The sleeping process is a child of the middle process, so the test can't learn its pid from
    // its own fork. The middle process sends the number through this pipe.
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_t middle = test::forkRunning([&]() -> int {
      ::close(fds[0]);
      // The grandchild closes its copy of the write end. If it kept it and the middle process
      // ended without writing, the read in the test would see no end of file and hang for as long
      // as the sleep runs.
      pid_t grandchild = test::forkRunning([&]() -> int {
        ::close(fds[1]);
        ::execl("/bin/sleep", "node", seconds.c_str(), static_cast<char*>(nullptr));
        return 127;
      });
      // If the second fork failed, the value sent is the failed result itself, so pid() doesn't
      // name a running process in that case either.
      ssize_t written = ::write(fds[1], &grandchild, sizeof grandchild);
      return written == sizeof grandchild ? 0 : 1;
    });
    ::close(fds[1]);
    pid_t grandchild = -1;
    // Blocks until the pid arrives or the last write end is closed. A short read leaves pid_ at
    // -1.
    if (middle > 0 && ::read(fds[0], &grandchild, sizeof grandchild) == sizeof grandchild) {
      pid_ = grandchild;
#ifdef SYS_pidfd_open
      // Opened straight away, because a pidfd keeps referring to this one process even if its
      // number is given out again later.
      pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, grandchild, 0));
#endif
    }
    ::close(fds[0]);
    // Waits for the middle process, so it leaves no zombie and its child already has a new parent
    // when the constructor returns.
    if (middle > 0) test::exitStatusOf(middle);
  }
  ~Orphan() {
    // The grandchild isn't the test's own child: its adopter may reap it at any moment and free
    // the pid. The handle makes sure that SIGKILL can't reach a stranger, and does no harm if the
    // process has already ended.
    if (pidfd_ >= 0) {
#ifdef SYS_pidfd_send_signal
      ::syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0);
#endif
      ::close(pidfd_);
    }
  }
  // A copy would share the handle, and its destructor would kill the process and close the
  // descriptor a second time.
  Orphan(const Orphan&) = delete;
  Orphan& operator=(const Orphan&) = delete;

  pid_t pid() const {
    return pid_;
  }

 private:
  pid_t pid_ = -1;
  int pidfd_ = -1;
};

// The process's row from the real table once `ready` holds for it; nothing if it never does.
std::optional<platform::ProcessRow> waitForRow(
    pid_t pid, const std::function<bool(const platform::ProcessRow&)>& ready) {
  // About five seconds of trying. `ready` is asked only about the row with the given pid, and the
  // row is returned as a copy, since the table is read anew on each round.
  for (int attempt = 0; attempt < 500; ++attempt) {
    for (const platform::ProcessRow& process : platform::processReader().processes()) {
      if (process.pid == pid && ready(process)) return process;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

TEST(QuitTest, ARealOrphanIsFoundAndQuitByPid) {
  // The pid makes the command line unlike those of parallel or earlier runs: pid 4242 gives
  // "10004242", a sleep of about 115 days, which won't end by itself during the test.
  const std::string duration = std::to_string(10'000'000 + ::getpid());  // unique per run
  const std::string command = "node " + duration;
  Orphan orphan(duration);
  ASSERT_GT(orphan.pid(), 0);
  std::optional<platform::ProcessRow> process =
      waitForRow(orphan.pid(), [&](const platform::ProcessRow& row) {
        // Waits for the command as well as the pid, because the grandchild shows the test's own
        // command line until its exec.
        return StrayProcesses::toRow(row).command == command && row.ppid != ::getpid();
      });
  ASSERT_TRUE(process.has_value()) << "the grandchild never showed up re-parented";

  // Who adopted it decides whether it counts as orphaned.
  std::string adopter = "pid 1";
  bool orphaned = process->ppid == 1;
  if (!orphaned) {
    // Only the user's own processes are searched for a service manager, the same rule find
    // follows, so an adopter that belongs to someone else doesn't count.
    std::vector<platform::ProcessRow> mine =
        platform::processReader().processesOfUser(static_cast<std::uint32_t>(::geteuid()));
    orphaned = StrayProcesses::serviceManagerPIDs(mine).contains(process->ppid);
    adopter = "pid " + std::to_string(process->ppid);
    for (const platform::ProcessRow& row : platform::processReader().processes()) {
      if (row.pid == process->ppid) adopter += " (" + row.name + ")";
    }
  }
  test::FakeRunner runner;  // no launchctl here
  platform::ScopedSeam<CommandRunner> useRunner(runner);
  // Twelve hours on, as the application would see it then.
  const Date later = StrayProcesses::toRow(*process).started + seconds(StrayProcesses::minimumAge);
  std::vector<StrayProcess> strays = StrayProcesses::find(later);
  // Searched by pid because the real table may hold other processes that also look like strays
  // twelve hours on, so neither the count nor the position can be relied on.
  auto stray = std::find_if(strays.begin(), strays.end(),
                            [&](const StrayProcess& s) { return s.pid == orphan.pid(); });
  if (!orphaned) {
    // The rule is tested in this case too: an orphan with another kind of adopter must not be
    // listed. The skip afterwards says why the rest couldn't run.
    EXPECT_EQ(stray, strays.end()) << "adopted by " << adopter;
    GTEST_SKIP() << "orphans here are adopted by " << adopter
                 << ", which is neither pid 1 nor the user's systemd: not a stray by the rule";
  }
  ASSERT_NE(stray, strays.end()) << "adopted by " << adopter;
  EXPECT_EQ(stray->command, command);
  // The process is really sleep, but its first argument says "node", and classify goes by the
  // command line. A bare number names no known tool server, so it counts as a script.
  EXPECT_EQ(stray->kind, Kind::script);
  EXPECT_EQ(stray->verdict, Verdict::checkFirst);
  EXPECT_EQ(stray->title(), command);

  EXPECT_EQ(StrayProcesses::quit(*stray), StrayProcesses::QuitResult(StrayProcesses::Asked{}));
  // Its adopter reaps it; until then it shows as a zombie without arguments.
  bool ended = false;
  for (int attempt = 0; attempt < 1000 && !ended; ++attempt) {
    // tryProcesses tells a failed read from an empty table. Without that difference a failed read
    // would contain no matching row and pass for the end of the process.
    auto table = platform::processReader().tryProcesses();
    ASSERT_TRUE(table.has_value());
    // The command is compared along with the pid: a zombie has lost its arguments, so toRow gives
    // it a bracketed name and it counts as ended even before it is reaped.
    ended = std::none_of(table->begin(), table->end(), [&](const platform::ProcessRow& row) {
      return row.pid == orphan.pid() && StrayProcesses::toRow(row).command == command;
    });
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(ended) << "the orphan kept running after SIGTERM";
}

}  // namespace
}  // namespace quillbay
