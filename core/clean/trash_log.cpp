#include "core/clean/trash_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <system_error>
#include <utility>

#include "core/platform/atomic_file.h"
#include "core/platform/uuid.h"
#include "core/platform/freedesktop_trash.h"
#include "core/platform/json_util.h"
#include "core/platform/paths.h"
#include "core/scan/app_support.h"
#include "core/scan/disk_usage.h"

namespace quillbay {
namespace fs = std::filesystem;
using Record = TrashLog::Record;
using Json = nlohmann::json;

namespace {

constexpr const char* kFileName = "trash-log.json";

// The UUID text in upper case, or nothing when it is not 8-4-4-4-12 hexadecimal digits.
std::optional<std::string> canonicalUuid(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    char& c = out[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return std::nullopt;
    } else if (c >= 'a' && c <= 'f') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
      return std::nullopt;
    }
  }
  return out;
}

bool stringField(const Json& object, const char* key, std::string& out) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// An optional unsigned key: absent or null is fine, anything but a whole non-negative number
// is not.
bool optionalUnsigned(const Json& object, const char* key, std::optional<std::uint64_t>& out) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_number_unsigned()) return false;
  out = it->get<std::uint64_t>();
  return true;
}

std::optional<Record> decodeRecord(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  Record record;
  std::string id;
  if (!stringField(object, "id", id)) return std::nullopt;
  auto uuid = canonicalUuid(id);
  if (!uuid) return std::nullopt;
  record.id = *uuid;
  if (!stringField(object, "original", record.original) ||
      !stringField(object, "inTrash", record.inTrash) ||
      !stringField(object, "label", record.label))
    return std::nullopt;
  auto bytes = object.find("bytes");
  if (bytes == object.end() || !bytes->is_number_integer()) return std::nullopt;
  if (bytes->is_number_unsigned() &&
      bytes->get<std::uint64_t>() >
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return std::nullopt;
  record.bytes = bytes->get<std::int64_t>();
  auto date = object.find("date");
  if (date == object.end() || !date->is_number()) return std::nullopt;
  record.date = dateFromSecondsSince2001(date->get<double>());
  if (!optionalUnsigned(object, "device", record.device) ||
      !optionalUnsigned(object, "inode", record.inode))
    return std::nullopt;
  return record;
}

// All or nothing: one bad object makes the whole text undecodable.
std::optional<std::vector<Record>> decode(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed || !parsed->is_array()) return std::nullopt;
  std::vector<Record> records;
  records.reserve(parsed->size());
  for (const auto& object : *parsed) {
    auto record = decodeRecord(object);
    if (!record) return std::nullopt;
    records.push_back(std::move(*record));
  }
  return records;
}

std::string encode(const std::vector<Record>& records) {
  Json array = Json::array();
  for (const auto& record : records) {
    Json object = {{"id", record.id},           {"original", record.original},
                   {"inTrash", record.inTrash}, {"label", record.label},
                   {"bytes", record.bytes},     {"date", secondsSince2001(record.date)}};
    if (record.device) object["device"] = *record.device;
    if (record.inode) object["inode"] = *record.inode;
    array.push_back(std::move(object));
  }
  return json::escapeSlashes(json::compact(array));
}

struct Loaded {
  std::vector<Record> records;
  bool undecodable = false;  // something is at the path but it gave no records
};

Loaded load(const fs::path& url) {
  Loaded loaded;
  auto bytes = platform::readFile(url);
  if (!bytes) {
    std::error_code ec;
    loaded.undecodable = fs::exists(fs::symlink_status(url, ec));
    return loaded;
  }
  auto records = decode(*bytes);
  if (records)
    loaded.records = std::move(*records);
  else
    loaded.undecodable = true;
  return loaded;
}

