// The read-only reports `health`, `startup` and `strays`: their lines from fake readings, and
// the real binary on this machine with a fake ollama on the search path, a process run as
// claude and a startup unit whose program runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "cli/report_lines.h"
#include "core/platform/battery.h"
#include "core/platform/proc.h"
#include "core/platform/seam.h"
#include "core/protection/memory_holders.h"
#include "core/protection/startup_impact.h"
#include "tests/cli/cli_harness.h"
#include "tests/support/fake_process_reader.h"
#include "tests/support/fake_runner.h"
#include "tests/support/temp_home.h"

namespace quillbay::test {
namespace {

using cli::ReportLine;
using namespace std::chrono_literals;

// The resident KiB of a process from its status file; 0 when it cannot be read.
long residentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // Skips the six characters of the key; stol then passes over the blanks and stops at the unit,
    // so "VmRSS:   61234 kB" gives 61234.
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

// The first argument of a process's command line; empty when it cannot be read.
std::string firstArgument(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
  std::string first;
  std::getline(file, first, '\0');
  return first;
}

// A process whose argv[0] is `name` and that holds about `megabytes` of memory until the
// object ends.
class NamedHolder {
 public:
  // Forks, turns the child into perl and returns once the name and the memory are both seen, or
  // after about 10 s (1000 polls of 10 ms) without them. For 60 megabytes the memory goal is 60 *
  // 1000000 / 1024 = 58593 KiB, since the string is sized in decimal megabytes and the status file
  // counts in KiB.
  NamedHolder(const std::string& name, int megabytes) {
    pid_ = fork();
    if (pid_ == 0) {
      // bash's exec -a sets argv[0], and exec replaces the shell, so pid_ is perl itself and not a
      // parent of it. The sleep ends the process after 300 s even if the destructor never runs.
      const std::string script = "exec -a " + name + " perl -e '$x = \"a\" x (" +
                                 std::to_string(megabytes) + " * 1000000); sleep 300'";
      execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit ends the child at once, so the copy does not go on to
      // run the rest of the tests or their exit handlers.
      _exit(127);
    }
    // Wait until perl runs under the new name and has filled its string. The name comes
    // first: the forked copy of this (sanitized, large) test may already be that big.
    for (int i = 0; i < 1000 && (firstArgument(pid_) != name ||
                                 residentKiB(pid_) < megabytes * 1000000L / 1024);
         ++i)
      std::this_thread::sleep_for(10ms);
  }
  ~NamedHolder() {
    // A failed fork leaves -1 here, and kill(-1) would signal every process this user may signal.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // A copy would kill and wait for the same pid a second time, when it may already belong to
  // another process.
  NamedHolder(const NamedHolder&) = delete;
  NamedHolder& operator=(const NamedHolder&) = delete;

 private:
  pid_t pid_ = -1;
};

bool hasLineEndingWith(const std::vector<std::string>& lines, const std::string& ending) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.ends_with(ending); });
}

TEST(HealthReport, BatteryThenPressureLineOnThisMachine) {
  TempHome home;
  CliRun run = runCli({"health"});
  ASSERT_EQ(run.status, 0) << run.out;
  std::vector<std::string> lines = reportLines(run);
  ASSERT_GE(lines.size(), 2u) << run.out;
  if (platform::readBattery()) {
    EXPECT_TRUE(lines[0].starts_with("battery: ")) << lines[0];
  } else {
    EXPECT_EQ(lines[0], "battery: none");
  }
  EXPECT_TRUE(std::regex_match(
      lines[1], std::regex("^pressure (normal|warning|critical) · swap .* · up [0-9]+\\.[0-9] "
                           "days · thermal [0-3]$")))
      << lines[1];
  for (std::size_t i = 2; i < lines.size(); ++i) {
    // A holder row has an amount, a unit, two spaces, then name and detail around a dot, as in
    // "6.7 GB  Ollama · llama3.1:8b loaded"; the other form is a line of advice.
    EXPECT_TRUE(std::regex_match(lines[i], std::regex("^ *\\S+ \\S+  .+ · .+$|^→ .+$")))
        << lines[i];
  }
  // --json only drops the volume line.
  CliRun json = runCli({"health", "--json"});
  EXPECT_EQ(json.status, 0);
  ASSERT_FALSE(json.lines().empty());
  // Only the first line is compared: swap, uptime and memory can change between the two runs.
  EXPECT_EQ(json.lines()[0], lines[0]);
}

