// What one coding-agent hook costs: `quillbay-cli session start` for a new session each run,
// 50 times from a fake agent (a process whose command line holds "claude", with 20 children)
// in a real git repository, with 500 records already stored, beside the binary's bare start
// (a command that only prints its usage), `true` and `/bin/echo` launched the same way.
// Reports the median and the slowest run of each, then where the hook's time goes: the
// loader's own statistics and each step of the hook timed inside this process.
// Usage: bench_session_hook <path of quillbay-cli>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/platform/proc.h"
#include "core/sessions/session_recorder.h"
#include "core/sessions/session_store.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRuns = 50;
constexpr int kStoredRecords = 500;

struct Timing {
  double median = 0;
  double slowest = 0;
  double fastest = 0;
};

Timing of(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  return {seconds[seconds.size() / 2], seconds.back(), seconds.front()};
}

// The hook, the bare start and `true` run in turn, kRuns rounds, so a slower spell of a shared
// machine falls on all three alike; also each round's hook less its `true` (the hook's own
// cost over starting any process).
struct Paired {
  Timing hook, bare, yes, own;
};
Paired paired(const std::string& cli) {
  std::vector<double> hook, bare, yes, own;
  for (int i = 0; i < kRuns; ++i) {
    hook.push_back(
        bench::run({cli, "session", "start", "--session", "paired-" + std::to_string(i)}).seconds);
    bare.push_back(bench::run({cli, "session", "usage"}).seconds);
    yes.push_back(bench::run({"true"}).seconds);
    own.push_back(hook.back() - yes.back());
  }
  return {of(hook), of(bare), of(yes), of(own)};
}

Timing timed(const std::vector<std::string>& args, bool numbered) {
  std::vector<double> seconds;
  for (int i = 0; i < kRuns; ++i) {
    std::vector<std::string> run = args;
    if (numbered) run.push_back("bench-" + std::to_string(i));
    seconds.push_back(bench::run(run).seconds);
  }
  return of(std::move(seconds));
}

// The median time of `body` over kRuns calls, in milliseconds.
template <typename F>
double medianMs(F&& body) {
  std::vector<double> seconds;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    body();
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2] * 1e3;
}

// The loader's "total startup time in dynamic loader" of one run, in cycles (0 when absent).
long long loaderCycles(const std::string& cli) {
  // The loader writes its statistics to standard error, which bench::run drops.
  const std::string text =
      bench::run({"sh", "-c", "LD_DEBUG=statistics \"$0\" session usage 2>&1", cli}).text;
  const std::string key = "total startup time in dynamic loader: ";
  const size_t at = text.find(key);
  return at == std::string::npos ? 0 : std::atoll(text.c_str() + at + key.size());
}

