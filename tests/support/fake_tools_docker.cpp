/*
 * Extends PATH with a temporary folder for the lifetime of the object and creates or deletes
 * failing scripts in it on request. The folder path, in its canonical spelling, is what later
 * tells a stub from a real tool.
 */
#include "tests/support/fake_tools_docker.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "core/platform/shell.h"

namespace quillbay::test {
namespace fs = std::filesystem;

ToolStubs::ToolStubs() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillbay-tools-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  folder_ = fs::canonical(pattern);
  // Left empty when PATH is unset, so the destructor can unset it again and not leave an empty
  // value.
  if (const char* path = std::getenv("PATH")) savedPath_ = path;
  const std::string extended = savedPath_ ? *savedPath_ + ":" + folder_.string() : folder_.string();
  setenv("PATH", extended.c_str(), 1);
}

ToolStubs::~ToolStubs() {
  if (savedPath_)
    setenv("PATH", savedPath_->c_str(), 1);
  else
    unsetenv("PATH");
  std::error_code error;
  fs::remove_all(folder_, error);
}

void ToolStubs::install(const std::string& tool) const {
  const fs::path stub = folder_ / tool;
  // The temporary stream closes at the end of this statement, so the script is complete before it
  // becomes executable.
  std::ofstream(stub) << "#!/bin/sh\nexit 1\n";
  fs::permissions(stub, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
}

void ToolStubs::remove(const std::string& tool) const {
  std::error_code error;
  fs::remove(folder_ / tool, error);
}

std::optional<std::string> ToolStubs::realTool(const std::string& tool) const {
  std::optional<std::string> found = Shell::resolve(tool);
  // Compares the parent folder as text, which works because PATH received this same spelling of
  // folder_.
  if (found && fs::path(*found).parent_path() == folder_) return std::nullopt;
  return found;
}

}  // namespace quillbay::test
