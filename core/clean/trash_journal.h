// The trash log's journal, "trash-log.json.journal" beside the log, which makes every move
// recorded before it happens (the same line file, holding records only, keeps the moves of a
// large log that are not rewritten into it yet): the log appends a start line naming the item,
// then, once the mover has reserved the name in the Trash, the record as it will be stored (the
// intent), flushed to disk before the rename. Folding keeps the intents whose move happened. One
// JSON object per line; a line cut short by a crash is ignored. Not thread-safe and not locked by
// itself: callers hold the log's lock around every write, and around the fold's reads.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/clean/trash_log.h"
#include "core/platform/unique_fd.h"

namespace quillbay {

class TrashJournal {
 public:
  // A move about to start: only the item is known yet.
  struct Start {
    std::string id;        // the id its record will carry
    std::string original;  // the item's path
  };
  struct Contents {
    std::vector<Start> starts;
    std::vector<TrashLog::Record> intents;  // journal order; a retried move repeats its id
  };

  explicit TrashJournal(std::filesystem::path path) : path_(std::move(path)) {}
  TrashJournal(const TrashJournal&) = delete;
  TrashJournal& operator=(const TrashJournal&) = delete;

  // True when there is nothing to fold: no journal, or an empty one.
  bool isEmpty() const;

  // Appends the start line, not flushed (the intent that must come before the move flushes
  // it too). Throws TrashLog::NotRecorded (logUnwritable) when it cannot.
  void appendStart(const Start& start);
  // Appends the intent and flushes it to disk. Throws TrashLog::NotRecorded (logUnwritable)
  // when that fails; then the move must not happen.
  void appendIntent(const TrashLog::Record& record);
  // The same for a list at once: the starts in one write, not flushed; the intents (or the
  // records of a settled list) in one write and one flush. Nothing for an empty list.
  void appendStarts(const std::vector<Start>& starts);
  void appendIntents(const std::vector<TrashLog::Record>& records);

  // Every complete line that decodes, in order; a missing or unreadable journal has none.
  Contents read() const;

  // Removes the journal (a missing one is fine). False when it could not.
  bool clear();

 private:
  void append(const std::string& line, bool flush);

  std::filesystem::path path_;
  platform::UniqueFd fd_;  // open for appending once the first line is written
};

// Moves this process saw land while it held the log's locks: id -> where it landed. Their
// intents need no look at the Trash; nothing else moved them since.
using LandedMoves = std::unordered_map<std::string, std::string>;

// Whether `record` is a move `landed` names, at the place it names.
bool landedAsRecorded(const TrashLog::Record& record, const LandedMoves& landed);

// The intents whose move happened: an entry sits at inTrash (not following a final link)
// with the recorded device and inode (when recorded), or `landed` names it. When several
// intents share an id, the last one that happened stands, in the place of the first. Reads
// the file system.
std::vector<TrashLog::Record> movesThatHappened(const TrashJournal::Contents& contents,
                                                const LandedMoves& landed = {});

// Removes the .trashinfo files reserved by moves that never happened: an intent's own when
// nothing sits at its inTrash, and, for a start without any intent, a reservation in the
// Trash of the item's file system named after the item, with no entry in "files" and a
// Path= (when complete) naming the item. Only correct while no mover of ours is between its
// start line and its rename, so callers hold the log's lock. Returns how many it removed.
// The intents `landed` names are passed over.
int removeAbandonedReservations(const TrashJournal::Contents& contents,
                                const LandedMoves& landed = {});

}  // namespace quillbay