TEST(HealthReport, LoadedOllamaModelsMakeOneHolder) {
  TempHome home;
  if (std::optional<std::string> real = Shell::resolve("ollama");
      real && !real->starts_with(home.root().string()))
    GTEST_SKIP() << "a real ollama at " << *real << " comes first on the search path";
  const std::filesystem::path ollama = home.file(
      "~/.local/bin/ollama",
      "#!/bin/sh\n"
      "[ \"$1\" = ps ] || exit 2\n"
      "echo 'NAME             ID              SIZE      PROCESSOR    UNTIL'\n"
      "echo 'llama3.1:8b      46e0c10c039e    4.7 GB    100% GPU     4 minutes from now'\n"
      "echo 'qwen2:1.5b       f6daf2b25194    2.0 GB    100% CPU     4 minutes from now'\n");
  ::chmod(ollama.c_str(), 0755);

  CliRun run = runCli({"health"});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> lines = reportLines(run);
  // 4.7 GB and 2.0 GB add up to 6'700'000'000 bytes, in decimal units, and the two names share one
  // row in the order ollama gave them.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      column(6'700'000'000, "Ollama · llama3.1:8b, qwen2:1.5b loaded")),
            lines.end())
      << run.out;
}

TEST(HealthReport, AProcessRunAsClaudeIsOneClaudeCodeSession) {
  if (!Shell::resolve("perl")) GTEST_SKIP() << "perl is not installed";
  // Looks before the test starts its own claude, which would otherwise be found here and skip the
  // test. A session already running would change the count of 1 expected below.
  for (const MemoryHolders::ProcessRow& row :
       MemoryHolders::processRows(platform::ProcFsReader().processesOfUser(::geteuid()))) {
    if (MemoryHolders::family(row.command) == "Claude Code")
      GTEST_SKIP() << "this user already runs Claude Code (" << row.command << ")";
  }
  TempHome home;
  // Only argv[0] says claude; the executable is perl.
  NamedHolder claude("claude", 60);
  CliRun run = runCli({"health"});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> lines = reportLines(run);
  EXPECT_TRUE(hasLineEndingWith(lines, " MB  Claude Code · 1 session")) << run.out;
}

