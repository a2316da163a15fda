#include "Quillbay/model/app_processes.h"

#include <map>
#include <string>

#include "core/platform/flatpak.h"
#include "core/platform/path_text.h"
#include "core/platform/paths.h"
#include "core/platform/process_handle.h"

namespace quillbay {

std::vector<std::int32_t> applicationProcessIDs(const InstalledApp& app, bool flatpak,
                                                const std::vector<platform::ProcessRow>& processes,
                                                platform::ProcessReader& reader,
                                                std::uint32_t uid) {
  std::vector<std::int32_t> pids;
  std::string bundle = app.url.lexically_normal().string();
  while (bundle.size() > 1 && bundle.ends_with('/')) bundle.pop_back();
  for (const platform::ProcessRow& row : processes) {
    if (row.uid != uid || row.pid <= 0) continue;
    bool ours = !bundle.empty() && platform::isInside(row.executable, bundle);
    if (!ours && flatpak && !app.bundleID.empty())
      ours = reader.sandboxedAppID(row.pid) == app.bundleID;
    if (ours) pids.push_back(row.pid);
  }
  return pids;
}

int askApplicationToQuit(const InstalledApp& app) {
  platform::ProcessReader& reader = platform::processReader();
  const std::uint32_t uid = platform::effectiveUserID();
  const bool flatpak = platform::flatpakInstallationOf(app.url, platform::homeFolder()).has_value();
  std::vector<platform::ProcessRow> table = reader.processes();
  std::vector<std::int32_t> pids = applicationProcessIDs(app, flatpak, table, reader, uid);
  if (pids.empty()) return 0;
  std::map<std::int32_t, platform::ProcessRow> seen;
  for (const platform::ProcessRow& row : table) seen.emplace(row.pid, row);
  const std::int32_t self = platform::currentProcessID();
  int asked = 0;
  for (std::int32_t pid : pids) {
    if (pid == self) continue;
    // The handle pins the process; the fresh row proves it is still the one we matched.
    platform::ProcessHandle handle(pid);
    std::vector<platform::ProcessRow> now = reader.processesWithIds({pid});
    if (now.size() != 1) continue;
    const platform::ProcessRow& before = seen[pid];
    if (now[0].started != before.started || now[0].executable != before.executable ||
        now[0].uid != uid) {
      continue;
    }
    if (handle.terminate() == 0) ++asked;
  }
  return asked;
}

}  // namespace quillbay
