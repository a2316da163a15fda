/*
 * Runs external tools with a time limit, returning their status and captured output, and tells
 * whether a named program is running. run() hands the call to an installed CommandRunner, else to
 * runForReal(), which resolves the tool, spawns it with its output going to two temporary files,
 * waits, and reads them back. searchPath() is computed once and serves both resolve() and the
 * child's PATH, so both look in the same folders. Name questions all end in nameMatches(), which
 * copes with names the kernel has cut.
 */
#include "core/platform/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "core/platform/file_ops.h"
#include "core/platform/file_status.h"
#include "core/platform/path_text.h"
#include "core/platform/paths.h"
#include "core/platform/proc.h"
#include "core/platform/process_handle.h"
#include "core/platform/text.h"
#include "core/platform/uuid.h"

extern char** environ;

namespace quillbay::Shell {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string errorText(int error) {
  char buffer[256];
  // The GNU strerror_r may return a static string instead of filling the buffer.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  return text ? std::string(text) : std::string("error ") + std::to_string(error);
}

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  // The regular-file test is needed because access() with X_OK also succeeds on folders that can
  // be searched.
  if (!platform::fileStatus(path, st) || !S_ISREG(st.st_mode)) return false;
  return ::access(path.c_str(), X_OK) == 0;
}

// The whole file behind `fd` from its start, as valid UTF-8, else empty.
std::string readOutput(int fd) {
  std::string data;
  char buffer[65536];
  off_t offset = 0;
  for (;;) {
    // The child's descriptors share this one's file offset, which its writing has moved to the
    // end. pread() with an offset of its own reads from the start regardless.
    ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::string();
    }
    if (n == 0) break;
    data.append(buffer, static_cast<size_t>(n));
    offset += n;
  }
  return platform::isValidUtf8(data) ? data : std::string();
}

// The caller's environment with the tool folders as PATH, colour off and a UTF-8 character
// type unless LC_ALL already decides it.
std::vector<std::string> childEnvironment() {
  const bool hasLcAll = std::getenv("LC_ALL") != nullptr;
  std::vector<std::string> env;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    std::string_view name = text.substr(0, text.find('='));
    // Drops what is added again below, so the child sees one value for each of these names.
    if (name == "PATH" || name == "NO_COLOR" || (!hasLcAll && name == "LC_CTYPE")) continue;
    env.emplace_back(text);
  }
  env.push_back("PATH=" + platform::joinedWith(searchPath(), ":"));
  env.emplace_back("NO_COLOR=1");
  // LC_ALL overrides LC_CTYPE, so adding this beside it would have no effect.
  if (!hasLcAll) env.emplace_back("LC_CTYPE=en_US.UTF-8");
  return env;
}

// The pointers borrow from `strings`, which must outlive them and stay unchanged. The closing null
// marks the end of the list for posix_spawn().
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  result.reserve(strings.size() + 1);
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// The two output files of one run. Created exclusively, so an existing file (or a link
// planted under the name) is never written to, and only files this run created are removed.
class OutputFiles {
 public:
  // Output goes to files and not pipes, so a child that writes a lot cannot block on a full pipe
  // while the caller only waits for its end.
  OutputFiles() {
    std::string folder = platform::tempFolder().string();
    outPath_ = folder + "/quillbay-" + platform::newUuid() + ".out";
    errPath_ = folder + "/quillbay-" + platform::newUuid() + ".err";
    out_ = platform::createNewFile(outPath_, 0600);
    err_ = platform::createNewFile(errPath_, 0600);
  }
  ~OutputFiles() {
    for (auto [fd, path] : {std::pair{&out_, &outPath_}, std::pair{&err_, &errPath_}}) {
      if (fd->valid()) {
        fd->reset();
        platform::removeFile(*path);
      }
    }
  }
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // When just one file could be created this is false, and the destructor still removes that one.
  bool ok() const { return out_.valid() && err_.valid(); }
  int out() const { return out_.get(); }
  int err() const { return err_.get(); }

 private:
  std::string outPath_, errPath_;
  platform::UniqueFd out_, err_;
};

