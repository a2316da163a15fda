/*
 * Puts a private folder at the front of PATH and fills it with shell scripts that record their
 * arguments and replay fixed output. ScopedFakeTool obtains the folder, writes one script there
 * and deletes it at the end of its scope, while the folder lives until the process exits. Logs and
 * replayed output sit beside the caller's log path, so they outlive the script.
 */
#include "tests/support/fake_tools_brewconda.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/platform/shell.h"
#include "tests/support/file_checks.h"

namespace quillbay::test {

namespace fs = std::filesystem;

namespace {

// Removes the folder when the process ends.
struct FolderOwner {
  fs::path root;
  ~FolderOwner() {
    std::error_code ec;
    // The root stays empty when no folder could be made, and then there is nothing to remove.
    if (!root.empty()) fs::remove_all(root, ec);
  }
};

// Single-quoted for sh; test paths never hold a quote, and one would be a test bug.
std::string quoted(const fs::path& path) {
  const std::string text = path.string();
  if (text.find('\'') != std::string::npos) throw std::runtime_error("quote in " + text);
  return "'" + text + "'";
}

}  // namespace

std::optional<fs::path> fakeToolFolder() {
  static FolderOwner owner;
  // The initialiser runs once, so a failure is remembered as well and later calls do not try
  // again. `owner` is declared first because the initialiser stores the root in it.
  static const std::optional<fs::path> folder = []() -> std::optional<fs::path> {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base && *base ? base : "/tmp") + "/quillbay-fake-tools-XXXXXX";
    // mkdtemp replaces the X characters inside `pattern` itself, so the string holds the real name
    // afterwards.
    if (!mkdtemp(pattern.data())) return std::nullopt;
    owner.root = fs::canonical(pattern);
    const fs::path bin = owner.root / "bin";
    fs::create_directories(bin);
    const char* path = std::getenv("PATH");
    // The colon is added only before a non-empty PATH, since an empty entry would mean the current
    // folder.
    std::string value = bin.string() + (path && *path ? ":" + std::string(path) : "");
    setenv("PATH", value.c_str(), 1);
    // Only PATH changes here: reading the runner's search path now would fix it before the
    // initialisers of other test files in the same executable add their folders.
    return bin;
  }();
  return folder;
}

void writeFakeTool(const fs::path& path, const FakeToolOutput& output, const fs::path& log,
                   const std::string& extraShell) {
  fs::create_directories(path.parent_path());
  const fs::path out = log.string() + ".out";
  const fs::path err = log.string() + ".err";
  writeFile(out, output.out);
  writeFile(err, output.err);
  // Output is replayed with cat from files, so it needs no shell quoting. `extraShell` follows the
  // output and can end the script early with its own status.
  std::ostringstream script;
  script << "#!/bin/sh\n"
         << "printf '%s\\n' \"$*\" >> " << quoted(log) << "\n"
         << "cat " << quoted(out) << "\n"
         << "cat " << quoted(err) << " >&2\n"
         << extraShell << "\n"
         << "exit " << output.status << "\n";
  writeFile(path, script.str());
  // Mode 0755: a newly written file has no execute permission, and the tool could not be started
  // without it.
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
}

std::vector<std::string> loggedCalls(const fs::path& log) {
  std::vector<std::string> lines;
  std::ifstream file(log);
  // A call without arguments logs an empty line and still counts; an argument containing a newline
  // spreads over several lines.
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

ScopedFakeTool::ScopedFakeTool(const std::string& name, const FakeToolOutput& output,
                               const fs::path& log, const std::string& extraShell) {
  std::optional<fs::path> folder = fakeToolFolder();
  if (!folder) throw std::runtime_error("no fake tool folder on the search path");
  path_ = *folder / name;
  writeFakeTool(path_, output, log, extraShell);
}

ScopedFakeTool::~ScopedFakeTool() {
  std::error_code ec;
  // The error_code form keeps the destructor from throwing, even when a test has already deleted
  // the script.
  fs::remove(path_, ec);
}

}  // namespace quillbay::test
