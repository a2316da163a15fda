// The deep-scan cache: one binary property list in the data folder holding the records of
// the units of the last finished scan of one root, so the next scan of that root can take
// unchanged units as they were and knows which level-2 folders to split. Reading and
// writing are safe from any thread; the location is one process-wide value.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/disk/deep_scan_types.h"
#include "core/platform/dates.h"

namespace quillbay::DeepScanner {

struct Cache {
  std::string root;                      // the standardized root of the scan that wrote it
  std::uint64_t eventID = 0;             // event id taken when that scan started
  std::optional<std::string> journal;    // event-journal id of the root's device, if known
  std::map<std::string, Partial> units;  // unit path -> record
  Date date{};                           // when the file was written
};

// The file's location: "deep-cache.plist" in the data folder unless set otherwise. Read at
// every load and save; setting an empty path restores the default.
std::filesystem::path cacheURL();
void setCacheURL(const std::filesystem::path& url);

// The cache for a scan of `root` (standardized): nothing when the file is missing, cannot
// be decoded, was written for another root or is 7 days old or older.
std::optional<Cache> readCache(const std::string& root);

// Which units are taken from the cache: `reused` holds the records taken unchanged (unit
// path, record), `walk` the units still to walk, both in the order of `units`. Without a
// trustworthy event journal every unit is walked.
struct ReuseChoice {
  std::vector<UnitRecord> reused;
  std::vector<Unit> walk;
};
ReuseChoice chooseReusedUnits(const Cache& cache, const std::string& root,
                              const std::vector<Unit>& units);

// Rewrites the cache whole for `root` with the start event id and the records of all
// units (a repeated path keeps its later record). A unit whose path, folder paths or file
// paths are not all valid UTF-8 is left out, so it is walked next time. Failures leave the
// old file in place and are not reported.
void saveCache(const std::string& root, std::uint64_t eventID,
               const std::vector<UnitRecord>& records);

}  // namespace quillbay::DeepScanner
