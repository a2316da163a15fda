// Small helpers tests use to make files, to look at what a removal did and to race it: a
// file written whole, the names in a folder, a whole tree as a map, the error code an action
// threw, and a thread that keeps swapping two entries.
// Not thread-safe beyond what each says.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <thread>

namespace quillbay::test {

// Writes `contents` to `file`, replacing it and creating its parent folders; throws
// std::runtime_error when it cannot.
void writeFile(const std::filesystem::path& file, const std::string& contents);

// The names in `folder`, hidden ones included; empty when the folder does not exist. Any
// other failure to list throws std::filesystem::filesystem_error.
std::set<std::string> namesIn(const std::filesystem::path& folder);

// Everything below `root` as a map from each path (relative to root) to what is there:
// "folder", "link:<target>" or "file:<contents>"; for comparing a tree before and after.
// Links are not followed. A tree that cannot be walked to its end is a test failure.
std::map<std::string, std::string> treeOf(const std::filesystem::path& root);

// The code of the std::filesystem::filesystem_error `action` throws; empty when it throws
// nothing. Other exceptions pass through.
std::error_code codeOf(const std::function<void()>& action);

// Keeps exchanging two entries (renameat2 RENAME_EXCHANGE) on its own thread until it goes
// out of scope: the attacker of a check-then-act race.
class EntrySwapper {
 public:
  EntrySwapper(const std::filesystem::path& a, const std::filesystem::path& b);

 private:
  std::jthread thread_;
};

}  // namespace quillbay::test