// Launches the child; returns 0 or the error number of the failed launch.
int spawn(const std::string& path, const std::vector<std::string>& args, int outFd, int errFd,
          pid_t* pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (int error = posix_spawn_file_actions_init(&actions)) return error;
  if (int error = posix_spawnattr_init(&attributes)) {
    posix_spawn_file_actions_destroy(&actions);
    return error;
  }
  // A tool that reads its standard input gets end-of-file at once and does not wait for the
  // caller's terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // File actions run in the order they are added: both copies must be made before descriptors from
  // 3 upward are closed, which ends the child's hold on the originals.
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Descriptors some other code opened without close-on-exec stay with us.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
  // Ignored signals and blocked masks survive exec; the child starts clean.
  sigset_t defaults, mask;
  sigfillset(&defaults);
  // The dispositions of SIGKILL and SIGSTOP cannot be changed, so they are taken out of the set.
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  sigemptyset(&mask);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &mask);
  // Without these flags posix_spawn() ignores the two signal sets above.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> argv;
  argv.reserve(args.size() + 1);
  argv.push_back(path);
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = childEnvironment();
  // `argv` and `env` are complete by now and must not change until posix_spawn() returns, as both
  // pointer lists point into their strings.
  std::vector<char*> argvPointers = pointers(argv);
  std::vector<char*> envPointers = pointers(env);
  int error = posix_spawn(pid, path.c_str(), &actions, &attributes, argvPointers.data(),
                          envPointers.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

// Reaps the child without blocking; true once it has ended (or can no longer be waited for).
bool reaped(pid_t pid, int* waitStatus, int* waitError) {
  for (;;) {
    pid_t r = ::waitpid(pid, waitStatus, WNOHANG);
    if (r == pid) return true;
    // With WNOHANG, 0 means that the child is still running.
    if (r == 0) return false;
    if (errno == EINTR) continue;
    *waitError = errno;
    return true;
  }
}

bool nameMatches(const platform::ProcessRow& row, const std::string& name) {
  constexpr size_t kCommLength = 15;  // the kernel keeps this much of a program's name
  if (row.name.size() < kCommLength) return row.name == name;
  // A 15-byte name may be cut: the program's file name or argv[0] tells the whole one.
  std::vector<std::string_view> longer;
  for (std::string_view candidate :
       {platform::lastComponent(row.executable),
        row.argv.empty() ? std::string_view() : platform::lastComponent(row.argv[0])}) {
    // For the program "document-indexer" (16 bytes) the kernel keeps "document-indexe". The
    // executable's last component is longer and starts with that, so it is taken as the whole
    // name.
    if (candidate.size() > kCommLength && candidate.starts_with(row.name))
      longer.push_back(candidate);
  }
  // Nothing longer was found, so the 15 bytes are taken as the complete name.
  if (longer.empty()) return row.name == name;
  // The cut form itself does not match once a whole name is known: "document-indexer" is found,
  // "document-indexe" is not.
  return std::find(longer.begin(), longer.end(), name) != longer.end();
}

Output runForReal(const std::string& executable, const std::vector<std::string>& args,
                  double timeoutSeconds) {
  std::optional<std::string> path = resolve(executable);
  // 127 for a missing tool and 126 for one that cannot be started follow the shell's convention. A
  // child may exit with the same numbers itself, so the status alone does not tell the two apart.
  if (!path) return Output{127, "", executable + ": not found"};

  // Declared before the child is started and destroyed on return, so each way out below also
  // removes the files.
  OutputFiles files;
  if (!files.ok()) return Output{125, "", "temp files unavailable"};

  pid_t pid = 0;
  if (int error = spawn(*path, args, files.out(), files.err(), &pid))
    return Output{126, "", errorText(error)};

  // NaN, negative and absurdly long time-outs are clamped before they reach the clock.
  double seconds = timeoutSeconds > 0 ? std::min(timeoutSeconds, 1e9) : 0.0;
  // The steady clock keeps the deadline unaffected by changes to the system time.
  const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                        std::chrono::duration<double>(seconds));
  // Woken by the child's end through a pidfd, not by a poll interval: a quick program costs
  // its own run time, not a 15 ms tick.
  const platform::ProcessHandle child(pid);
  auto left = [](Clock::time_point until) {
    // Rounding up matters near the deadline: 0.4 ms left becomes a wait of 1 ms, where rounding
    // down would give 0 and make the loops spin.
    return std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
  };
  int waitStatus = 0, waitError = 0;
  // Asked once before any waiting, so with a time-out of 0 a child that has already ended still
  // delivers its result; otherwise it goes straight to SIGTERM.
  bool ended = reaped(pid, &waitStatus, &waitError);
  while (!ended && Clock::now() < deadline) {
    // A single wait is asked to last at most a second, so waitpid() is consulted again regularly
    // even when the deadline is far off.
    child.waitForEnd(std::min(left(deadline), std::chrono::milliseconds(1000)));
    ended = reaped(pid, &waitStatus, &waitError);
  }
  if (!ended) {
    ::kill(pid, SIGTERM);
    // The child has 200 ms to end by itself after SIGTERM. SIGKILL follows, which it cannot catch
    // or ignore.
    const Clock::time_point killAt = Clock::now() + 200ms;
    ended = reaped(pid, &waitStatus, &waitError);
    while (!ended && Clock::now() < killAt) {
      child.waitForEnd(left(killAt));
      ended = reaped(pid, &waitStatus, &waitError);
    }
    // Sent only while the child is not yet reaped, so the pid still belongs to it.
    if (!ended) ::kill(pid, SIGKILL);
  }
  // Blocks until the child is collected, so that it does not remain as a zombie; an interrupted
  // wait is repeated.
  while (!ended) {
    pid_t r = ::waitpid(pid, &waitStatus, 0);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) {
      waitError = errno;
      break;
    }
  }
  // Someone else reaped the child (SIGCHLD ignored): its status is lost, never success.
  if (waitError != 0) return Output{126, "", errorText(waitError)};

  Output output;
  if (WIFEXITED(waitStatus)) {
    output.status = WEXITSTATUS(waitStatus);
  } else if (WIFSIGNALED(waitStatus)) {
    // A signal's number is stored in the same field as an exit code: a child ended by SIGTERM
    // gives 15, one ended by SIGKILL gives 9.
    output.status = WTERMSIG(waitStatus);
  }
  // Takes what the files hold now. Processes the child left behind may still have them open, but
  // they are not waited for.
  output.out = readOutput(files.out());
  output.err = readOutput(files.err());
  return output;
}

}  // namespace

