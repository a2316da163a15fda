/*
 * Checks how Shell finds programs, runs them with a time-out, and tells whether a named process is
 * running. Many tests start real children such as sh, sleep and env, because status, output and
 * environment show up only there. A run sends its output through two temporary files, so several
 * tests end by checking that the temporary folder of their TempHome is empty again. Others install
 * a fake runner or a fake process reader through a scoped seam, which holds only until its scope
 * ends.
 */
#include "core/platform/shell.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "core/platform/proc.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_process_reader.h"
#include "tests/support/fake_runner.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {
namespace fs = std::filesystem;

// The expected folders for a home of "/h", which the test below passes in. Vectors are compared
// element by element, so the order is part of the rule.
const std::vector<std::string> kFixedFolders = {
    "/opt/homebrew/bin",
    "/home/linuxbrew/.linuxbrew/bin",
    "/h/.linuxbrew/bin",
    "/usr/local/bin",
    "/usr/bin",
    "/bin",
    "/usr/sbin",
    "/sbin",
    "/h/.local/bin",
    "/h/.docker/bin",
    "/Applications/Docker.app/Contents/Resources/bin",
};

std::vector<std::string> withFixed(std::vector<std::string> tail) {
  // Works on a copy, so the shared list stays unchanged, and puts the extra folders after the
  // fixed ones in the order given.
  std::vector<std::string> all = kFixedFolders;
  all.insert(all.end(), tail.begin(), tail.end());
  return all;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  // A final newline does not add an empty line: "a\n" gives one line, while "a\n\n" gives "a" and
  // an empty one.
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

Shell::Output sh(const std::string& script, double timeout = 10,
                 std::vector<std::string> extra = {}) {
  // The "sh" after the script becomes $0, so the extra arguments start at $1.
  std::vector<std::string> args = {"-c", script, "sh"};
  args.insert(args.end(), extra.begin(), extra.end());
  return Shell::run("/bin/sh", args, timeout);
}

// "XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX" with upper-case hexadecimal digits, Y in 8-B.
bool isUpperUuid(const std::string& text) {
  // 32 digits and 4 hyphens. Checking the length first also makes the fixed positions 14 and 19
  // valid to read below.
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return text[14] == '4' && std::string_view("89AB").find(text[19]) != std::string_view::npos;
}

fs::path executableScript(test::TempHome& home, std::string_view name, std::string_view body) {
  fs::path path = home.file(name, body);
  // Replaces the mode with 0744, so the owner can execute the file.
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  return path;
}

using test::Child;

// Waits (bounded) until the process table lists `pid` under the kernel name `name`.
bool waitForName(pid_t pid, const std::string& name) {
  // The pauses add up to about 10 seconds. Linux keeps at most 15 bytes of a process name, so for
  // a longer name the caller has to pass the cut form.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    for (const platform::ProcessRow& row : platform::processReader().processes()) {
      if (row.pid == pid && row.name == name) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(ShellSearchPath, FixedFoldersThenPathEntriesNotYetListed) {
  struct Case {
    std::optional<std::string> path;
    std::vector<std::string> expected;
  };
  // "/b:/a:/b::/a:" splits into /b, /a, /b, an empty part, /a and an empty part. Empty parts and
  // repeats are dropped, which leaves /b and /a in the order first seen. An unset PATH and an
  // empty one give the same list.
  const std::vector<Case> cases = {
      {std::nullopt, kFixedFolders},
      {"", kFixedFolders},
      {"/usr/bin::/opt/tools/bin", withFixed({"/opt/tools/bin"})},
      {"/b:/a:/b::/a:", withFixed({"/b", "/a"})},
      {"/h/.local/bin:/bin:/usr/games", withFixed({"/usr/games"})},
      {"/usr/bin/", withFixed({"/usr/bin/"})},  // only equal strings count as repeats
  };
  for (const Case& c : cases) {
    // The view only borrows the text held in the case, which outlives the call. It stays empty
    // when PATH is meant to be unset.
    std::optional<std::string_view> view;
    if (c.path) view = *c.path;
    EXPECT_EQ(Shell::buildSearchPath(view, "/h"), c.expected) << c.path.value_or("<unset>");
  }
}

TEST(ShellSearchPath, IsWorkedOutOncePerProcess) {
  const std::vector<std::string>& first = Shell::searchPath();
  test::ScopedEnv path("PATH", "/somewhere/else");
  test::TempHome home;
  // Equal addresses show that the stored list is returned again, not a new one with the same
  // content.
  EXPECT_EQ(&Shell::searchPath(), &first);
  EXPECT_EQ(std::find(first.begin(), first.end(), "/somewhere/else"), first.end());
  EXPECT_EQ(first[0], "/opt/homebrew/bin");
}

TEST(ShellResolve, FindsExecutableFilesOnly) {
  test::TempHome home;
  fs::path plain = home.file("plain.txt", "text");
  fs::path script = executableScript(home, "tool.sh", "#!/bin/sh\n");

  std::optional<std::string> shPath = Shell::resolve("sh");
  ASSERT_TRUE(shPath);
  // Systems keep sh in different folders, so only the end of the path is checked.
  EXPECT_TRUE(shPath->ends_with("/sh"));
  // The absolute path of an executable file comes back unchanged.
  EXPECT_EQ(Shell::resolve(script.string()), script.string());
  EXPECT_EQ(Shell::resolve(plain.string()), std::nullopt);        // not executable
  EXPECT_EQ(Shell::resolve(home.home().string()), std::nullopt);  // a folder
  EXPECT_EQ(Shell::resolve("/no/such/tool"), std::nullopt);
  EXPECT_EQ(Shell::resolve("quillbay-no-such-tool"), std::nullopt);
  EXPECT_EQ(Shell::resolve(""), std::nullopt);
  // No tool is barred here: developer tools in /usr/bin resolve like any other program.
  if (fs::exists("/usr/bin/make")) {
    EXPECT_EQ(Shell::resolve("/usr/bin/make"), "/usr/bin/make");
  }
}

TEST(ShellRun, ReturnsStatusAndBothOutputsExactly) {
  test::TempHome home;
  fs::path script = executableScript(
      home, "both.sh", "#!/bin/sh\nprintf 'out line\\n\\n'\nprintf 'err' >&2\nexit 3\n");
  // Both trailing newlines must survive; a shell's own $(...) would strip them.
  Shell::Output output = Shell::run(script.string(), {}, 10);
  EXPECT_EQ(output, (Shell::Output{3, "out line\n\n", "err"}));
  EXPECT_FALSE(output.succeeded());
  EXPECT_TRUE(sh("true").succeeded());
}

TEST(ShellRun, UnresolvableExecutableIs127WithNameAsPassed) {
  test::TempHome home;
  fs::path plain = home.file("data.bin", "not executable");
  // Three ways to fail: a bare name found in no folder, a path that does not exist, and a file
  // without the execute right. The message repeats the text as the caller passed it.
  for (std::string executable :
       {std::string("quillbay-no-such-tool"), std::string("/no/such/dir/tool"), plain.string()}) {
    EXPECT_EQ(Shell::run(executable, {"arg"}, 5),
              (Shell::Output{127, "", executable + ": not found"}));
  }
  EXPECT_TRUE(fs::is_empty(home.tmp()));  // nothing was created
}

TEST(ShellRun, LaunchFailureIs126WithTheSystemText) {
  test::TempHome home;
  // Marked executable but neither a program nor a script with a "#!" line.
  fs::path bogus = executableScript(home, "bogus", "this is not a program\n");
  // The file has the execute right, so it resolves and the failure comes only at launch, with
  // ENOEXEC. That is why the status is 126 and not 127.
  Shell::Output output = Shell::run(bogus.string(), {}, 5);
  EXPECT_EQ(output, (Shell::Output{126, "", std::strerror(ENOEXEC)}));
  EXPECT_TRUE(fs::is_empty(home.tmp()));
}

TEST(ShellRun, UnopenableTemporaryFilesGive125) {
  test::TempHome home;
  test::ScopedEnv tmp("TMPDIR", (home.root() / "missing-folder").string());
  // The status comes from Shell itself: echo would have ended with 0.
  EXPECT_EQ(sh("echo hi"), (Shell::Output{125, "", "temp files unavailable"}));
}

TEST(ShellRun, ArgumentsReachTheChildUnchanged) {
  test::TempHome home;
  fs::path marker = home.path("marker");
  // A shell would split, unquote, expand or run these. The marker file would appear if the $(touch
  // ...) argument were ever executed.
  const std::vector<std::string> args = {
      "two words", "\"double\"", "'single'", "$(touch " + marker.string() + ")",
      "`id`",      "a;b|c&d",    "*",        "",
      "tab\there", "back\\slash"};
  // printf reuses its format for each further argument, so every argument lands on its own line
  // and the empty one gives an empty line. The tool itself turns the backslash and n into a
  // newline.
  std::vector<std::string> printfArgs = {"%s\\n"};
  printfArgs.insert(printfArgs.end(), args.begin(), args.end());
  Shell::Output output = Shell::run("printf", printfArgs, 10);
  ASSERT_EQ(output.status, 0) << output.err;
  EXPECT_EQ(lines(output.out), args);
  EXPECT_FALSE(fs::exists(marker));
}

TEST(ShellRun, StandardInputIsTheNullDevice) {
  // cat copies its input until the end. The null device ends at once, so cat exits with 0 instead
  // of waiting for the time-out.
  EXPECT_EQ(Shell::run("cat", {}, 10), (Shell::Output{0, "", ""}));
}

TEST(ShellRun, InvalidUtf8GivesAnEmptyTextForThatStreamOnly) {
  // Octal 377 is the byte 0xFF, which does not occur in UTF-8. It voids the whole standard output,
  // the valid "ok" included, but leaves the error text and status 4 alone.
  Shell::Output output = sh("printf 'ok\\377\\n'; printf 'fine\\n' >&2; exit 4");
  EXPECT_EQ(output, (Shell::Output{4, "", "fine\n"}));
  // Valid multi-byte text passes untouched.
  EXPECT_EQ(sh("printf 'caf\\303\\251 \\342\\200\\224 \\360\\237\\223\\246'").out,
            "café — \xF0\x9F\x93\xA6");
}

TEST(ShellRun, LargeOutputIsCapturedWhole) {
  // Far more than the 64 KiB a Linux pipe holds by default, so a child would stall if its output
  // were held in a pipe that nobody drained.
  Shell::Output output = sh("head -c 3000000 /dev/zero | tr '\\000' a");
  ASSERT_EQ(output.status, 0);
  EXPECT_EQ(output.out, std::string(3000000, 'a'));
}

TEST(ShellRun, ChildEnvironmentFollowsTheRules) {
  test::TempHome home;
  // The child must get the search path joined with colons in place of the PATH it would inherit.
  std::string path = "PATH=";
  for (size_t i = 0; i < Shell::searchPath().size(); ++i)
    path += (i ? ":" : "") + Shell::searchPath()[i];

  struct Case {
    std::optional<std::string> lcAll, lcCtype;
    std::optional<std::string> expectedCtype;  // nothing: no LC_CTYPE line at all
  };
  // While LC_ALL is absent, LC_CTYPE becomes en_US.UTF-8, even over a value of "C". Once LC_ALL is
  // present, LC_CTYPE is left as found: passed on when set, and not added when unset.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, "en_US.UTF-8"},
      {std::nullopt, "C", "en_US.UTF-8"},
      {"C", "fr_FR.UTF-8", "fr_FR.UTF-8"},
      {"C", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},  // present though empty
  };
  // Starts as 0, so the checks below show that the value is replaced and not merely added when
  // absent.
  test::ScopedEnv noColor("NO_COLOR", "0");
  test::ScopedEnv passThrough("QUILLBAY_TEST_MARK", "kept as is");
  for (const Case& c : cases) {
    // Scoped to one pass of the loop, so no case sees the variables of the one before.
    test::ScopedEnv lcAll("LC_ALL", c.lcAll);
    test::ScopedEnv lcCtype("LC_CTYPE", c.lcCtype);
    Shell::Output output = Shell::run("/usr/bin/env", {}, 10);
    ASSERT_EQ(output.status, 0);
    std::vector<std::string> env = lines(output.out);
    // has() would still succeed if a variable were listed twice, so the number of lines is checked
    // as well.
    auto count = [&](const std::string& prefix) {
      return std::count_if(env.begin(), env.end(),
                           [&](const std::string& l) { return l.starts_with(prefix); });
    };
    auto has = [&](const std::string& line) {
      return std::find(env.begin(), env.end(), line) != env.end();
    };
    SCOPED_TRACE(c.lcAll.value_or("<no LC_ALL>") + " / " + c.lcCtype.value_or("<no LC_CTYPE>"));
    EXPECT_TRUE(has(path));
    EXPECT_EQ(count("PATH="), 1);
    EXPECT_TRUE(has("NO_COLOR=1"));
    EXPECT_EQ(count("NO_COLOR="), 1);
    EXPECT_TRUE(has("QUILLBAY_TEST_MARK=kept as is"));
    EXPECT_TRUE(has("HOME=" + home.home().string()));
    if (c.expectedCtype) {
      EXPECT_TRUE(has("LC_CTYPE=" + *c.expectedCtype));
      EXPECT_EQ(count("LC_CTYPE="), 1);
    } else {
      EXPECT_EQ(count("LC_CTYPE="), 0);
    }
  }
}

TEST(ShellRun, TimeOutTerminatesTheChild) {
  // A time-out of 0 asks at the first look; the status is the signal's number.
  EXPECT_EQ(Shell::run("sleep", {"30"}, 0).status, SIGTERM);
  EXPECT_EQ(Shell::run("sleep", {"30"}, 0.1).status, SIGTERM);
  // A negative time-out ends the child just as 0 does. The status is the bare signal number, 15,
  // not the 143 (128 + 15) that a shell would report.
  EXPECT_EQ(Shell::run("sleep", {"30"}, -1).status, SIGTERM);
}

TEST(ShellRun, ChildIgnoringTerminateIsKilled) {
  test::TempHome home;
  // The ignored disposition survives exec, so sleep itself ignores SIGTERM.
  Shell::Output output = sh("trap '' TERM; printf started; exec sleep 30", 1.5);
  EXPECT_EQ(output.status, SIGKILL);
  EXPECT_EQ(output.out, "started");  // what was written before the kill is kept
  EXPECT_TRUE(fs::is_empty(home.tmp()));
}

TEST(ShellRun, OutputFilesArePrivateUniqueAndRemovedAfterwards) {
  test::TempHome home;
  // The child lists the files that its own two outputs are being written to, since they exist only
  // while it runs. stat prints the mode, the owner and the path.
  Shell::Output output = sh("for f in \"$TMPDIR\"/*; do stat -c '%a %U %n' \"$f\"; done", 10);
  ASSERT_EQ(output.status, 0) << output.err;
  std::vector<std::string> listed = lines(output.out);
  ASSERT_EQ(listed.size(), 2u) << output.out;
  // "600 <owner> <TMPDIR>/quillbay-<upper-case UUID>.out" and the same with ".err".
  const std::string prefix = home.tmp().string() + "/quillbay-";
  std::vector<std::string> suffixes;
  for (const std::string& line : listed) {
    // Mode 600 lets only the owner read or write the captured output.
    EXPECT_TRUE(line.starts_with("600 ")) << line;
    size_t at = line.find(prefix);
    ASSERT_NE(at, std::string::npos) << line;
    std::string name = line.substr(at + prefix.size());
    // 36 characters of UUID and 4 of suffix.
    ASSERT_EQ(name.size(), 40u) << line;
    EXPECT_TRUE(isUpperUuid(name.substr(0, 36))) << line;
    suffixes.push_back(name.substr(36));
  }
  // The UUIDs decide the order in which the shell lists the two files, so the suffixes are sorted
  // before comparing.
  std::sort(suffixes.begin(), suffixes.end());
  EXPECT_EQ(suffixes, (std::vector<std::string>{".err", ".out"}));
  // The last 40 characters of a line are the file name, and the first 36 of those the UUID. Each
  // of the two files must have its own.
  EXPECT_NE(listed[0].substr(listed[0].size() - 40, 36),
            listed[1].substr(listed[1].size() - 40, 36));
  EXPECT_TRUE(fs::is_empty(home.tmp()));
}

TEST(ShellRun, ManyThreadsRunSideBySide) {
  test::TempHome home;
  // Sized before the threads start. Each thread writes only its own element and the vector does
  // not grow, so no lock is needed.
  std::vector<Shell::Output> outputs(12);
  {
    // jthread joins in its destructor, so the end of this block waits for all runs before the
    // outputs are read.
    std::vector<std::jthread> threads;
    for (size_t i = 0; i < outputs.size(); ++i)
      threads.emplace_back(
          [&outputs, i] { outputs[i] = sh("printf \"$1\"", 10, {"n" + std::to_string(i)}); });
  }
  for (size_t i = 0; i < outputs.size(); ++i)
    EXPECT_EQ(outputs[i], (Shell::Output{0, "n" + std::to_string(i), ""}));
  EXPECT_TRUE(fs::is_empty(home.tmp()));
}

TEST(ShellRunner, InstalledRunnerReceivesEveryCall) {
  test::FakeRunner fake;
  fake.script("/usr/sbin/lsof", {"-n"}, Shell::Output{0, "n/tmp/x\n", ""});
  {
    platform::ScopedSeam<CommandRunner> scoped(fake);
    EXPECT_EQ(Shell::run("/usr/sbin/lsof", {"-n"}, 30), (Shell::Output{0, "n/tmp/x\n", ""}));
    // Without a script or a default, the fake answers as the real runner does for a missing tool.
    // setDefault() replaces that answer for the calls that follow.
    EXPECT_EQ(Shell::run("tmutil", {"listlocalsnapshots", "/"}, 10),
              (Shell::Output{127, "", "tmutil: not found"}));
    fake.setDefault(Shell::Output{1, "", "nope"});
    EXPECT_EQ(Shell::run("git", {"status"}, 5), (Shell::Output{1, "", "nope"}));
  }
  // Calls are recorded in order, with their time-outs and with the names as passed.
  EXPECT_EQ(fake.calls(),
            (std::vector<test::FakeRunner::Call>{{"/usr/sbin/lsof", {"-n"}, 30},
                                                 {"tmutil", {"listlocalsnapshots", "/"}, 10},
                                                 {"git", {"status"}, 5}}));
  EXPECT_EQ(fake.callCount("git"), 1u);
  EXPECT_EQ(fake.callCount("git", std::vector<std::string>{"log"}), 0u);
  // Removed again: the real runner answers.
  EXPECT_EQ(sh("printf real").out, "real");
  // The real run above did not reach the fake, so its record still holds three calls.
  EXPECT_EQ(fake.calls().size(), 3u);
}

TEST(ShellIsRunning, MatchesWholeNamesFromTheProcessTable) {
  test::FakeProcessReader fake;
  // The table keeps 15 bytes of a name, so com.docker.backend, with 18, appears as
  // com.docker.back. The executable path supplies the full name.
  platform::ProcessRow cut = test::FakeProcessReader::row(10, "com.docker.back");
  cut.executable = "/Applications/Docker.app/Contents/MacOS/com.docker.backend";
  // No executable path here: the full name has to come from the first argument.
  platform::ProcessRow cutByArgv =
      test::FakeProcessReader::row(11, "language_server", {"/opt/x/language_server_linux_x64"});
  // Fills the 15 bytes exactly without being cut, so the table's name is already whole.
  platform::ProcessRow exactly15 = test::FakeProcessReader::row(12, "abcdefghijklmno");
  exactly15.executable = "/usr/bin/abcdefghijklmno";
  // Also 15 bytes long, but the program path does not begin with this name. The process has
  // renamed itself, so the table's name counts and python3 does not.
  platform::ProcessRow renamed =
      test::FakeProcessReader::row(13, "worker-thread-n", {"/usr/bin/python3"});
  fake.setRows({test::FakeProcessReader::row(1, "xcodebuild"), cut, cutByArgv, exactly15, renamed});
  platform::ScopedSeam<platform::ProcessReader> scoped(fake);

  const std::vector<std::pair<std::string, bool>> cases = {
      {"xcodebuild", true},         {"xcode", false},  // a prefix never counts
      {"xcodebuild2", false},       {"com.docker.backend", true},
      {"com.docker.back", false},  // the cut name is not the process's name
      {"com.docker.backen", false}, {"language_server_linux_x64", true},
      {"abcdefghijklmno", true},    {"worker-thread-n", true},
      {"python3", false},           {"", false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(Shell::isRunning(name), expected) << name;
}

TEST(ShellIsRunning, SeesARealChildByItsUniqueName) {
  test::TempHome home;
  std::optional<std::string> sleep = Shell::resolve("sleep");
  ASSERT_TRUE(sleep);
  // The pid in both names keeps test runs that overlap from seeing each other's children.
  const std::string shortName = "qbs" + std::to_string(::getpid());
  const std::string longName = "quillbay-sleeper-" + std::to_string(::getpid());
  // One name fits into the 15 bytes and the other does not, so the plain match and the restored
  // full name are both tested on real processes.
  ASSERT_LT(shortName.size(), 15u);
  ASSERT_GT(longName.size(), 15u);
  for (const std::string& name : {shortName, longName}) {
    fs::copy_file(*sleep, home.path(name));
    fs::permissions(home.path(name), fs::perms::owner_all);
  }
  EXPECT_FALSE(Shell::isRunning(shortName));

  Child shortChild({home.path(shortName).string(), "60"});
  Child longChild({home.path(longName).string(), "60"});
  ASSERT_GT(shortChild.pid(), 0);
  ASSERT_GT(longChild.pid(), 0);
  // A new child can still carry its parent's name until it has started its program, so the checks
  // wait for the table.
  ASSERT_TRUE(waitForName(shortChild.pid(), shortName));
  ASSERT_TRUE(waitForName(longChild.pid(), longName.substr(0, 15)));

  EXPECT_TRUE(Shell::isRunning(shortName));
  EXPECT_FALSE(Shell::isRunning(shortName.substr(0, shortName.size() - 1)));
  EXPECT_TRUE(Shell::isRunning(longName));
  // The table itself lists "quillbay-sleepe", yet that cut form must not count as a running name.
  EXPECT_FALSE(Shell::isRunning(longName.substr(0, 15)));

  shortChild.stop();
  longChild.stop();
  // Both names must disappear once the children have been stopped.
  EXPECT_FALSE(Shell::isRunning(shortName));
  EXPECT_FALSE(Shell::isRunning(longName));
}

}  // namespace
}  // namespace quillbay
