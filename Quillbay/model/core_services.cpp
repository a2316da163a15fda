/*
 * Connects the app model to the core library: RealCoreServices turns each call into scans,
 * removals and readings on the real machine. It holds no state of its own, so the home folder and
 * the clock are read again when a call needs them. Removals go through a SafetyGuard built for the
 * home folder or through the core's own removers, and leave the "nothing changed" part of their
 * result empty, which makes finishClean store the report. The CoreServices functions below it add
 * history, session hooks and the shared trash helper.
 */
#include "Quillbay/model/core_services.h"

#include <chrono>
#include <exception>
#include <filesystem>

#include "Quillbay/model/app_processes.h"
#include "core/clean/cleaner.h"
#include "core/clean/uninstaller.h"
#include "core/clean/trash_log.h"
#include "core/disk/deep_scanner.h"
#include "core/disk/duplicate_removal.h"
#include "core/disk/history_store.h"
#include "core/platform/clock.h"
#include "core/platform/paths.h"
#include "core/platform/proc.h"
#include "core/platform/running_apps.h"
#include "core/platform/system_error.h"
#include "core/protection/posture_checks.h"
#include "core/protection/protection_scanner.h"
#include "core/protection/user_units.h"
#include "core/providers/providers.h"
#include "core/scan/app_leftovers.h"
#include "core/scan/catalog.h"
#include "core/scan/open_apps.h"
#include "core/scan/safety_guard.h"
#include "core/scan/scanner.h"
#include "core/sessions/artifact_scanner.h"
#include "core/sessions/claude_hooks.h"
#include "core/sessions/session_inference.h"
#include "core/sessions/session_recorder.h"
#include "core/sessions/session_store.h"

namespace quillbay {

namespace {

// Given to the Claude and the Codex reading separately, so it is not a total for both.
constexpr std::size_t kTranscriptLimit = 60;
// In bytes, 1024 × 1024, or 1 MiB.
constexpr std::int64_t kMinDuplicateSize = 1'048'576;
// In bytes, 512 × 1,048,576, or 512 MiB: the smallest change handed to the growth comparison.
constexpr std::int64_t kGrowthMinDelta = 536'870'912;
constexpr std::size_t kGrowthLimit = 12;

// Has no data members, so one shared instance serves all callers.
class RealCoreServices final : public CoreServices {
 public:
  std::optional<VolumeStatus> readVolume() override {
    return VolumeStatus::read(platform::homeFolder());
  }
  DiskLedger::APFSReading readVolumeUsage(const VolumeStatus& volume) override {
    return DiskLedger::APFSReading::read(volume);
  }
  std::int64_t measureApps(const IsCancelled& isCancelled) override {
    return DiskLedger::measureApps(isCancelled);
  }
  std::int64_t measureShared(const IsCancelled& isCancelled) override {
    return DiskLedger::measureShared(isCancelled);
  }
  Date now() override { return platform::systemClock().now(); }

