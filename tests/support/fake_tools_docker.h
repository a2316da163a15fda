// Stand-in executables for tools this machine may lack (docker, podman, xcrun), so that
// Shell::resolve finds a tool while a FakeRunner answers every run of it. The stub folder is
// appended to PATH, so a real tool installed in a usual folder is still found first.
// Make one object at namespace scope of a test file: it must exist before the runner's
// search path is first worked out. Not thread-safe; it changes the process environment.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillbay::test {

class ToolStubs {
 public:
  // Creates an empty stub folder in the temporary folder and appends it to PATH.
  ToolStubs();
  // Removes the folder and restores PATH.
  ~ToolStubs();
  ToolStubs(const ToolStubs&) = delete;
  ToolStubs& operator=(const ToolStubs&) = delete;

  // Puts an executable named `tool` into the folder; if ever run for real it only fails.
  void install(const std::string& tool) const;
  // Takes it out again (nothing happens when it is not there).
  void remove(const std::string& tool) const;

  // Where Shell::resolve finds `tool` when that is not one of our stubs: the real tool's
  // path, or nothing when the real tool is not on the search path.
  std::optional<std::string> realTool(const std::string& tool) const;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::optional<std::string> savedPath_;
};

}  // namespace quillbay::test
