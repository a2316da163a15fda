/*
 * Finds who is using a path by turning each process of the effective user into a plain record and
 * matching the records against the path. The matcher collects its hits in a map keyed by pid,
 * which the second pass may overwrite, and the calling process is dropped from the result last.
 */
#include "core/sessions/live_agents.h"

#include <unistd.h>

#include <map>
#include <utility>

#include "core/platform/path_text.h"
#include "core/platform/proc.h"
#include "core/platform/text.h"
#include "core/scan/stray_processes.h"

namespace quillbay::Attributor {
namespace {

constexpr std::size_t kCommandCharacters = 120;

}  // namespace

std::vector<Holder> holders(std::string_view path, const std::vector<ProcessUse>& processes) {
  const std::string p = platform::withoutPrivatePrefixes(std::string(path));
  // Every path begins with "" + "/" and every command line contains "": that is no answer.
  if (p.empty()) return {};
  const std::string below = p + '/';

  // The ordered map gives one entry per pid and the ascending order of the result.
  std::map<std::int32_t, std::string> found;
  for (const ProcessUse& process : processes) {
    for (const std::string& held : process.paths) {
      const std::string name = platform::withoutPrivatePrefixes(held);
      if (name == p || name.starts_with(below)) {
        found[process.pid] = process.name;
        break;
      }
    }
  }
  // A second pass, so a command line that names the path wins over the short name whatever
  // the order of the records.
  for (const ProcessUse& process : processes) {
    // A plain substring test, looser than the first pass: "/a/b" is also found in "tool /a/b0".
    // The shortened text serves the comparison only.
    if (platform::withoutPrivatePrefixes(process.commandLine).find(p) != std::string::npos)
      found[process.pid] = platform::firstCharacters(process.commandLine, kCommandCharacters);
  }

  std::vector<Holder> result;
  result.reserve(found.size());
  for (auto& [pid, command] : found) result.push_back({pid, std::move(command)});
  return result;
}

std::vector<Holder> liveAgents(std::string_view path) {
  platform::ProcessReader& reader = platform::processReader();
  std::vector<ProcessUse> processes;
  for (const platform::ProcessRow& row :
       reader.processesOfUser(platform::effectiveUserID())) {
    ProcessUse process;
    process.pid = row.pid;
    process.name = row.name;
    process.commandLine = StrayProcesses::toRow(row).command;
    process.paths = reader.heldPaths(row.pid);
    processes.push_back(std::move(process));
  }
  std::vector<Holder> result = holders(path, processes);
  const auto self = platform::currentProcessID();
  // This process may hold the path or name it in its own command line, so it is removed after
  // matching.
  std::erase_if(result, [self](const Holder& holder) { return holder.pid == self; });
  return result;
}

}  // namespace quillbay::Attributor
