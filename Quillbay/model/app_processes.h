// The processes of one installed application: the current user's processes whose
// executable lies inside the application's bundle folder, or, for a Flatpak application,
// whose sandbox carries its id. Never matched by process name. Asking them to quit sends
// SIGTERM through a process handle, after the row is read again so a reused pid is left
// alone. Thread-safe; blocking reads of /proc, so callers run it off the main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "core/platform/proc.h"
#include "core/scan/installed_apps.h"

namespace quillbay {

// The pids, in table order, of `uid`'s processes in `processes` that belong to `app`:
// the executable below app.url, or (when `flatpak`) the sandbox's application id equal to
// app.bundleID as `reader` reports it.
std::vector<std::int32_t> applicationProcessIDs(const InstalledApp& app, bool flatpak,
                                                const std::vector<platform::ProcessRow>& processes,
                                                platform::ProcessReader& reader, std::uint32_t uid);

// Sends SIGTERM to each of the current user's processes of `app` (platform::processReader()),
// a pid only while its row still shows the same start and executable. Returns how many were
// asked. Does not wait for them; a process that is gone or not ours is passed over.
int askApplicationToQuit(const InstalledApp& app);

}  // namespace quillbay
