// Scripted core services for model tests: the volume reading is whatever the test set last
// (or a failure), dated by a clock that follows the manual scheduler; the volume-group
// reading is fixed and counted; the folder measurements give fixed sizes. The scan parts
// return scripted results, the n-th call of a part the n-th result (the last one again
// when the script is shorter); while a part is held, each call waits for its own release,
// in the order the calls came.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "Quillbay/model/core_services.h"
#include "tests/app/support/manual_scheduler.h"

namespace quillbay::testing {

// Stands in for CoreServices so that a test decides what each call returns and when. A scan call
// usually reports progress first and then takes its result from a Script, which may keep the
// calling thread waiting until the test releases it. Other calls return plain fields, run a hook
// the test has set, or go through to CoreServices::real(). Arguments worth checking are copied
// under one mutex, and counters record how often some calls came. The scheduler is held by
// reference and must outlive this object.
class FakeCoreServices final : public CoreServices {
 public:
  static constexpr std::int64_t kTotal = 1'000'000'000'000;

  // The default start is 24 * 365 * 56 = 490,560 hours, or 20,440 days, after Date's zero point,
  // so dates don't depend on the machine's clock.
  explicit FakeCoreServices(const ManualScheduler& scheduler,
                            Date start = Date{} + std::chrono::hours(24 * 365 * 56))
      : scheduler_(scheduler), start_(start), origin_(scheduler.now()) {}

  // The free bytes of later readings; nothing makes readings fail.
  void setFree(std::optional<std::int64_t> free) { free_ = free; }

  std::optional<VolumeStatus> readVolume() override {
    // Counted before the check, so a failed reading counts too. The counter is a plain int, unlike
    // the atomic ones, so calls and checks of it must not overlap on different threads.
    ++volumeReads;
    if (!free_) return std::nullopt;
    return VolumeStatus{kTotal, *free_, *free_, now()};
  }
  DiskLedger::APFSReading readVolumeUsage(const VolumeStatus&) override {
    ++volumeUsageReads;
    return {kTotal / 2, 0, 0};
  }
  std::int64_t measureApps(const IsCancelled&) override { return appsBytes; }
  std::int64_t measureShared(const IsCancelled&) override { return sharedBytes; }
  Date now() override {
    // Only the time passed since construction counts: the scheduler's own starting point is
    // subtracted through origin_. Before the clock moves this gives start_, and after advance(90)
    // it gives start_ plus 90 seconds.
    return start_ + std::chrono::duration_cast<Date::duration>(scheduler_.now() - origin_);
  }

  enum class Part { recipes, artifacts, deep, security };

  // One part's script and gate; thread-safe.
  template <class Result>
  class Script {
   public:
    // Each later call waits for its release.
    void hold() {
      // Nothing clears the flag again, so a held script stays held. Calls that took their ticket
      // before this are not stopped.
      std::lock_guard guard(lock_);
      held_ = true;
    }
    // Lets the next waiting (or next coming) call through.
    void release() {
      {
        std::lock_guard guard(lock_);
        ++allowed_;
      }
      // Each waiter looks for its own ticket, so all must wake. With notify_one the wrong thread
      // could wake, find its ticket not yet allowed and sleep again, while the right one is never
      // told.
      wake_.notify_all();
    }
    void set(std::vector<Result> results) {
      std::lock_guard guard(lock_);
      // Replaces the whole list but leaves issued_ alone, so the new list is entered at the
      // current ticket. After one call, set({A, B}) makes the next call return B, not A.
      results_ = std::move(results);
    }
    int calls() const {
      std::lock_guard guard(lock_);
      // Includes calls still waiting at the gate, so a test can see that a call has arrived before
      // it releases it.
      return issued_;
    }
    Result take() {
      std::unique_lock guard(lock_);
      // The ticket is drawn under the lock and before any wait, which ties each call to its place
      // in the script even when several threads call at once.
      int ticket = issued_++;
      // With the script held from the start, the first release makes allowed_ 1 and passes ticket
      // 0, while ticket 1 waits until allowed_ is 2. A release made early is kept, because the
      // condition is checked before sleeping. The wait has no timeout, so a call that is never
      // released blocks its thread for good.
      if (held_) wake_.wait(guard, [&] { return allowed_ > ticket; });
      // Must come before the index below, where size() - 1 would wrap around on an empty list. The
      // results are read after the wait, so set() can still change what a held call returns.
      if (results_.empty()) return Result{};
      // With two results, ticket 0 gives index 0, ticket 1 gives index 1, and ticket 5 is capped
      // at index 1.
      return results_[std::min<std::size_t>(ticket, results_.size() - 1)];
    }

