#include "tests/support/file_checks.h"

#include <fcntl.h>
#include <stdio.h>

namespace quillbay::test {
namespace fs = std::filesystem;

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(folder, ec))) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

std::error_code codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const fs::filesystem_error& error) {
    return error.code();
  }
  return {};
}

EntrySwapper::EntrySwapper(const fs::path& a, const fs::path& b)
    : thread_([a, b](std::stop_token stop) {
        while (!stop.stop_requested())
          ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
      }) {}

}  // namespace quillbay::test