// The advisory lock both executables take around a read-modify-write of the log. When the
// lock file cannot be opened the update goes ahead unlocked, as it would have to anyway.
class FileLock {
 public:
  explicit FileLock(const fs::path& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644)) {
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

bool existsFollowingLinks(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool existsAsEntry(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// What is known about an item just before it moves.
struct BeforeMove {
  std::int64_t bytes = 0;
  std::optional<std::uint64_t> device, inode;
};

BeforeMove observe(const fs::path& item) {
  BeforeMove before;
  before.bytes = DiskUsage::measure(item).allocated;
  struct stat st {};
  if (::lstat(item.c_str(), &st) == 0) {
    before.device = static_cast<std::uint64_t>(st.st_dev);
    before.inode = static_cast<std::uint64_t>(st.st_ino);
  }
  return before;
}

Record makeRecord(const fs::path& item, const fs::path& inTrash, std::string label,
                  const BeforeMove& before) {
  Record record;
  record.id = platform::newUuid();
  record.original = platform::normalized(item).string();
  record.inTrash = inTrash.string();
  record.label = std::move(label);
  record.bytes = before.bytes;
  record.date = std::chrono::system_clock::now();
  record.device = before.device;
  record.inode = before.inode;
  return record;
}

std::string lastComponent(const fs::path& item) {
  return platform::normalized(item).filename().string();
}

fs::path lockPathFor(const fs::path& url) {
  return fs::path(url.string() + ".lock");
}

// Writes the records, first moving an undecodable file aside; when that fails the file is
// left as it is rather than overwritten.
void store(const fs::path& url, const Loaded& loaded, const std::vector<Record>& records) {
  if (loaded.undecodable && !platform::moveAsideCorrupt(url)) return;
  platform::writeFileAtomically(url, encode(records));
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

TrashLog::TrashLog(std::optional<fs::path> folder) {
  fs::path where = folder ? *folder : AppSupport::directory();
  std::error_code ec;
  fs::create_directories(where, ec);
  url_ = where / kFileName;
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
  return moveToTrash(items, lastComponent);
}

TrashLog::Moves TrashLog::moveToTrash(const std::vector<fs::path>& items, const Labeler& label) {
  Moves moved;
  if (items.empty()) return moved;
  std::exception_ptr firstError;
  for (const auto& item : items) {
    BeforeMove before = observe(item);
    std::optional<fs::path> landed;
    try {
      landed = platform::trashMover().recycle(item, {});
    } catch (...) {
      if (!firstError) firstError = std::current_exception();
      continue;
    }
    if (!landed) continue;
    moved[item] = *landed;
    // Recorded at once rather than after the list, so that an interrupted run still leaves
    // every moved item restorable.
    append({makeRecord(item, *landed, label(item), before)});
  }
  if (firstError && moved.size() < items.size()) std::rethrow_exception(firstError);
  return moved;
}

void TrashLog::trash(const fs::path& item, std::optional<std::string> label) {
  BeforeMove before = observe(item);
  std::optional<fs::path> landed = platform::trashMover().trashItem(item, {});
  if (!landed) return;
  append({makeRecord(item, *landed, label ? std::move(*label) : lastComponent(item), before)});
}

std::vector<Record> TrashLog::records() const {
  std::lock_guard guard(lock_);
  return load(url_).records;
}

std::vector<Record> TrashLog::restorable() const {
  std::vector<Record> all = records();
  std::vector<Record> present;
  for (auto& record : all)
    if (existsFollowingLinks(record.inTrash)) present.push_back(std::move(record));
  std::stable_sort(present.begin(), present.end(),
                   [](const Record& a, const Record& b) { return a.date > b.date; });
  return present;
}

void TrashLog::append(const std::vector<Record>& added) {
  if (added.empty()) return;
  std::lock_guard guard(lock_);
  FileLock fileLock(lockPathFor(url_));
  Loaded loaded = load(url_);
  std::vector<Record> kept;
  for (const std::vector<Record>* list : {&std::as_const(loaded.records), &added})
    for (const auto& record : *list)
      if (existsFollowingLinks(record.inTrash)) kept.push_back(record);
  store(url_, loaded, kept);
}

void TrashLog::remove(std::string_view id) {
  std::lock_guard guard(lock_);
  FileLock fileLock(lockPathFor(url_));
  Loaded loaded = load(url_);
  std::vector<Record> kept;
  for (const auto& record : loaded.records)
    if (record.id != id) kept.push_back(record);
  store(url_, loaded, kept);
}

void TrashLog::putBack(const Record& record) {
  using Case = PutBackError::Case;
  if (!existsFollowingLinks(record.inTrash)) {
    remove(record.id);
    throw PutBackError(Case::goneFromTrash);
  }
  // Only what a Trash holds goes back, and only to a plain absolute path: a hand-edited log
  // must not become a way to move arbitrary files around.
  if (!platform::trashFolderOf(record.inTrash) || !platform::isNormalAbsolutePath(record.original))
    throw PutBackError(Case::notTheSameItem);
  if (existsAsEntry(record.original)) throw PutBackError(Case::somethingAlreadyThere);
  if (record.device && record.inode) {
    struct stat st {};
    if (::lstat(record.inTrash.c_str(), &st) != 0 ||
        static_cast<std::uint64_t>(st.st_dev) != *record.device ||
        static_cast<std::uint64_t>(st.st_ino) != *record.inode)
      throw PutBackError(Case::notTheSameItem);
  }
  fs::create_directories(fs::path(record.original).parent_path());
  try {
    platform::putBack(record.inTrash, record.original);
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
  auto mix = [&seed](size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  };
  std::hash<std::string> text;
  mix(text(record.id));
  mix(text(record.original));
  mix(text(record.inTrash));
  mix(text(record.label));
  mix(std::hash<std::int64_t>{}(record.bytes));
  mix(std::hash<std::int64_t>{}(record.date.time_since_epoch().count()));
  mix(record.device ? std::hash<std::uint64_t>{}(*record.device) + 1 : 0);
  mix(record.inode ? std::hash<std::uint64_t>{}(*record.inode) + 1 : 0);
  return seed;
}
