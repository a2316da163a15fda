#include "core/clean/trash_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <unordered_set>
#include <utility>

#include "core/clean/trash_journal.h"
#include "core/clean/trash_record_codec.h"
#include "core/platform/anchored_path.h"
#include "core/platform/atomic_file.h"
#include "core/platform/file_lock.h"
#include "core/platform/file_status.h"
#include "core/platform/freedesktop_trash.h"
#include "core/platform/hash_combine.h"
#include "core/platform/path_text.h"
#include "core/platform/paths.h"
#include "core/platform/text.h"
#include "core/platform/uuid.h"
#include "core/scan/app_support.h"
#include "core/scan/disk_usage.h"

namespace quillbay {
namespace fs = std::filesystem;
using Record = TrashLog::Record;

namespace {

constexpr const char* kFileName = "trash-log.json";

struct Loaded {
  std::vector<Record> records;
  bool undecodable = false;  // something is at the path but it gave no records
};

Loaded load(const fs::path& url) {
  Loaded loaded;
  auto bytes = platform::readFile(url, nullptr, platform::kStoreFileCap);
  if (!bytes) {
    std::error_code ec;
    loaded.undecodable = fs::exists(fs::symlink_status(url, ec));
    return loaded;
  }
  auto records = TrashRecordCodec::decodeLog(*bytes);
  if (records)
    loaded.records = std::move(*records);
  else
    loaded.undecodable = true;
  return loaded;
}

// Writes the records, first moving an undecodable file aside; when that fails the file is
// left as it is rather than overwritten.
bool store(const fs::path& url, const Loaded& loaded, const std::vector<Record>& records) {
  if (loaded.undecodable && !platform::moveAsideCorrupt(url)) return false;
  return platform::writeFileAtomically(url, TrashRecordCodec::encodeLog(records));
}

// A trashed symbolic link is the item itself, wherever it points (or whether it points
// anywhere at all).
bool inTrashStill(const Record& record) {
  return platform::linkStatus(record.inTrash).has_value();
}

void dropVanished(std::vector<Record>& records) {
  std::erase_if(records, [](const Record& r) { return !inTrashStill(r); });
}

// As dropVanished, also removing the .trashinfo that a put back stopped between its rename
// and its removal of the .trashinfo left behind for such a record. Only with the lock held.
void dropVanishedTidying(std::vector<Record>& records, const LandedMoves& landed = {}) {
  std::erase_if(records, [&](const Record& r) {
    if (landedAsRecorded(r, landed) || inTrashStill(r)) return false;
    platform::removeOrphanTrashInfo(r.inTrash, r.original);
    return true;
  });
}

// The journal's moves that happened, after the log's records; a crash between writing the
// log and emptying the journal leaves a move in both, so ids already stored are skipped.
// Returns how many were added.
size_t addMoves(std::vector<Record>& records, const std::vector<Record>& moves) {
  std::unordered_set<std::string> ids;
  for (const auto& r : records) ids.insert(r.id);
  size_t added = 0;
  for (const auto& move : moves)
    if (ids.insert(move.id).second) {
      records.push_back(move);
      ++added;
    }
  return added;
}

// Whether `moves` more moves may wait in the file beside the log instead of a rewrite: the log
// is large and the waiting moves stay under a quarter of its size.
bool fitsBeside(const fs::path& log, const fs::path& besides, size_t moves) {
  constexpr std::int64_t kLargeLog = 256 * 1024;
  constexpr std::int64_t kBytesPerMove = 320;  // a generous estimate of one record's line
  auto logStatus = platform::linkStatus(log);
  if (!logStatus || logStatus->st_size < kLargeLog) return false;
  auto besidesStatus = platform::linkStatus(besides);
  std::int64_t waiting = besidesStatus ? besidesStatus->st_size : 0;
  waiting += static_cast<std::int64_t>(moves) * kBytesPerMove;
  return waiting * 4 <= logStatus->st_size;
}

// What is known about an item just before it moves.
struct BeforeMove {
  std::int64_t bytes = 0;
  std::optional<std::uint64_t> device, inode;
};

BeforeMove observe(const fs::path& item) {
  BeforeMove before;
  struct stat st {};
  const bool found = platform::linkStatus(item, st);
  if (found) {
    before.device = static_cast<std::uint64_t>(st.st_dev);
    before.inode = static_cast<std::uint64_t>(st.st_ino);
  }
  // Anything but a folder is its own entry, as measuring it would find (one look, not two).
  if (found && !S_ISDIR(st.st_mode))
    before.bytes = platform::allocatedBytes(st);
  else
    before.bytes = DiskUsage::measure(item).allocated;
  return before;
}

// The label of a move that brings none: the item's name, its path taken lexically absolute.
std::string nameOf(const fs::path& item) {
  return std::string(platform::lastComponent(platform::normalized(item).native()));
}

// The records of one list of moves as they fill in: made before the locks are taken, each one
// completed when the mover reserves its place in the Trash (or, late, once it has moved).
class ListMove {
 public:
  // Records every request whose name can be recorded (id, size, identity); the others fail in
  // `results` at once and are left out of valid().
  ListMove(const std::vector<platform::TrashRequest>& requests, const TrashLog::Labeler& label,
           std::vector<platform::TrashMoveResult>& results)
      : requests_(requests),
        label_(label),
        records_(requests.size()),
        before_(requests.size()),
        measureLater_(requests.size()),
        labelled_(requests.size()),
        announced_(requests.size()) {
    for (size_t i = 0; i < requests.size(); ++i) {
      records_[i].original = platform::normalized(requests[i].item).string();
      if (!platform::isValidUtf8(records_[i].original)) {
        results[i].error = std::make_exception_ptr(
            TrashLog::NotRecorded(TrashLog::NotRecorded::Case::nameNotUtf8));
        continue;
      }
      // An item judged before (`expected`) is looked at by the mover, which checks it is
      // still that entry and tells what it holds; the others are looked at here.
      if (const auto& expected = requests[i].expected) {
        before_[i].device = expected->device;
        before_[i].inode = expected->inode;
        measureLater_[i] = true;
      } else {
        before_[i] = observe(requests[i].item);
      }
      records_[i].id = platform::newUuid();
      records_[i].bytes = before_[i].bytes;
      valid_.push_back(requests[i]);
      indexOf_.push_back(i);
    }
  }

