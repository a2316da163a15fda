#include "Quillbay/model/scan_run.h"

#include <cmath>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/sound_fx.h"
#include "core/disk/history_store.h"
#include "core/platform/paths.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

constexpr std::int64_t kUnknownHomeBytes = 425'000'000'000;

void play(AppModel& model, const ISoundFX::Effect& effect) {
  if (model.sound()) model.sound()->play(effect);
}

void log(AppModel& model, ActivityEntry::Kind kind, std::string text) {
  if (model.log()) model.log()->add(kind, std::move(text));
}

}  // namespace

ScanRun::~ScanRun() {
  for (auto handle : demoTimers_) Scheduler::main().cancel(handle);
}

void ScanRun::startScan() {
  if (model_.isBusy()) return;
  auto& scan = model_.scan();
  scan.setSmartProgressFloor(0);
  scan.setLandedParts(0);
  scan.setScanAnnounced(false);
  scan.setScanStarted(model_.services()->now());
  log(model_, ActivityEntry::Kind::scan, "Scan started");
  play(model_, ISoundFX::ScanStart{});
  scanCleanup();
  scanArtifacts();
  scanDeep();
  scanProtection();
}

void ScanRun::stopScan() {
  auto& scan = model_.scan();
  scan.stopFlag()->set();
  scan.setStopFlag(std::make_shared<StopFlag>());
  log(model_, ActivityEntry::Kind::info, "Scan stopped");
  if (scan.scanPhase().isRunning()) scan.setScanPhase(Phase::idle());
  if (scan.artifactPhase().isRunning()) scan.setArtifactPhase(Phase::idle());
  if (scan.deepPhase().isRunning()) scan.setDeepPhase(Phase::idle());
  auto& protection = model_.protection();
  if (protection.protectionPhase().isRunning()) protection.setProtectionPhase(Phase::idle());
  auto& duplicates = model_.duplicates();
  if (duplicates.dupPhase().isRunning()) duplicates.setDupPhase(Phase::idle());
  scan.setScanAnnounced(true);
  bool rests = model_.settings().islandResting() && !model_.pill().islandSnoozed();
  model_.pill().setIsland(rests ? IslandActivity::resting() : IslandActivity::hidden());
}

void ScanRun::finishScanIfDone() {
  auto& scan = model_.scan();
  bool running = scan.scanPhase().isRunning() || scan.artifactPhase().isRunning() ||
                 scan.deepPhase().isRunning() || model_.clean().cleanPhase().isRunning() ||
                 model_.protection().protectionPhase().isRunning();
  if (running) {
    if (!scan.scanAnnounced()) {
      play(model_, ISoundFX::Landed{2 * scan.landedParts()});
      scan.setLandedParts(scan.landedParts() + 1);
    }
    model_.refreshIsland();
    return;
  }
  model_.refreshSessions();
  if (!scan.scanAnnounced()) {
    scan.setScanAnnounced(true);
    play(model_, ISoundFX::ScanDone{});
    double elapsed =
        std::chrono::duration<double>(model_.services()->now() - scan.scanStarted()).count();
    writeSummary(std::llround(elapsed));
  }
  std::int64_t bytes = scan.safeBytes();
  const auto& ticked = model_.clean().artifactSelection();
  for (const auto& artifact : scan.artifacts()) {
    if (ticked.count(artifact.path)) bytes += artifact.bytes;
  }
  model_.flash(IslandActivity::finished("Ready to clear", bytes, false), 6);
}

void ScanRun::writeSummary(long long seconds) {
  const auto& scan = model_.scan();
  std::string line = "Scan finished in " + std::to_string(seconds) + " s \u2014 " +
                     ByteFormat::string(scan.safeBytes()) + " safe to clear, " +
                     ByteFormat::string(scan.reviewBytes()) + " to check first";
  if (!scan.artifacts().empty()) {
    std::int64_t output = 0;
    for (const auto& artifact : scan.artifacts()) output += artifact.bytes;
    line += ", " + ByteFormat::string(output) + " project output";
  }
  log(model_, ActivityEntry::Kind::scan, line);
  if (!scan.grew().empty()) {
    const auto& first = scan.grew().front();
    log(model_, ActivityEntry::Kind::info,
        std::string(first.name()) + " grew " + ByteFormat::signedString(first.delta()) +
            " since the last scan");
  }
  const auto& protection = model_.protection();
  auto flagged = protection.flaggedSecurity();
  if (!flagged.empty()) {
    log(model_, ActivityEntry::Kind::protect,
        "Protection: " + std::to_string(flagged.size()) + " item" +
            (flagged.size() == 1 ? "" : "s") + " worth a look");
  } else if (!protection.security().empty()) {
    log(model_, ActivityEntry::Kind::protect,
        "Protection: nothing suspicious in " + std::to_string(protection.security().size()) +
            " checks");
  }
}

