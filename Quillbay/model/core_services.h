// The core's slow or system-bound reads and every removal that the model calls, as one seam:
// the volume reading of the home folder, the stored reports and free-space history, the
// ledger, its volume-group reading and folder measurements, the clock, the scan parts, the AI
// workspace's and the apps page's reads, the login item and Claude Code's session hooks, and
// the moves to the Trash, put-backs, quits and snapshot removals. The real one calls the core;
// the demo's answers from the demo data and acts the removals out (Quillbay/demo/); tests
// script a fake (tests/app/support/fake_core_services.h).
// readVolume and now run on the main thread; readVolumeUsage and the measurements run off it and
// must be thread-safe.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Quillbay/desktop/login_item.h"
#include "core/clean/clean_report.h"
#include "core/clean/clean_selection.h"
#include "core/clean/trash_log.h"
#include "core/disk/deep_scan_types.h"
#include "core/disk/duplicate_finder.h"
#include "core/disk/duplicate_removal.h"
#include "core/disk/disk_insights.h"
#include "core/disk/disk_ledger.h"
#include "core/disk/free_point.h"
#include "core/disk/snapshot_remover.h"
#include "core/disk/growth.h"
#include "core/disk/space_forecast.h"
#include "core/platform/dates.h"
#include "core/platform/volume_status.h"
#include "core/protection/health_report.h"
#include "core/protection/protection_types.h"
#include "core/protection/startup_impact.h"
#include "core/scan/installed_apps.h"
#include "core/scan/stray_processes.h"
#include "core/vocabulary/cancellation.h"
#include "core/vocabulary/recipe.h"
#include "core/sessions/artifact_kinds.h"
#include "core/sessions/live_agents.h"
#include "core/sessions/project_attribution.h"
#include "core/sessions/project_groups.h"
#include "core/sessions/session_record.h"

namespace quillbay {

class HistoryStore;

// What to say of a removal that changed nothing on disk (services that only act their
// removals out): the activity log's line, and the pill's alert when `title` is not empty.
struct NothingChanged {
  std::string line;
  std::string title{};
  std::string detail{};
};

// What a removal did: the core's outcome, or that nothing on disk changed, with what to say;
// then the refreshes and records that follow a change are skipped.
template <class Outcome>
struct RemovalResult {
  Outcome outcome;
  std::optional<NothingChanged> nothingChanged;
};

class CoreServices {
 public:
  virtual ~CoreServices() = default;

  // A fresh reading of the volume that holds the home folder; nothing when it fails.
  virtual std::optional<VolumeStatus> readVolume() = 0;
  // The volume-group reading for that volume; blocks for folder walks, never fails.
  virtual DiskLedger::APFSReading readVolumeUsage(const VolumeStatus& volume) = 0;
  // Allocated bytes of the applications folder and of the shared folders outside the home
  // folder; each stops early when `isCancelled` says so.
  virtual std::int64_t measureApps(const IsCancelled& isCancelled) = 0;
  virtual std::int64_t measureShared(const IsCancelled& isCancelled) = 0;
  // The current time for dates the model stores and compares.
  virtual Date now() = 0;

  // The home folder the texts name when the services read another than the user's (the
  // demo's); nothing for the user's own.
  virtual std::optional<std::string> shownHome() { return std::nullopt; }
  // The clean reports stored in `store`, oldest first, and the last clean made on this disk
  // (the newest of them; none when the reports are only shown). Main thread.
  struct StoredReports {
    std::vector<CleanReport> reports;
    std::optional<CleanReport> last;
  };
  virtual StoredReports storedReports(HistoryStore& store);
  // The free space of `reading` added to the history in `store` (a point every `interval`
  // seconds at most), and what the history then holds: its points and the forecast toward
  // `threshold` from the last `windowDays` before `now`. Main thread.
  struct FreeSpaceRecord {
    std::vector<FreePoint> history;
    std::optional<SpaceForecast> forecast;
  };
  virtual FreeSpaceRecord recordFreeSpace(HistoryStore& store, const VolumeStatus& reading,
                                          double interval, std::int64_t threshold, Date now,
                                          double windowDays);
  // The whole disk's ledger of `volume` from its volume-group reading and the measured
  // folders (each unknown until measured). Main thread.
  virtual DiskLedger ledger(const VolumeStatus& volume, const DiskLedger::APFSReading& reading,
                            std::optional<std::int64_t> home, std::optional<std::int64_t> apps,
                            std::optional<std::int64_t> shared) {
    return DiskLedger(volume, reading, home, apps, shared);
  }

