// Finding the processes that use a folder, side by side with the lsof run that would answer
// the same question (lsof -n -P -w -Fpcn -u <uid>). Starts a crowd of sleeping processes
// first, half of them holding a file and their working folder inside the folder, so the
// process table has something to read; both answers are checked against that half.
// Usage: bench_holders [processes]   (default 200; everything is made under $TMPDIR and removed)
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "core/sessions/live_agents.h"

namespace {

namespace fs = std::filesystem;

pid_t startSleeper(const fs::path& folder, const fs::path& file) {
  const std::vector<std::string> args = {
      "/bin/sh",       "-c",         "cd \"$1\" && exec sleep 600 3<\"$2\"", "sh",
      folder.string(), file.string()};
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

bool runsSleep(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
  std::string args((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  return name == "sleep" && args.starts_with("sleep");
}

// The pids that lsof's field output shows holding `path` or something below it.
std::set<pid_t> lsofHolders(const std::string& output, const std::string& path) {
  std::set<pid_t> pids;
  pid_t pid = 0;
  size_t at = 0;
  while (at < output.size()) {
    size_t end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(at, end - at);
    at = end + 1;
    if (line.starts_with('p')) pid = std::atoi(line.c_str() + 1);
    if (line.starts_with('n')) {
      const std::string name = line.substr(1);
      if (name == path || name.starts_with(path + "/")) pids.insert(pid);
    }
  }
  return pids;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 200;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-holders-XXXXXX";
  if (!::mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  const fs::path used = root / "used", other = root / "other";

  std::vector<pid_t> children;
  std::set<pid_t> expected;
  for (int i = 0; i < count; ++i) {
    const fs::path folder = (i % 2 == 0 ? used : other) / ("w" + std::to_string(i));
    fs::create_directories(folder);
    std::ofstream(folder / "held.log") << "x";
    const pid_t pid = startSleeper(folder, folder / "held.log");
    if (pid <= 0) {
      std::fprintf(stderr, "cannot start a child\n");
      return 1;
    }
    children.push_back(pid);
    if (i % 2 == 0) expected.insert(pid);
  }
  for (pid_t pid : children) {
    while (!runsSleep(pid)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  const std::string uid = std::to_string(::geteuid());
  const std::vector<std::string> lsof = {"lsof", "-n", "-P", "-w", "-Fpcn", "-u", uid};
  const bool haveLsof = bench::run({"sh", "-c", "command -v lsof"}).text.size() > 0;

  std::vector<quillbay::Attributor::Holder> ours;
  const double tOurs =
      bench::bestOf3([&] { ours = quillbay::Attributor::liveAgents(used.string()); });
  std::set<pid_t> ourPids;
  for (const auto& holder : ours) ourPids.insert(holder.pid);

  std::printf("\nprocesses using one folder: %d sleepers started, %zu inside it\n", count,
              expected.size());
  std::printf("  liveAgents           %8.1f ms  %zu holders%s\n", tOurs * 1000, ourPids.size(),
              ourPids == expected ? "" : "  MISMATCH");
  bool ok = ourPids == expected;
  if (haveLsof) {
    std::string output;
    const double tLsof = bench::bestOf3([&] { output = bench::run(lsof).text; });
    const std::set<pid_t> theirs = lsofHolders(output, used.string());
    std::printf("  lsof -Fpcn -u %-6s %8.1f ms  %zu holders%s\n", uid.c_str(), tLsof * 1000,
                theirs.size(), theirs == expected ? "" : "  MISMATCH");
    std::printf("  ratio lsof / liveAgents: %.1fx (goal: at least 1.0)\n", tLsof / tOurs);
    ok &= theirs == expected && tOurs <= tLsof;
  } else {
    std::printf("  lsof is not installed: no comparison\n");
  }

  for (pid_t pid : children) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  fs::remove_all(root);
  return ok ? 0 : 1;
}
