// Running a piece of a test in a forked child: as an unprivileged user, in a private mount
// namespace, or just to be killed part-way. gtest assertions do not work in the child, so
// its body returns an exit code (0 for success) and uses CHILD_CHECK. Not thread-safe:
// fork only from the test's main thread.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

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
// The exit code of a child that could not drop its privileges.
constexpr int kPrivilegesNotDropped = 90;

// How a child ended: its exit code, or the signal that ended it (exitCode -1 then). Both
// are -1 when the child could not be waited for.
struct ChildEnd {
  int exitCode = -1;
  int signal = -1;
  bool signalled() const { return signal > 0; }
};

// A pipe over which a forked child tells the parent that it reached a point, e.g. the one
// where the parent kills it. Made before the fork; each side uses its own end.
class ReadyPipe {
 public:
  ReadyPipe();
  ~ReadyPipe();
  ReadyPipe(const ReadyPipe&) = delete;
  ReadyPipe& operator=(const ReadyPipe&) = delete;

  // False when the pipe could not be made.
  bool ok() const { return fds_[0] >= 0; }
  // In the child: writes one byte. False when it could not be written.
  bool signal();
  // In the parent: closes its copy of the writing end and reads one byte. True when the
  // child signalled; false when every writer ended without doing so.
  bool waitForSignal();

 private:
  int fds_[2] = {-1, -1};
};

// Forks a child that runs `body` and exits with its result (99 when it throws). Returns
// the child's pid; the caller waits with exitStatusOf.
pid_t forkRunning(const std::function<int()>& body);

// Waits for the child; its exit code, or -1 when it did not exit normally.
int exitStatusOf(pid_t pid);

// Waits for the child (blocks) and says how it ended.
ChildEnd waitForChild(pid_t pid);

// True while the child runs; one that ended is reaped and reads false.
bool stillRunning(pid_t pid);

// Sends SIGKILL to the child and waits for it. A child that had ended on its own reads
// as such (its exit code, no signal).
ChildEnd killChild(pid_t pid);

// Forks a child that runs `body` with the writing end of a pipe and waits for it. Returns
// the child's exit code (-1 when it did not exit normally) and all it wrote there.
struct ChildOutput {
  int exitCode = -1;
  std::string output;
};
ChildOutput runCapturing(const std::function<int(int fd)>& body);

// In a child, as root: becomes "nobody" (no supplementary groups). True when done, and
// when not root (the child keeps the current user); false when dropping failed.
bool dropToNobody();

// Runs `body` as an unprivileged user so that permissions are really denied: as root the
// tree is handed to "nobody" and the child becomes nobody; otherwise the child keeps the
// current user. Returns the child's exit code (kPrivilegesNotDropped when dropping failed).
int runUnprivileged(const std::filesystem::path& tree, const std::function<int()>& body);
// The same without handing over any files.
int runUnprivileged(const std::function<int()>& body);

// Runs `body` in a child with its own mount namespace and a fresh tmpfs at `mountPoint`,
// so the machine's mounts are never touched. Returns the child's exit code, or
// kChildNotPermitted when this process may not mount.
int withTmpfs(const std::filesystem::path& mountPoint, const std::function<int()>& body);

}  // namespace quillbay::test