  // The four scan parts' core work; each runs off the main thread, reports progress from
  // worker threads and ends early when `isCancelled` says so.
  // All recipes of the catalogue over the home folder, now.
  virtual std::vector<Finding> scanRecipes(
      const std::function<void(const std::string& title, double fraction)>& progress,
      const IsCancelled& isCancelled) = 0;
  // Build output below `roots`, 9 folder levels deep.
  virtual std::vector<Artifact> scanArtifacts(
      const std::vector<std::string>& roots,
      const std::function<void(const std::string& folder)>& progress,
      const IsCancelled& isCancelled) = 0;
  // The home folder measured with the app's options, the per-folder cache reused and the
  // home volume's reading of this moment recorded in the snapshot.
  virtual DeepScanResult scanDeep(const DeepProgress& progress, const IsCancelled& isCancelled) = 0;
  // The installed applications with their sizes.
  virtual std::vector<InstalledApp> installedApps() = 0;
  // An application's leftovers in the user's folders, largest first.
  virtual std::vector<FindingItem> appLeftovers(const InstalledApp& app) = 0;
  // Whether one of the user's running applications is this one.
  virtual bool isAppRunning(const InstalledApp& app) = 0;
  // The security findings over those applications, and the posture checks.
  virtual std::pair<std::vector<SecurityFinding>, std::vector<ProtectionScanner::PostureCheck>>
  scanSecurity(const std::vector<InstalledApp>& apps) = 0;
  virtual HealthReport health() = 0;
  virtual std::vector<StartupImpact::Row> startupRows() = 0;
  // The whole disk's hidden space: local snapshots, virtual machine disks, backups.
  virtual DiskInsights diskInsights() = 0;

  // The AI workspace's reads, off the main thread.
  // The user's stray agent processes at `now`.
  virtual std::vector<StrayProcess> strayProcesses(Date now) = 0;
  // The recorded and inferred sessions at `now`, the project index (from `findings` where
  // there is no home folder to read) and the live processes of the running recorded ones.
  struct SessionsReading {
    std::vector<SessionRecord> sessions;
    ProjectAttribution::Index index;
    std::vector<SessionRecord::Proc> live;
  };
  virtual SessionsReading readSessions(const std::vector<Finding>& findings, Date now) = 0;
  // The findings grouped by the project they belong to.
  virtual std::vector<ProjectGroup> projectGroups(const std::vector<Finding>& findings) = 0;
  // The processes that hold `path` right now; `strays` are the ones the model lists.
  virtual std::vector<Attributor::Holder> holders(const std::string& path,
                                                  const std::vector<StrayProcess>& strays) = 0;

  // The given recipes scanned afresh, without progress and never stopped (a plan's rescan).
  virtual std::vector<Finding> rescanRecipes(const std::vector<Recipe>& recipes) = 0;

  // The duplicate copies of 1 MB and more in the home folder's usual places, compared byte by
  // byte; progress names the folder being read. Off the main thread, ends early when
  // `isCancelled` says so.
  virtual std::vector<DuplicateGroup> findDuplicates(
      const std::function<void(const std::string& folder)>& progress,
      const IsCancelled& isCancelled) = 0;

  // What a home measurement adds to the history in `store` (if any): the latest snapshot
  // before it (the baseline), what grew and shrank since, and the snapshot saved. Nothing
  // without a baseline. Main thread.
  struct HomeHistory {
    std::optional<SizeSnapshot> baseline;
    std::vector<GrowthEntry> grew;
    std::vector<GrowthEntry> shrank;
  };
  virtual HomeHistory recordHome(HistoryStore* store, const SizeSnapshot& snapshot);

