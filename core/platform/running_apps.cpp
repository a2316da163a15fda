/*
 * Maps process table rows to application identifiers, and an identifier back to the pids that can
 * be asked to quit. A row's executable path is cut down to its bundle folder, whose Info.plist
 * gives the identifier, while the reader supplies sandbox ids. The runningBundleIDs overloads
 * chain from no arguments to a full table, and sandbox ids are merged into the set the
 * bundles-only overload builds. quitApplication reads a table, picks pids through
 * applicationProcesses and checks each again before signalling it.
 */
#include "core/platform/running_apps.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>

#include "core/platform/linux_locations.h"
#include "core/platform/plist.h"
#include "core/platform/process_handle.h"
#include "core/platform/shell.h"

namespace quillbay::platform {
namespace {

// The bundle folder "…/X.app" holding an executable inside "X.app/Contents/MacOS/", else
// nothing. The innermost bundle wins, so a helper application nested in another counts as
// itself.
std::optional<std::string> bundleOf(std::string_view executable) {
  constexpr std::string_view kMarker = ".app/Contents/MacOS/";
  size_t at = executable.rfind(kMarker);
  // The test for 0 also keeps `at - 1` below from wrapping round to a huge position.
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  // A path that stops right after the marker names a folder, not an executable.
  if (at + kMarker.size() >= executable.size()) return std::nullopt;
  // "X" must be a whole, non-empty folder name.
  size_t slash = executable.rfind('/', at - 1);
  if (slash == std::string_view::npos || slash + 1 == at) return std::nullopt;
  // The 4 keeps ".app": in "/A/X.app/Contents/MacOS/x" the marker starts at 4, so the first 8
  // characters, "/A/X.app", are returned.
  return std::string(executable.substr(0, at + 4));
}

std::optional<std::string> bundleIdentifier(const std::string& bundle) {
  std::optional<PlistValue> info =
      readPlist(std::filesystem::path(bundle) / "Contents" / "Info.plist");
  if (!info) return std::nullopt;
  std::optional<std::string> id = info->stringAt("CFBundleIdentifier");
  // An empty identifier counts as missing, so "" never enters a result set.
  if (!id || id->empty()) return std::nullopt;
  return id;
}

}  // namespace

std::set<std::string> runningBundleIDs() {
  return runningBundleIDs(processReader());
}

std::set<std::string> runningBundleIDs(ProcessReader& reader) {
  return runningBundleIDs(reader.processes(), reader);
}

std::set<std::string> runningBundleIDs(const std::vector<ProcessRow>& processes,
                                       ProcessReader& reader) {
  std::set<std::string> ids = runningBundleIDs(processes);
  const auto uid = static_cast<std::uint32_t>(::geteuid());
  for (const ProcessRow& row : processes) {
    // Kernel threads are passed over before the reader is asked about a sandbox.
    if (row.uid != uid || row.kernelThread) continue;
    if (std::optional<std::string> id = reader.sandboxedAppID(row.pid)) ids.insert(std::move(*id));
  }
  return ids;
}

std::set<std::string> runningBundleIDs(const std::vector<ProcessRow>& processes) {
  const auto uid = static_cast<std::uint32_t>(::geteuid());
  std::set<std::string> ids;
  // Many processes share one bundle (helpers, renderers): read each Info.plist once.
  std::map<std::string, std::optional<std::string>> known;
  for (const ProcessRow& row : processes) {
    if (row.uid != uid) continue;
    std::optional<std::string> bundle = bundleOf(row.executable);
    if (!bundle) continue;
    auto it = known.find(*bundle);
    // A failed lookup is stored too, as nullopt, so a bundle without a usable Info.plist is not
    // read again for its other processes.
    if (it == known.end()) it = known.emplace(*bundle, bundleIdentifier(*bundle)).first;
    if (it->second) ids.insert(*it->second);
  }
  return ids;
}

std::vector<std::int32_t> applicationProcesses(const std::string& id,
                                               const std::vector<ProcessRow>& processes,
                                               ProcessReader& reader) {
  std::vector<std::int32_t> pids;
  if (id.empty()) return pids;
  const auto uid = static_cast<std::uint32_t>(::geteuid());
  const std::vector<std::string>& names = linuxExecutableNames(id);
  std::map<std::string, std::optional<std::string>> known;
  for (const ProcessRow& row : processes) {
    if (row.uid != uid) continue;
    if (std::optional<std::string> bundle = bundleOf(row.executable)) {
      auto it = known.find(*bundle);
      if (it == known.end()) it = known.emplace(*bundle, bundleIdentifier(*bundle)).first;
      // A nullopt never equals `id`. A bundle with another identifier, or none, still falls
      // through to the name and sandbox tests below; the `continue` keeps a matched pid from being
      // added twice.
      if (it->second == id) {
        pids.push_back(row.pid);
        continue;
      }
    }
    const bool named = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return Shell::processNameIs(row, name);
    });
    // The sandbox question comes last, so it is asked only when neither the bundle nor the name
    // has settled the row.
    if (named || reader.sandboxedAppID(row.pid) == id) pids.push_back(row.pid);
  }
  return pids;
}

int quitApplication(const std::string& id, ProcessReader& reader) {
  std::vector<ProcessRow> processes = reader.processes();
  int sent = 0;
  for (std::int32_t pid : applicationProcesses(id, processes, reader)) {
    // Pin the process first, then check it is still the one matched: a pid reused since
    // the table was read is never signalled.
    ProcessHandle handle(pid);
    std::vector<ProcessRow> now = reader.processesWithIds({pid});
    auto before = std::find_if(processes.begin(), processes.end(),
                               [pid](const ProcessRow& row) { return row.pid == pid; });
    // A process that has ended gives no row, so the size test skips it. The start time tells two
    // users of one pid apart: if the table had pid 500 started at 100 and it now reads 900, it is
    // another process.
    if (now.size() != 1 || before == processes.end() || now[0].started != before->started ||
        now[0].uid != before->uid) {
      continue;
    }
    // Only a request that terminate() reports as 0 is counted, so the result can be lower than the
    // number of pids matched.
    if (handle.terminate() == 0) ++sent;
  }
  return sent;
}

}  // namespace quillbay::platform
