// The core services of a demo run ("--demo"), over the demo data set: the disk reads answer
// with the demo's home, volume, reports, forecast and ledger; the scan parts, the duplicate search
// and a plan's rescan answer with the demo's results, each after the demo's own pause on the worker
// that asked; the demo data answers the other reads it has an answer for (the wrapped services the
// rest), the home measurement joins no history, and every clean and removal is only acted out:
// nothing on disk changes, and the result says so in the demo's words ("Demo mode — Uninstalled
// Figma (nothing on disk changed)"). A stray asked to quit stays gone from later listings. The
// login item lives in the demo's folder, and Claude Code's session hooks read as connected and
// stay as they are.
// Thread-safe as far as the wrapped services are. Built by main() alone (and tests).
#pragma once

#include <algorithm>
#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "Quillbay/model/core_services.h"
#include "Quillbay/model/data_folder.h"
#include "Quillbay/model/sessions_lookup.h"
#include "core/platform/path_text.h"
#include "core/protection/demo_data.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

class DemoCoreServices final : public ForwardingCoreServices {
 public:
  // Waits `seconds` on the calling worker, or less once `isCancelled` says so.
  using Pause = std::function<void(double seconds, const IsCancelled& isCancelled)>;

  // Each part's pause, in seconds: a demo run keeps this pace on any machine.
  static constexpr double kCleanupSeconds = 1.6;
  static constexpr double kArtifactsSeconds = 2.2;
  static constexpr double kDeepSeconds = 3.0;
  static constexpr double kProtectionSeconds = 2.6;
  static constexpr double kDuplicatesSeconds = 1.5;
  static constexpr double kCleanSeconds = 1.8;
  // The home measurement's one progress report: "2,184,331 files · .local".
  static constexpr std::int64_t kDeepFiles = 2'184'331;

  // `pause` is the clock's sleep unless a test takes the pauses itself.
  explicit DemoCoreServices(CoreServices& inner, Pause pause = sleep)
      : ForwardingCoreServices(inner), pause_(std::move(pause)) {}

  // Sleeps in short steps, checking `isCancelled` between them.
  static void sleep(double seconds, const IsCancelled& isCancelled);

  // The demo's disk: its home, volume, stored reports, forecast and ledger, the same at every
  // reading. Its history records nothing, and no volume-group reading is taken.
  std::optional<std::string> shownHome() override { return std::string(DemoData::home); }
  std::optional<VolumeStatus> readVolume() override { return DemoData::volume(); }
  // The demo's reports are only shown: no clean of them was made here.
  StoredReports storedReports(HistoryStore&) override {
    auto reports = DemoData::cleanupReports();
    std::reverse(reports.begin(), reports.end());
    return {std::move(reports), std::nullopt};
  }
  FreeSpaceRecord recordFreeSpace(HistoryStore& store, const VolumeStatus&, double, std::int64_t,
                                  Date, double) override;
  DiskLedger::APFSReading readVolumeUsage(const VolumeStatus&) override { return {}; }
  DiskLedger ledger(const VolumeStatus&, const DiskLedger::APFSReading&,
                    std::optional<std::int64_t>, std::optional<std::int64_t>,
                    std::optional<std::int64_t>) override {
    return DemoData::ledger();
  }

  std::vector<Finding> scanRecipes(const std::function<void(const std::string&, double)>&,
                                   const IsCancelled& isCancelled) override;
  std::vector<Artifact> scanArtifacts(const std::vector<std::string>&,
                                      const std::function<void(const std::string&)>&,
                                      const IsCancelled& isCancelled) override;
  DeepScanResult scanDeep(const DeepProgress& progress, const IsCancelled& isCancelled) override;
  // The demo's measurement is the demo's alone: it joins no history, and what grew is the
  // demo's list, measured against the measurement itself.
  HomeHistory recordHome(HistoryStore*, const SizeSnapshot& snapshot) override {
    return {snapshot, DemoData::growthEntries(), {}};
  }
  // The ledger's folder measurements: nothing outside the demo's home is read.
  std::int64_t measureApps(const IsCancelled&) override { return 0; }
  std::int64_t measureShared(const IsCancelled&) override { return 0; }
  std::pair<std::vector<SecurityFinding>, std::vector<ProtectionScanner::PostureCheck>>
  scanSecurity(const std::vector<InstalledApp>&) override;
  HealthReport health() override { return DemoData::health(); }
  std::vector<StartupImpact::Row> startupRows() override { return DemoData::startupItems(); }
  std::vector<DuplicateGroup> findDuplicates(const std::function<void(const std::string&)>&,
                                             const IsCancelled& isCancelled) override;

  // The demo's findings of those recipes, as its scan found them.
  std::vector<Finding> rescanRecipes(const std::vector<Recipe>& recipes) override {
    auto findings = DemoData::findings();
    std::erase_if(findings, [&](const Finding& finding) {
      return std::none_of(recipes.begin(), recipes.end(),
                          [&](const Recipe& recipe) { return recipe.id == finding.recipe.id; });
    });
    return findings;
  }

