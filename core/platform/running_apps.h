// Running applications: the bundle identifiers of the current user's running programs.
// On this platform a process belongs to an application bundle when its executable lies
// inside "X.app/Contents/MacOS/"; the identifier is CFBundleIdentifier of
// X.app/Contents/Info.plist. A process in a Flatpak sandbox has its application's id
// (ProcessReader::sandboxedAppID). No other process has one. Thread-safe (no shared state).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/platform/proc.h"

namespace quillbay::platform {

// The bundle identifiers and Flatpak application ids of the applications the current user
// (effective uid) runs, read through platform::processReader() (tests install a fake with
// ScopedSeam<ProcessReader>). Processes outside any bundle or sandbox, and bundles whose
// Info.plist is missing, unreadable or has no CFBundleIdentifier, are left out without a
// message. An unreadable process table gives an empty set.
std::set<std::string> runningBundleIDs();

// As above, through the given reader.
std::set<std::string> runningBundleIDs(ProcessReader& reader);

// As above, from a process table already read (rows of other users are passed over), the
// sandboxes asked of `reader`.
std::set<std::string> runningBundleIDs(const std::vector<ProcessRow>& processes,
                                       ProcessReader& reader);

// As above, bundles only: no sandbox is asked about.
std::set<std::string> runningBundleIDs(const std::vector<ProcessRow>& processes);

// The pids of the current user's processes that belong to the application `id`: those
// running from a bundle with that identifier, inside that Flatpak sandbox, or named as the
// application's Linux executables (linuxExecutableNames, the names a running-application
// guard on `id` counts), in table order. An empty id matches nothing.
std::vector<std::int32_t> applicationProcesses(const std::string& id,
                                               const std::vector<ProcessRow>& processes,
                                               ProcessReader& reader);

// Asks every process of applicationProcesses(id) to quit with SIGTERM (a request the
// program may decline); returns how many were sent one. A process gone meanwhile is fine.
int quitApplication(const std::string& id, ProcessReader& reader);

}  // namespace quillbay::platform
