// The core services of a demo run ("--demo"), over the demo data set: the run shows the
// demo's sample, its scan and a plan's rescan answer with the demo's results, the demo data
// answers the other reads it has an answer for (the wrapped services the rest), and every clean
// and removal is only acted out: nothing on disk changes, and the result says what would have
// been done, for the model's "Demo mode" line. A stray asked to quit stays gone from later
// listings. Thread-safe as far as the wrapped services are.
#pragma once

#include <algorithm>
#include <mutex>
#include <set>
#include <string>

#include "Quillbay/model/core_services.h"
#include "Quillbay/model/sessions_lookup.h"
#include "core/platform/path_text.h"
#include "core/protection/demo_data.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

class DemoCoreServices final : public ForwardingCoreServices {
 public:
  using ForwardingCoreServices::ForwardingCoreServices;

  std::optional<Sample> sample() override {
    return Sample{std::string(DemoData::home), DemoData::volume(), DemoData::forecast(),
                  DemoData::ledger(), DemoData::cleanupReports()};
  }

  std::optional<ActedScan> actedScan() override {
    ActedScan scan;
    scan.cleanupPause = 1.6;
    scan.artifactsPause = 2.2;
    scan.deepPause = 3.0;
    scan.protectionPause = 2.6;
    scan.deepLabel = "2,184,331 files \u00b7 .local";
    scan.findings = DemoData::findings();
    scan.artifacts = DemoData::artifacts();
    scan.tree = DemoData::spaceTree();
    scan.grew = DemoData::growthEntries();
    scan.ledger = DemoData::ledger();
    scan.insights = DemoData::insights();
    scan.security = DemoData::securityFindings();
    scan.posture = DemoData::posture();
    scan.health = DemoData::health();
    scan.startupRows = DemoData::startupItems();
    scan.apps = DemoData::installedApps();
    return scan;
  }

  std::optional<ActedDuplicates> actedDuplicates() override {
    return ActedDuplicates{1.5, DemoData::duplicates()};
  }

  // The demo's findings of those recipes, as its scan found them.
  std::vector<Finding> rescanRecipes(const std::vector<Recipe>& recipes) override {
    auto findings = DemoData::findings();
    std::erase_if(findings, [&](const Finding& finding) {
      return std::none_of(recipes.begin(), recipes.end(),
                          [&](const Recipe& recipe) { return recipe.id == finding.recipe.id; });
    });
    return findings;
  }

  // A clean takes its 1.8 s; a plan's rescan answers on the next turn.
  std::optional<double> actedPause(Work work) override {
    return work == Work::clean ? kCleanSeconds : 0.0;
  }

  // What the selections would free; the Trash's share frees no space.
  CleanRemoval cleanSelections(const std::vector<CleanSelection>& selections,
                               const std::set<std::string>&,
                               const CleanProgress& progress) override {
    progress("Demo \u2014 pretending to clean", 0.5);
    auto report = startedReport();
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
    progress("Demo \u2014 pretending to clean", 0.5);
    auto report = startedReport();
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
    return {{}, "Moved duplicates to the Trash"};
  }
  FileRemoval trashLargeFile(const LargeFile& file) override {
    return {{}, "Moved " + std::string(platform::lastComponent(file.path)) + " to the Trash"};
  }
  FileRemoval trashSecurityItem(const SecurityFinding& finding) override {
    return {{}, "Moved " + finding.title + " to the Trash"};
  }
  StrayQuit quitStray(const StrayProcess& stray) override {
    std::lock_guard guard(lock_);
    quit_.insert(stray.id());
    return {StrayProcesses::Asked{}, "Demo mode \u2014 nothing was quit."};
  }
  void askAppToQuit(const InstalledApp&) override {}
  AppQuit quitApplication(const std::string& id) override { return {0, "Asked " + id + " to quit"}; }
  AppRemoval uninstallApp(const InstalledApp& app, const std::vector<FindingItem>&) override {
    return {{}, "Uninstalled " + app.name};
  }
  SnapshotsRemoval removeSnapshots(const std::vector<DiskInsights::LocalSnapshot>&,
                                   const SnapshotRemover::Runner&,
                                   const SnapshotRemover::Escalate&) override {
    return {{}, "Removed Time Machine snapshots"};
  }
  std::vector<TrashLog::Record> restorable() override { return DemoData::trashEntries(); }
  PutBackResult putBack(const TrashLog::Record& record) override {
    return {false, "Put back " + record.label};
  }

 private:
  static constexpr double kCleanSeconds = 1.8;

  CleanReport startedReport() {
    CleanReport report;
    report.date = now();
    report.duration = kCleanSeconds;
    return report;
  }
  static CleanRemoval finished(CleanReport report, std::int64_t trashBytes) {
    report.verified =
        static_cast<std::int64_t>(static_cast<double>(report.estimated - trashBytes) * 0.96);
    report.movedToTrash = trashBytes;
    std::string told = "Demo clean \u2014 " + ByteFormat::string(report.estimated);
    return {std::move(report), std::move(told)};
  }
  std::mutex lock_;
  std::set<std::string> quit_;  // ids of the strays asked to quit
};

}  // namespace quillbay
