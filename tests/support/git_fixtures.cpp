/*
 * Starts git through posix_spawnp with a controlled environment and collects its output and exit
 * status. runGit reports problems in its result, git turns a non-zero status into a test failure,
 * and GitRepo builds its repositories on these two. Since git records a failure without throwing,
 * a fixture carries on after a failed step and later steps may fail too.
 */
#include "tests/support/git_fixtures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <map>

extern char** environ;

namespace quillbay::test {
namespace fs = std::filesystem;

namespace {

// The variables every fixture git run gets, over the inherited environment.
const std::map<std::string, std::string>& fixedEnvironment() {
  // With names and dates fixed, the same contents and history give the same commit hashes on each
  // run.
  static const std::map<std::string, std::string> variables = {
      {"GIT_AUTHOR_NAME", "Fixture Author"},
      {"GIT_AUTHOR_EMAIL", "author@example.invalid"},
      {"GIT_AUTHOR_DATE", "2024-01-02T03:04:05Z"},
      {"GIT_COMMITTER_NAME", "Fixture Committer"},
      {"GIT_COMMITTER_EMAIL", "committer@example.invalid"},
      {"GIT_COMMITTER_DATE", "2024-01-02T03:04:05Z"},
      {"GIT_CONFIG_NOSYSTEM", "1"},
      {"GIT_CONFIG_GLOBAL", "/dev/null"},
      {"GIT_TERMINAL_PROMPT", "0"},
      {"LC_ALL", "C"},
  };
  return variables;
}

std::vector<std::string> environmentEntries() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string text(*entry);
    const std::string name = text.substr(0, text.find('='));
    // Inherited values of the fixed variables are dropped rather than overridden later, because
    // with a duplicate name it is up to the program which entry it reads.
    if (!fixedEnvironment().contains(name)) entries.push_back(std::move(text));
  }
  for (const auto& [name, value] : fixedEnvironment()) entries.push_back(name + "=" + value);
  return entries;
}

// Reads both pipes to the end together, so a chatty git never blocks on a full pipe.
void drain(int outFd, int errFd, std::string& out, std::string& err) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&out, &err};
  int open = 2;
  char buffer[4096];
  while (open > 0) {
    // The timeout of -1 waits without limit, so draining lasts until both writing ends are closed,
    // including copies held by processes git itself started.
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, not just POLLIN: a closed pipe may report only POLLHUP, and the
      // read then returns 0 and ends that stream.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // poll skips negative descriptors, so the finished stream stays in the array while the
        // other is read.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

GitRun runGit(const std::vector<std::string>& args) {
  GitRun run;
  // Naming the first branch here is what lets addDetachedWorktree rely on "main" existing.
  std::vector<std::string> argv = {"git", "-c", "init.defaultBranch=main"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argvPointers;
  // The pointers refer into the strings of argv, so argv must not grow or change until the spawn
  // is done. The same holds for env below.
  for (std::string& arg : argv) argvPointers.push_back(arg.data());
  argvPointers.push_back(nullptr);
  std::vector<std::string> env = environmentEntries();
  std::vector<char*> envPointers;
  for (std::string& entry : env) envPointers.push_back(entry.data());
  envPointers.push_back(nullptr);

  int outPipe[2], errPipe[2];
  // Close-on-exec keeps the original pipe ends out of git, and out of any git started at the same
  // time by another thread, where a stray writing end would delay end of file. The dup2 actions
  // below yield descriptors 1 and 2 without that flag.
  if (::pipe2(outPipe, O_CLOEXEC) != 0) return run;
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  pid_t pid = -1;
  const int error =
      ::posix_spawnp(&pid, "git", &actions, nullptr, argvPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // The parent's writing ends are already closed here; otherwise drain would never see the end.
  if (error == 0) drain(outPipe[0], errPipe[0], run.out, run.err);
  ::close(outPipe[0]);
  ::close(errPipe[0]);
  if (error != 0) {
    run.err = "git could not be started";
    return run;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A git ended by a signal has no exit code and reads as -1, so git() counts it as a failure.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string git(const std::vector<std::string>& args) {
  GitRun run = runGit(args);
  if (run.status != 0) {
    std::string command = "git";
    for (const std::string& arg : args) command += " " + arg;
    ADD_FAILURE() << command << " failed (" << run.status << "): " << run.err;
  }
  return run.out;
}

GitRepo::GitRepo(fs::path folder, const std::vector<std::string>& ignored)
    : folder_(std::move(folder)) {
  fs::create_directories(folder_);
  git({"init", "-q", folder_.string()});
  writeFile(folder_ / "README.md", "A fixture repository.\n");
  if (!ignored.empty()) {
    std::string lines;
    for (const std::string& pattern : ignored) lines += pattern + "\n";
    writeFile(folder_ / ".gitignore", lines);
  }
  // The ignore file is written before this add, so it is part of the first commit and applies from
  // then on.
  git({"-C", folder_.string(), "add", "-A"});
  git({"-C", folder_.string(), "commit", "-q", "-m", "First commit"});
}

fs::path GitRepo::addWorktree(const fs::path& where, const std::string& branch) const {
  git({"-C", folder_.string(), "worktree", "add", "-q", "-b", branch, where.string()});
  return where;
}

fs::path GitRepo::addDetachedWorktree(const fs::path& where) const {
  git({"-C", folder_.string(), "worktree", "add", "-q", "--detach", where.string(), "main"});
  return where;
}

void GitRepo::lock(const fs::path& where) const {
  git({"-C", folder_.string(), "worktree", "lock", where.string()});
}

bool GitRepo::hasBranch(const std::string& branch) const {
  // Uses runGit and not git, because a missing branch is an ordinary answer here and must not fail
  // the test.
  return runGit({"-C", folder_.string(), "show-ref", "--verify", "--quiet", "refs/heads/" + branch})
             .status == 0;
}

void GitRepo::commitFile(const fs::path& checkout, const std::string& name,
                         const std::string& contents) {
  writeFile(checkout / name, contents);
  git({"-C", checkout.string(), "add", "-A"});
  git({"-C", checkout.string(), "commit", "-q", "-m", "Change " + name});
}

}  // namespace quillbay::test
