#include "core/disk/history_store.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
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
    written = platform::writeFileAtomically(snapshotsFolder() / snapshotFileName(snapshot.date),
                                            bytes, error);
  }
  prune(kSnapshotsKept);
  return written;
}

void HistoryStore::prune(std::size_t keep) {
  std::vector<fs::path> files = snapshotFiles();
  if (files.size() <= keep) return;
  // The store's own oldest snapshot files: unlinked by name; a failure keeps the file.
  for (std::size_t i = 0; i < files.size() - keep; ++i) platform::removeFile(files[i]);
}

std::vector<fs::path> HistoryStore::snapshotFiles() const {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(snapshotsFolder(), ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".json") files.push_back(it->path());
  if (ec) return {};
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
    return a.filename().string() < b.filename().string();
  });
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

}  // namespace quillbay
