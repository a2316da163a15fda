// Whose is this path? The attribution of any path a person asks about, as the tool server's
// explain_item gives it: the facts Attributor::attribute needs gathered from disk first (the
// path's modification date, the project index of the agents' folders). Keeps no state;
// thread-safe.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/platform/dates.h"
#include "core/sessions/attributor.h"
#include "core/sessions/session_record.h"

namespace quillbay::Attributor {

// The attribution of `path`, taken as given (it need not exist), from what `home` holds and
// from `sessions` (recorded and inferred, in the caller's order). Its project is the one the
// agents' folders give it by its path alone (no recipe); a transcript folder whose working
// folder is unknown names no project, though its sentence stays. Its modification date
// (links not followed) dates it for the timing rule when it can be read. A running session
// is active until `now`. Reads the file system; never fails.
Attribution attributePath(const std::string& path, std::string_view home,
                          std::span<const SessionRecord> sessions, Date now);

}  // namespace quillbay::Attributor
