// The trash log: every item the system moves to the Trash is recorded in "trash-log.json" in
// the data folder, so that the user can put it back later. Each move is first written to a
// journal beside it, flushed before the item moves (so a crash never leaves a moved item
// unrecorded, and one move costs the same however long the log is); a list of moves is
// journalled with one flush for the whole list. The journal is folded into the log,
// rewritten whole and atomically, at the end of a list, by settle() and by every reader and
// writer; a log many times larger than what is folded in keeps the folded moves in a line
// file beside it ("trash-log.json.added", flushed) until they are a quarter of its size, so a
// fold costs what the new moves cost. Every write holds an advisory lock shared with the other
// executable and fails rather than go ahead without it. All methods are thread-safe;
// TrashLog::shared() is the process-wide instance.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/platform/dates.h"
#include "core/platform/freedesktop_trash.h"

namespace quillbay {

class TrashLog {
 public:
  // One logged move to the Trash.
  struct Record {
    std::string id;          // random UUID, canonical upper-case text
    std::string original;    // path before the move
    std::string inTrash;     // path in the Trash's "files" folder after the move
    std::string label;       // the name shown to the user
    std::int64_t bytes = 0;  // allocated bytes, measured just before the move
    Date date{};             // when the record was built, right after the move
    // Device and inode from lstat just before the move; absent when that failed. Linux
    // device numbers are 64-bit, so both are kept whole.
    std::optional<std::uint64_t> device;
    std::optional<std::uint64_t> inode;

    bool operator==(const Record&) const = default;
  };

  // Why a put-back did not happen; what() is the user text.
  class PutBackError : public std::runtime_error {
   public:
    enum class Case { goneFromTrash, somethingAlreadyThere, notTheSameItem };
    explicit PutBackError(Case which);
    Case which() const { return which_; }
    // "It's no longer in the Trash (emptied or moved).", "Something new already sits at the
    // original location — left both alone.", "The item in the Trash isn't the one Quillbay
    // moved — open the Trash to check it yourself."
    static std::string_view text(Case which);

   private:
    Case which_;
  };

  // Why an item was left where it was rather than moved; what() is the user text.
  class NotRecorded : public std::runtime_error {
   public:
    enum class Case { nameNotUtf8, logUnwritable };
    explicit NotRecorded(Case which);
    Case which() const { return which_; }
    // "Its name isn't valid UTF-8, so Quillbay couldn't record it for putting back — left
    // alone", "Quillbay couldn't write its trash log, so it couldn't record this item for
    // putting back — left alone"
    static std::string_view text(Case which);

   private:
    Case which_;
  };

  using Labeler = std::function<std::string(const std::filesystem::path&)>;
  using Moves = std::map<std::filesystem::path, std::filesystem::path>;

  // A log on `folder`, else on the data folder (AppSupport::directory()). Creates the folder
  // with its missing parents; a failure is ignored. Never fails.
  explicit TrashLog(std::optional<std::filesystem::path> folder = std::nullopt);

  // The log file: the folder followed by "trash-log.json".
  const std::filesystem::path& url() const { return url_; }
  // The journal of moves not yet folded into the log: "trash-log.json.journal" beside it.
  const std::filesystem::path& journalUrl() const { return journalUrl_; }

  // The process-wide log, built on the data folder on first use. Never null.
  static std::shared_ptr<TrashLog> shared();
  // Replaces the process-wide log for every later caller (the application installs one on
  // its chosen data folder; tests on a temporary folder). A null log is ignored.
  static void setShared(std::shared_ptr<TrashLog> log);

  // Moves the items to the Trash one after another through the mover's recycle operation,
  // each recorded in the journal before it moves (label: the last path component, or
  // `label` of the item, asked once the Trash name is known), then folds the journal into
  // the log. Returns the map from each moved path to where it now sits; an empty list returns
  // an empty map and touches no file. When an item failed and fewer items moved than were
  // given, the first failure is thrown after the others were tried; the records of the moves
  // that succeeded stay. An item is refused, unmoved, with NotRecorded when its path is not
  // valid UTF-8 or the journal cannot be locked or written.
  Moves moveToTrash(const std::vector<std::filesystem::path>& items);
  Moves moveToTrash(const std::vector<std::filesystem::path>& items, const Labeler& label);