   private:
    // Mutable so that the const calls() can lock it.
    mutable std::mutex lock_;
    std::condition_variable wake_;
    bool held_ = false;
    int issued_ = 0;
    int allowed_ = 0;
    std::vector<Result> results_;
  };

  std::vector<Finding> scanRecipes(const std::function<void(const std::string&, double)>& progress,
                                   const IsCancelled&) override {
    // Reported before take(), so a test that holds the script can see the progress while the scan
    // is still running. The cancel check is ignored: a held call returns only on its release.
    progress("Recipe one", 0.5);
    return recipes.take();
  }
  std::vector<Artifact> scanArtifacts(const std::vector<std::string>& roots,
                                      const std::function<void(const std::string&)>& progress,
                                      const IsCancelled&) override {
    {
      // The lock is dropped before take(), which may wait. Kept any longer, it would block
      // lastRoots() in the very test that has to call release().
      std::lock_guard guard(rootsLock_);
      lastRoots_ = roots;
    }
    if (!roots.empty()) progress(roots.front());
    return artifacts.take();
  }
  DeepScanResult scanDeep(const DeepProgress& progress, const IsCancelled&) override {
    progress(8192, 1'000'000, "Library");
    return deep.take();
  }
  std::vector<InstalledApp> installedApps() override { return installed.take(); }
  std::pair<std::vector<SecurityFinding>, std::vector<ProtectionScanner::PostureCheck>>
  scanSecurity(const std::vector<InstalledApp>&) override {
    return {security.take(), {}};
  }
  HealthReport health() override { return healthReports.take(); }
  std::vector<StartupImpact::Row> startupRows() override { return {}; }

  std::vector<Finding> rescanRecipes(const std::vector<Recipe>&) override {
    // Has its own script, so rescans don't use up the results or the call numbers of
    // scanRecipes().
    return rescanned.take();
  }
  CleanRemoval cleanSelections(const std::vector<CleanSelection>& selections,
                               const std::set<std::string>& keep,
                               const CleanProgress& progress) override {
    {
      std::lock_guard guard(rootsLock_);
      lastKeep_ = keep;
      lastSelections_ = selections;
    }
    progress("Cleaning", 0.5);
    // Shares its script with removeArtifacts(), and calls of both are numbered together: if this
    // runs first and removeArtifacts() second, they take results 0 and 1. Nothing is deleted by
    // either.
    return {cleaned.take(), std::nullopt};
  }
  CleanRemoval removeArtifacts(const std::vector<Artifact>&,
                               const CleanProgress& progress) override {
    progress("Measuring what was freed", 1);
    return {cleaned.take(), std::nullopt};
  }
  // The removals move for real, through the real services on the test's home, and count
  // their calls.
  DuplicatesRemoval trashDuplicates(const std::vector<DuplicateGroup>& duplicates,
                                    const std::set<std::string>& selection) override {
    // Counted before the real removal runs, so the count shows attempts, whatever their outcome.
    ++duplicateRemovals;
    return CoreServices::real().trashDuplicates(duplicates, selection);
  }
  FileRemoval trashLargeFile(const LargeFile& file) override {
    ++fileRemovals;
    return CoreServices::real().trashLargeFile(file);
  }
  FileRemoval trashSecurityItem(const SecurityFinding& finding) override {
    // Shares the counter with trashLargeFile(), so one call of each gives 2.
    ++fileRemovals;
    return CoreServices::real().trashSecurityItem(finding);
  }
  // The other reads and removals are the real ones, on the test's home.
  std::vector<FindingItem> appLeftovers(const InstalledApp& app) override {
    // An empty std::function tests as false, which sends the call to the real service; calling it
    // empty would throw.
    return leftoverSearch ? leftoverSearch(app) : CoreServices::real().appLeftovers(app);
  }
  bool isAppRunning(const InstalledApp& app) override {
    return isRunning ? isRunning(app) : CoreServices::real().isAppRunning(app);
  }
  DiskInsights diskInsights() override { return CoreServices::real().diskInsights(); }
  std::vector<DuplicateGroup> findDuplicates(
      const std::function<void(const std::string&)>& progress,
      const IsCancelled& isCancelled) override {
    return CoreServices::real().findDuplicates(progress, isCancelled);
  }
  std::vector<StrayProcess> strayProcesses(Date now) override {
    return CoreServices::real().strayProcesses(now);
  }
  SessionsReading readSessions(const std::vector<Finding>& findings, Date now) override {
    return CoreServices::real().readSessions(findings, now);
  }
  std::vector<ProjectGroup> projectGroups(const std::vector<Finding>& findings) override {
    return CoreServices::real().projectGroups(findings);
  }
  std::vector<Attributor::Holder> holders(const std::string& path,
                                          const std::vector<StrayProcess>& strays) override {
    return CoreServices::real().holders(path, strays);
  }
  StrayQuit quitStray(const StrayProcess& stray) override {
    return CoreServices::real().quitStray(stray);
  }
  void askAppToQuit(const InstalledApp& app) override {
    quitter ? quitter(app) : CoreServices::real().askAppToQuit(app);
  }
  AppQuit quitApplication(const std::string& id) override {
    if (appQuitter) return {appQuitter(id), std::nullopt};
    return CoreServices::real().quitApplication(id);
  }
  AppRemoval uninstallApp(const InstalledApp& app,
                          const std::vector<FindingItem>& picked) override {
    if (uninstaller) return {uninstaller(app, picked), std::nullopt};
    return CoreServices::real().uninstallApp(app, picked);
  }
  SnapshotsRemoval removeSnapshots(const std::vector<DiskInsights::LocalSnapshot>& snapshots,
                                   const SnapshotRemover::Runner& run,
                                   const SnapshotRemover::Escalate& escalate) override {
    return CoreServices::real().removeSnapshots(snapshots, run, escalate);
  }
  std::vector<TrashLog::Record> restorable() override { return CoreServices::real().restorable(); }
  PutBackResult putBack(const TrashLog::Record& record) override {
    return CoreServices::real().putBack(record);
  }

