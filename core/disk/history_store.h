// The history of folder sizes, free space and cleans, kept as JSON files in one folder:
// "snapshots/<ISO time with '-' for ':'>.json" (newest 60), "free-space.json" (120 days of
// points, at most one per minimum interval) and "cleanups.json" (last 200 reports).
// No cache: every call reads and writes the files afresh, each write whole and atomic,
// compact, with "/" written "\/" (either form reads back).
// Thread-safe: the two list files are read and rewritten under one mutex per store.
#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/clean/clean_report.h"
#include "core/disk/free_point.h"
#include "core/disk/size_snapshot.h"
#include "core/platform/volume_status.h"

namespace quillbay {

class HistoryStore {
 public:
  using FreePoint = quillbay::FreePoint;

  // Opens the store on `directory`, by default the data folder (AppSupport::directory()),
  // and creates its "snapshots" folder with any missing parents; a failure to create it
  // is not reported. Never fails.
  explicit HistoryStore(std::optional<std::filesystem::path> directory = std::nullopt);

  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  const std::filesystem::path& directory() const { return directory_; }

  // Writes the snapshot to snapshots/<its date, to the second>.json, replacing a snapshot
  // of the same second, then prunes to the newest 60 (also after a failed write). Folder
  // sizes whose path is not UTF-8 are left out, since JSON cannot hold them. True when the
  // file was written; false, with `error` (when given) saying why, when it was not: the
  // write failed, the root's own path is not UTF-8 or "snapshots" is a symbolic link or
  // cannot be opened (nothing is written or pruned then). The old file then stays.
  bool save(const SizeSnapshot& snapshot, std::string* error = nullptr);

  // Removes the oldest of the store's own snapshot files (names as save writes them; no
  // other name is ever removed) until at most `keep` of them remain. The folder is opened
  // without following a symbolic link and entries are removed relative to it; a link in
  // its place prunes nothing. A file that cannot be removed stays until a later prune;
  // nothing is reported.
  void prune(std::size_t keep);

  // Every entry of "snapshots" whose extension is exactly ".json", sorted by file name
  // (which is time order). Empty when the folder cannot be listed or is a symbolic link.
  std::vector<std::filesystem::path> snapshotFiles() const;

  // Every snapshot file that reads and decodes, oldest first; the others are skipped and
  // left where they are.
  std::vector<SizeSnapshot> allSnapshots() const;

  // The snapshot in the last file by name; nothing when there is none or that one file
  // cannot be read or decoded (no earlier file is tried).
  std::optional<SizeSnapshot> latestSnapshot() const;

  // The stored timeline, ascending by date; empty when the file is missing or unreadable.
  // A file that does not decode is moved aside to "free-space.corrupt-<seconds since
  // 1970>.json" and the timeline reads as empty; while that name is taken the file stays
  // and nothing is written over it.
  std::vector<FreePoint> freeSpaceHistory();

  // Adds a point for the reading unless it is less than `minInterval` seconds after the
  // newest stored point (a reading dated before that point is always added), keeps the
  // list sorted by date and drops points more than 120 days older than the reading.
  // Nothing is reported; a failed write leaves the old file whole.
  void recordFreeSpace(const VolumeStatus& reading, double minInterval);

  // The stored clean reports, oldest first; empty when the file is missing or unreadable.
  // A file that does not decode is moved aside like the timeline's, to
  // "cleanups.corrupt-<seconds since 1970>.json".
  std::vector<CleanReport> cleanupReports();

  // Appends the report and keeps the last 200. Nothing is reported; a report that cannot
  // be encoded (a duration that is not finite) or a failed write leaves the old file whole.
  void appendCleanupReport(const CleanReport& report);

  // Puts `report` in place of the stored report with the same date (its id, to the whole
  // second as stored), keeping the order; nothing when no stored report has that date. Nothing is reported; a failed
  // write leaves the old file whole.
  void replaceCleanupReport(const CleanReport& report);

  // How many seconds of free-space points are kept before the newest reading (120 days).
  static constexpr double kFreeSpaceWindow = 10'368'000;
  static constexpr std::size_t kSnapshotsKept = 60;
  static constexpr std::size_t kReportsKept = 200;

 private:
  std::filesystem::path snapshotsFolder() const { return directory_ / "snapshots"; }

  std::filesystem::path directory_;
  // Guards every read and read-modify-write of "free-space.json" and "cleanups.json"
  // within this process; snapshot files are written whole and need no lock.
  std::mutex lock_;
};

}  // namespace quillbay