TEST(HealthLines, BatteryPercentAndPressureLine) {
  HealthReport report;
  // 4025 of 5000 is 80.5 %, which prints as 81.
  report.battery = HealthReport::Battery{812, 5000, 4025, std::nullopt, std::nullopt};
  report.pressure = HealthReport::Pressure::critical;
  report.swapUsed = 0;
  // 3.26 days in seconds, so that "up 3.3 days" shows rounding to one decimal.
  report.uptime = 3.26 * 86'400;
  report.thermal = HealthReport::Thermal::fair;
  report.memoryHolders = {{"Cursor", "2 processes", 1'500'000'000}};
  EXPECT_EQ(cli::healthLines(report),
            (std::vector<ReportLine>{
                {std::nullopt, "battery: 812 cycles · 81% of design (4025/5000 mAh)"},
                {std::nullopt, "pressure critical · swap 0 KB · up 3.3 days · thermal 1"},
                {1'500'000'000, "Cursor · 2 processes"},
                {std::nullopt,
                 "→ Memory is tight right now. Quitting an app you aren't using helps more than "
                 "any “RAM cleaner”."}}));
  // The system's own percentage wins; without a design capacity the battery reads 100 %.
  EXPECT_EQ(cli::batteryPercent({1, 5000, 4025, 79, std::nullopt}), 79);
  EXPECT_EQ(cli::batteryPercent({1, 0, 4025, std::nullopt, std::nullopt}), 100);
  report.battery.reset();
  EXPECT_EQ(cli::healthLines(report).front(), (ReportLine{std::nullopt, "battery: none"}));
}

TEST(StartupLines, SizeLineOrNotRunning) {
  StartupItem helper;
  helper.label = "com.example.helper";
  helper.program = "/opt/agent/helperd";
  StartupItem bare;
  bare.label = "com.example.bare";
  // CPU seconds are cut, not rounded: 0.99 gives 0 and 65.25 gives 65. The first two rows show the
  // last part of the program's path; the third has no program, so its label stands in.
  const std::vector<StartupImpact::Row> rows = {
      {helper, StartupImpact::Usage{1, 2'097'152, 0.99}},
      {helper, StartupImpact::Usage{3, 1'000, 65.25}},
      {bare, std::nullopt},
  };
  EXPECT_EQ(
      cli::startupLines(rows),
      (std::vector<ReportLine>{{2'097'152, "helperd · 1 process · 0 s CPU"},
                               {1'000, "helperd · 3 processes · 65 s CPU"},
                               {std::nullopt, "      —     com.example.bare (not running)"}}));
}

TEST(StartupReport, ARunningUnitProgramAndOneThatIsNot) {
  TempHome home;
  const std::optional<std::string> sleep = Shell::resolve("sleep");
  ASSERT_TRUE(sleep);
  const std::filesystem::path helperd = home.path("agent/helperd");
  std::filesystem::create_directories(helperd.parent_path());
  // A real copy of sleep under another name gives the process an executable whose path is the one
  // in ExecStart; through a symbolic link the kernel would report sleep's own path.
  std::filesystem::copy_file(*sleep, helperd);
  std::filesystem::permissions(helperd, std::filesystem::perms::owner_all);
  home.file("~/.config/systemd/user/helperd.service",
            "[Unit]\nDescription=Agent helper\n\n[Service]\nExecStart=" + helperd.string() +
                " 300\n\n[Install]\nWantedBy=default.target\n");
  // Nothing is created at agent/idle, so this unit cannot have a running process.
  home.file("~/.config/systemd/user/idle.service",
            "[Service]\nExecStart=" + home.path("agent/idle").string() + "\n");
  ProcessIn running(home.home(), helperd.string());

  CliRun run = runCli({"startup"});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> lines = reportLines(run);
  EXPECT_TRUE(hasLineEndingWith(lines, "  helperd · 1 process · 0 s CPU")) << run.out;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "      —     idle (not running)"), lines.end())
      << run.out;
  // Heaviest first: every size line comes before every line of an item that is not running.
  const auto firstIdle = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("      —     ");
  });
  // From the first idle line to the end each line must be idle, so a size line after it fails.
  // With no idle line the range is empty and passes, which is why the idle row is checked first.
  EXPECT_TRUE(std::all_of(firstIdle, lines.end(), [](const std::string& line) {
    return line.starts_with("      —     ") && line.ends_with(" (not running)");
  })) << run.out;

  // --json changes nothing but the volume line.
  CliRun json = runCli({"startup", "--json"});
  EXPECT_EQ(json.status, 0);
  EXPECT_TRUE(hasLineEndingWith(json.lines(), "  helperd · 1 process · 0 s CPU")) << json.out;
  EXPECT_TRUE(json.lines().empty() || !isVolumeLine(json.lines()[0]));
}

// A program's name comes from another program's file: its controls and bidi overrides are
// written as the \xHH of their bytes, so it can neither drive the terminal nor forge a line.
TEST(StartupReport, ProgramNamesAreEscaped) {
  TempHome home;
  // The name mixes escape sequences with a one-byte control, a control that UTF-8 writes in two
  // bytes, a three-byte bidi override and DEL, so each of these lengths is covered.
  home.file("~/.config/systemd/user/evil.service",
            "[Service]\nExecStart=" + home.path("agent").string() +
                "/ev\x1B]0;owned\x07il\x1B[2J\xC2\x9B\xE2\x80\xAEtxt\x7F\n");
  CliRun run = runCli({"startup"});
  ASSERT_EQ(run.status, 0) << run.out;
  for (const std::string raw : {"\x1B", "\x07", "\x7F", "\xC2\x9B", "\xE2\x80\xAE"})
    EXPECT_EQ(run.out.find(raw), std::string::npos) << run.out;
  const std::vector<std::string> lines = reportLines(run);
  // Multi-byte characters are escaped byte by byte, C2 9B as \xC2\x9B, while the printable text
  // between them, such as "]0;owned", stays as it is.
  EXPECT_NE(
      std::find(lines.begin(), lines.end(),
                "      —     ev\\x1B]0;owned\\x07il\\x1B[2J\\xC2\\x9B\\xE2\\x80\\xAEtxt\\x7F (not "
                "running)"),
      lines.end())
      << run.out;
}

TEST(StrayLines, FromAFakeProcessTable) {
  // One instant serves for the start times, the search and the printed ages, so the ages are
  // exact.
  const Date now = std::chrono::system_clock::now();
  FakeProcessReader reader;
  platform::ProcessRow browser = FakeProcessReader::row(
      301, "chrome", {"/opt/chrome/chrome", "--headless", "--remote-debugging-port=9222"});
  // 77 hours: whole days are printed, so this reads 3 d.
  browser.started = now - 3 * 24h - 5h;
  browser.rssBytes = 200 * 1024 * 1024;
  platform::ProcessRow server = FakeProcessReader::row(302, "node", {"node", "/srv/app/server.js"});
  // 13 hours is enough to be listed, though it prints as 0 d; the 1 hour of the third row is not.
  server.started = now - 13h;
  server.rssBytes = 50 * 1024 * 1024;
  platform::ProcessRow young = FakeProcessReader::row(303, "node", {"node", "/srv/app/young.js"});
  young.started = now - 1h;
  reader.setRows({server, browser, young});
  FakeRunner runner;
  // Declared after the fakes and so destroyed before them: neither seam outlives the object it was
  // given.
  platform::ScopedSeam<platform::ProcessReader> readerSeam(reader);
  platform::ScopedSeam<CommandRunner> runnerSeam(runner);

  EXPECT_EQ(cli::strayLines(StrayProcesses::find(now), now),
            (std::vector<ReportLine>{
                {200 * 1024 * 1024, "Headless Chrome · pid 301 · running 3 d · likely stray"},
                {50 * 1024 * 1024, "node server.js · pid 302 · running 0 d · check first"}}));
  EXPECT_TRUE(cli::strayLines({}, now).empty());
}

TEST(StraysReport, PrintsOnlyStrayLinesWithStatusZero) {
  TempHome home;
  CliRun run = runCli({"strays"});
  ASSERT_EQ(run.status, 0) << run.out;
  for (const std::string& line : reportLines(run)) {
    // How many strays exist depends on the machine, so only the form of each line is checked and
    // an empty report passes.
    EXPECT_TRUE(std::regex_match(
        line, std::regex("^ *\\S+ \\S+  .+ · pid \\d+ · running \\d+ d · (likely stray|check "
                         "first)$")))
        << line;
  }
  CliRun json = runCli({"strays", "--json"});
  EXPECT_EQ(json.status, 0);
  EXPECT_TRUE(json.lines().empty() || !isVolumeLine(json.lines()[0]));
}

}  // namespace
}  // namespace quillbay::test
