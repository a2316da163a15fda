#include "core/clean/trash_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "core/clean/trash_record_codec.h"
#include "core/platform/atomic_file.h"
#include "core/platform/file_ops.h"
#include "core/platform/file_status.h"
#include "core/platform/folder_listing.h"
#include "core/platform/freedesktop_trash.h"
#include "core/platform/json_util.h"
#include "core/platform/write_all.h"

namespace quillbay {
namespace fs = std::filesystem;
using Record = TrashLog::Record;
using Unwritable = TrashLog::NotRecorded;

namespace {

constexpr std::string_view kInfoSuffix = ".trashinfo";
// A name the mover shortened to fit keeps at least this many of its bytes.
constexpr size_t kShortenedNameKeeps = 200;

[[noreturn]] void unwritable() {
  throw Unwritable(Unwritable::Case::logUnwritable);
}

bool sameItem(const Record& intent, const struct stat& st) {
  if (!intent.device || !intent.inode) return true;
  return *intent.device == static_cast<std::uint64_t>(st.st_dev) &&
         *intent.inode == static_cast<std::uint64_t>(st.st_ino);
}

// Whether a .trashinfo can be the reservation for `original`: its Path= ends in the item's
// encoded name, or it has no complete Path= line (its writer died while writing it).
bool reservedFor(const fs::path& infoFile, const std::string& original) {
  auto text = platform::readFile(infoFile, nullptr, platform::kSmallForeignFileCap);
  if (!text) return false;
  size_t at = text->starts_with("Path=") ? 0 : text->find("\nPath=");
  if (at == std::string::npos) return true;
  size_t start = text->find('=', at) + 1;
  size_t end = text->find('\n', start);
  if (end == std::string::npos) return true;
  std::string_view value = std::string_view(*text).substr(start, end - start);
  std::string name = platform::percentEncodePath(fs::path(original).filename().string());
  return value == name || value.ends_with("/" + name);
}

// Whether the mover may have given this name (without ".trashinfo") to `name`: the name
// itself or "name.N", either possibly shortened.
bool namedAfter(std::string_view stem, std::string_view name) {
  auto matches = [&](std::string_view base) {
    return base == name || (base.size() >= kShortenedNameKeeps && name.starts_with(base));
  };
  if (matches(stem)) return true;
  size_t dot = stem.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == stem.size()) return false;
  for (char c : stem.substr(dot + 1))
    if (c < '0' || c > '9') return false;
  return matches(stem.substr(0, dot));
}

// The Trashes a move of `original` may have used: the home Trash, and those of the item's
// own file system when it is still there to tell which that is.
std::vector<fs::path> trashesFor(const std::string& original) {
  std::vector<fs::path> trashes{platform::homeTrash()};
  auto st = platform::linkStatus(original);
  std::error_code ec;
  fs::path realParent = fs::canonical(fs::path(original).parent_path(), ec);
  if (!st || ec) return trashes;
  fs::path topdir = platform::mountPointOf(realParent, st->st_dev);
  // Raw getuid: the Trash names a volume's per-user folder after the real user id.
  std::string uid = std::to_string(::getuid());
  trashes.push_back(topdir / ".Trash" / uid);
  trashes.push_back(topdir / (".Trash-" + uid));
  return trashes;
}

// The names in each Trash's "info" folder, listed once per fold however many starts ask.
using Listings = std::map<fs::path, std::vector<std::string>>;

int removeReservationsNamedAfter(const std::string& original, Listings& listings) {
  const std::string name = fs::path(original).filename().string();
  int removed = 0;
  for (const auto& trash : trashesFor(original)) {
    auto listed = listings.find(trash);
    if (listed == listings.end())
      listed = listings.emplace(trash, platform::listNames(trash / "info")).first;
    for (const std::string& infoName : listed->second) {
      if (!infoName.ends_with(kInfoSuffix)) continue;
      std::string stem = infoName.substr(0, infoName.size() - kInfoSuffix.size());
      if (!namedAfter(stem, name) || platform::linkStatus(trash / "files" / stem)) continue;
      const fs::path info = trash / "info" / infoName;
      if (reservedFor(info, original) && platform::removeFile(info)) ++removed;
    }
  }
  return removed;
}

}  // namespace

bool TrashJournal::isEmpty() const {
  auto st = platform::linkStatus(path_);
  if (!st) return errno == ENOENT;
  return S_ISREG(st->st_mode) && st->st_size == 0;
}

