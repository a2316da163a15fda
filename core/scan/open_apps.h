// Open applications and the caches they hold: the one rule the scan and the clean's re-check
// share for recipes that pass over the caches of open applications. A cache belongs to an
// open application when its name, or the bundle identifier that owns it, is a running
// application's identifier; when its name is that of a program the user runs; when the Linux
// table names a running program as the keeper of that folder; or when it lies in the Flatpak
// data folder of a running Flatpak application. Plain functions; thread-safe.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/proc.h"

namespace quillbay::OpenApps {

// The names that mark open applications' caches: the running applications' bundle
// identifiers as they are and, in lower case, the kernel names and executable file names of
// the current user's programs among `processes` and the cache folders the Linux table gives
// those programs (platform::programCacheTable).
std::set<std::string> names(const std::set<std::string>& runningBundleIDs,
                            const std::vector<platform::ProcessRow>& processes);

// names() of this moment: one fresh read of the process table, sandboxes included. An
// unreadable table gives an empty set.
std::set<std::string> now();

// Whether the cache at `path` belongs to an open application, given names(): its last
// component exactly or in lower case, the bundle identifier owning it (owningBundleID), or
// the id of the Flatpak data folder ".var/app/<id>" it lies in. False for an empty set.
bool holdsCache(std::string_view path, const std::set<std::string>& names);

}  // namespace quillbay::OpenApps