int agent(const std::string& cli, const fs::path& repo) {
  // The hooks read standard input; the agent gives them none.
  if (!std::freopen("/dev/null", "r", stdin)) return 1;
  if (::chdir(repo.c_str()) != 0) return 1;
  // An agent's tree: 20 children that outlive the runs.
  std::vector<pid_t> children;
  for (int i = 0; i < 20; ++i) {
    pid_t pid = 0;
    char sleepName[] = "sleep", forever[] = "3600";
    char* argv[] = {sleepName, forever, nullptr};
    if (posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, environ) == 0) children.push_back(pid);
  }
  // What a hook records here, so a run that misses the agent shows.
  std::fputs(
      bench::run({cli, "session", "start", "--session", "warm-up", "--verbose"}).text.c_str(),
      stdout);
  const Paired pairs = paired(cli);
  const Timing& hook = pairs.hook;
  const Timing& bare = pairs.bare;
  const Timing& yes = pairs.yes;
  const Timing echo = timed({"/bin/echo", "hello"}, false);
  std::printf(
      "%d runs each, %d records stored, a new session each run, from a fake agent with "
      "%zu children in a git repository\n",
      kRuns, kStoredRecords, children.size());
  std::printf("  %-36s median %7.2f ms   slowest %7.2f ms   (goal: median under 30 ms)\n",
              "quillbay-cli session start", hook.median * 1e3, hook.slowest * 1e3);
  std::printf("  %-36s median %7.2f ms   slowest %7.2f ms\n", "quillbay-cli (usage only)",
              bare.median * 1e3, bare.slowest * 1e3);
  std::printf("  %-36s median %7.2f ms   slowest %7.2f ms\n", "true", yes.median * 1e3,
              yes.slowest * 1e3);
  std::printf("  %-36s median %7.2f ms   slowest %7.2f ms\n", "/bin/echo", echo.median * 1e3,
              echo.slowest * 1e3);
  std::printf(
      "hook's own cost over starting true, paired per round: median %.2f ms (%.2f–%.2f) "
      "(goal at most 8 ms); hook/true %.2f, usage/true %.2f\n",
      pairs.own.median * 1e3, pairs.own.fastest * 1e3, pairs.own.slowest * 1e3,
      hook.median / yes.median, bare.median / yes.median);

  // Where the time goes: starting a process, loading and starting the binary, the hook's
  // own work; the steps of that work measured here, on this agent's own tree.
  // The cheaper of the two trivial programs stands for the cost of starting any process.
  const double spawn = std::min(yes.median, echo.median);
  std::printf("where the hook's time goes (medians)\n");
  std::printf("  %-44s %7.2f ms\n", "starting a process (true or echo)", spawn * 1e3);
  std::printf("  %-44s %7.2f ms\n", "loading and starting the binary (usage - that)",
              (bare.median - spawn) * 1e3);
  std::printf("  %-44s %7.2f ms\n", "the hook's own work (session start - usage)",
              (hook.median - bare.median) * 1e3);
  std::printf("  %-44s %7lld cycles\n", "  of the start: the dynamic loader", loaderCycles(cli));
  using namespace quillbay;
  platform::ProcessReader& reader = platform::processReader();
  std::vector<platform::ProcessParent> parents;
  std::printf("  %-44s %7.2f ms\n", "  ids and parents of the whole table",
              medianMs([&] { parents = reader.tryParents().value_or(parents); }));
  std::printf(
      "  %-44s %7.2f ms\n", "  the agent's tree from the kernel's child lists",
      medianMs([&] { reader.tryDescendants(static_cast<std::int32_t>(::getpid()), 1601); }));
  std::vector<std::int32_t> tree{static_cast<std::int32_t>(::getpid())};
  tree.insert(tree.end(), children.begin(), children.end());
  std::printf("  %-44s %7.2f ms\n", "  details of the agent's 21 processes",
              medianMs([&] { reader.processesWithIds(tree); }));
  std::printf("  %-44s %7.2f ms\n", "  files the 21 processes hold", medianMs([&] {
                for (std::int32_t pid : tree) reader.heldPaths(pid);
              }));
  std::printf("  %-44s %7.2f ms\n", "  the repository, read from its files",
              medianMs([&] { SessionRecorder::gitInfo(repo.string()); }));
  std::printf("  %-44s %7.2f ms\n", "  (the whole table with every detail, before)",
              medianMs([&] { reader.tryProcesses(); }));
  int n = 0;
  std::printf("  %-44s %7.2f ms\n", "  recording a new session in-process", medianMs([&] {
                SessionRecorder::record(
                    "start", "claude-code", {"in-" + std::to_string(n++), {}, {}},
                    repo.parent_path().parent_path(), std::chrono::system_clock::now());
              }));
  for (pid_t pid : children) ::kill(pid, SIGKILL);
  for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--agent") {
    const char* cli = std::getenv("QUILLBAY_BENCH_CLI");
    return cli ? agent(cli, argv[2]) : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_session_hook <path of quillbay-cli>\n");
    return 2;
  }
  const std::string cli = fs::absolute(argv[1]).string();
  char pattern[] = "/var/tmp/quillbay-bench-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const fs::path root = pattern;
  const fs::path home = root / "home";
  const fs::path repo = home / "code/app";
  fs::create_directories(repo);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
  fs::create_directories(root / "tmp");
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("XDG_CACHE_HOME");
  bench::run({"git", "-C", repo.string(), "init", "-q"});
  bench::run({"git", "-C", repo.string(), "-c", "user.name=b", "-c", "user.email=b@b", "commit",
              "-q", "--allow-empty", "-m", "start"});

  quillbay::SessionRecord record;
  record.tool = "claude-code";
  record.cwd = repo.string();
  record.worktree = record.repo = repo.string();
  record.started = std::chrono::system_clock::now();
  for (int i = 0; i < 20; ++i)
    record.processes.push_back({1000 + i, record.started, "node /usr/bin/claude --resume x"});
  for (int i = 0; i < kStoredRecords; ++i) {
    record.sessionID = "stored-" + std::to_string(i);
    quillbay::SessionStore::save(record);
  }

  // Re-run this program as the agent: its command line holds "claude", so every hook it
  // launches finds it and lists its process tree. The tool's path goes by the environment:
  // a command line naming quillbay-cli is never taken for the agent.
  const std::string self = fs::canonical("/proc/self/exe").string();
  ::setenv("QUILLBAY_BENCH_CLI", cli.c_str(), 1);
  const bench::Output report = bench::run(
      {"bash", "-c", "exec -a claude-fake-agent \"$0\" \"$@\"", self, "--agent", repo.string()});
  std::fputs(report.text.c_str(), stdout);
  fs::remove_all(root);
  return report.text.empty() ? 1 : 0;
}