  const std::vector<platform::TrashRequest>& valid() const { return valid_; }
  // The request of a valid one.
  size_t requestOf(size_t valid) const { return indexOf_.at(valid); }

  std::vector<TrashJournal::Start> starts() const {
    std::vector<TrashJournal::Start> starts;
    for (size_t i : indexOf_) starts.push_back({records_[i].id, records_[i].original});
    return starts;
  }

  // The intents of the places the mover reserved, for the journal; marked announced once
  // markAnnounced() is told they were written.
  std::vector<Record> intents(const std::vector<platform::PendingTrashMove>& pending) {
    std::vector<Record> lines;
    for (const auto& move : pending) {
      const size_t i = requestOf(move.request);
      std::string inTrash = move.inTrash.string();
      if (!platform::isValidUtf8(inTrash))
        throw TrashLog::NotRecorded(TrashLog::NotRecorded::Case::nameNotUtf8);
      labelRecord(i);
      if (measureLater_[i])
        records_[i].bytes = move.bytes ? *move.bytes : observe(requests_[i].item).bytes;
      records_[i].inTrash = std::move(inTrash);
      records_[i].device = move.device;
      records_[i].inode = move.inode;
      records_[i].date = std::chrono::system_clock::now();
      lines.push_back(records_[i]);
    }
    return lines;
  }
  void markAnnounced(const std::vector<platform::PendingTrashMove>& pending) {
    for (const auto& move : pending) announced_[requestOf(move.request)] = true;
  }

  // Takes the mover's results into `results` (by request) and gives the records of the moves
  // whose place was not announced in advance, where they went: late rather than never.
  std::vector<Record> takeResults(std::vector<platform::TrashMoveResult>& moved,
                                  std::vector<platform::TrashMoveResult>& results) {
    std::vector<Record> late;
    for (size_t v = 0; v < moved.size() && v < valid_.size(); ++v) {
      const size_t i = indexOf_[v];
      results[i] = std::move(moved[v]);
      const std::optional<fs::path>& landed = results[i].landed;
      if (results[i].error || !landed) continue;
      if (announced_[i] && landed->string() == records_[i].inTrash) continue;
      labelRecord(i);
      // Moved without a word first: what it holds is measured where it now is.
      if (measureLater_[i]) records_[i].bytes = observe(*landed).bytes;
      records_[i].inTrash = landed->string();
      records_[i].device = before_[i].device;
      records_[i].inode = before_[i].inode;
      records_[i].date = std::chrono::system_clock::now();
      late.push_back(records_[i]);
    }
    return late;
  }