void ScanRun::finishDemoPart(std::function<void(Phase)> setPhase, double seconds,
                             std::function<void()> apply) {
  auto handle = std::make_shared<Scheduler::Handle>(0);
  *handle = Scheduler::main().after(seconds, [this, setPhase, apply, handle] {
    std::erase(demoTimers_, *handle);
    apply();
    setPhase(Phase::done(model_.services()->now()));
    finishScanIfDone();
  });
  demoTimers_.push_back(*handle);
}

std::int64_t ScanRun::expectedHomeBytes() const {
  if (auto* store = model_.store()) {
    if (auto snapshot = store->latestSnapshot()) {
      auto found = snapshot->sizes.find(platform::homeFolder().string());
      if (found != snapshot->sizes.end()) return found->second;
    }
  }
  const auto& volume = model_.disk().volume();
  if (!volume) return kUnknownHomeBytes;
  double used = static_cast<double>(volume->total - volume->free);
  if (used < 1) used = 0;
  return static_cast<std::int64_t>(0.85 * used);
}

// --- acted parts -----------------------------------------------------------------------

void ScanRun::actCleanup(CoreServices::ActedScan acted) {
  auto& scan = model_.scan();
  scan.setScanPhase(Phase::running(std::nullopt, "Looking for caches"));
  model_.refreshIsland();
  finishDemoPart([&scan](Phase phase) { scan.setScanPhase(std::move(phase)); }, acted.cleanupPause,
                 [this, findings = std::move(acted.findings)]() mutable {
                   std::set<std::string> ticked;
                   for (const auto& finding : findings) {
                     if (finding.recipe.safety != Safety::safe) continue;
                     for (const auto& item : finding.items) ticked.insert(item.id);
                   }
                   model_.scan().setFindings(std::move(findings));
                   model_.clean().setSelected(std::move(ticked));
                 });
}

void ScanRun::actArtifacts(CoreServices::ActedScan acted) {
  auto& scan = model_.scan();
  scan.setArtifactPhase(Phase::running(std::nullopt, "Looking through your projects"));
  model_.refreshIsland();
  finishDemoPart([&scan](Phase phase) { scan.setArtifactPhase(std::move(phase)); },
                 acted.artifactsPause,
                 [this, artifacts = std::move(acted.artifacts)]() mutable {
                   auto now = model_.services()->now();
                   std::set<std::string> ticked;
                   for (const auto& artifact : artifacts) {
                     if (!artifact.projectTouched ||
                         now - *artifact.projectTouched > std::chrono::seconds(2'592'000)) {
                       ticked.insert(artifact.path);
                     }
                   }
                   model_.scan().setArtifacts(std::move(artifacts));
                   model_.clean().setArtifactSelection(std::move(ticked));
                 });
}

void ScanRun::actDeep(CoreServices::ActedScan acted) {
  auto& scan = model_.scan();
  scan.setDeepPhase(Phase::running(std::nullopt, acted.deepLabel));
  model_.refreshIsland();
  auto pause = acted.deepPause;
  finishDemoPart([&scan](Phase phase) { scan.setDeepPhase(std::move(phase)); }, pause,
                 [this, acted = std::move(acted)]() mutable {
                   auto snapshot = acted.tree.snapshot;
                   model_.scan().setDeep(std::move(acted.tree));
                   model_.scan().setGrew(std::move(acted.grew));
                   model_.scan().setGrowthBaseline(std::move(snapshot));
                   model_.disk().setLedger(std::move(acted.ledger));
                   model_.disk().setInsights(std::move(acted.insights));
                 });
}

void ScanRun::actProtection(CoreServices::ActedScan acted) {
  auto& protection = model_.protection();
  protection.setProtectionPhase(
      Phase::running(std::nullopt, "Checking startup items, extensions and apps"));
  model_.refreshIsland();
  auto pause = acted.protectionPause;
  finishDemoPart([&protection](Phase phase) { protection.setProtectionPhase(std::move(phase)); },
                 pause, [this, acted = std::move(acted)]() mutable {
                   auto& protection = model_.protection();
                   protection.setSecurity(std::move(acted.security));
                   protection.setPosture(std::move(acted.posture));
                   protection.setHealth(std::move(acted.health));
                   protection.setStartupRows(std::move(acted.startupRows));
                   if (model_.apps().apps().empty()) model_.apps().setApps(std::move(acted.apps));
                 });
}

}  // namespace quillbay
