// Fake package-manager tools for the conda, Homebrew and pnpm provider tests: a folder of
// this process on the command runner's search path, and small shell scripts that log each
// call's arguments and replay captured output. Not thread-safe: the folder is set up once
// per process and scripts are written by one test at a time.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillbay::test {

// What a fake tool prints and how it ends.
struct FakeToolOutput {
  std::string out;
  std::string err;
  int status = 0;
};

// The process's fake-tool folder "<unique>/bin", created on the first call and put at the
// front of PATH; removed when the process ends. Call it before anything runs a tool (a
// namespace-scope initialiser does): the runner fixes its search path on first use. Nothing
// when the folder cannot be made.
std::optional<std::filesystem::path> fakeToolFolder();

// Writes an executable script at `path` (parent folders created) that appends one line with
// its arguments, joined by single spaces, to `log`, then prints `output` and exits with its
// status. The outputs are kept in `log` + ".out" / ".err"; `extraShell` runs before the exit.
void writeFakeTool(const std::filesystem::path& path, const FakeToolOutput& output,
                   const std::filesystem::path& log, const std::string& extraShell = "");

// The lines of `log`, one per call; empty when there were none.
std::vector<std::string> loggedCalls(const std::filesystem::path& log);

// A fake tool named `name` in fakeToolFolder() for the lifetime of the object.
class ScopedFakeTool {
 public:
  ScopedFakeTool(const std::string& name, const FakeToolOutput& output,
                 const std::filesystem::path& log, const std::string& extraShell = "");
  ~ScopedFakeTool();
  ScopedFakeTool(const ScopedFakeTool&) = delete;
  ScopedFakeTool& operator=(const ScopedFakeTool&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace quillbay::test