  // Goes over the whole catalog with a scan context made for the current time; rescanRecipes does
  // the same for a chosen few.
  std::vector<Finding> scanRecipes(const std::function<void(const std::string&, double)>& progress,
                                   const IsCancelled& isCancelled) override {
    Scanner scanner(Providers::scanContext(now()), Catalog::all());
    return scanner.scan(progress, isCancelled);
  }
  std::vector<Artifact> scanArtifacts(const std::vector<std::string>& roots,
                                      const std::function<void(const std::string&)>& progress,
                                      const IsCancelled& isCancelled) override {
    return ArtifactScanner::scan(roots, 9, progress, isCancelled);
  }
  DeepScanResult scanDeep(const DeepProgress& progress, const IsCancelled& isCancelled) override {
    auto home = platform::homeFolder().string();
    return DeepScanner::scan(home, DeepScanner::Options{}, VolumeStatus::read(home), true, progress,
                             isCancelled);
  }
  std::vector<InstalledApp> installedApps() override {
    return AppInventory::installedApps(platform::homeFolder(), true);
  }
  std::vector<FindingItem> appLeftovers(const InstalledApp& app) override {
    return AppInventory::leftovers(app, platform::homeFolder());
  }
  bool isAppRunning(const InstalledApp& app) override { return AppInventory::isRunning(app); }
  std::pair<std::vector<SecurityFinding>, std::vector<ProtectionScanner::PostureCheck>>
  scanSecurity(const std::vector<InstalledApp>& apps) override {
    auto findings = ProtectionScanner::scan(platform::homeFolder().string(), apps);
    return {std::move(findings), ProtectionScanner::posture()};
  }
  // Runs without progress and cannot be cancelled: the plan recheck compares its result with the
  // approved plan right before removing, and a scan cut short would look like items that are gone.
  std::vector<Finding> rescanRecipes(const std::vector<Recipe>& recipes) override {
    Scanner scanner(Providers::scanContext(now()), recipes);
    return scanner.scan({}, [] { return false; });
  }
  std::vector<DuplicateGroup> findDuplicates(
      const std::function<void(const std::string&)>& progress,
      const IsCancelled& isCancelled) override {
    return DuplicateFinder::find(DuplicateFinder::defaultRoots(platform::homeFolder().string()),
                                 kMinDuplicateSize, progress, isCancelled);
  }
  // The open apps are passed as a function, so they are read when the cleaner asks and not once up
  // front. `keep` holds paths, not item ids.
  CleanRemoval cleanSelections(const std::vector<CleanSelection>& selections,
                               const std::set<std::string>& keep,
                               const CleanProgress& progress) override {
    auto context = Providers::scanContext(now());
    Cleaner cleaner(SafetyGuard(context.home), std::move(context), keep,
                    [] { return OpenApps::now(); });
    return {cleaner.clean(selections, progress), std::nullopt};
  }
  // Removes the folders one by one and goes on after a failure, so one stuck folder does not stop
  // the rest. Each artifact gets a report line, failed or not.
  CleanRemoval removeArtifacts(const std::vector<Artifact>& artifacts,
                               const CleanProgress& progress) override {
    auto start = now();
    auto home = platform::homeFolder();
    auto volume = VolumeStatus::read(home);
    std::int64_t startFree = volume ? volume->free : 0;
    CleanReport report;
    report.date = start;
    for (std::size_t index = 0; index < artifacts.size(); ++index) {
      const auto& artifact = artifacts[index];
      // Reported before the folder is worked on, so with three folders the fractions are 0, 0.33
      // and 0.67, and 1 comes with the measuring step. The division is inside the loop, so an
      // empty list never divides by zero.
      progress(artifact.kind.title + " \u00b7 " + artifact.projectName(),
               static_cast<double>(index) / static_cast<double>(artifacts.size()));
      auto failed = ArtifactScanner::recheckAndDelete(artifact, SafetyGuard(home.string()));
      // A key that is already there keeps its first reason. finishClean looks for the artifact's
      // path among these keys to decide whether the folder stays listed.
      report.failures.insert(failed.begin(), failed.end());
      CleanReport::Line line{artifact.projectName() + " \u00b7 " + artifact.kind.title, 0, 0, 0};
      // All or nothing: a folder with any failure counts as failed with 0 bytes, even if part of
      // it was deleted.
      if (failed.empty()) {
        line.estimated = artifact.bytes;
        line.items = 1;
      } else {
        line.failed = 1;
      }
      report.estimated += line.estimated;
      report.lines.push_back(std::move(line));
    }
    // Sent before the measurement, so its label shows while that runs.
    progress("Measuring what was freed", 1);
    // Free space afterwards less free space before: 100 GB before and 104 GB after give 4 GB.
    // Whatever else writes or deletes meanwhile counts too, so it can differ from the estimate.
    report.verified = Cleaner::settledFreeSpace(startFree) - startFree;
    // Taken after the measurement, so the duration includes the time that needed.
    report.duration = std::chrono::duration<double>(now() - start).count();
    report.snapshotsPresent = Cleaner::snapshotsPresent();
    return {std::move(report), std::nullopt};
  }
  DuplicatesRemoval trashDuplicates(const std::vector<DuplicateGroup>& duplicates,
                                    const std::set<std::string>& selection) override {
    // A copy the guard refuses is left out without a word, as every removal does.
    return {DuplicateRemoval::moveToTrash(duplicates, selection,
                                          SafetyGuard(platform::homeFolder().string())),
            std::nullopt};
  }
  // The flag is true when the guard refuses the path, and then nothing is touched and there is no
  // failure text. Otherwise the text comes from moveToTrash and is empty on success.
  FileRemoval trashLargeFile(const LargeFile& file) override {
    if (!SafetyGuard(platform::homeFolder().string()).check(file.path).allowed()) {
      return {{true, std::nullopt}, std::nullopt};
    }
    return {{false, moveToTrash(file.path)}, std::nullopt};
  }
  // A finding without a path is answered like a refused one. The path is tested first because the
  // guard check dereferences it.
  FileRemoval trashSecurityItem(const SecurityFinding& finding) override {
    if (!finding.path ||
        !SafetyGuard(platform::homeFolder().string()).check(*finding.path).allowed()) {
      return {{true, std::nullopt}, std::nullopt};
    }
    std::string note;
    // A startup item is stopped while its file is still in place. The note goes back with the
    // result even when the move then fails.
    if (finding.kind == SecurityFinding::Kind::startup)
      note = UserUnits::stopBeforeMove(*finding.path);
    return {{false, moveToTrash(*finding.path), std::move(note)}, std::nullopt};
  }
  HealthReport health() override { return HealthReport::current(); }
  std::vector<StartupImpact::Row> startupRows() override {
    return StartupImpact::measure(ProtectionScanner::startupItems(platform::homeFolder().string()));
  }
  DiskInsights diskInsights() override {
    return DiskInsights::gather(platform::homeFolder().string());
  }

