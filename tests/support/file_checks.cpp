/*
 * Writes files, captures folder contents as comparable values and provokes races on directory
 * entries. Failures surface in different ways: as exceptions, as a recorded test failure, or as a
 * returned code.
 */
#include "tests/support/file_checks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <fstream>
#include <stdexcept>

#include "core/platform/atomic_file.h"

namespace quillbay::test {
namespace fs = std::filesystem;

void writeFile(const fs::path& file, const std::string& contents) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << contents;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  // The link itself is checked, so a dangling link counts as present and listing it throws.
  if (!fs::exists(fs::symlink_status(folder, ec))) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

std::map<std::string, std::string> treeOf(const fs::path& root) {
  std::map<std::string, std::string> tree;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    std::string what;
    // Links are tested first because is_directory() follows them and would report a link to a
    // folder as a folder.
    if (it->is_symlink()) {
      what = "link:" + fs::read_symlink(path).string();
    } else if (it->is_directory()) {
      what = "folder";
    } else {
      // A file that cannot be read appears as "file:?" and does not stop the walk.
      what = "file:" + platform::readFile(path).value_or("?");
    }
    tree[path.lexically_relative(root).string()] = what;
  }
  // This does not end the test, so the caller still receives the partial map.
  EXPECT_FALSE(ec) << "cannot walk " << root << ": " << ec.message();
  return tree;
}

std::error_code codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const fs::filesystem_error& error) {
    return error.code();
  }
  return {};
}

// The paths are copied into the thread; jthread's destructor requests the stop and joins.
EntrySwapper::EntrySwapper(const fs::path& a, const fs::path& b)
    : thread_([a, b](std::stop_token stop) {
        // Each exchange is atomic, so neither name is ever missing, but which entry ends up under
        // which name is left to chance.
        while (!stop.stop_requested())
          ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
      }) {}

}  // namespace quillbay::test
