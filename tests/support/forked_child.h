// Running a piece of a test in a forked child: as an unprivileged user, in a private mount
// namespace, or just to be killed part-way. gtest assertions do not work in the child, so
// its body returns an exit code (0 for success) and uses CHILD_CHECK. Not thread-safe:
// fork only from the test's main thread.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <functional>

// Inside a child's body: ends the body with exit code 1 when the condition fails.
#define CHILD_CHECK(condition)                                                           \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "child check failed at line %d: %s\n", __LINE__, #condition); \
      return 1;                                                                          \
    }                                                                                    \
  } while (0)

namespace quillbay::test {

// The exit code of a child that was not allowed to set itself up (e.g. to mount).
constexpr int kChildNotPermitted = 77;
// The user id tests drop to when they run as root.
constexpr uid_t kNobody = 65534;

// Forks a child that runs `body` and exits with its result (99 when it throws). Returns
// the child's pid; the caller waits with exitStatusOf.
pid_t forkRunning(const std::function<int()>& body);

// Waits for the child; its exit code, or -1 when it did not exit normally.
int exitStatusOf(pid_t pid);

// Runs `body` as an unprivileged user so that permissions are really denied: as root the
// tree is handed to "nobody" and the child becomes nobody; otherwise the child keeps the
// current user. Returns the child's exit code (90 when dropping privileges failed).
int runUnprivileged(const std::filesystem::path& tree, const std::function<int()>& body);

// Runs `body` in a child with its own mount namespace and a fresh tmpfs at `mountPoint`,
// so the machine's mounts are never touched. Returns the child's exit code, or
// kChildNotPermitted when this process may not mount.
int withTmpfs(const std::filesystem::path& mountPoint, const std::function<int()>& body);

}  // namespace quillbay::test
