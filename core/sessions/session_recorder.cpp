#include "core/sessions/session_recorder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/platform/file_lock.h"
#include "core/platform/json_util.h"
#include "core/platform/linux_locations.h"
#include "core/platform/path_text.h"
#include "core/platform/paths.h"
#include "core/platform/proc.h"
#include "core/platform/text.h"
#include "core/sessions/git_checkout.h"
#include "core/sessions/session_store.h"

namespace quillbay::SessionRecorder {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCommandCharacters = 300;
constexpr std::size_t kTreeLimit = 400;
constexpr int kAncestorLimit = 8;

struct Root {
  std::string listed;    // as tried, ending in "/"
  bool systemTemporary;  // a per-user folder below /var/folders: items sit 4 levels down
};

std::string homeText(const fs::path& home) {
  return std::string(platform::withoutTrailingSlashes(home.string()));
}

std::vector<Root> roots(const fs::path& home) {
  const std::string homeFolder = homeText(home);
  const std::string homePrefix = homeFolder == "/" ? "" : homeFolder;
  std::vector<Root> out;
  // A temporary folder of the user's own comes first. One that is the top or holds the
  // home folder would turn every open file into a resource, so it does not count.
  const std::string tmp = platform::tempFolder().string();
  const bool aboveHome = homeFolder == tmp || homeFolder.starts_with(tmp + "/");
  if (tmp != "/tmp" && tmp.starts_with('/') && tmp != "/" && !aboveHome)
    out.push_back({tmp + "/", false});
  for (const char* system : {"/private/var/folders/", "/var/folders/", "/private/tmp/", "/tmp/"}) {
    out.push_back({system, std::string_view(system).find("/var/folders/") != std::string::npos});
  }
  out.push_back({homePrefix + "/Library/Caches/", false});
  out.push_back(
      {platform::expandXdgFolders(platform::kCacheHomePlaceholder, homeFolder) + "/", false});
  return out;
}

std::string currentFolder() {
  std::error_code ec;
  fs::path folder = fs::current_path(ec);
  return ec ? std::string() : folder.string();
}

// The sessions folder holds command lines: made private when this call creates it.
std::vector<SessionRecord::Proc> mergedProcesses(const std::vector<SessionRecord::Proc>& stored,
                                                 const std::vector<SessionRecord::Proc>& found) {
  std::unordered_set<SessionRecord::Proc> seen;
  std::vector<SessionRecord::Proc> merged;
  for (const auto* list : {&stored, &found}) {
    for (const SessionRecord::Proc& proc : *list) {
      if (seen.insert(proc).second) merged.push_back(proc);
    }
  }
  std::stable_sort(merged.begin(), merged.end(),
                   [](const auto& a, const auto& b) { return a.pid < b.pid; });
  return merged;
}

std::vector<std::string> mergedResources(const std::vector<std::string>& stored,
                                         const std::vector<std::string>& found) {
  std::set<std::string> merged(stored.begin(), stored.end());
  merged.insert(found.begin(), found.end());
  return std::vector<std::string>(merged.begin(), merged.end());
}

// The user's rows of the listed processes, as StrayProcesses::rows() would give them.
std::vector<StrayProcesses::Row> userRows(const std::vector<std::int32_t>& pids) {
  std::vector<StrayProcesses::Row> rows;
  if (pids.empty()) return rows;
  const auto uid = platform::effectiveUserID();
  for (const platform::ProcessRow& process : platform::processReader().processesWithIds(pids))
    if (process.uid == uid) rows.push_back(StrayProcesses::toRow(process));
  return rows;
}

// What agentPID looks for in a command line for `tool`.
std::string agentNeedle(std::string_view tool) {
  return tool == "claude-code" ? "claude" : std::string(tool);
}

// Whether the row is the agent's: its command names the tool. The tool itself may sit between
// hook and agent with "claude" in its arguments.
bool isAgentRow(const StrayProcesses::Row& row, std::string_view needle) {
  return platform::lowercased(row.command).find(needle) != std::string::npos &&
         row.command.find("quillbay-cli") == std::string::npos;
}

// The user's rows of `start` and its ancestors, as many as agentPID may look at, read one
// process at a time up the chain; it ends at the first that is gone or another user's, where
// agentPID stops too, and at the first ancestor that is the agent, beyond which it never looks.
std::vector<StrayProcesses::Row> ancestorRows(std::int32_t start, std::string_view tool) {
  std::vector<StrayProcesses::Row> rows;
  const auto uid = platform::effectiveUserID();
  const std::string needle = agentNeedle(tool);
  platform::ProcessReader& reader = platform::processReader();
  for (std::int32_t pid = start;
       pid >= 1 && rows.size() < static_cast<std::size_t>(kAncestorLimit) + 2;) {
    const std::vector<platform::ProcessRow> found = reader.processesWithIds({pid});
    if (found.empty() || found.front().uid != uid) break;
    rows.push_back(StrayProcesses::toRow(found.front()));
    if (rows.size() > 1 && isAgentRow(rows.back(), needle)) break;
    pid = found.front().ppid;
  }
  return rows;
}

// `root` and its descendants, enough of them for processTree's cap whatever their owners:
// from the children the kernel lists, else from the whole table's parents.
std::vector<std::int32_t> treeFrom(std::int32_t root) {
  constexpr std::size_t kLimit = 4 * kTreeLimit + 1;
  platform::ProcessReader& reader = platform::processReader();
  if (std::optional<std::vector<std::int32_t>> tree = reader.tryDescendants(root, kLimit))
    return std::move(*tree);
  const std::vector<platform::ProcessParent> parents =
      reader.tryParents().value_or(std::vector<platform::ProcessParent>{});
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> children;
  for (const auto& p : parents) children[p.ppid].push_back(p.pid);
  std::vector<std::int32_t> tree, stack{root};
  std::unordered_set<std::int32_t> seen;
  while (!stack.empty() && tree.size() < kLimit) {
    const std::int32_t pid = stack.back();
    stack.pop_back();
    if (!seen.insert(pid).second) continue;
    tree.push_back(pid);
    if (auto it = children.find(pid); it != children.end())
      stack.insert(stack.end(), it->second.begin(), it->second.end());
  }
  return tree;
}

// openResources on the agent's tree already found: details are read for that tree only.
OpenResources resourcesOf(std::optional<std::int32_t> agent, const std::vector<std::int32_t>& pids,
                          std::string_view folder, const fs::path& home) {
  if (!agent) return {};
  std::vector<SessionRecord::Proc> tree = processTree(*agent, userRows(pids));
  if (tree.empty()) return {};
  platform::ProcessReader& reader = platform::processReader();
  // The processes of a tree share most of their files (libraries, the terminal): each is
  // looked at once.
  std::set<std::string> held;
  for (const SessionRecord::Proc& proc : tree) {
    std::vector<std::string> paths = reader.heldPaths(proc.pid);
    held.insert(std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
  }
  return {std::move(tree), temporaryResources({held.begin(), held.end()}, folder, home)};
}

}  // namespace

std::optional<HookInput> decodeHookInput(std::string_view bytes) {
  std::optional<json::Json> parsed = json::parse(bytes);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  HookInput input;
  for (auto [key, field] :
       {std::pair{"session_id", &input.session_id}, std::pair{"cwd", &input.cwd},
        std::pair{"transcript_path", &input.transcript_path}}) {
    auto it = parsed->find(key);
    if (it == parsed->end() || it->is_null()) continue;
    if (!it->is_string()) return std::nullopt;
    *field = it->get<std::string>();
  }
  return input;
}

std::optional<std::int32_t> agentPID(std::int32_t start,
                                     const std::vector<StrayProcesses::Row>& rows,
                                     std::string_view tool) {
  std::unordered_map<std::int32_t, const StrayProcesses::Row*> byPID;
  for (const StrayProcesses::Row& row : rows) byPID.emplace(row.pid, &row);  // first row wins
  const std::string needle = agentNeedle(tool);

  auto self = byPID.find(start);
  if (self == byPID.end()) return std::nullopt;
  std::int32_t candidate = self->second->ppid;
  if (candidate < 2) return std::nullopt;
  for (int examined = 0; examined < kAncestorLimit; ++examined) {
    auto it = byPID.find(candidate);
    if (it == byPID.end()) return std::nullopt;
    const StrayProcesses::Row& row = *it->second;
    if (isAgentRow(row, needle)) return candidate;
    if (row.ppid <= 1) return std::nullopt;
    candidate = row.ppid;
  }
  return std::nullopt;
}

std::vector<SessionRecord::Proc> processTree(std::int32_t root,
                                             const std::vector<StrayProcesses::Row>& rows) {
  std::unordered_map<std::int32_t, std::vector<const StrayProcesses::Row*>> children;
  std::vector<const StrayProcesses::Row*> stack;
  for (const StrayProcesses::Row& row : rows) {
    children[row.ppid].push_back(&row);
    if (row.pid == root) stack.push_back(&row);
  }
  std::vector<SessionRecord::Proc> tree;
  // The cap also ends a parent loop in a damaged table.
  while (!stack.empty()) {
    const StrayProcesses::Row* row = stack.back();
    stack.pop_back();
    tree.push_back(
        {row->pid, row->started, platform::firstCharacters(row->command, kCommandCharacters)});
    if (tree.size() > kTreeLimit) break;
    if (auto it = children.find(row->pid); it != children.end())
      stack.insert(stack.end(), it->second.begin(), it->second.end());
  }
  return tree;
}

std::vector<std::string> temporaryRoots(const fs::path& home) {
  std::vector<std::string> out;
  for (Root& root : roots(home)) out.push_back(std::move(root.listed));
  return out;
}

std::vector<std::string> temporaryResources(const std::vector<std::string>& heldPaths,
                                            std::string_view folder, const fs::path& home) {
  std::vector<std::pair<std::string, bool>> canonicalRoots;
  for (const Root& root : roots(home))
    canonicalRoots.emplace_back(platform::withoutPrivatePrefixes(root.listed),
                                root.systemTemporary);
  folder = platform::withoutTrailingSlashes(folder);
  // The folder may be reached through a link; the held paths are always resolved.
  const std::string realFolder =
      folder.empty() ? std::string()
                     : platform::resolvedPath(std::string(folder)).value_or(std::string());

  std::set<std::string> resources;
  for (const std::string& held : heldPaths) {
    if (!held.starts_with('/') || held.ends_with(" (deleted)")) continue;
    const std::string path = platform::withoutPrivatePrefixes(held);
    // Files of the session's own folder are its work, not leftovers (an unknown folder has none).
    if ((!folder.empty() && platform::isAtOrInside(path, folder)) ||
        (!realFolder.empty() && platform::isAtOrInside(path, realFolder)))
      continue;
    auto root = std::find_if(canonicalRoots.begin(), canonicalRoots.end(),
                             [&](const auto& r) { return path.starts_with(r.first); });
    if (root == canonicalRoots.end()) continue;
    const std::vector<std::string_view> parts =
        platform::splitDroppingEmpty(std::string_view(path).substr(root->first.size()), '/');
    // Our own demo and scratch files are never a session's leftovers.
    if (std::any_of(parts.begin(), parts.end(),
                    [](std::string_view part) { return part.starts_with("quillbay-"); }))
      continue;
    std::size_t depth = 1;
    if (root->second) {
      depth = 4;
    } else if (!parts.empty() && parts.front().starts_with("claude-")) {
      depth = 2;
    }
    if (parts.size() < depth) continue;
    std::string resource = root->first;
    for (std::size_t i = 0; i < depth; ++i) {
      if (i > 0) resource += '/';
      resource += parts[i];
    }
    // A record never holds a path it could only write lossily.
    if (platform::isValidUtf8(resource)) resources.insert(std::move(resource));
  }
  return std::vector<std::string>(resources.begin(), resources.end());
}

OpenResources openResources(std::optional<std::int32_t> agent, std::string_view folder,
                            const fs::path& home) {
  if (!agent) return {};
  return resourcesOf(agent, treeFrom(*agent), folder, home);
}

GitInfo gitInfo(std::string_view cwd) {
  const std::optional<GitCheckout::Place> place = GitCheckout::locate(cwd);
  // A folder that is not UTF-8 is none we could store.
  if (!place || !platform::isValidUtf8(place->worktree)) return {};
  const std::string& common = place->commonFolder;
  std::string repo = platform::isValidUtf8(common) && platform::lastComponent(common) == ".git"
                         ? platform::parentOf(common)
                         : place->worktree;
  if (repo.empty()) repo = place->worktree;
  return {place->worktree, repo};
}

std::vector<SessionRecord::Proc> liveProcesses() {
  std::vector<SessionRecord::Proc> live;
  for (StrayProcesses::Row& row : StrayProcesses::rows())
    live.push_back({row.pid, row.started, std::move(row.command)});
  return live;
}

SessionRecord record(std::string_view event, std::string_view tool, const HookInput& input,
                     const fs::path& home, Date now,
                     const std::optional<fs::path>& sessionsFolder) {
  // Stored dates hold whole seconds; the returned record is the one a reload gives.
  now = Date(std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()));
  const std::string sessionID = input.session_id.value_or(
      "unknown-" +
      std::to_string(static_cast<long long>(
          std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count())));
  const std::string folder = input.cwd.value_or(currentFolder());
  const std::string key = std::string(tool) + ":" + sessionID;
  // A key that names no file records nothing, and leaves nothing behind either.
  if (!SessionStore::fileName(key))
    throw std::runtime_error("A session key that is no file name: not recorded");
  const fs::path store = sessionsFolder.value_or(SessionStore::directory());

