// Runs the real quillbay-cli (the path ctest puts in QUILLBAY_CLI) with the test's
// environment, so a TempHome's HOME and TMPDIR reach it, and splits what it printed into
// lines. Also a child process with its working folder in a given place, to hold a folder
// "in use", and a `du -s -B1` reading to compare sizes with. For one test thread.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/platform/shell.h"
#include "core/vocabulary/byte_format.h"
#include "tests/support/disk_fixtures.h"

namespace quillbay::test {

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
  long maxResidentKiB = 0;  // the child's peak memory (runWithInput only)

  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) result.push_back(line);
    return result;
  }
};

inline std::string cliPath() {
  const char* path = std::getenv("QUILLBAY_CLI");
  return path ? path : "";
}

inline CliRun runCli(const std::vector<std::string>& args) {
  Shell::Output output = Shell::run(cliPath(), args, 300);
  return {output.status, output.out, output.err};
}

// Runs `program` with `args`, `input` on standard input (a file, so a large input cannot
// block) and `folder` as the working folder when given, and waits for it. The scratch files
// are named "quillbay-…" under /tmp, a name the session recorder never takes for a resource.
inline CliRun runWithInput(const std::string& program, const std::vector<std::string>& args,
                           const std::string& input, const std::filesystem::path& folder = {}) {
  char in[] = "/tmp/quillbay-test-in-XXXXXX";
  char out[] = "/tmp/quillbay-test-out-XXXXXX";
  char err[] = "/tmp/quillbay-test-err-XXXXXX";
  const int inFd = mkstemp(in), outFd = mkstemp(out), errFd = mkstemp(err);
  CliRun run;
  if (inFd >= 0 && outFd >= 0 && errFd >= 0 &&
      write(inFd, input.data(), input.size()) == static_cast<ssize_t>(input.size()) &&
      lseek(inFd, 0, SEEK_SET) == 0) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(inFd, 0);
      dup2(outFd, 1);
      dup2(errFd, 2);
      if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
      execvp(program.c_str(), argv.data());
      _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
      run.status = WEXITSTATUS(status);
      run.maxResidentKiB = usage.ru_maxrss;
    }
    auto slurp = [](const char* path) {
      std::ifstream file(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(file), {});
    };
    run.out = slurp(out);
    run.err = slurp(err);
  }
  for (int fd : {inFd, outFd, errFd})
    if (fd >= 0) close(fd);
  for (const char* path : {in, out, err}) unlink(path);
  return run;
}

// quillbay-cli with `args` and `input` on standard input.
inline CliRun runCliWithInput(const std::vector<std::string>& args, const std::string& input,
                              const std::filesystem::path& folder = {}) {
  return runWithInput(cliPath(), args, input, folder);
}

inline std::string regexEscaped(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

// The size column of the reports: the byte count right-aligned in ten characters (counted
// as characters, not bytes), two spaces, the text.
inline std::string column(std::int64_t bytes, const std::string& text) {
  std::string size = ByteFormat::string(bytes);
  std::size_t characters = std::count_if(size.begin(), size.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  if (characters < 10) size.insert(0, 10 - characters, ' ');
  return size + "  " + text;
}

// "Volume: <free> free of <total>": Linux has no purgeable space, so the line names none.
inline bool isVolumeLine(const std::string& line) {
  static const std::regex pattern("^Volume: \\S+ \\S+ free of \\S+ \\S+$");
  return std::regex_match(line, pattern);
}

// The report without the volume line and the empty line after it.
inline std::vector<std::string> reportLines(const CliRun& run) {
  std::vector<std::string> lines = run.lines();
  if (!lines.empty() && isVolumeLine(lines[0])) {
    EXPECT_TRUE(lines.size() >= 2 && lines[1].empty());
    lines.erase(lines.begin(), lines.begin() + std::min<std::size_t>(2, lines.size()));
  }
  return lines;
}

// A child that sleeps with its working folder in `folder` until the object ends.
class ProcessIn {
 public:
  ProcessIn(const std::filesystem::path& folder, const std::string& program = "sleep") {
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(127);
      execl(program.c_str(), program.c_str(), "120", static_cast<char*>(nullptr));
      execlp(program.c_str(), program.c_str(), "120", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Wait until the child has reached exec, so /proc shows the program and its folder.
    std::string name = std::filesystem::path(program).filename().string().substr(0, 15);
    for (int i = 0; i < 500; ++i) {
      std::ifstream comm("/proc/" + std::to_string(pid_) + "/comm");
      std::string current;
      std::getline(comm, current);
      if (current == name) break;
      usleep(10'000);
    }
  }
  ~ProcessIn() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ProcessIn(const ProcessIn&) = delete;
  ProcessIn& operator=(const ProcessIn&) = delete;

 private:
  pid_t pid_ = -1;
};

}  // namespace quillbay::test
