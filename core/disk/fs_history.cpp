/*
 * Replays an event journal to tell which folders changed since an event id, and answers nothing
 * whenever the replay could be incomplete. changedFolders checks the stored ids, starts a stream
 * whose callback fills a shared Box through collect, waits for the end mark or the deadline, stops
 * the stream and only then copies the sets. With no fake installed there is no journal id, so it
 * returns before any replay starts.
 */
#include "core/disk/fs_history.h"

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/platform/file_status.h"
#include "core/platform/path_text.h"
#include "core/platform/paths.h"
#include "core/platform/seam.h"

namespace quillbay::FSHistory {
namespace {

// Linux keeps no event history that outlives a process, so nothing can be replayed.
class NoJournal final : public EventJournal {
 public:
  std::uint64_t currentEventID() override { return 0; }
  std::optional<std::string> journalID(dev_t) override { return std::nullopt; }
  std::unique_ptr<EventStream> replay(const std::string&, std::uint64_t, Deliver) override {
    return nullptr;
  }
};

// What one query's stream callback collects; shared with the waiting thread.
struct Box {
  std::mutex lock;
  std::condition_variable done;
  std::set<std::string> paths;     // guarded by lock
  std::set<std::string> subtrees;  // guarded by lock
  bool untrusted = false;          // guarded by lock
  bool finished = false;           // guarded by lock
};

// One event with any of these flags voids the whole replay, since the collected sets may then lack
// a change.
constexpr std::uint32_t kUntrusting = EventFlag::userDropped | EventFlag::kernelDropped |
                                      EventFlag::eventIdsWrapped | EventFlag::rootChanged;

void collect(Box& box, const std::vector<Event>& events) {
  std::lock_guard<std::mutex> hold(box.lock);
  for (const Event& event : events) {
    if (event.flags & EventFlag::historyDone) {
      if (!box.finished) {
        box.finished = true;
        box.done.notify_all();
      }
      continue;
    }
    if (event.flags & kUntrusting) box.untrusted = true;
    std::string path = event.path;
    if (!path.empty() && path.back() == '/') path.pop_back();
    // Changes holds real paths; a folder that no longer resolves, such as a deleted one, keeps its
    // reported path.
    if (auto real = platform::resolvedPath(path)) path = *real;
    if (event.flags & EventFlag::mustScanSubDirs) {
      box.subtrees.insert(std::move(path));
    } else {
      box.paths.insert(std::move(path));
    }
  }
}

using platform::isInside;

}  // namespace

// With "/a/b" in folders, "/a" and "/a/b" are affected but "/a/b/c" is not; with "/a/b" in
// subtrees, "/a/b/c" is affected too.
bool Changes::affects(const std::string& realPath) const {
  for (const std::string& folder : folders)
    if (folder == realPath || isInside(folder, realPath)) return true;
  for (const std::string& subtree : subtrees)
    if (subtree == realPath || isInside(subtree, realPath) || isInside(realPath, subtree))
      return true;
  return false;
}

EventJournal& journal() {
  if (EventJournal* fake = platform::ScopedSeam<EventJournal>::installed()) return *fake;
  static NoJournal none;
  return none;
}

std::uint64_t currentEventID() {
  return journal().currentEventID();
}

std::optional<std::string> journalID(const std::string& path) {
  struct stat st;
  if (!platform::fileStatus(path, st)) return std::nullopt;
  return journal().journalID(st.st_dev);
}

std::optional<Changes> changedFolders(const std::string& path, std::uint64_t since,
                                      const std::optional<std::string>& stored,
                                      double timeoutSeconds) {
  if (!stored) return std::nullopt;
  const std::optional<std::string> current = journalID(path);
  if (!current || *current != *stored || since == 0) return std::nullopt;
  EventJournal& events = journal();
  // Ids only grow within one journal, so a stored 500 against a current 400 cannot be replayed
  // from.
  if (events.currentEventID() < since) return std::nullopt;

  // The callback holds its own reference, so the box lives as long as the callback may use it.
  auto box = std::make_shared<Box>();
  std::unique_ptr<EventStream> stream =
      events.replay(path, since, [box](const std::vector<Event>& batch) { collect(*box, batch); });
  if (!stream) return std::nullopt;

  // A steady clock keeps a change of the system time from stretching or cutting the wait.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(timeoutSeconds));
  bool ended;
  {
    std::unique_lock<std::mutex> hold(box->lock);
    // The predicate is tested before sleeping, so an end mark that arrived during replay() is not
    // missed; on a timeout this is false.
    ended = box->done.wait_until(hold, deadline, [&] { return box->finished; });
  }
  // The block above has released the lock, so a callback waiting in collect can finish instead of
  // holding up the stop.
  stream.reset();  // no callback runs after this

  std::lock_guard<std::mutex> hold(box->lock);
  if (!ended || box->untrusted) return std::nullopt;
  return Changes{box->paths, box->subtrees};
}

std::string resolved(const std::string& path) {
  return platform::resolvedPath(path).value_or(path);
}

}  // namespace quillbay::FSHistory
