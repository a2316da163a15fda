/*
 * Measures a folder tree in steps that build on each other. The top levels are read on the calling
 * thread, which sums their files and collects the deeper folders as units. Units the cache can
 * vouch for are taken over, the others are walked in parallel tasks, and both sets of records end
 * in one list. Unless the scan was cancelled, that list is lent to the cache; then it is assembled
 * with the top-level sums. The root must be read before the top folders, since the check for
 * folders leading back up compares with its status.
 */
#include "core/disk/deep_scanner.h"

#include <sys/stat.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "core/disk/deep_assembly.h"
#include "core/disk/deep_scan_cache.h"
#include "core/disk/fs_history.h"
#include "core/disk/unit_walk.h"
#include "core/platform/file_status.h"
#include "core/platform/folder_listing.h"
#include "core/platform/path_text.h"
#include "core/platform/text.h"
#include "core/scan/access.h"
#include "core/scan/path_standardize.h"

namespace quillbay::DeepScanner {
namespace {

std::atomic<int> reusedUnits{0};

constexpr std::size_t kDebugUnits = 12;

// The root standardized and, when relative, taken from the current folder: snapshots and the
// cache store it, and a later run from another folder must meet the same paths. A current
// folder that is gone leaves the root as it was given.
std::string absoluteRoot(const std::string& rootPath) {
  std::string root = standardizePath(rootPath);
  if (root.empty() || root.front() == '/') return root;
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return error ? root : standardizePath((here / root).string());
}

// The top levels' walk: the root, the top folders and the split folders, read with plain
// listings and lstat.
class TopLevelReader {
 public:
  TopLevelReader(const std::string& root, const Options& options, const std::optional<Cache>& cache,
                 const std::unordered_set<std::string>& skipSet)
      : root_(root), options_(options), cache_(cache), skipSet_(skipSet) {}

  // Adds a file met at the top levels to `sum`; a file with several links counts once.
  void addFile(const std::string& path, std::string_view name, const struct stat& st,
               std::int64_t& sum, bool libraryCounts) {
    // Each name adds to the file count, but a second name of the same device and inode stops at
    // the insert: three names of one 1 GiB file give three files, 1 GiB in `sum` and, at the
    // default threshold, one large file.
    levels_.files += 1;
    if (st.st_nlink >= 2 && !levels_.linkedFiles.insert({st.st_dev, st.st_ino}).second) return;
    const std::int64_t bytes = platform::allocatedBytes(st);
    sum += bytes;
    if (bytes < options_.largeFileThreshold) return;
    // Managed means lying under the root's Library folder, where the caller lets that count, or
    // having a name that begins with a dot.
    const bool managed = (libraryCounts && path.starts_with(root_ + "/Library/")) ||
                         (!name.empty() && name.front() == '.');
    levels_.large.push_back({path, bytes, Date(std::chrono::seconds(st.st_mtim.tv_sec)), managed});
  }

  void readRoot(const std::vector<std::string>& names,
                std::vector<std::pair<std::string, struct stat>>& tops) {
    struct stat st;
    if (!platform::linkStatus(root_, rootStatus_)) rootStatus_ = {};
    levels_.rootOwnBytes = platform::allocatedBytes(rootStatus_);
    for (const std::string& name : names) {
      const std::string path = platform::joined(root_, name);
      if (!platform::linkStatus(path, st)) continue;
      if (isCycle(st)) continue;
      // Links are not followed, so a symbolic link to a folder is counted here as a file with its
      // own bytes and is not entered.
      if (!S_ISDIR(st.st_mode)) {
        addFile(path, name, st, levels_.rootFilesBytes, false);
      } else if (!Access::isSkipped(path, root_)) {
        tops.push_back({path, st});
      }
    }
  }