  // The clean's core work, off the main thread; progress from that thread. When nothing on
  // disk changed, the report says what would have been cleaned and `nothingChanged.line` is
  // the clean's log line.
  using CleanProgress = std::function<void(const std::string& label, double fraction)>;
  using CleanRemoval = RemovalResult<CleanReport>;
  // The selections through the cleaner (safety guard and context for the home folder,
  // now), leaving the `keep` paths in place.
  virtual CleanRemoval cleanSelections(const std::vector<CleanSelection>& selections,
                                       const std::set<std::string>& keep,
                                       const CleanProgress& progress) = 0;
  // Build-output folders re-checked and deleted one by one, then the settled free space.
  virtual CleanRemoval removeArtifacts(const std::vector<Artifact>& artifacts,
                                       const CleanProgress& progress) = 0;

  // Removals, off the main thread.
  using DuplicatesRemoval = RemovalResult<DuplicateRemoval::Outcome>;
  // The ticked copies (`selection`) of `duplicates` moved to the Trash through the safety
  // guard of the home folder.
  virtual DuplicatesRemoval trashDuplicates(const std::vector<DuplicateGroup>& duplicates,
                                            const std::set<std::string>& selection) = 0;

  // One file moved to the Trash through the trash log: refused when the safety guard of the
  // home folder says no (nothing is done), else the reason the move failed, if it did.
  struct FileMove {
    bool refused = false;
    std::optional<std::string> failure;
    // Said after the move's log line: what became of the service behind the file
    // (UserUnits::stopBeforeMove); empty when there is nothing to say.
    std::string note{};
  };
  using FileRemoval = RemovalResult<FileMove>;
  // A large file of the home measurement.
  virtual FileRemoval trashLargeFile(const LargeFile& file) = 0;
  // A protection finding's file; a user service unit (or a template's instances) is stopped
  // first (whatever the stop does, the move follows, and the note says it), an autostart
  // entry is just moved. Refused without a path.
  virtual FileRemoval trashSecurityItem(const SecurityFinding& finding) = 0;

  // Asks a stray process to quit (SIGTERM, only to the user's own process whose start still
  // matches).
  using StrayQuit = RemovalResult<StrayProcesses::QuitResult>;
  virtual StrayQuit quitStray(const StrayProcess& stray) = 0;
  // Asks an application's processes to quit; returns at once.
  virtual void askAppToQuit(const InstalledApp& app) = 0;
  // Asks the running application with this id to quit: how many processes were asked. Main
  // thread.
  using AppQuit = RemovalResult<int>;
  virtual AppQuit quitApplication(const std::string& id) = 0;
  // The application and the picked leftovers moved to the Trash through the safety guard of
  // the home folder: the paths that stayed, with the reason.
  using AppRemoval = RemovalResult<std::map<std::string, std::string>>;
  virtual AppRemoval uninstallApp(const InstalledApp& app,
                                  const std::vector<FindingItem>& picked) = 0;
  // The local snapshots deleted through `run`, the permission failures retried once through
  // `escalate`.
  using SnapshotsRemoval = RemovalResult<SnapshotRemover::Outcome>;
  virtual SnapshotsRemoval removeSnapshots(
      const std::vector<DiskInsights::LocalSnapshot>& snapshots, const SnapshotRemover::Runner& run,
      const SnapshotRemover::Escalate& escalate) = 0;
  // The trash log's records whose items can still be put back, and putting one back (the
  // log's checks and one move, on the calling thread; throws what TrashLog::putBack throws).
  virtual std::vector<TrashLog::Record> restorable() = 0;
  using PutBackResult = RemovalResult<bool>;
  virtual PutBackResult putBack(const TrashLog::Record& record) = 0;

