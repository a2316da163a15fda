#include "core/disk/history_store.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "core/platform/anchored_path.h"
#include "core/platform/atomic_file.h"
#include "core/platform/file_ops.h"
#include "core/platform/json_util.h"
#include "core/platform/text.h"
#include "core/scan/app_support.h"

namespace quillbay {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFreeSpaceFile = "free-space.json";
constexpr const char* kCleanupsFile = "cleanups.json";

// A list file as read: its entries, and whether a new version may be written over it.
template <typename T>
struct Loaded {
  std::vector<T> items;
  // False while a file we could neither read nor move aside is still in place: writing
  // then would silently replace what it holds.
  bool writable = true;
};

// "free-space.json" -> "free-space.corrupt-<seconds since 1970>.json", beside it.
fs::path quarantineName(const fs::path& file, Date now) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  fs::path target = file;
  target.replace_filename(file.stem().string() + ".corrupt-" + std::to_string(seconds) + ".json");
  return target;
}

// Moves an undecodable list file to its quarantine name. Fails, leaving the file where it
// is, when that name is taken (a second failure within the same second): an earlier
// quarantined copy is never replaced.
bool quarantine(const fs::path& file) {
  const fs::path target = quarantineName(file, std::chrono::system_clock::now());
  return platform::renameNoReplace(file, target) == 0;
}

// Reads a JSON array of T. A missing file is an empty list; a file that does not decode
// is quarantined and reads as empty. Called with lock_ held.
template <typename T>
Loaded<T> loadQuarantining(const fs::path& file) {
  Loaded<T> loaded;
  std::optional<std::string> bytes = platform::readFile(file);
  if (!bytes) {
    std::error_code ec;
    loaded.writable = !fs::is_regular_file(fs::status(file, ec));
    return loaded;
  }
  if (std::optional<nlohmann::json> parsed = json::parse(*bytes); parsed && parsed->is_array()) {
    try {
      loaded.items = parsed->get<std::vector<T>>();
      return loaded;
    } catch (const nlohmann::json::exception&) {
      // Falls through: one bad element makes the whole file undecodable.
    }
  }
  loaded.writable = quarantine(file);
  return loaded;
}

