// Shell: the one runner of external programs. A program (path or tool name), a fixed
// argument list and a time-out go in; the exit status and both outputs come out. No shell is
// involved and nothing throws: failures come back as reserved statuses (127 not found,
// 126 launch failed, 125 temporary files unavailable). Every function is thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/proc.h"
#include "core/platform/seam.h"

namespace quillbay {

namespace Shell {

struct Output {
  std::int32_t status = 0;
  std::string out;  // everything the child wrote to standard output
  std::string err;  // everything it wrote to standard error, or the runner's message

  bool succeeded() const { return status == 0; }
  // What the program said last, for a person: its last non-blank line on standard error,
  // else on standard output, trimmed; nothing when it said nothing.
  std::optional<std::string> lastWords() const;
  bool operator==(const Output&) const = default;
};

}  // namespace Shell

// The seam in front of Shell::run: tests install a runner that replays captured output
// with platform::ScopedSeam<CommandRunner>.
// Implementations must be safe to call from several threads at once.
class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  virtual Shell::Output run(const std::string& executable, const std::vector<std::string>& args,
                            double timeout) = 0;
};

namespace Shell {

// Runs the program with `args` passed unchanged, standard input from /dev/null, and waits
// for it. A child still running `timeoutSeconds` after the launch is sent SIGTERM, then
// SIGKILL 200 ms later. Returns the exit status (the signal number for a child ended by a
// signal) and both outputs exactly as written; an output that is not valid UTF-8 comes back
// empty. Reserved statuses: 127 with "<executable>: not found" when it cannot be resolved;
// 126 with the system's error text when it cannot be launched; 125 with "temp files
// unavailable". A child exiting with 125–127 itself is not told apart. When a test runner
// is installed, the call goes to it instead.
Output run(const std::string& executable, const std::vector<std::string>& args,
           double timeoutSeconds);

// The path run() would launch: an absolute `tool` when it is an executable file; any other
// name joined to each folder of searchPath() in order, first executable file wins. Nothing
// when there is none (folders never count). Never launches anything.
std::optional<std::string> resolve(const std::string& tool);

// True when a process with exactly this name runs (any user's). The name is the kernel's
// short name, which is cut to 15 bytes; for longer names the program's file name or its
// first argument's file name must match in full. A prefix never counts. Failures read as
// false.
bool isRunning(const std::string& name);
// The same test against a process table read once, for callers asking about several names.
bool isRunning(const std::string& name, const std::vector<platform::ProcessRow>& processes);
// The test isRunning applies to one row: true when the process is named exactly `name`.
bool processNameIs(const platform::ProcessRow& row, const std::string& name);

// The folders searched for a bare tool name, worked out once per process on first use
// from PATH and the home folder (buildSearchPath). Later changes are not seen.
const std::vector<std::string>& searchPath();

// The search path for a given PATH value (nothing when PATH is unset) and home folder:
// fixed tool folders first, then PATH's non-empty entries not already listed, in order.
std::vector<std::string> buildSearchPath(std::optional<std::string_view> pathVariable,
                                         std::string_view home);

}  // namespace Shell
}  // namespace quillbay
