// Which folders under a path changed since a given file-system event id, as told by the
// system's event journal. Linux keeps no lasting journal, so the real journal answers
// "none" and every caller falls back to measuring everything; the journal is a seam so the
// replay logic is exercised with a scripted one. All functions are thread-safe.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quillbay::FSHistory {

// Event flags of a replay.
namespace EventFlag {
inline constexpr std::uint32_t mustScanSubDirs = 0x01;
inline constexpr std::uint32_t userDropped = 0x02;
inline constexpr std::uint32_t kernelDropped = 0x04;
inline constexpr std::uint32_t eventIdsWrapped = 0x08;
inline constexpr std::uint32_t historyDone = 0x10;
inline constexpr std::uint32_t rootChanged = 0x20;
}  // namespace EventFlag

struct Event {
  std::string path;
  std::uint32_t flags = 0;
};

// The answer of changedFolders: real paths.
struct Changes {
  std::set<std::string> folders;   // folders whose direct contents changed
  std::set<std::string> subtrees;  // folders whose whole subtree counts as changed

  // True when a changed folder equals `realPath` or lies under it, or a changed subtree
  // equals it, lies under it or contains it. A changed parent does not affect its child.
  bool affects(const std::string& realPath) const;

  bool operator==(const Changes&) const = default;
};

// A running replay; destroying it stops the stream (no callback runs after that).
class EventStream {
 public:
  virtual ~EventStream() = default;
};

// The system's event journal. Implementations deliver the events of one stream in order,
// one batch at a time, never two batches at once.
class EventJournal {
 public:
  virtual ~EventJournal() = default;
  virtual std::uint64_t currentEventID() = 0;
  // The journal id of a device, or nothing when it has none.
  virtual std::optional<std::string> journalID(dev_t device) = 0;
  // Starts replaying the events under `path` from `since` on; nothing when no stream can
  // be made. The end of the replay arrives as an event flagged historyDone.
  using Deliver = std::function<void(const std::vector<Event>&)>;
  virtual std::unique_ptr<EventStream> replay(const std::string& path, std::uint64_t since,
                                              Deliver deliver) = 0;
};

// The journal in use: an installed ScopedSeam<EventJournal> fake, else the system's (on
// Linux: current id 0, no journal ids, no streams).
EventJournal& journal();

// The journal's current event id.
std::uint64_t currentEventID();

// The journal id of the device holding `path` (status following symbolic links); nothing
// when the path cannot be examined or its device has no journal.
std::optional<std::string> journalID(const std::string& path);

// The folders under `path` changed since `since`, replayed from the journal; blocks up to
// `timeoutSeconds`. Nothing (measure everything) when there is no stored journal id, the
// device's journal differs, `since` is 0 or beyond the current id, no stream can be made,
// the replay does not end in time, or the journal lost or rewrote events.
std::optional<Changes> changedFolders(const std::string& path, std::uint64_t since,
                                      const std::optional<std::string>& journal,
                                      double timeoutSeconds);

// The real path of `path`, or `path` unchanged when it does not resolve.
std::string resolved(const std::string& path);

}  // namespace quillbay::FSHistory
