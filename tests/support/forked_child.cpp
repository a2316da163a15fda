#include "tests/support/forked_child.h"

#include <grp.h>
#include <sched.h>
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
  std::fflush(nullptr);
  ::_exit(code);
}

}  // namespace

pid_t forkRunning(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) runAndExit(body);
  return pid;
}

int exitStatusOf(pid_t pid) {
  if (pid < 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int runUnprivileged(const fs::path& tree, const std::function<int()>& body) {
  if (::geteuid() == 0) {
    ::lchown(tree.c_str(), kNobody, kNobody);
    for (const auto& entry : fs::recursive_directory_iterator(tree))
      ::lchown(entry.path().c_str(), kNobody, kNobody);
  }
  return exitStatusOf(forkRunning([&]() -> int {
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      return 90;
    return body();
  }));
}

int withTmpfs(const fs::path& mountPoint, const std::function<int()>& body) {
  return exitStatusOf(forkRunning([&]() -> int {
    if (::unshare(CLONE_NEWNS) != 0) return kChildNotPermitted;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return kChildNotPermitted;
    if (::mount("quillbay-test", mountPoint.c_str(), "tmpfs", 0, "size=16m,mode=0755") != 0)
      return kChildNotPermitted;
    return body();
  }));
}

}  // namespace quillbay::test
