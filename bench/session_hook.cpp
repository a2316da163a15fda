// What one coding-agent hook costs: `quillbay-cli session start` run 50 times from a fake
// agent (a process whose command line holds "claude") in a real git repository, with 500
// records already stored, beside `true` and `/bin/echo` launched the same way. Reports the
// median and the slowest run of each.
// Usage: bench_session_hook <path of quillbay-cli>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/sessions/session_store.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRuns = 50;
constexpr int kStoredRecords = 500;

struct Timing {
  double median = 0;
  double slowest = 0;
};

Timing timed(const std::vector<std::string>& args, bool numbered) {
  std::vector<double> seconds;
  for (int i = 0; i < kRuns; ++i) {
    std::vector<std::string> run = args;
    if (numbered) run.push_back("bench-" + std::to_string(i));
    seconds.push_back(bench::run(run).seconds);
  }
  std::sort(seconds.begin(), seconds.end());
  return {seconds[seconds.size() / 2], seconds.back()};
}

int agent(const std::string& cli, const fs::path& repo) {
  // The hooks read standard input; the agent gives them none.
  if (!std::freopen("/dev/null", "r", stdin)) return 1;
  if (::chdir(repo.c_str()) != 0) return 1;
  bench::run({cli, "session", "start", "--session", "warm-up"});
  const Timing hook = timed({cli, "session", "start", "--session"}, true);
  const Timing yes = timed({"true"}, false);
  const Timing echo = timed({"/bin/echo", "hello"}, false);
  std::printf("%d runs each, %d records stored, from a fake agent in a git repository\n", kRuns,
              kStoredRecords);
  std::printf("  %-32s median %7.2f ms   slowest %7.2f ms\n", "quillbay-cli session start",
              hook.median * 1e3, hook.slowest * 1e3);
  std::printf("  %-32s median %7.2f ms   slowest %7.2f ms\n", "true", yes.median * 1e3,
              yes.slowest * 1e3);
  std::printf("  %-32s median %7.2f ms   slowest %7.2f ms\n", "/bin/echo", echo.median * 1e3,
              echo.slowest * 1e3);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--agent") return agent(argv[2], argv[3]);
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
  // launches finds it and lists its process tree.
  const std::string self = fs::canonical("/proc/self/exe").string();
  const bench::Output report = bench::run({"bash", "-c", "exec -a claude-fake-agent \"$0\" \"$@\"",
                                           self, "--agent", cli, repo.string()});
  std::fputs(report.text.c_str(), stdout);
  fs::remove_all(root);
  return report.text.empty() ? 1 : 0;
}