// The stored form of a list, or nothing when an element cannot be encoded.
template <typename T>
std::optional<std::string> encodeList(const std::vector<T>& items) {
  try {
    return json::escapeSlashes(json::compact(nlohmann::json(items)));
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

// "2025-03-01T09:30:00Z" -> "2025-03-01T09-30-00Z.json": fixed-width UTC, so name order
// is time order.
std::string snapshotFileName(Date date) {
  std::string name = toIso8601(date);
  std::replace(name.begin(), name.end(), ':', '-');
  return name + ".json";
}

// True for a name snapshotFileName gives: only those are ever pruned.
bool isSnapshotFileName(std::string_view name) {
  constexpr std::string_view kExtension = ".json";
  if (!name.ends_with(kExtension)) return false;
  std::string date(name.substr(0, name.size() - kExtension.size()));
  // "…THH-MM-SSZ": the time's two separators back to ':'.
  if (date.size() < 10) return false;
  date[date.size() - 7] = ':';
  date[date.size() - 4] = ':';
  const std::optional<Date> parsed = parseIso8601(date);
  return parsed && snapshotFileName(*parsed) == name;
}

// The snapshots folder, never through a symbolic link (a link in its place could send the
// prune to another folder's files); invalid, with errno set, when it cannot be opened so.
platform::UniqueFd openSnapshots(const fs::path& folder) {
  return platform::openFolder(folder);
}

// The entries of the open snapshots folder whose extension is exactly ".json", sorted by
// name; empty when it cannot be listed.
std::vector<std::string> jsonNamesIn(int folder, const fs::path& where) {
  std::vector<std::string> names;
  try {
    names = platform::namesIn(folder, where);
  } catch (const fs::filesystem_error&) {
    return {};
  }
  std::erase_if(names,
                [](const std::string& name) { return fs::path(name).extension() != ".json"; });
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<SizeSnapshot> readSnapshot(const fs::path& file) {
  std::optional<std::string> bytes = platform::readFile(file);
  if (!bytes) return std::nullopt;
  std::optional<nlohmann::json> parsed = json::parse(*bytes);
  if (!parsed) return std::nullopt;
  try {
    return parsed->get<SizeSnapshot>();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace

HistoryStore::HistoryStore(std::optional<fs::path> directory)
    : directory_(directory ? std::move(*directory) : AppSupport::directory()) {
  std::error_code ec;
  fs::create_directories(snapshotsFolder(), ec);
}

bool HistoryStore::save(const SizeSnapshot& snapshot, std::string* error) {
  bool written = false;
  if (!platform::isValidUtf8(snapshot.root)) {
    if (error)
      *error = "the path " + platform::escapingInvalidUtf8(snapshot.root) + " is not UTF-8 text";
  } else {
    // JSON would hold an odd name only in an altered form; that one folder is left out rather
    // than stored under a path that does not exist.
    SizeSnapshot storable = snapshot;
    std::erase_if(storable.sizes,
                  [](const auto& entry) { return !platform::isValidUtf8(entry.first); });
    std::string bytes = json::escapeSlashes(json::compact(nlohmann::json(storable)));
    const platform::UniqueFd folder = openSnapshots(snapshotsFolder());
    if (!folder.valid()) {
      // A link in the folder's place is refused, not followed: nothing written, nothing pruned.
      if (error)
        *error = errno == ELOOP || errno == ENOTDIR
                     ? "the snapshots folder " + snapshotsFolder().string() +
                           " is a symbolic link or not a folder"
                     : "cannot open " + snapshotsFolder().string() + ": " + std::strerror(errno);
      return false;
    }
    written = platform::writeFileAtomically(snapshotsFolder() / snapshotFileName(snapshot.date),
                                            bytes, error);
  }
  prune(kSnapshotsKept);
  return written;
}

void HistoryStore::prune(std::size_t keep) {
  const platform::UniqueFd folder = openSnapshots(snapshotsFolder());
  if (!folder.valid()) return;
  std::vector<std::string> names = jsonNamesIn(folder.get(), snapshotsFolder());
  std::erase_if(names, [](const std::string& name) { return !isSnapshotFileName(name); });
  if (names.size() <= keep) return;
  // The store's own oldest snapshot files, unlinked relative to the folder as themselves;
  // a failure keeps the file until a later prune.
  for (std::size_t i = 0; i < names.size() - keep; ++i)
    ::unlinkat(folder.get(), names[i].c_str(), 0);
}

std::vector<fs::path> HistoryStore::snapshotFiles() const {
  const platform::UniqueFd folder = openSnapshots(snapshotsFolder());
  if (!folder.valid()) return {};
  std::vector<fs::path> files;
  for (const std::string& name : jsonNamesIn(folder.get(), snapshotsFolder()))
    files.push_back(snapshotsFolder() / name);
  return files;
}

std::vector<SizeSnapshot> HistoryStore::allSnapshots() const {
  std::vector<SizeSnapshot> snapshots;
  for (const fs::path& file : snapshotFiles())
    if (std::optional<SizeSnapshot> snapshot = readSnapshot(file))
      snapshots.push_back(std::move(*snapshot));
  return snapshots;
}

std::optional<SizeSnapshot> HistoryStore::latestSnapshot() const {
  std::vector<fs::path> files = snapshotFiles();
  if (files.empty()) return std::nullopt;
  return readSnapshot(files.back());
}

std::vector<HistoryStore::FreePoint> HistoryStore::freeSpaceHistory() {
  std::lock_guard guard(lock_);
  return loadQuarantining<FreePoint>(directory_ / kFreeSpaceFile).items;
}

void HistoryStore::recordFreeSpace(const VolumeStatus& reading, double minInterval) {
  std::lock_guard guard(lock_);
  Loaded<FreePoint> loaded = loadQuarantining<FreePoint>(directory_ / kFreeSpaceFile);
  if (!loaded.writable) return;
  std::vector<FreePoint>& points = loaded.items;
  if (!points.empty()) {
    const Date last = points.back().date;
    const double since = secondsSince1970(reading.date) - secondsSince1970(last);
    // A reading from before the newest point (the clock was set back) is always kept.
    if (since < minInterval && reading.date >= last) return;
  }
  points.push_back(FreePoint{reading.date, reading.free, reading.total});
  std::stable_sort(points.begin(), points.end(),
                   [](const FreePoint& a, const FreePoint& b) { return a.date < b.date; });
  // Measured from the reading, not the clock, so a wrong clock cannot empty the timeline.
  const Date cutoff =
      reading.date - std::chrono::seconds(static_cast<std::int64_t>(kFreeSpaceWindow));
  std::erase_if(points, [cutoff](const FreePoint& point) { return point.date < cutoff; });
  if (std::optional<std::string> bytes = encodeList(points))
    platform::writeFileAtomically(directory_ / kFreeSpaceFile, *bytes);
}

std::vector<CleanReport> HistoryStore::cleanupReports() {
  std::lock_guard guard(lock_);
  return loadQuarantining<CleanReport>(directory_ / kCleanupsFile).items;
}

void HistoryStore::appendCleanupReport(const CleanReport& report) {
  std::lock_guard guard(lock_);
  Loaded<CleanReport> loaded = loadQuarantining<CleanReport>(directory_ / kCleanupsFile);
  if (!loaded.writable) return;
  std::vector<CleanReport>& reports = loaded.items;
  reports.push_back(report);
  if (reports.size() > kReportsKept)
    reports.erase(reports.begin(), reports.end() - static_cast<std::ptrdiff_t>(kReportsKept));
  if (std::optional<std::string> bytes = encodeList(reports))
    platform::writeFileAtomically(directory_ / kCleanupsFile, *bytes);
}

void HistoryStore::replaceCleanupReport(const CleanReport& report) {
  std::lock_guard guard(lock_);
  Loaded<CleanReport> loaded = loadQuarantining<CleanReport>(directory_ / kCleanupsFile);
  if (!loaded.writable) return;
  // Stored dates keep whole seconds only.
  const auto second = [](Date date) { return std::chrono::floor<std::chrono::seconds>(date); };
  auto stored = std::find_if(loaded.items.begin(), loaded.items.end(), [&](const CleanReport& entry) {
    return second(entry.id()) == second(report.id());
  });
  if (stored == loaded.items.end()) return;
  *stored = report;
  if (std::optional<std::string> bytes = encodeList(loaded.items))
    platform::writeFileAtomically(directory_ / kCleanupsFile, *bytes);
}

}  // namespace quillbay