  // The hook's ancestors alone first; the agent's tree (then details of it) only once an
  // agent is found.
  const auto self = static_cast<std::int32_t>(platform::currentProcessID());
  const std::optional<std::int32_t> agent = agentPID(self, ancestorRows(self, tool), tool);
  std::vector<std::int32_t> agentTree;
  if (agent) agentTree = treeFrom(*agent);

  // Everything that runs programs or reads processes happens before the lock.
  const std::optional<SessionRecord> before = SessionStore::load(key, store);
  GitInfo git;
  if (before) {
    git = {before->worktree, before->repo};
  } else {
    git = gitInfo(folder);
  }
  const OpenResources found = resourcesOf(agent, agentTree, git.worktree.value_or(folder), home);

  // Another event of the session may save meanwhile: reload under the lock and merge into
  // what is stored then. A lock that stays taken (a hung hook) does not keep this event
  // from being recorded.
  // A folder that cannot be made fails the save below with the store's own error.
  try {
    SessionStore::makeDirectory(store);
  } catch (const std::exception&) {
  }
  const std::optional<platform::FileLock> lock =
      platform::FileLock::acquireWithin(store / ".lock", kLockWait);
  SessionRecord result;
  if (std::optional<SessionRecord> stored = SessionStore::loadForUpdate(key, store)) {
    result = std::move(*stored);
  } else {
    result.tool = std::string(tool);
    result.sessionID = sessionID;
    result.cwd = folder;
    result.worktree = git.worktree;
    result.repo = git.repo;
    result.started = now;
    result.source = SessionRecord::Source::recorded;
  }
  result.processes = mergedProcesses(result.processes, found.processes);
  result.resources = mergedResources(result.resources, found.resources);
  result.ended = event == "end" ? std::optional<Date>(now) : std::nullopt;
  SessionStore::save(result, store);
  return result;
}

}  // namespace quillbay::SessionRecorder
