/*
 * Turns the records of a finished scan into one property list and back, and decides which of them
 * a new scan may take over. The encode and decode helpers mirror each other; on reading, one
 * malformed value throws and the file ends up as no cache at all. A cache that was read goes, with
 * the new scan's units, to the choice step, which asks the event journal what changed since the
 * stored event id. The override of the file's location is shared between threads and has its own
 * lock.
 */
#include "core/disk/deep_scan_cache.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <utility>

#include "core/disk/fs_history.h"
#include "core/platform/plist.h"
#include "core/platform/text.h"
#include "core/scan/app_support.h"

namespace quillbay::DeepScanner {
namespace {

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

std::mutex urlLock;
std::filesystem::path urlOverride;  // guarded by urlLock

constexpr auto kMaxAge = std::chrono::seconds(604'800);  // 7 days
constexpr double kJournalTimeout = 20;

// Any key missing or of another type fails the whole file, as one bad record would make
// the reused totals wrong.
struct Malformed {};

const PlistValue& member(const PlistValue& dict, std::string_view key) {
  const PlistValue* value = dict.find(key);
  if (!value) throw Malformed{};
  return *value;
}

std::int64_t integerAt(const PlistValue& dict, std::string_view key) {
  if (auto value = member(dict, key).integer()) return *value;
  throw Malformed{};
}

const std::string& stringAt(const PlistValue& dict, std::string_view key) {
  if (const std::string* value = member(dict, key).string()) return *value;
  throw Malformed{};
}

Date dateAt(const PlistValue& dict, std::string_view key) {
  if (auto value = member(dict, key).date()) return *value;
  throw Malformed{};
}

const PlistArray& arrayAt(const PlistValue& dict, std::string_view key) {
  if (const PlistArray* value = member(dict, key).array()) return *value;
  throw Malformed{};
}

const PlistDict& dictAt(const PlistValue& dict, std::string_view key) {
  if (const PlistDict* value = member(dict, key).dict()) return *value;
  throw Malformed{};
}

std::int64_t integerOf(const PlistValue& value) {
  if (auto integer = value.integer()) return *integer;
  throw Malformed{};
}

LargeFile decodeLargeFile(const PlistValue& value) {
  if (!value.dict()) throw Malformed{};
  LargeFile file;
  file.path = stringAt(value, "path");
  file.bytes = integerAt(value, "bytes");
  file.modified = dateAt(value, "modified");
  if (auto managed = member(value, "isAppManaged").boolean()) {
    file.isAppManaged = *managed;
  } else {
    throw Malformed{};
  }
  return file;
}

Partial decodePartial(const PlistValue& value) {
  if (!value.dict()) throw Malformed{};
  Partial record;
  // Inode and bytes alternate; an inode above INT64_MAX is stored as its bit pattern.
  const PlistArray& links = arrayAt(value, "links");
  // An odd count leaves an inode without its bytes, and the loop below would read one element past
  // the end.
  if (links.size() % 2 != 0) throw Malformed{};
  // The list [7, 4096, 9, 8192] becomes 7 -> 4096 and 9 -> 8192; the cast turns a negative stored
  // number back into the inode above INT64_MAX.
  for (std::size_t i = 0; i < links.size(); i += 2)
    record.links[static_cast<std::uint64_t>(integerOf(links[i]))] = integerOf(links[i + 1]);
  record.total = integerAt(value, "total");
  for (const auto& [path, bytes] : dictAt(value, "flat")) record.flat[path] = integerOf(bytes);
  for (const PlistValue& file : arrayAt(value, "large"))
    record.large.push_back(decodeLargeFile(file));
  record.files = integerAt(value, "files");
  record.unreadable = integerAt(value, "unreadable");
  return record;
}

std::optional<Cache> decodeCache(const PlistValue& value) {
  if (!value.dict()) return std::nullopt;
  try {
    Cache cache;
    cache.root = stringAt(value, "root");
    cache.eventID = static_cast<std::uint64_t>(integerAt(value, "eventID"));
    // An absent journal id stays unset, but one of another type fails the file.
    if (value.find("journal")) cache.journal = stringAt(value, "journal");
    for (const auto& [path, record] : dictAt(value, "units"))
      cache.units[path] = decodePartial(record);
    cache.date = dateAt(value, "date");
    return cache;
  } catch (const Malformed&) {
    return std::nullopt;
  }
}

PlistValue encodeLargeFile(const LargeFile& file) {
  return PlistDict{{"path", file.path},
                   {"bytes", file.bytes},
                   {"modified", file.modified},
                   {"isAppManaged", file.isAppManaged}};
}

// Writes the keys decodePartial reads, and the two must change together: a key missing here makes
// the next read reject the whole file.
PlistValue encodePartial(const Partial& record) {
  PlistArray links;
  // Dictionary keys in a property list are strings, so the numeric pairs go into a flat array,
  // inode first, the order decodePartial relies on.
  for (const auto& [inode, bytes] : record.links) {
    links.emplace_back(inode);
    links.emplace_back(bytes);
  }
  PlistDict flat;
  for (const auto& [path, bytes] : record.flat) flat.emplace(path, bytes);
  PlistArray large;
  for (const LargeFile& file : record.large) large.push_back(encodeLargeFile(file));
  return PlistDict{{"links", std::move(links)}, {"total", record.total},
                   {"flat", std::move(flat)},   {"large", std::move(large)},
                   {"files", record.files},     {"unreadable", record.unreadable}};
}

// A property list holds only UTF-8 text: a record naming any other path would make the
// whole file fail to encode, so that one unit is left out and walked next time.
bool isStorable(const std::string& unit, const Partial& record) {
  if (!platform::isValidUtf8(unit)) return false;
  for (const auto& [path, bytes] : record.flat)
    if (!platform::isValidUtf8(path)) return false;
  for (const LargeFile& file : record.large)
    if (!platform::isValidUtf8(file.path)) return false;
  return true;
}

}  // namespace

std::filesystem::path cacheURL() {
  std::lock_guard<std::mutex> hold(urlLock);
  if (!urlOverride.empty()) return urlOverride;
  return AppSupport::directory() / "deep-cache.plist";
}

void setCacheURL(const std::filesystem::path& url) {
  std::lock_guard<std::mutex> hold(urlLock);
  urlOverride = url;
}

std::optional<Cache> readCache(const std::string& root) {
  std::optional<PlistValue> file = platform::readPlist(cacheURL());
  if (!file) return std::nullopt;
  std::optional<Cache> cache = decodeCache(*file);
  // Roots are compared as text, so the same folder reached through another path gets no cache.
  if (!cache || cache->root != root) return std::nullopt;
  // A date in the future passes: only age counts.
  if (std::chrono::system_clock::now() - cache->date >= kMaxAge) return std::nullopt;
  return cache;
}

ReuseChoice chooseReusedUnits(const Cache& cache, const std::string& root,
                              const std::vector<Unit>& units) {
  ReuseChoice choice;
  const std::optional<FSHistory::Changes> changes =
      FSHistory::changedFolders(root, cache.eventID, cache.journal, kJournalTimeout);
  // No answer from the journal is not the same as no changes: it gives no ground for reusing a
  // record.
  if (!changes) {
    choice.walk = units;
    return choice;
  }
  // The journal speaks of real paths; units are named below the root as given.
  const std::string realRoot = FSHistory::resolved(root);
  for (const Unit& unit : units) {
    const auto record = cache.units.find(unit.path);
    // Swaps the given root for the real one: with root /home/a resolved to /data/a, unit
    // /home/a/x/y is looked up as /data/a/x/y. The min keeps substr from throwing when a unit path
    // is shorter than the root.
    const std::string realPath =
        realRoot + unit.path.substr(std::min(root.size(), unit.path.size()));
    // A unit that is new, or was left out of the saved file, has no record and is walked even when
    // nothing in it changed.
    if (record != cache.units.end() && !changes->affects(realPath)) {
      choice.reused.emplace_back(unit.path, record->second);
    } else {
      choice.walk.push_back(unit);
    }
  }
  return choice;
}

void saveCache(const std::string& root, std::uint64_t eventID,
               const std::vector<UnitRecord>& records) {
  std::map<std::string, const Partial*> latest;
  // Points into `records` instead of copying, so the entries last only as long as the caller's
  // vector; assignment lets a later record replace an earlier one.
  for (const auto& [path, record] : records) latest[path] = &record;
  PlistDict units;
  // Tested after repeats are settled: when the later record of a path cannot be stored, the unit
  // is dropped, not given its earlier record.
  for (const auto& [path, record] : latest)
    if (isStorable(path, *record)) units.emplace(path, encodePartial(*record));
  // The event id dates from the start of the scan, the date from this write, so the age limit runs
  // from now while changes made during the scan still count as later ones.
  PlistDict file{{"root", root},
                 {"eventID", eventID},
                 {"units", std::move(units)},
                 {"date", std::chrono::system_clock::now()}};
  if (std::optional<std::string> journal = FSHistory::journalID(root))
    file.emplace("journal", *journal);
  // Creates the data folder when missing; a root that cannot be encoded or a failed write
  // leaves the old file as it was.
  platform::writeBinaryPlist(cacheURL(), file);
}

}  // namespace quillbay::DeepScanner
