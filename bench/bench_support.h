// Helpers shared by the benchmarks: running a peer program with its output captured, and
// best-of-three timing after an untimed warm-up. Single-threaded use only.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct Output {
  std::string text;
  double seconds = 0;
  long peakKilobytes = 0;  // the child's peak resident set (ru_maxrss)
};

// Runs a program (looked up on PATH) with its standard output captured and standard error
// discarded; the time includes starting it, and its peak memory is read when it ends. Exits the
// benchmark when it cannot start.
inline Output run(const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe(fds) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot run %s\n", argv[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  Output out;
  char buffer[65536];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.text.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  out.peakKilobytes = usage.ru_maxrss;
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return out;
}

// The best of three timed runs, after one untimed run that warms caches and the program.
template <typename F>
double bestOf3(F&& body) {
  body();
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    body();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// The same for a peer program: `body` runs it and returns its Output's seconds, so only
// the run is timed and not what the caller then does with the output (parsing, checking).
template <typename F>
double bestOf3Runs(F&& body) {
  body();
  double best = 1e9;
  for (int i = 0; i < 3; ++i) best = std::min(best, static_cast<double>(body()));
  return best;
}

// Prints whether two figures agree; returns whether they do.
inline bool check(const char* what, long long ours, long long theirs) {
  const bool same = ours == theirs;
  std::printf("  %s: %s (%lld vs %lld)\n", what, same ? "equal" : "DIFFERENT", ours, theirs);
  return same;
}

// The folder a benchmark fills: the first argument when given (made if missing, kept
// afterwards so later runs reuse it), else a fresh "<name>-XXXXXX" below $TMPDIR that the
// caller removes when removeAfter is set. Exits the benchmark when none can be made.
struct WorkFolder {
  std::filesystem::path path;
  bool removeAfter = false;
};
inline WorkFolder workFolder(int argc, char** argv, const std::string& name) {
  if (argc > 1) {
    WorkFolder given{std::filesystem::absolute(argv[1]), false};
    std::filesystem::create_directories(given.path);
    return given;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-XXXXXX";
  if (!::mkdtemp(pattern.data())) std::exit(1);
  return {pattern, true};
}

}  // namespace bench