Output run(const std::string& executable, const std::vector<std::string>& args,
           double timeoutSeconds) {
  // The runner is asked before the tool is resolved, so with one installed this code neither looks
  // for the executable nor starts it.
  if (CommandRunner* runner = platform::ScopedSeam<CommandRunner>::installed())
    return runner->run(executable, args, timeoutSeconds);
  return runForReal(executable, args, timeoutSeconds);
}

std::optional<std::string> resolve(const std::string& tool) {
  // An absolute path is checked as it stands and never looked up in the search folders.
  if (tool.starts_with('/')) {
    if (isExecutableFile(tool)) return tool;
    return std::nullopt;
  }
  // The first folder with a match wins, so the order built by buildSearchPath() decides between
  // several installed copies.
  for (const std::string& folder : searchPath()) {
    std::string candidate = folder + "/" + tool;
    if (isExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

bool isRunning(const std::string& name) {
  // Answered here so that an empty name does not cost a read of the process table.
  if (name.empty()) return false;
  return isRunning(name, platform::processReader().processes());
}

bool isRunning(const std::string& name, const std::vector<platform::ProcessRow>& processes) {
  if (name.empty()) return false;
  return std::any_of(processes.begin(), processes.end(),
                     [&](const platform::ProcessRow& row) { return nameMatches(row, name); });
}

bool processNameIs(const platform::ProcessRow& row, const std::string& name) {
  // Without the test for an empty name, a row whose own name is empty would match it.
  return !name.empty() && nameMatches(row, name);
}

// The fixed folders come first and entries of PATH follow only when they are new, so PATH can add
// places but not change which copy of a tool is preferred.
std::vector<std::string> buildSearchPath(std::optional<std::string_view> pathVariable,
                                         std::string_view home) {
  std::string homeText(home);
  std::vector<std::string> folders = {
      "/opt/homebrew/bin",
      "/usr/local/bin",
      "/usr/bin",
      "/bin",
      "/usr/sbin",
      "/sbin",
      homeText + "/.local/bin",
      homeText + "/.docker/bin",
      "/Applications/Docker.app/Contents/Resources/bin",
  };
  if (!pathVariable) return folders;
  std::string_view rest = *pathVariable;
  for (;;) {
    size_t colon = rest.find(':');
    std::string_view entry = rest.substr(0, colon);
    // An empty entry, which a shell would read as the current folder, is dropped.
    // "/usr/bin::/srv/bin" therefore adds only "/srv/bin", since "/usr/bin" is already listed.
    if (!entry.empty() && std::find(folders.begin(), folders.end(), entry) == folders.end())
      folders.emplace_back(entry);
    // The last entry has no colon after it; substr() has then taken the whole rest, and the loop
    // ends after handling it.
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return folders;
}

const std::vector<std::string>& searchPath() {
  // Built on first use and kept, so later changes to PATH or the home folder are not seen, and the
  // returned reference stays valid between calls.
  static const std::vector<std::string> folders = [] {
    const char* path = std::getenv("PATH");
    return buildSearchPath(path ? std::optional<std::string_view>(path) : std::nullopt,
                           platform::homeFolder().string());
  }();
  return folders;
}

std::optional<std::string> Output::lastWords() const {
  // The error stream is searched first, from its last line upward, and standard output is used
  // only when no line there has text. With "copying\nno space\n\n" in `err` the answer is "no
  // space", whatever `out` holds.
  for (const std::string* stream : {&err, &out}) {
    const std::vector<std::string_view> lines = platform::splitDroppingEmpty(*stream, '\n');
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
      std::string text = platform::trimmed(*line);
      if (!text.empty()) return text;
    }
  }
  return std::nullopt;
}

}  // namespace quillbay::Shell
