// The trash log: every item the system moves to the Trash is recorded in "trash-log.json" in
// the data folder, so that the user can put it back later. A thin layer over its file: every
// call reads it anew, every change rewrites it whole and atomically under an advisory lock
// shared with the other executable. All methods are thread-safe; TrashLog::shared() is the
// process-wide instance.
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
#include <vector>

#include "core/platform/dates.h"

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

  using Labeler = std::function<std::string(const std::filesystem::path&)>;
  using Moves = std::map<std::filesystem::path, std::filesystem::path>;

  // A log on `folder`, else on the data folder (AppSupport::directory()). Creates the folder
  // with its missing parents; a failure is ignored. Never fails.
  explicit TrashLog(std::optional<std::filesystem::path> folder = std::nullopt);

  // The log file: the folder followed by "trash-log.json".
  const std::filesystem::path& url() const { return url_; }

  // The process-wide log, built on the data folder on first use. Never null.
  static std::shared_ptr<TrashLog> shared();
  // Replaces the process-wide log for every later caller (the application installs one on
  // its chosen data folder; tests on a temporary folder). A null log is ignored.
  static void setShared(std::shared_ptr<TrashLog> log);

  // Moves the items to the Trash one after another through the mover's recycle operation
  // and records each move as soon as it succeeded (label: the last path component, or
  // `label` of the item). Returns the map from each moved path to where it now sits; an
  // empty list returns an empty map and touches no file. When an item failed and fewer
  // items moved than were given, the first failure is thrown after the others were tried;
  // the records of the moves that succeeded stay.
  Moves moveToTrash(const std::vector<std::filesystem::path>& items);
  Moves moveToTrash(const std::vector<std::filesystem::path>& items, const Labeler& label);

  // Moves one item with the mover's trash operation and records it (label: the given one,
  // else the last path component). Throws the mover's std::filesystem::filesystem_error
  // unchanged, recording nothing.
  void trash(const std::filesystem::path& item, std::optional<std::string> label = std::nullopt);

  // Every record in file order; empty when the file is missing, unreadable or undecodable.
  std::vector<Record> records() const;

  // The records whose item still exists at `inTrash` (links followed), newest first; equal
  // dates keep file order.
  std::vector<Record> restorable() const;

  // Adds the records after the stored ones and drops every record whose item no longer
  // exists at `inTrash`. No records: does nothing at all. A file that cannot be decoded is
  // moved aside ("corrupt-…") before the new one is written; write failures are ignored.
  void append(const std::vector<Record>& records);

  // Drops every record with this id (writing the file even when none matched). Same
  // handling of an undecodable file and of write failures as append.
  void remove(std::string_view id);

  // Moves the record's item from the Trash back to `original` (creating its folder), removes
  // its .trashinfo and drops the record. Checks, in order, throwing PutBackError:
  // goneFromTrash when nothing exists at `inTrash` (links followed; the record is dropped
  // too); notTheSameItem when `inTrash` is not directly inside a Trash "files" folder or
  // `original` is not a plain absolute path (platform::isNormalAbsolutePath);
  // somethingAlreadyThere when anything (a dangling link too) sits at `original`;
  // notTheSameItem when recorded device and inode differ from the item's now. Throws
  // std::filesystem::filesystem_error when the folder or the move fails. Every failure but
  // goneFromTrash leaves the record in place.
  void putBack(const Record& record);

 private:
  std::filesystem::path url_;
  // Serialises this instance's reads and read-modify-writes of the file; the flock on
  // "trash-log.json.lock" does the same between instances and processes.
  mutable std::mutex lock_;
};

}  // namespace quillbay

template <>
struct std::hash<quillbay::TrashLog::Record> {
  size_t operator()(const quillbay::TrashLog::Record& record) const noexcept;
};