  void readTop(const std::string& top, const struct stat& topStatus) {
    std::int64_t sum = platform::allocatedBytes(topStatus);
    struct stat st;
    for (const std::string& name : platform::listNames(top)) {
      const std::string path = platform::joined(top, name);
      if (!platform::linkStatus(path, st)) continue;
      if (isCycle(st, &topStatus)) continue;
      if (!S_ISDIR(st.st_mode)) {
        addFile(path, name, st, sum, true);
      } else if (skipSet_.count(path) == 0) {
        // A split folder gets no unit of its own: its direct files are summed at once and its
        // subfolders become the units, so its contents are not measured twice.
        if (shouldSplit(path)) {
          readSplit(path, top, st, topStatus);
        } else {
          units_.push_back({path, 2, st.st_dev});
        }
      }
    }
    levels_.tops.push_back({top, sum});
  }

  TopLevels& levels() { return levels_; }
  std::vector<Unit>& units() { return units_; }

 private:
  bool shouldSplit(const std::string& folder) const {
    return cache_ && isSplitFolder(*cache_, folder);
  }

  // A folder that is the root or one of `above` again (a bind mount back up): like a cycle in
  // one walk, it counts nowhere.
  bool isCycle(const struct stat& st, const struct stat* above = nullptr,
               const struct stat* further = nullptr) const {
    if (!S_ISDIR(st.st_mode)) return false;
    // Device and inode are compared together, as inode numbers repeat across devices; `further` is
    // given only for entries of a split folder, which have one more folder above them.
    for (const struct stat* folder : {&rootStatus_, above, further})
      if (folder && folder->st_dev == st.st_dev && folder->st_ino == st.st_ino) return true;
    return false;
  }

  void readSplit(const std::string& folder, const std::string& top, const struct stat& status,
                 const struct stat& topStatus) {
    std::int64_t sum = platform::allocatedBytes(status);
    struct stat st;
    for (const std::string& name : platform::listNames(folder)) {
      const std::string path = platform::joined(folder, name);
      if (!platform::linkStatus(path, st)) continue;
      if (isCycle(st, &topStatus, &status)) continue;
      if (!S_ISDIR(st.st_mode)) {
        addFile(path, name, st, sum, true);
      } else if (skipSet_.count(path) == 0) {
        units_.push_back({path, 3, st.st_dev});
      }
    }
    levels_.splits.push_back({folder, sum, top});
  }