  // The moves of `results` that landed: id -> where.
  LandedMoves landed(const std::vector<platform::TrashMoveResult>& results) const {
    LandedMoves moves;
    for (size_t i : indexOf_)
      if (!results[i].error && results[i].landed)
        moves.emplace(records_[i].id, results[i].landed->string());
    return moves;
  }

 private:
  void labelRecord(size_t i) {
    if (!labelled_[i])
      records_[i].label = label_ ? label_(requests_[i].item) : nameOf(requests_[i].item);
    labelled_[i] = true;
  }

  const std::vector<platform::TrashRequest>& requests_;
  const TrashLog::Labeler& label_;
  std::vector<Record> records_;  // one per request
  std::vector<BeforeMove> before_;
  std::vector<bool> measureLater_;  // bytes not known before the move: taken from the mover
  std::vector<platform::TrashRequest> valid_;
  std::vector<size_t> indexOf_;  // request of each valid one
  std::vector<bool> labelled_, announced_;
};

// The journal's moves that happened. A power cut may have emptied the .trashinfo of one: the
// mover left its flush to ours, so it is written again. One look tells a complete one, which
// is left as it is.
std::vector<Record> movesToFold(const TrashJournal::Contents& journalled,
                                const LandedMoves& landed = {}) {
  std::vector<Record> happened = movesThatHappened(journalled, landed);
  for (const Record& move : happened) {
    // Written by this process, which has not stopped since.
    if (landedAsRecorded(move, landed)) continue;
    std::optional<fs::path> info = platform::trashInfoFileFor(move.inTrash);
    auto status = info ? platform::linkStatus(*info) : std::nullopt;
    if (status && S_ISREG(status->st_mode) && status->st_size > 0) continue;
    platform::restoreTrashInfo(move.inTrash, move.original,
                               std::chrono::system_clock::to_time_t(move.date));
  }
  return happened;
}

// The log with the moves kept beside it and `happened` added.
struct FoldedLog {
  Loaded loaded;
  std::vector<Record> records;
  bool changed = false;  // moves were added (or read from beside the log)
  bool besides = false;  // moves were read from beside the log
};

FoldedLog foldedLog(const fs::path& log, const TrashJournal& added,
                    const std::vector<Record>& happened, const LandedMoves& landed = {}) {
  FoldedLog folded;
  folded.besides = !added.isEmpty();
  folded.loaded = load(log);
  folded.records = folded.loaded.records;
  if (folded.besides) addMoves(folded.records, added.read().intents);
  folded.changed = addMoves(folded.records, happened) > 0 || folded.besides;
  // Adding moves is an append, which drops the records whose item left the Trash.
  if (folded.changed) dropVanishedTidying(folded.records, landed);
  return folded;
}

// Stores the folded log, then empties the moves beside it that it took in.
bool storeFolded(const fs::path& log, TrashJournal& added, const FoldedLog& folded) {
  if (!store(log, folded.loaded, folded.records)) return false;
  // A crash before this leaves the moves in both; readers skip ids already read.
  if (folded.besides) added.clear();
  return true;
}

// The fold's last step: releases the Trash names of moves that never happened and removes
// the journal.
bool closeJournal(TrashJournal& journal, const TrashJournal::Contents& journalled,
                  const LandedMoves& landed = {}) {
  removeAbandonedReservations(journalled, landed);
  return journal.clear();
}

std::mutex sharedMutex;
std::shared_ptr<TrashLog> sharedLog;  // guarded by sharedMutex

}  // namespace

TrashLog::PutBackError::PutBackError(Case which)
    : std::runtime_error(std::string(text(which))), which_(which) {}

std::string_view TrashLog::PutBackError::text(Case which) {
  switch (which) {
    case Case::goneFromTrash:
      return "It's no longer in the Trash (emptied or moved).";
    case Case::somethingAlreadyThere:
      return "Something new already sits at the original location — left both alone.";
    case Case::notTheSameItem:
      return "The item in the Trash isn't the one Quillbay moved — open the Trash to check it "
             "yourself.";
  }
  return "";
}

TrashLog::NotRecorded::NotRecorded(Case which)
    : std::runtime_error(std::string(text(which))), which_(which) {}

std::string_view TrashLog::NotRecorded::text(Case which) {
  switch (which) {
    case Case::nameNotUtf8:
      return "Its name isn't valid UTF-8, so Quillbay couldn't record it for putting back — "
             "left alone";
    case Case::logUnwritable:
      return "Quillbay couldn't write its trash log, so it couldn't record this item for "
             "putting back — left alone";
  }
  return "";
}

TrashLog::TrashLog(std::optional<fs::path> folder) {
  fs::path where = folder ? *folder : AppSupport::directory();
  std::error_code ec;
  fs::create_directories(where, ec);
  url_ = where / kFileName;
  journalUrl_ = where / (std::string(kFileName) + ".journal");
  lockUrl_ = where / (std::string(kFileName) + ".lock");
  addedUrl_ = where / (std::string(kFileName) + ".added");
}

std::shared_ptr<TrashLog> TrashLog::shared() {
  std::lock_guard guard(sharedMutex);
  if (!sharedLog) sharedLog = std::make_shared<TrashLog>();
  return sharedLog;
}

void TrashLog::setShared(std::shared_ptr<TrashLog> log) {
  if (!log) return;
  std::lock_guard guard(sharedMutex);
  sharedLog = std::move(log);
}

TrashLog::Moves TrashLog::moveToTrash(const std::vector<fs::path>& items) {
  return moveToTrash(items, nameOf);
}

TrashLog::Moves TrashLog::moveToTrash(const std::vector<fs::path>& items, const Labeler& label) {
  std::vector<platform::TrashRequest> requests;
  for (const auto& item : items) requests.push_back({item, std::nullopt});
  std::vector<platform::TrashMoveResult> results = moveEachToTrash(requests, label);
  Moves moved;
  std::exception_ptr firstError;
  for (size_t i = 0; i < items.size(); ++i) {
    if (results[i].error) {
      if (!firstError) firstError = results[i].error;
    } else if (results[i].landed) {
      moved[items[i]] = *results[i].landed;
    }
  }
  if (firstError && moved.size() < items.size()) std::rethrow_exception(firstError);
  return moved;
}

std::vector<platform::TrashMoveResult> TrashLog::moveEachToTrash(
    const std::vector<platform::TrashRequest>& requests, const Labeler& label,
    const std::function<void(size_t)>& each) {
  using Case = NotRecorded::Case;
  std::vector<platform::TrashMoveResult> results(requests.size());
  if (requests.empty()) return results;
  ListMove list(requests, label, results);
  if (list.valid().empty()) return results;
  auto failAll = [&](std::exception_ptr error) {
    for (size_t v = 0; v < list.valid().size(); ++v) results[list.requestOf(v)].error = error;
    return results;
  };

  // Both locks are held until the last rename is done, so that a fold never mistakes a move
  // in progress for one that never happened.
  std::lock_guard guard(lock_);
  auto fileLock = platform::FileLock::acquire(lockUrl_);
  if (!fileLock) return failAll(std::make_exception_ptr(NotRecorded(Case::logUnwritable)));
  TrashJournal journal(journalUrl_);
  try {
    journal.appendStarts(list.starts());
  } catch (const NotRecorded&) {
    return failAll(std::current_exception());
  }
  auto intents = [&](const std::vector<platform::PendingTrashMove>& pending) {
    journal.appendIntents(list.intents(pending));
    list.markAnnounced(pending);
  };
  platform::EachTrashMove eachValid;
  if (each) eachValid = [&](size_t v) { each(list.requestOf(v)); };
  std::vector<platform::TrashMoveResult> moved =
      platform::trashMover().recycleAll(list.valid(), intents, eachValid);
  try {
    journal.appendIntents(list.takeResults(moved, results));
  } catch (const NotRecorded&) {
    // The items have moved; a failure here is not theirs.
  }
  // Every move is already safe in the journal; a fold that fails now is done by the next one.
  fold(list.landed(results));
  return results;
}

void TrashLog::trash(const fs::path& item, std::optional<std::string> label) {
  auto labelOfItem = [&] { return label ? *label : nameOf(item); };
  moveOne(item, labelOfItem, false);
}

std::optional<fs::path> TrashLog::moveOne(const fs::path& item,
                                          const std::function<std::string()>& label, bool recycle) {
  using Case = NotRecorded::Case;
  Record record;
  record.original = platform::normalized(item).string();
  if (!platform::isValidUtf8(record.original)) throw NotRecorded(Case::nameNotUtf8);
  BeforeMove before = observe(item);
  record.id = platform::newUuid();
  record.bytes = before.bytes;

  // Both locks are held until the rename is done, so that a fold never mistakes a move in
  // progress for one that never happened.
  std::lock_guard guard(lock_);
  auto fileLock = platform::FileLock::acquire(lockUrl_);
  if (!fileLock) throw NotRecorded(Case::logUnwritable);
  TrashJournal journal(journalUrl_);
  // The start line lets a later fold release the Trash name a crash left reserved before
  // the intent was written.
  journal.appendStart({record.id, record.original});
  bool labelled = false, announced = false;
  auto intent = [&](const platform::PendingTrashMove& pending) {
    std::string inTrash = pending.inTrash.string();
    if (!platform::isValidUtf8(inTrash)) throw NotRecorded(Case::nameNotUtf8);
    if (!labelled) record.label = label();
    labelled = true;
    record.inTrash = std::move(inTrash);
    record.device = pending.device;
    record.inode = pending.inode;
    record.date = std::chrono::system_clock::now();
    journal.appendIntent(record);
    announced = true;
  };
  platform::TrashMover& mover = platform::trashMover();
  std::optional<fs::path> landed =
      recycle ? mover.recycle(item, intent) : mover.trashItem(item, intent);
  if (landed && (!announced || landed->string() != record.inTrash)) {
    // A mover that did not say in advance where the item would go: record where it went,
    // late rather than never. The item has moved, so a failure here is not thrown.
    if (!labelled) record.label = label();
    record.inTrash = landed->string();
    record.device = before.device;
    record.inode = before.inode;
    record.date = std::chrono::system_clock::now();
    try {
      journal.appendIntent(record);
    } catch (const NotRecorded&) {
    }
  }
  return landed;
}

bool TrashLog::fold(const LandedMoves& landed) const {
  TrashJournal journal(journalUrl_);
  const bool journalled = !journal.isEmpty();
  const TrashJournal::Contents contents = journalled ? journal.read() : TrashJournal::Contents{};
  const std::vector<Record> happened = movesToFold(contents, landed);
  TrashJournal added(addedUrl_);
  bool keptBeside = false;
  if (!happened.empty() && fitsBeside(url_, addedUrl_, happened.size())) {
    try {
      added.appendIntents(happened);
      keptBeside = true;
    } catch (const NotRecorded&) {
      // Written into the log whole instead.
    }
  }
  if (!keptBeside) {
    const FoldedLog folded = foldedLog(url_, added, happened, landed);
    if (folded.changed && !storeFolded(url_, added, folded)) return false;
  }
  return !journalled || closeJournal(journal, contents, landed);
}

bool TrashLog::foldThenRewrite(const std::function<void(std::vector<Record>&)>& change) const {
  TrashJournal journal(journalUrl_);
  const bool journalled = !journal.isEmpty();
  const TrashJournal::Contents contents = journalled ? journal.read() : TrashJournal::Contents{};
  TrashJournal added(addedUrl_);
  FoldedLog folded = foldedLog(url_, added, movesToFold(contents));
  change(folded.records);
  if (!storeFolded(url_, added, folded)) return false;
  return !journalled || closeJournal(journal, contents);
}

bool TrashLog::settle() {
  std::lock_guard guard(lock_);
  if (TrashJournal(journalUrl_).isEmpty()) return true;
  auto fileLock = platform::FileLock::acquire(lockUrl_);
  return fileLock && fold();
}

std::vector<Record> TrashLog::records() const {
  std::lock_guard guard(lock_);
  TrashJournal journal(journalUrl_);
  if (!journal.isEmpty()) {
    if (auto fileLock = platform::FileLock::acquire(lockUrl_)) fold();
  }
  // The moves beside the log are read first: a rewrite that takes them in stores the log
  // before it removes them, so one of the two holds them whenever they are read.
  TrashJournal added(addedUrl_);
  std::vector<Record> besides = added.isEmpty() ? std::vector<Record>{} : added.read().intents;
  std::vector<Record> records = load(url_).records;
  addMoves(records, besides);
  // Not folded (no lock, or the write failed): the moves are still answered, nothing written.
  if (!journal.isEmpty() && addMoves(records, movesThatHappened(journal.read())) > 0)
    dropVanished(records);
  return records;
}

std::vector<Record> TrashLog::restorable() const {
  std::vector<Record> all = records();
  std::vector<Record> present;
  for (auto& record : all)
    if (inTrashStill(record)) present.push_back(std::move(record));
  std::stable_sort(present.begin(), present.end(),
                   [](const Record& a, const Record& b) { return a.date > b.date; });
  return present;
}

bool TrashLog::append(const std::vector<Record>& added) {
  if (added.empty()) return true;
  std::lock_guard guard(lock_);
  auto fileLock = platform::FileLock::acquire(lockUrl_);
  return fileLock && foldThenRewrite([&](std::vector<Record>& records) {
           records.insert(records.end(), added.begin(), added.end());
           dropVanishedTidying(records);
         });
}

bool TrashLog::remove(std::string_view id) {
  std::lock_guard guard(lock_);
  auto fileLock = platform::FileLock::acquire(lockUrl_);
  return fileLock && foldThenRewrite([&](std::vector<Record>& records) {
           std::erase_if(records, [&](const Record& r) { return r.id == id; });
         });
}

void TrashLog::putBack(const Record& record) {
  using Case = PutBackError::Case;
  if (!inTrashStill(record)) {
    platform::removeOrphanTrashInfo(record.inTrash, record.original);
    remove(record.id);
    throw PutBackError(Case::goneFromTrash);
  }
  // Only what a Trash holds goes back, and only to a plain absolute path: a hand-edited log
  // must not become a way to move arbitrary files around.
  if (!platform::trashFolderOf(record.inTrash) || !platform::isNormalAbsolutePath(record.original))
    throw PutBackError(Case::notTheSameItem);
  if (platform::linkStatus(record.original).has_value())
    throw PutBackError(Case::somethingAlreadyThere);
  if (record.device && record.inode) {
    struct stat st {};
    if (!platform::linkStatus(record.inTrash, st) ||
        static_cast<std::uint64_t>(st.st_dev) != *record.device ||
        static_cast<std::uint64_t>(st.st_ino) != *record.inode)
      throw PutBackError(Case::notTheSameItem);
  }
  // No folder is made through a link: one swapped in on the way is refused before any.
  platform::createFoldersNoLinks(fs::path(record.original).parent_path());
  try {
    platform::putBackFromFreedesktopTrash(record.inTrash, record.original);
  } catch (const fs::filesystem_error& error) {
    // Something arrived at the original path since the check above.
    if (error.code() == std::errc::file_exists) throw PutBackError(Case::somethingAlreadyThere);
    throw;
  }
  remove(record.id);
}

}  // namespace quillbay

size_t std::hash<quillbay::TrashLog::Record>::operator()(
    const quillbay::TrashLog::Record& record) const noexcept {
  size_t seed = 0;
  std::hash<std::string> text;
  quillbay::platform::hashCombine(seed, text(record.id));
  quillbay::platform::hashCombine(seed, text(record.original));
  quillbay::platform::hashCombine(seed, text(record.inTrash));
  quillbay::platform::hashCombine(seed, text(record.label));
  quillbay::platform::hashCombine(seed, std::hash<std::int64_t>{}(record.bytes));
  quillbay::platform::hashCombine(
      seed, std::hash<std::int64_t>{}(record.date.time_since_epoch().count()));
  quillbay::platform::hashCombine(
      seed, record.device ? std::hash<std::uint64_t>{}(*record.device) + 1 : 0);
  quillbay::platform::hashCombine(seed,
                                  record.inode ? std::hash<std::uint64_t>{}(*record.inode) + 1 : 0);
  return seed;
}