  // Moves a list as one batch through the mover's list operation: every item is checked
  // (valid UTF-8, measured), the start lines of all are written, the mover reserves every
  // Trash name, the intents of all are written with one flush, then the items are renamed
  // and the journal folded into the log, both locks held throughout. An item that is no
  // longer its `expected` entry stays (ESTALE). Labels as moveToTrash gives them (no `label`:
  // the last path component). `each` is told a request's index just before it is renamed,
  // with the log's locks held (so it must not use the log). One result per request, in
  // order: where it landed, or the error that kept it (NotRecorded, or the mover's
  // filesystem_error). Never throws; an empty list touches no file.
  std::vector<platform::TrashMoveResult> moveEachToTrash(
      const std::vector<platform::TrashRequest>& requests, const Labeler& label = {},
      const std::function<void(size_t)>& each = {});

  // Moves one item with the mover's trash operation, recorded in the journal before it moves
  // (label: the given one, else the last path component); does not fold, so its cost does
  // not grow with the log. Throws NotRecorded as moveToTrash does, and the mover's
  // std::filesystem::filesystem_error unchanged; nothing moved and nothing is recorded then.
  void trash(const std::filesystem::path& item, std::optional<std::string> label = std::nullopt);

  // Folds the journal into the log: the moves that happened are added (deduplicated by id)
  // and the records whose item left the Trash dropped; the Trash names reserved by moves
  // that never happened are released. With an empty journal it only looks at its size.
  // Returns false when the lock could not be taken or the log not written (the journal then
  // stays for a later fold). Never throws.
  bool settle();

  // Every record in file order, the journal folded in first (or, when it cannot be, added
  // to the answer only); empty when the file is missing, unreadable or undecodable.
  std::vector<Record> records() const;

  // The records whose item still exists at `inTrash` (a symbolic link there is the item,
  // whatever it leads to), newest first; equal dates keep file order.
  std::vector<Record> restorable() const;

  // Folds the journal, adds the records after the stored ones and drops every record whose
  // item no longer exists at `inTrash`. No records: does nothing at all. A file that cannot
  // be decoded is moved aside ("corrupt-…") before the new one is written. Returns false when
  // nothing was written (the lock could not be taken, or the write failed).
  bool append(const std::vector<Record>& records);

  // Folds the journal and drops every record with this id (writing the file even when none
  // matched). Same handling of an undecodable file and of failures as append.
  bool remove(std::string_view id);

  // Moves the record's item from the Trash back to `original` (creating its folder), removes
  // its .trashinfo and drops the record. Checks, in order, throwing PutBackError:
  // goneFromTrash when nothing exists at `inTrash` (a dangling link is something; the record
  // is dropped too); notTheSameItem when `inTrash` is not directly inside a Trash "files" folder or
  // `original` is not a plain absolute path (platform::isNormalAbsolutePath);
  // somethingAlreadyThere when anything (a dangling link too) sits at `original`;
  // notTheSameItem when recorded device and inode differ from the item's now. Throws
  // std::filesystem::filesystem_error when the folder or the move fails (ELOOP, with nothing
  // made, when a folder on the way is a symbolic link). Every failure but
  // goneFromTrash leaves the record in place.
  void putBack(const Record& record);

 private:
  // One move, journalled; where the item landed, or nothing when the mover did not say.
  std::optional<std::filesystem::path> moveOne(const std::filesystem::path& item,
                                               const std::function<std::string()>& label,
                                               bool recycle);
  // Holding both locks: folds the journal's moves in — into a line beside the log when they
  // fit (see the top), else into the log, written only when they changed it — then releases
  // the Trash names of moves that never happened and removes the journal. False when a write
  // failed. The moves in `landed` (id -> place) were seen landing under the same locks, so
  // their places are not looked at again.
  bool fold(const std::unordered_map<std::string, std::string>& landed = {}) const;
  // Holding both locks: folds the journal's moves into the log's records, applies `change`,
  // writes the log whole (even when nothing changed), then closes the journal as fold does.
  // False when the write failed.
  bool foldThenRewrite(const std::function<void(std::vector<Record>&)>& change) const;

  std::filesystem::path url_, journalUrl_, lockUrl_, addedUrl_;
  // Serialises this instance's reads and read-modify-writes of the files; the flock on
  // "trash-log.json.lock" does the same between instances and processes.
  mutable std::mutex lock_;
};

}  // namespace quillbay

template <>
struct std::hash<quillbay::TrashLog::Record> {
  size_t operator()(const quillbay::TrashLog::Record& record) const noexcept;
};