  const std::string& root_;
  const Options& options_;
  const std::optional<Cache>& cache_;
  const std::unordered_set<std::string>& skipSet_;
  TopLevels levels_;
  std::vector<Unit> units_;
  struct stat rootStatus_ {};
};

void writeDebugLines(std::vector<UnitResult> walked) {
  // Sorts its own copy, since the caller still moves the records out in their first order; the
  // stable sort keeps units with equal counts in that order.
  std::stable_sort(walked.begin(), walked.end(), [](const UnitResult& a, const UnitResult& b) {
    return a.record.files > b.record.files;
  });
  std::string text;
  for (std::size_t i = 0; i < walked.size() && i < kDebugUnits; ++i)
    text += "walked " + std::to_string(walked[i].record.files) + " files  " + walked[i].unit.path +
            "\n";
  std::fputs(text.c_str(), stderr);
}

}  // namespace

bool isSplitFolder(const Cache& cache, const std::string& folder) {
  const auto own = cache.units.find(folder);
  if (own != cache.units.end() && own->second.files >= kSplitFiles) return true;
  // Once split, a folder has no record of its own, so a record of a direct subfolder keeps it
  // split. The slash keeps /r/a/b2/c out when the folder is /r/a/b.
  const std::string prefix = folder + "/";
  // The map is sorted, so keys with the prefix lie together from lower_bound on. For /r/a/b, the
  // key /r/a/b/c has no further slash and gives true; /r/a/b/c/d alone does not.
  for (auto it = cache.units.lower_bound(prefix);
       it != cache.units.end() && it->first.starts_with(prefix); ++it)
    if (it->first.find('/', prefix.size()) == std::string::npos) return true;
  return false;
}

bool isCacheable(const std::string& unitPath, const Partial& record) {
  if (!platform::isValidUtf8(unitPath)) return false;
  for (const auto& [path, bytes] : record.flat)
    if (!platform::isValidUtf8(path)) return false;
  for (const LargeFile& file : record.large)
    if (!platform::isValidUtf8(file.path)) return false;
  return true;
}

int lastReusedUnits() {
  return reusedUnits.load();
}

DeepScanResult scan(const std::string& rootPath, const Options& options,
                    const std::optional<VolumeStatus>& volume, bool reuseCache,
                    const DeepProgress& progress, const IsCancelled& isCancelled) {
  // Taken before any folder is read, so a change made during the scan has a later id and the next
  // scan can walk that unit again. An id taken at the end would hide such a change.
  const std::uint64_t eventID = FSHistory::currentEventID();
  const Date start = std::chrono::system_clock::now();
  const std::string root = absoluteRoot(rootPath);
  const std::vector<std::string> names = platform::listNames(root);

  FileCounter counter;
  const std::vector<std::string> skipped = Access::skippedFolders(root);
  const std::unordered_set<std::string> skipSet(skipped.begin(), skipped.end());
  const std::optional<Cache> cache = reuseCache ? readCache(root) : std::nullopt;

  TopLevelReader reader(root, options, cache, skipSet);
  std::vector<std::pair<std::string, struct stat>> tops;
  reader.readRoot(names, tops);
  for (const auto& [top, status] : tops) reader.readTop(top, status);
  std::vector<Unit>& units = reader.units();

  // Reused records come back with only a path; this map finds their unit again for its device,
  // which hard links are keyed by.
  std::unordered_map<std::string, Unit> unitByPath;
  for (const Unit& unit : units) unitByPath.emplace(unit.path, unit);
  ReuseChoice choice = cache ? chooseReusedUnits(*cache, root, units) : ReuseChoice{{}, units};
  reusedUnits.store(static_cast<int>(choice.reused.size()));

  std::vector<UnitResult> results;
  results.reserve(units.size());
  if (!choice.reused.empty()) {
    std::int64_t files = 0, bytes = 0;
    for (auto& [path, record] : choice.reused) {
      files += record.files;
      bytes += record.total;
      const auto unit = unitByPath.find(path);
      results.push_back(
          {unit != unitByPath.end() ? unit->second : Unit{path, 2, 0}, std::move(record)});
    }
    // Reused totals enter the counter before any walk starts, so the figures the walks report
    // include them.
    const auto [n, b] = counter.add(files, bytes);
    if (progress) progress(n, b, "unchanged folders");
  }

  // Sized in full beforehand, so each task writes to its own slot without a lock and the vector
  // does not reallocate under them.
  std::vector<UnitResult> walked(choice.walk.size());
  tbb::task_group group;
  for (std::size_t i = 0; i < choice.walk.size(); ++i) {
    // The index is copied because the loop changes it; the rest is captured by reference and must
    // last until wait() returns.
    group.run([&, i] {
      const Unit& unit = choice.walk[i];
      walked[i] = {unit, walkInPieces(unit.path, root, options.treeDepth, options.minSnapshotBytes,
                                      options.largeFileThreshold, counter, skipSet, unit.level,
                                      progress, isCancelled)};
    });
  }
  group.wait();
  if (std::getenv("QUILLBAY_DEBUG_UNITS")) writeDebugLines(walked);
  for (UnitResult& result : walked) results.push_back(std::move(result));

  // Records of a cancelled scan may be incomplete, and once saved the next scan would reuse them
  // as finished ones.
  if (!(isCancelled && isCancelled())) {
    // The records are lent to the cache and taken back, not copied: they can be large.
    std::vector<UnitRecord> records;
    // Leads each lent record back to its result: when results 0 and 2 can be stored and 1 cannot,
    // `lent` is {0, 2} and records[1] returns to results[2].
    std::vector<std::size_t> lent;
    for (std::size_t i = 0; i < results.size(); ++i) {
      if (!isCacheable(results[i].unit.path, results[i].record)) continue;
      records.emplace_back(results[i].unit.path, std::move(results[i].record));
      lent.push_back(i);
    }
    saveCache(root, eventID, records);
    // A lent result has had its contents moved out, so this must run before assemble reads the
    // records.
    for (std::size_t k = 0; k < lent.size(); ++k)
      results[lent[k]].record = std::move(records[k].second);
  }

  return assemble(root, options, volume, start, std::chrono::system_clock::now(), reader.levels(),
                  std::move(results));
}

}  // namespace quillbay::DeepScanner