  std::set<std::string> lastKeep() {
    // Returns a copy made under the lock, so the caller's set stays intact when a later clean
    // overwrites the member.
    std::lock_guard guard(rootsLock_);
    return lastKeep_;
  }
  std::vector<CleanSelection> lastSelections() {
    std::lock_guard guard(rootsLock_);
    return lastSelections_;
  }

  std::vector<std::string> lastRoots() {
    std::lock_guard guard(rootsLock_);
    return lastRoots_;
  }

  // The application calls a test scripts; the real ones while unset. Called off the main
  // thread: set them before the model works.
  std::function<std::map<std::string, std::string>(const InstalledApp&,
                                                   const std::vector<FindingItem>&)>
      uninstaller;
  std::function<std::vector<FindingItem>(const InstalledApp&)> leftoverSearch;
  std::function<bool(const InstalledApp&)> isRunning;
  std::function<void(const InstalledApp&)> quitter;
  std::function<int(const std::string& id)> appQuitter;

  // Each script has its own gate and call count, so holding one part leaves the others running.
  Script<std::vector<Finding>> recipes;
  Script<std::vector<Artifact>> artifacts;
  Script<DeepScanResult> deep;
  Script<std::vector<InstalledApp>> installed;
  Script<std::vector<SecurityFinding>> security;
  Script<CleanReport> cleaned;
  Script<std::vector<Finding>> rescanned;
  Script<HealthReport> healthReports;

  std::int64_t appsBytes = 3'000'000'000;
  std::int64_t sharedBytes = 2'000'000'000;
  int volumeReads = 0;
  std::atomic<int> duplicateRemovals = 0;
  std::atomic<int> fileRemovals = 0;
  std::atomic<int> volumeUsageReads = 0;

 private:
  const ManualScheduler& scheduler_;
  Date start_;
  Scheduler::Clock::time_point origin_;
  // A fifth of kTotal until a test calls setFree().
  std::optional<std::int64_t> free_ = 200'000'000'000;
  // Guards the kept selections and keep set as well as the roots.
  std::mutex rootsLock_;
  std::vector<std::string> lastRoots_;
  std::set<std::string> lastKeep_;
  std::vector<CleanSelection> lastSelections_;
};

}  // namespace quillbay::testing
