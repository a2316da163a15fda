// The running processes that use a path right now: those holding a file, folder or socket
// inside it, and those whose command line names it. liveAgents() reads the current user's
// processes through platform::processReader(); holders() is the matching step alone, over
// records, so it can be checked without any process. Both keep no state and are safe to call
// from several threads at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillbay::Attributor {

// A process using the path, as the user is shown it.
struct Holder {
  std::int32_t pid = 0;
  // The command line cut to 120 characters when it names the path, else the short name.
  std::string command;

  bool operator==(const Holder&) const = default;
};

// One process as the matcher sees it.
struct ProcessUse {
  std::int32_t pid = 0;
  std::string name;                // the kernel's short name (comm)
  std::string commandLine;         // as the process table prints it
  std::vector<std::string> paths;  // open and mapped files, working folder, socket paths
};

// The processes among `processes` that use `path`, by pid ascending, one per pid. A process
// holds the path when one of its paths equals it or lies below it ("/a/b0" is not below
// "/a/b"), and names it when its command line contains it anywhere; the one that names it
// shows its command line, otherwise its short name. Path, paths and command lines are
// compared with their "/private" prefixes written short; the command shown keeps its own.
// An empty path is used by no process.
std::vector<Holder> holders(std::string_view path, const std::vector<ProcessUse>& processes);

// The current user's processes, other than this one, that use `path`, as holders() finds
// them. Blocks while the process table is read. Never fails: processes that end meanwhile or
// whose files cannot be read are left out or counted by their command line alone, and an
// unreadable table gives an empty list.
std::vector<Holder> liveAgents(std::string_view path);

}  // namespace quillbay::Attributor