void TrashJournal::append(const std::string& line, bool flush) {
  if (!fd_.valid()) {
    bool created = false;
    // Kept only once it passed every check, so a failed open is tried afresh next time.
    platform::UniqueFd fd = platform::openForAppending(path_, created);
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) unwritable();
    // The new name must survive a power cut as well as the lines in it.
    if (created) platform::syncFolder(path_.parent_path());
    // A line cut short by a crash must not swallow the next one.
    char last = '\n';
    if (st.st_size > 0 && ::pread(fd.get(), &last, 1, st.st_size - 1) != 1) unwritable();
    if (last != '\n' && !platform::writeAll(fd.get(), "\n")) unwritable();
    fd_ = std::move(fd);
  }
  if (!platform::writeAll(fd_.get(), line + "\n")) unwritable();
  if (flush && ::fdatasync(fd_.get()) != 0) unwritable();
}

void TrashJournal::appendStart(const Start& start) {
  json::Json object = {{"id", start.id}, {"moving", start.original}};
  append(json::escapeSlashes(json::compact(object)), false);
}

void TrashJournal::appendIntent(const Record& record) {
  append(TrashRecordCodec::encodeLine(record), true);
}

void TrashJournal::appendStarts(const std::vector<Start>& starts) {
  if (starts.empty()) return;
  std::string lines;
  for (const Start& start : starts) {
    if (!lines.empty()) lines += '\n';
    json::Json object = {{"id", start.id}, {"moving", start.original}};
    lines += json::escapeSlashes(json::compact(object));
  }
  append(lines, false);
}

void TrashJournal::appendIntents(const std::vector<Record>& records) {
  if (records.empty()) return;
  std::string lines;
  for (const Record& record : records) {
    if (!lines.empty()) lines += '\n';
    lines += TrashRecordCodec::encodeLine(record);
  }
  append(lines, true);
}

TrashJournal::Contents TrashJournal::read() const {
  Contents contents;
  auto text = platform::readFile(path_, nullptr, platform::kStoreFileCap);
  if (!text) return contents;
  std::string_view rest = *text;
  // Only lines ended by a line break count: the last one may be cut short.
  for (size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
    auto object = json::parse(rest.substr(0, end));
    if (!object || !object->is_object()) continue;
    auto moving = object->find("moving");
    auto id = object->find("id");
    if (moving != object->end() && moving->is_string() && id != object->end() && id->is_string())
      contents.starts.push_back({id->get<std::string>(), moving->get<std::string>()});
    else if (auto record = TrashRecordCodec::fromJson(*object))
      contents.intents.push_back(std::move(*record));
  }
  return contents;
}

bool TrashJournal::clear() {
  // Removed rather than truncated: every writer opens it anew under the lock, and the data
  // folder is left as it was before the clean.
  return platform::removeFile(path_) || errno == ENOENT;
}

bool landedAsRecorded(const Record& record, const LandedMoves& landed) {
  auto it = landed.find(record.id);
  return it != landed.end() && it->second == record.inTrash;
}

std::vector<Record> movesThatHappened(const TrashJournal::Contents& contents,
                                      const LandedMoves& landed) {
  std::vector<Record> happened;
  std::map<std::string, size_t> placeOf;  // id -> index in happened
  for (const auto& intent : contents.intents) {
    if (!landedAsRecorded(intent, landed)) {
      auto st = platform::linkStatus(intent.inTrash);
      if (!st || !sameItem(intent, *st)) continue;
    }
    auto [it, fresh] = placeOf.emplace(intent.id, happened.size());
    if (fresh)
      happened.push_back(intent);
    else
      happened[it->second] = intent;
  }
  return happened;
}

int removeAbandonedReservations(const TrashJournal::Contents& contents, const LandedMoves& landed) {
  int removed = 0;
  std::set<std::string> announced;
  for (const auto& intent : contents.intents) {
    announced.insert(intent.id);
    if (landedAsRecorded(intent, landed)) continue;
    if (platform::linkStatus(intent.inTrash)) continue;  // moved, or the name is someone else's now
    auto info = platform::trashInfoFileFor(intent.inTrash);
    if (info && reservedFor(*info, intent.original) && platform::removeFile(*info)) ++removed;
  }
  Listings listings;
  for (const auto& start : contents.starts)
    if (!announced.count(start.id))
      removed += removeReservationsNamedAfter(start.original, listings);
  return removed;
}

}  // namespace quillbay
