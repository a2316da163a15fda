// The clean of the reviewed lists: the cleaner or the build-folder removal on the pool,
// progress into the clean phase and the pill, and the finish that stores the report,
// takes what was cleaned out of the findings and ticks, plays a sound, writes the log and
// shows "Cleared". A clean that changed nothing on disk (services that only act it out)
// logs the services' line and stores no report. Main thread, except the core work.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "Quillbay/model/core_services.h"
#include "Quillbay/model/pending_selection.h"
#include "Quillbay/base/scheduler.h"
#include "core/clean/clean_report.h"
#include "core/clean/clean_selection.h"
#include "core/sessions/artifact_kinds.h"

namespace quillbay {

class CleanState;
class DiskMonitor;
class Pill;
class PlanHandoff;
class ScanState;
struct ModelServices;

class CleanRun {
 public:
  // The groups and operations must outlive the run.
  CleanRun(CleanState& clean, ScanState& scan, PlanHandoff& plan, Pill& pill, DiskMonitor& monitor,
           const ModelServices& services)
      : clean_(clean),
        scan_(scan),
        plan_(plan),
        pill_(pill),
        monitor_(monitor),
        services_(services) {}
  CleanRun(const CleanRun&) = delete;
  CleanRun& operator=(const CleanRun&) = delete;

  // Cleans the pending lists; nothing while a clean runs.
  void clean();
  // The paths of every item of every finding whose id is not ticked.
  std::set<std::string> untickedPaths() const;
  // The same items, finding by finding, sharing the findings (nothing copied).
  std::vector<PendingItems> untickedItems() const;
  // The findings without the items of these ids, emptied findings dropped unless they
  // carry an unavailable reason or kept items.
  void dropCleanedItems(const std::set<std::string>& ids);
  // The same over any findings, as a new list (any thread).
  static std::vector<Finding> withoutItems(const std::vector<Finding>& findings,
                                           const std::set<std::string>& ids);
  // The measured tree without what the clean removed (the items of `cleaned`, the folders of
  // `cleanedFolders`), so the space map and the ledger follow the disk.
  void dropFromTree(const std::vector<CleanSelection>& selections,
                    const std::set<std::string>& cleaned, const std::vector<Artifact>& artifacts,
                    const std::set<std::string>& cleanedFolders);
  // All cleaned bytes so far against 200 GB, at most 1.
  double clearedProgress() const;

  // Above this many estimated bytes a clean ends with the big sound.
  static constexpr std::int64_t kBigClean = 5'000'000'000;

 private:
  // `cleaned` holds the ids the clean took away, `findingsLeft` the findings without them.
  void finishClean(const CoreServices::CleanRemoval& removal,
                   const std::vector<CleanSelection>& selections,
                   const std::set<std::string>& cleaned, std::vector<Finding> findingsLeft,
                   const std::vector<Artifact>& artifacts);

  CleanState& clean_;
  ScanState& scan_;
  PlanHandoff& plan_;
  Pill& pill_;
  DiskMonitor& monitor_;
  const ModelServices& services_;
};

}  // namespace quillbay