  std::vector<StrayProcess> strayProcesses(Date now) override {
    return StrayProcesses::find(now);
  }
  // Joins the recorded sessions with those inferred from Claude and Codex transcripts. The
  // findings parameter is not used here.
  SessionsReading readSessions(const std::vector<Finding>&, Date now) override {
    SessionsReading reading;
    auto home = platform::homeFolder().string();
    auto inferred = SessionInference::claudeSessions(home, now, kTranscriptLimit);
    auto codex = SessionInference::codexSessions(home, now, kTranscriptLimit);
    inferred.insert(inferred.end(), codex.begin(), codex.end());
    reading.sessions = SessionInference::merge(SessionStore::all(), std::move(inferred));
    bool recordedRunning = std::any_of(
        reading.sessions.begin(), reading.sessions.end(), [](const SessionRecord& session) {
          return session.isRunning() && session.source == SessionRecord::Source::recorded;
        });
    // The live processes are read only when a recorded session is still running; inferred sessions
    // do not trigger it, and `live` then keeps its default.
    if (recordedRunning) reading.live = SessionRecorder::liveProcesses();
    reading.index = ProjectAttribution::Index::build(home);
    return reading;
  }
  std::vector<ProjectGroup> projectGroups(const std::vector<Finding>& findings) override {
    return ProjectAttribution::groups(findings, platform::homeFolder().string());
  }
  // Looks for live agents on the path alone; the stray processes passed in are not used.
  std::vector<Attributor::Holder> holders(const std::string& path,
                                          const std::vector<StrayProcess>&) override {
    return Attributor::liveAgents(path);
  }
  StrayQuit quitStray(const StrayProcess& stray) override {
    return {StrayProcesses::quit(stray), std::nullopt};
  }
  void askAppToQuit(const InstalledApp& app) override { askApplicationToQuit(app); }
  AppQuit quitApplication(const std::string& id) override {
    return {platform::quitApplication(id, platform::processReader()), std::nullopt};
  }
  AppRemoval uninstallApp(const InstalledApp& app,
                          const std::vector<FindingItem>& picked) override {
    SafetyGuard guard(platform::homeFolder().string());
    return {AppInventory::uninstall(app, picked, guard), std::nullopt};
  }
  SnapshotsRemoval removeSnapshots(const std::vector<DiskInsights::LocalSnapshot>& snapshots,
                                   const SnapshotRemover::Runner& run,
                                   const SnapshotRemover::Escalate& escalate) override {
    return {SnapshotRemover::remove(snapshots, run, escalate), std::nullopt};
  }
  std::vector<TrashLog::Record> restorable() override { return TrashLog::shared()->restorable(); }
  // Reports success once the trash log returns; an exception from it goes on to the caller.
  PutBackResult putBack(const TrashLog::Record& record) override {
    TrashLog::shared()->putBack(record);
    return {true, std::nullopt};
  }
};

}  // namespace

// Without a store the history comes back empty. On the first run there is no baseline, so the
// snapshot is saved and both lists stay empty.
CoreServices::HomeHistory CoreServices::recordHome(HistoryStore* store,
                                                   const SizeSnapshot& snapshot) {
  HomeHistory history;
  if (!store) return history;
  // Read before the save: afterwards the latest snapshot would be the one just stored, and
  // comparing it with itself would show no growth.
  history.baseline = store->latestSnapshot();
  store->save(snapshot);
  if (history.baseline) {
    auto lists = Growth::compare(*history.baseline, snapshot, kGrowthMinDelta, kGrowthLimit);
    history.grew = std::move(lists.grew);
    history.shrank = std::move(lists.shrank);
  }
  return history;
}

// The last entry of the store's list counts as the latest report; with no reports `last` stays
// unset.
CoreServices::StoredReports CoreServices::storedReports(HistoryStore& store) {
  StoredReports stored{store.cleanupReports(), std::nullopt};
  if (!stored.reports.empty()) stored.last = stored.reports.back();
  return stored;
}

CoreServices::FreeSpaceRecord CoreServices::recordFreeSpace(HistoryStore& store,
                                                            const VolumeStatus& reading,
                                                            double interval, std::int64_t threshold,
                                                            Date now, double windowDays) {
  // Recorded before the history is read back, so that the returned list and the forecast can take
  // in this reading.
  store.recordFreeSpace(reading, interval);
  FreeSpaceRecord record{store.freeSpaceHistory(), std::nullopt};
  std::vector<SpaceForecast::Point> points;
  points.reserve(record.history.size());
  for (const auto& point : record.history) points.push_back({point.date, point.free});
  // The forecast sees only the date and free bytes of each point, together with the caller's
  // threshold and window.
  record.forecast = SpaceForecast::make(points, threshold, now, windowDays);
  return record;
}

bool CoreServices::sessionHooksInstalled(const std::filesystem::path& home) {
  return ClaudeHooks::isInstalled(home);
}

void CoreServices::connectSessionHooks(const std::filesystem::path& home,
                                       const std::string& cliPath) {
  ClaudeHooks::install(home, cliPath, std::chrono::system_clock::now());
}

void CoreServices::disconnectSessionHooks(const std::filesystem::path& home) {
  ClaudeHooks::uninstall(home, std::chrono::system_clock::now());
}

int CoreServices::recordedSessionCount() {
  return static_cast<int>(SessionStore::all().size());
}

// Turns a failure into text for the caller: an empty result means the file was moved. Only
// exceptions derived from std::exception are caught.
std::optional<std::string> CoreServices::moveToTrash(const std::string& path) {
  try {
    // Labelled by the last path component; folded into the log at once.
    TrashLog::shared()->moveToTrash({std::filesystem::path(path)});
    return std::nullopt;
  } catch (const std::exception& error) {
    return platform::failureText(error);
  }
}

// Accepts null, so code running without services still gets the time from the platform clock.
Date clockNow(CoreServices* services) {
  return services ? services->now() : platform::systemClock().now();
}

// Created on the first call, which C++ makes thread-safe for a local static, and kept until the
// program ends. Callers borrow the reference and must not delete it.
CoreServices& CoreServices::real() {
  static RealCoreServices services;
  return services;
}

}  // namespace quillbay
