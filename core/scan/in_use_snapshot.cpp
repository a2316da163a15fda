#include "core/scan/in_use_snapshot.h"

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/platform/path_text.h"
#include "core/platform/paths.h"
#include "core/platform/proc.h"
#include "core/platform/text.h"

namespace quillbay {
namespace {

struct Cache {
  std::mutex mutex;
  // Monotonic time at which the capture ended, and its snapshot; guarded by mutex.
  std::optional<
      std::pair<std::chrono::steady_clock::time_point, std::shared_ptr<const InUseSnapshot>>>
      entry;
};

Cache& cache() {
  static Cache instance;
  return instance;
}

}  // namespace

InUseSnapshot InUseSnapshot::make(std::vector<std::string> open,
                                  std::vector<std::string> commandLines, bool unknown) {
  InUseSnapshot snapshot;
  for (std::string& path : open) path = platform::withoutPrivatePrefixes(std::move(path));
  for (std::string& line : commandLines) line = platform::withoutPrivatePrefixes(std::move(line));
  // std::string compares bytes, so every entry beginning with a text follows its lower bound.
  std::sort(open.begin(), open.end());
  snapshot.open = std::move(open);
  snapshot.commandLines = std::move(commandLines);
  snapshot.unknown = unknown;
  return snapshot;
}

namespace {

// What the processes of `rows` whose effective user is `uid` hold open, and their command
// lines; the other rows are passed over.
InUseSnapshot captureOf(const std::vector<platform::ProcessRow>& rows, std::uint32_t uid) {
  platform::ProcessReader& reader = platform::processReader();
  // An unreadable table and a user without processes look alike; the caller is one of the
  // user's processes, so either way the picture cannot be trusted.
  bool unknown = std::none_of(rows.begin(), rows.end(),
                              [uid](const platform::ProcessRow& row) { return row.uid == uid; });

  // What one process holds; each process is read into its own slot, side by side.
  struct Held {
    std::vector<std::string> open;
    std::optional<std::string> commandLine;
  };
  std::vector<Held> held(rows.size());
  const auto self = std::int64_t{platform::currentProcessID()};
  auto readProcess = [&](std::size_t index) {
    const platform::ProcessRow& row = rows[index];
    Held& mine = held[index];
    // Our own descriptors are the scan's walk of the very folders it judges: a folder being
    // measured on another thread must not count as in use.
    if (row.uid != uid || static_cast<std::int64_t>(row.pid) == self) return;
    // A kernel thread opens none of the user's files: its folders are skipped unread.
    if (row.kernelThread) return;
    // Like lsof -w, a process whose descriptors we may not read is passed over: agents
    // such as ssh-agent and gpg-agent hide theirs, and treating them as "unknown" would
    // keep every path in use for good. Its command line still counts below.
    if (std::optional<std::vector<std::string>> files = reader.openFiles(row.pid)) {
      for (std::string& path : *files) {
        if (path.starts_with('/')) mine.open.push_back(std::move(path));
      }
    }
    // lsof lists the working folder as an open file too.
    if (std::optional<std::string> folder = reader.workingFolder(row.pid);
        folder && folder->starts_with('/')) {
      mine.open.push_back(std::move(*folder));
    }
    // Kernel threads and zombies have no arguments; ps's bracketed name for them never
    // names a path.
    if (!row.argv.empty()) mine.commandLine = platform::joinedWith(row.argv, " ");
  };
  // Isolated: the capture runs under the cache's lock, and a thread waiting here must not
  // pick up another recipe that asks for the same snapshot.
  tbb::this_task_arena::isolate(
      [&] { tbb::parallel_for(std::size_t{0}, rows.size(), readProcess); });

  std::vector<std::string> open;
  std::vector<std::string> commandLines;
  for (Held& one : held) {
    open.insert(open.end(), std::make_move_iterator(one.open.begin()),
                std::make_move_iterator(one.open.end()));
    if (one.commandLine) commandLines.push_back(std::move(*one.commandLine));
  }
  if (open.empty()) unknown = true;

  return InUseSnapshot::make(std::move(open), std::move(commandLines), unknown);
}

}  // namespace

InUseSnapshot InUseSnapshot::capture() {
  const auto uid = platform::effectiveUserID();
  return captureOf(platform::processReader().processesOfUser(uid), uid);
}

InUseSnapshot InUseSnapshot::capture(const std::vector<platform::ProcessRow>& table) {
  return captureOf(table, platform::effectiveUserID());
}

InUseSnapshot InUseSnapshot::current(double maxAgeSeconds) {
  return current(maxAgeSeconds, platform::systemClock(), [] { return capture(); });
}

InUseSnapshot InUseSnapshot::current(double maxAgeSeconds, const platform::Clock& clock,
                                     const CaptureFunction& captureFn) {
  Cache& c = cache();
  std::shared_ptr<const InUseSnapshot> result;
  {
    // Held across the capture on purpose: callers arriving meanwhile wait and share it.
    std::lock_guard lock(c.mutex);
    if (c.entry) {
      std::chrono::duration<double> age = clock.monotonicNow() - c.entry->first;
      if (maxAgeSeconds > age.count() || age.count() < 0) result = c.entry->second;
    }
    if (!result) {
      result = std::make_shared<const InUseSnapshot>(captureFn());
      c.entry.emplace(clock.monotonicNow(), result);
    }
  }
  // The copy is made outside the lock so concurrent callers don't queue behind it.
  return *result;
}

void InUseSnapshot::resetCacheForTesting() {
  Cache& c = cache();
  std::lock_guard lock(c.mutex);
  c.entry.reset();
}

bool InUseSnapshot::uses(std::string_view path) const {
  const std::string p = platform::withoutPrivatePrefixes(std::string(path));
  const std::string q = p + '/';
  for (auto it = std::lower_bound(open.begin(), open.end(), p);
       it != open.end() && it->starts_with(p); ++it) {
    if (*it == p || it->starts_with(q)) return true;
  }
  return std::any_of(commandLines.begin(), commandLines.end(),
                     [&p](const std::string& line) { return line.find(p) != std::string::npos; });
}

bool InUseSnapshot::isInUse(std::string_view path) const {
  if (unknown) return true;
  if (uses(path)) return true;
  const std::string given(path);
  const std::optional<std::string> resolved = platform::resolvedPath(given);
  if (!resolved || given == *resolved) return false;
  return uses(*resolved);
}

const InUseSnapshot& InUseSnapshot::empty() {
  static const InUseSnapshot instance;
  return instance;
}

}  // namespace quillbay