  // This user's login item starting `program` (the autostart entry), and the line to show
  // after switching it when the switch starts nothing at login (a login item that stands in
  // for the user's); main thread.
  virtual LoginItem loginItem(const std::string& program) { return LoginItem::forUser(program); }
  virtual std::optional<std::string> loginItemNote() { return std::nullopt; }

  // Claude Code's two session hooks in `home`'s settings file, main thread: whether both are
  // installed, and installing them (pointed at the tool `cliPath`) or removing them, each
  // throwing what ClaudeHooks throws. Services that keep the user's hooks as they are say so
  // in `sessionHooksChangeable`; connecting and disconnecting then change nothing.
  virtual bool sessionHooksChangeable() { return true; }
  virtual bool sessionHooksInstalled(const std::filesystem::path& home);
  virtual void connectSessionHooks(const std::filesystem::path& home, const std::string& cliPath);
  virtual void disconnectSessionHooks(const std::filesystem::path& home);
  // How many sessions the hooks have recorded.
  virtual int recordedSessionCount();

  // Whether moving `path` to the Trash through the shared trash log worked; the reason
  // when it did not. No guard: callers judge the path first.
  static std::optional<std::string> moveToTrash(const std::string& path);

  // The process's real services.
  static CoreServices& real();
};

// The services' clock, or the system clock while there are none yet (before the model starts).
Date clockNow(CoreServices* services);

// Services that hand every call to other services: the base of the wrappers that change only
// a few calls (the demo's, the harness's slowed scans). Thread-safe as far
// as the wrapped services are.
class ForwardingCoreServices : public CoreServices {
 public:
  explicit ForwardingCoreServices(CoreServices& inner) : inner_(inner) {}

