// The session recorder: turns one hook event of a coding agent ("start" or "end") into the
// session's stored record. It finds the agent above the hook in the process table, lists
// the agent's process tree and the temporary files and folders that tree holds, reads the
// session folder's working tree and repository from the repository's own files (no git is
// run), and merges all of it into the record.
// Keeps no state; every function is thread-safe. Two events of one session, in two
// processes or threads, serialise their reload-merge-save on a lock file in the sessions
// folder, so neither loses the other's processes.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dates.h"
#include "core/scan/stray_processes.h"
#include "core/sessions/session_record.h"

namespace quillbay::SessionRecorder {

// The hook's JSON on standard input.
struct HookInput {
  std::optional<std::string> session_id, cwd, transcript_path;
  bool operator==(const HookInput&) const = default;
};

// Nothing when the bytes are not a JSON object or a known key holds a non-string (null =
// absent; unknown keys ignored).
std::optional<HookInput> decodeHookInput(std::string_view bytes);

// How long an event waits for another event's save before it saves anyway.
inline constexpr std::chrono::milliseconds kLockWait{2000};

// Records one event ("start"/"end") and returns the record as saved; throws what
// SessionStore::save throws (the stored file then keeps its content). `sessionsFolder`
// defaults to SessionStore::directory(). A missing session id becomes "unknown-" and the
// seconds of `now`; a missing folder the process's working folder. Nothing else fails for
// lack of information: no agent, no repository or unreadable processes leave the record's
// fields and lists as they were. Processes and the repository are read before the lock is
// taken; the lock is held only to reload, merge and save.
SessionRecord record(std::string_view event, std::string_view tool, const HookInput& input,
                     const std::filesystem::path& home, Date now,
                     const std::optional<std::filesystem::path>& sessionsFolder = std::nullopt);

// Every process of the user, in pid order, with its whole command line. Empty when the
// process table cannot be read.
std::vector<SessionRecord::Proc> liveProcesses();

// ---- The steps of record(), for tests ----------------------------------------------------

// The agent running the hook whose process is `start`: climbing from its parent, at most 8
// ancestors, the first whose lower-cased command line holds the tool's needle ("claude" for
// "claude-code", else the key itself) and whose command line does not hold "quillbay-cli".
// Nothing when a row is missing, the climb reaches pid 1 or below, or 8 ancestors fail.
std::optional<std::int32_t> agentPID(std::int32_t start,
                                     const std::vector<StrayProcesses::Row>& rows,
                                     std::string_view tool);

// The agent and its descendants depth first (the last-listed child of each first), command
// lines cut to 300 characters; stops once it holds 401 processes. Empty when no row has
// the root's pid.
std::vector<SessionRecord::Proc> processTree(std::int32_t root,
                                             const std::vector<StrayProcesses::Row>& rows);

// The roots temporary resources live under, in the order they are tried, each ending in
// "/": $TMPDIR (unless it is /tmp, or not an absolute folder below the top and the home
// folder), the system's temporary folders, "<home>/Library/Caches/", then the cache home
// ($XDG_CACHE_HOME, else "<home>/.cache").
std::vector<std::string> temporaryRoots(const std::filesystem::path& home);

// Of the paths the agent's processes hold, the temporary files and folders outside the
// session `folder` (compared as given and with its links resolved), each named by its top
// item under a temporary root, each once, sorted. Paths of deleted files, paths with a part
// beginning "quillbay-" and resources that are not UTF-8 are left out.
std::vector<std::string> temporaryResources(const std::vector<std::string>& heldPaths,
                                            std::string_view folder,
                                            const std::filesystem::path& home);

// What the agent's process tree holds now: its processes and temporary resources. Empty
// without an agent (nothing is read then) or when the agent is gone.
struct OpenResources {
  std::vector<SessionRecord::Proc> processes;
  std::vector<std::string> resources;
  bool operator==(const OpenResources&) const = default;
};
OpenResources openResources(std::optional<std::int32_t> agent, std::string_view folder,
                            const std::filesystem::path& home);

// The git working tree holding `cwd` and the repository's main folder (for a linked
// worktree, the main checkout), as `git rev-parse --show-toplevel` and `--git-common-dir`
// would answer, read by GitCheckout::locate without running anything. Both nothing when
// `cwd` is in no working tree or the worktree's path is not UTF-8.
struct GitInfo {
  std::optional<std::string> worktree, repo;
  bool operator==(const GitInfo&) const = default;
};
GitInfo gitInfo(std::string_view cwd);

}  // namespace quillbay::SessionRecorder