  // What the selections would free, after the clean's pause; the Trash's share frees no space.
  CleanRemoval cleanSelections(const std::vector<CleanSelection>& selections,
                               const std::set<std::string>&,
                               const CleanProgress& progress) override {
    auto report = startedReport(progress);
    std::int64_t trashBytes = 0;
    for (const auto& selection : selections) {
      CleanReport::Line line{selection.recipe.title, 0, static_cast<int>(selection.items.size()),
                             0};
      for (const auto& item : selection.items) line.estimated += item.bytes;
      if (selection.recipe.method == RemovalMethod::trash) trashBytes += line.estimated;
      report.estimated += line.estimated;
      report.lines.push_back(std::move(line));
    }
    return finished(std::move(report), trashBytes);
  }
  CleanRemoval removeArtifacts(const std::vector<Artifact>& artifacts,
                               const CleanProgress& progress) override {
    auto report = startedReport(progress);
    for (const auto& artifact : artifacts) report.estimated += artifact.bytes;
    return finished(std::move(report), 0);
  }

  std::vector<InstalledApp> installedApps() override { return DemoData::installedApps(); }
  std::vector<FindingItem> appLeftovers(const InstalledApp&) override { return {}; }
  bool isAppRunning(const InstalledApp&) override { return false; }
  DiskInsights diskInsights() override { return DemoData::insights(); }

  std::vector<StrayProcess> strayProcesses(Date) override {
    auto strays = DemoData::strayProcesses();
    std::lock_guard guard(lock_);
    std::erase_if(strays, [this](const StrayProcess& stray) { return quit_.contains(stray.id()); });
    return strays;
  }
  SessionsReading readSessions(const std::vector<Finding>& findings, Date) override {
    return {DemoData::sessions(), ProjectAttribution::Index(findings), DemoData::liveProcesses()};
  }
  std::vector<ProjectGroup> projectGroups(const std::vector<Finding>& findings) override {
    return ProjectAttribution::groups(findings);
  }
  std::vector<Attributor::Holder> holders(const std::string& path,
                                          const std::vector<StrayProcess>& strays) override {
    return SessionsLookup::demoHolders(path, strays, DemoData::liveProcesses());
  }

  DuplicatesRemoval trashDuplicates(const std::vector<DuplicateGroup>&,
                                    const std::set<std::string>&) override {
    return {{}, actedOut("Moved duplicates to the Trash")};
  }
  FileRemoval trashLargeFile(const LargeFile& file) override {
    return {{},
            actedOut("Moved " + std::string(platform::lastComponent(file.path)) + " to the Trash")};
  }
  FileRemoval trashSecurityItem(const SecurityFinding& finding) override {
    return {{}, actedOut("Moved " + finding.title + " to the Trash")};
  }
  StrayQuit quitStray(const StrayProcess& stray) override {
    std::lock_guard guard(lock_);
    quit_.insert(stray.id());
    return {StrayProcesses::Asked{}, NothingChanged{"Demo mode \u2014 nothing was quit."}};
  }
  void askAppToQuit(const InstalledApp&) override {}
  // No process of the demo's runs: none is asked.
  AppQuit quitApplication(const std::string&) override { return {0, std::nullopt}; }
  AppRemoval uninstallApp(const InstalledApp& app, const std::vector<FindingItem>&) override {
    return {{}, actedOut("Uninstalled " + app.name)};
  }
  SnapshotsRemoval removeSnapshots(const std::vector<DiskInsights::LocalSnapshot>&,
                                   const SnapshotRemover::Runner&,
                                   const SnapshotRemover::Escalate&) override {
    return {{}, actedOut("Removed Time Machine snapshots")};
  }
  // The demo's login item lives in the demo's own settings folder, where it starts nothing.
  LoginItem loginItem(const std::string& program) override {
    return LoginItem::inConfigFolder(DataFolder::demoSettingsFolder(), program);
  }
  std::optional<std::string> loginItemNote() override {
    return "Demo mode \u2014 the login item is only acted out (nothing on disk changed)";
  }
  // The demo's sessions are recorded already; the user's hooks stay as they are.
  bool sessionHooksChangeable() override { return false; }
  bool sessionHooksInstalled(const std::filesystem::path&) override { return true; }
  void connectSessionHooks(const std::filesystem::path&, const std::string&) override {}
  void disconnectSessionHooks(const std::filesystem::path&) override {}
  int recordedSessionCount() override {
    const auto sessions = DemoData::sessions();
    return static_cast<int>(std::count_if(sessions.begin(), sessions.end(), [](const auto& s) {
      return s.source == SessionRecord::Source::recorded;
    }));
  }
  std::vector<TrashLog::Record> restorable() override { return DemoData::trashEntries(); }
  PutBackResult putBack(const TrashLog::Record& record) override {
    return {false, actedOut("Put back " + record.label)};
  }

 private:
  // A removal only acted out, told in the log and on the pill.
  static NothingChanged actedOut(const std::string& what) {
    return {"Demo mode \u2014 " + what + " (nothing on disk changed)", "Demo mode",
            what + " \u2014 nothing on disk changed"};
  }
  // A clean's start: its progress line and date, then its pause.
  CleanReport startedReport(const CleanProgress& progress) {
    progress("Demo \u2014 pretending to clean", 0.5);
    CleanReport report;
    report.date = now();
    report.duration = kCleanSeconds;
    pause_(kCleanSeconds, [] { return false; });
    return report;
  }
  static CleanRemoval finished(CleanReport report, std::int64_t trashBytes) {
    report.verified =
        static_cast<std::int64_t>(static_cast<double>(report.estimated - trashBytes) * 0.96);
    report.movedToTrash = trashBytes;
    NothingChanged told{"Demo clean \u2014 " + ByteFormat::string(report.estimated) +
                        " (nothing on disk changed)"};
    return {std::move(report), std::move(told)};
  }
  Pause pause_;
  std::mutex lock_;
  std::set<std::string> quit_;  // ids of the strays asked to quit
};

}  // namespace quillbay
