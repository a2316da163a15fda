/*
 * Forks children around a callback and turns their end into an exit code or signal. The runners
 * that return an exit code all go through forkRunning and waitForChild, and differ in what the
 * child does before the body: drop privileges, or mount a tmpfs. A pid can be reaped once, so
 * whichever wait sees the end first consumes it.
 */
#include "tests/support/forked_child.h"

#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>

namespace quillbay::test {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void runAndExit(const std::function<int()>& body) {
  int code = 99;
  try {
    code = body();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "child threw: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "child threw\n");
  }
  // _exit does not flush stdio, so that happens here. It also skips exit handlers and static
  // destructors, which the child inherited from the parent and must not run, such as one that
  // deletes a shared temporary folder.
  std::fflush(nullptr);
  ::_exit(code);
}

}  // namespace

pid_t forkRunning(const std::function<int()>& body) {
  // Output still buffered at the fork would be copied into the child and printed twice.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) runAndExit(body);
  return pid;
}

ReadyPipe::ReadyPipe() {
  if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
}

ReadyPipe::~ReadyPipe() {
  for (int fd : fds_) {
    if (fd >= 0) ::close(fd);
  }
}

bool ReadyPipe::signal() {
  char byte = 1;
  return fds_[1] >= 0 && ::write(fds_[1], &byte, 1) == 1;
}

bool ReadyPipe::waitForSignal() {
  // While the parent holds a writing end, read would never report end of file, and a child that
  // died without signalling would hang the test. Storing -1 afterwards keeps the destructor from
  // closing the descriptor again.
  if (fds_[1] >= 0) ::close(fds_[1]);
  fds_[1] = -1;
  char byte = 0;
  return fds_[0] >= 0 && ::read(fds_[0], &byte, 1) == 1;
}

int exitStatusOf(pid_t pid) {
  return waitForChild(pid).exitCode;
}

ChildEnd waitForChild(pid_t pid) {
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return {};
  if (WIFEXITED(status)) return {WEXITSTATUS(status), 0};
  if (WIFSIGNALED(status)) return {-1, WTERMSIG(status)};
  return {};
}

bool stillRunning(pid_t pid) {
  int status = 0;
  // WNOHANG gives 0 only while the child has not ended. A false result may have reaped it, so a
  // later exitStatusOf returns -1.
  return pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0;
}

ChildEnd killChild(pid_t pid) {
  if (pid > 0) ::kill(pid, SIGKILL);
  return waitForChild(pid);
}

ChildOutput runCapturing(const std::function<int(int fd)>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = forkRunning([&]() -> int {
    ::close(fds[0]);
    return body(fds[1]);
  });
  ::close(fds[1]);
  ChildOutput result;
  char buffer[4096];
  // Reading comes before waiting: a child that fills the pipe would block on its write while the
  // parent blocked in waitpid.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, n);
  ::close(fds[0]);
  result.exitCode = exitStatusOf(pid);
  return result;
}

bool dropToNobody() {
  if (::geteuid() != 0) return true;
  // The user id goes last, since without root the groups can no longer be changed.
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 &&
         ::geteuid() != 0;
}

int runUnprivileged(const fs::path& tree, const std::function<int()>& body) {
  if (::geteuid() == 0) {
    ::lchown(tree.c_str(), kNobody, kNobody);
    for (const auto& entry : fs::recursive_directory_iterator(tree))
      ::lchown(entry.path().c_str(), kNobody, kNobody);
  }
  return runUnprivileged(body);
}

int runUnprivileged(const std::function<int()>& body) {
  return exitStatusOf(forkRunning([&]() -> int {
    if (!dropToNobody()) return kPrivilegesNotDropped;
    return body();
  }));
}

int withTmpfs(const fs::path& mountPoint, const std::function<int()>& body) {
  return exitStatusOf(forkRunning([&]() -> int {
    if (::unshare(CLONE_NEWNS) != 0) return kChildNotPermitted;
    // Without private propagation the tmpfs could spread from the new namespace to the machine's
    // mounts.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return kChildNotPermitted;
    if (::mount("quillbay-test", mountPoint.c_str(), "tmpfs", 0, "size=16m,mode=0755") != 0)
      return kChildNotPermitted;
    return body();
  }));
}

}  // namespace quillbay::test