  std::optional<VolumeStatus> readVolume() override { return inner_.readVolume(); }
  DiskLedger::APFSReading readVolumeUsage(const VolumeStatus& volume) override {
    return inner_.readVolumeUsage(volume);
  }
  std::int64_t measureApps(const IsCancelled& isCancelled) override {
    return inner_.measureApps(isCancelled);
  }
  std::int64_t measureShared(const IsCancelled& isCancelled) override {
    return inner_.measureShared(isCancelled);
  }
  Date now() override { return inner_.now(); }
  std::optional<std::string> shownHome() override { return inner_.shownHome(); }
  StoredReports storedReports(HistoryStore& store) override { return inner_.storedReports(store); }
  FreeSpaceRecord recordFreeSpace(HistoryStore& store, const VolumeStatus& reading, double interval,
                                  std::int64_t threshold, Date now, double windowDays) override {
    return inner_.recordFreeSpace(store, reading, interval, threshold, now, windowDays);
  }
  DiskLedger ledger(const VolumeStatus& volume, const DiskLedger::APFSReading& reading,
                    std::optional<std::int64_t> home, std::optional<std::int64_t> apps,
                    std::optional<std::int64_t> shared) override {
    return inner_.ledger(volume, reading, home, apps, shared);
  }
  std::vector<Finding> scanRecipes(const std::function<void(const std::string&, double)>& progress,
                                   const IsCancelled& isCancelled) override {
    return inner_.scanRecipes(progress, isCancelled);
  }
  std::vector<Artifact> scanArtifacts(const std::vector<std::string>& roots,
                                      const std::function<void(const std::string&)>& progress,
                                      const IsCancelled& isCancelled) override {
    return inner_.scanArtifacts(roots, progress, isCancelled);
  }
  DeepScanResult scanDeep(const DeepProgress& progress, const IsCancelled& isCancelled) override {
    return inner_.scanDeep(progress, isCancelled);
  }
  std::vector<InstalledApp> installedApps() override { return inner_.installedApps(); }
  std::vector<FindingItem> appLeftovers(const InstalledApp& app) override {
    return inner_.appLeftovers(app);
  }
  bool isAppRunning(const InstalledApp& app) override { return inner_.isAppRunning(app); }
  std::pair<std::vector<SecurityFinding>, std::vector<ProtectionScanner::PostureCheck>>
  scanSecurity(const std::vector<InstalledApp>& apps) override {
    return inner_.scanSecurity(apps);
  }
  HealthReport health() override { return inner_.health(); }
  std::vector<StartupImpact::Row> startupRows() override { return inner_.startupRows(); }
  DiskInsights diskInsights() override { return inner_.diskInsights(); }
  std::vector<StrayProcess> strayProcesses(Date now) override { return inner_.strayProcesses(now); }
  SessionsReading readSessions(const std::vector<Finding>& findings, Date now) override {
    return inner_.readSessions(findings, now);
  }
  std::vector<ProjectGroup> projectGroups(const std::vector<Finding>& findings) override {
    return inner_.projectGroups(findings);
  }
  std::vector<Attributor::Holder> holders(const std::string& path,
                                          const std::vector<StrayProcess>& strays) override {
    return inner_.holders(path, strays);
  }
  std::vector<Finding> rescanRecipes(const std::vector<Recipe>& recipes) override {
    return inner_.rescanRecipes(recipes);
  }
  std::vector<DuplicateGroup> findDuplicates(
      const std::function<void(const std::string&)>& progress,
      const IsCancelled& isCancelled) override {
    return inner_.findDuplicates(progress, isCancelled);
  }
  HomeHistory recordHome(HistoryStore* store, const SizeSnapshot& snapshot) override {
    return inner_.recordHome(store, snapshot);
  }
  CleanRemoval cleanSelections(const std::vector<CleanSelection>& selections,
                               const std::set<std::string>& keep,
                               const CleanProgress& progress) override {
    return inner_.cleanSelections(selections, keep, progress);
  }
  CleanRemoval removeArtifacts(const std::vector<Artifact>& artifacts,
                               const CleanProgress& progress) override {
    return inner_.removeArtifacts(artifacts, progress);
  }
  DuplicatesRemoval trashDuplicates(const std::vector<DuplicateGroup>& duplicates,
                                    const std::set<std::string>& selection) override {
    return inner_.trashDuplicates(duplicates, selection);
  }
  FileRemoval trashLargeFile(const LargeFile& file) override {
    return inner_.trashLargeFile(file);
  }
  FileRemoval trashSecurityItem(const SecurityFinding& finding) override {
    return inner_.trashSecurityItem(finding);
  }
  StrayQuit quitStray(const StrayProcess& stray) override { return inner_.quitStray(stray); }
  void askAppToQuit(const InstalledApp& app) override { inner_.askAppToQuit(app); }
  AppQuit quitApplication(const std::string& id) override { return inner_.quitApplication(id); }
  AppRemoval uninstallApp(const InstalledApp& app,
                          const std::vector<FindingItem>& picked) override {
    return inner_.uninstallApp(app, picked);
  }
  SnapshotsRemoval removeSnapshots(const std::vector<DiskInsights::LocalSnapshot>& snapshots,
                                   const SnapshotRemover::Runner& run,
                                   const SnapshotRemover::Escalate& escalate) override {
    return inner_.removeSnapshots(snapshots, run, escalate);
  }
  LoginItem loginItem(const std::string& program) override { return inner_.loginItem(program); }
  std::optional<std::string> loginItemNote() override { return inner_.loginItemNote(); }
  bool sessionHooksChangeable() override { return inner_.sessionHooksChangeable(); }
  bool sessionHooksInstalled(const std::filesystem::path& home) override {
    return inner_.sessionHooksInstalled(home);
  }
  void connectSessionHooks(const std::filesystem::path& home, const std::string& cliPath) override {
    inner_.connectSessionHooks(home, cliPath);
  }
  void disconnectSessionHooks(const std::filesystem::path& home) override {
    inner_.disconnectSessionHooks(home);
  }
  int recordedSessionCount() override { return inner_.recordedSessionCount(); }
  std::vector<TrashLog::Record> restorable() override { return inner_.restorable(); }
  PutBackResult putBack(const TrashLog::Record& record) override { return inner_.putBack(record); }

 protected:
  CoreServices& inner_;
};

}  // namespace quillbay
