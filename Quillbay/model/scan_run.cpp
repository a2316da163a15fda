/*
 * Starts, stops and concludes a scan. startScan resets the run's bookkeeping and launches the four
 * parts, which work side by side and each end in finishScanIfDone. That method reads the phases to
 * tell a landing among others from the last one, which writes the summary and shows the total on
 * the pill. A stop sets the flag shared by the parts and replaces it, so the next run begins with
 * an unset one.
 */
#include "Quillbay/model/scan_run.h"

#include <cmath>

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/apps_state.h"
#include "Quillbay/model/clean_state.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/disk_monitor.h"
#include "Quillbay/model/disk_state.h"
#include "Quillbay/model/duplicates_state.h"
#include "Quillbay/model/model_services.h"
#include "Quillbay/model/navigation_state.h"
#include "Quillbay/model/pill.h"
#include "Quillbay/model/pill_state.h"
#include "Quillbay/model/protection_state.h"
#include "Quillbay/model/scan_progress.h"
#include "Quillbay/model/scan_state.h"
#include "Quillbay/model/settings_state.h"
#include "Quillbay/theme/sound_fx.h"
#include "core/disk/history_store.h"
#include "core/platform/paths.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

// The estimate of last resort, 425 GB, for when there is neither an earlier snapshot nor a volume
// reading.
constexpr std::int64_t kUnknownHomeBytes = 425'000'000'000;

void play(const ModelServices& services, const ISoundFX::Effect& effect) {
  if (services.sound) services.sound->play(effect);
}

void log(const ModelServices& services, ActivityEntry::Kind kind, std::string text) {
  if (services.log) services.log->add(kind, std::move(text));
}

}  // namespace

void ScanRun::startScan() {
  if (!services_.started() || isBusy(scan_, clean_, protection_)) return;
  auto& scan = scan_;
  // The bookkeeping is reset before any part starts, since progress reads and landings rely on it.
  scan.setSmartProgressFloor(0);
  scan.setLandedParts(0);
  scan.setScanAnnounced(false);
  scan.setScanStarted(services_.core->now());
  log(services_, ActivityEntry::Kind::scan, "Scan started");
  play(services_, ISoundFX::ScanStart{});
  scanCleanup();
  scanArtifacts();
  scanDeep();
  scanProtection();
}

void ScanRun::stopScan() {
  auto& scan = scan_;
  // The flag is set before it is replaced: running work holds the old object, and swapping first
  // would leave that work without a stop signal.
  scan.stopFlag()->set();
  scan.setStopFlag(std::make_shared<StopFlag>());
  log(services_, ActivityEntry::Kind::info, "Scan stopped");
  if (scan.scanPhase().isRunning()) scan.setScanPhase(Phase::idle());
  if (scan.artifactPhase().isRunning()) scan.setArtifactPhase(Phase::idle());
  if (scan.deepPhase().isRunning()) scan.setDeepPhase(Phase::idle());
  auto& protection = protection_;
  if (protection.protectionPhase().isRunning()) protection.setProtectionPhase(Phase::idle());
  auto& duplicates = duplicates_;
  if (duplicates.dupPhase().isRunning()) duplicates.setDupPhase(Phase::idle());
  // Marks the run as announced, so a part started alone afterwards lands without landing notes, a
  // summary or the closing sound.
  scan.setScanAnnounced(true);
  pill_.showRestState();
}

void ScanRun::finishScanIfDone() {
  auto& scan = scan_;
  // A running clean also holds back the conclusion, although it is not a scan part.
  bool running = scan.scanPhase().isRunning() || scan.artifactPhase().isRunning() ||
                 scan.deepPhase().isRunning() || clean_.cleanPhase().isRunning() ||
                 protection_.protectionPhase().isRunning();
  if (running) {
    if (!scan.scanAnnounced()) {
      // The effect's number rises by two with each landing: 0, 2, 4. The landing that finds
      // nothing running plays ScanDone instead.
      play(services_, ISoundFX::Landed{2 * scan.landedParts()});
      scan.setLandedParts(scan.landedParts() + 1);
    }
    pill_.refreshPill();
    return;
  }
  hooks_.refreshSessions();
  if (!scan.scanAnnounced()) {
    scan.setScanAnnounced(true);
    play(services_, ISoundFX::ScanDone{});
    double elapsed =
        std::chrono::duration<double>(services_.core->now() - scan.scanStarted()).count();
    writeSummary(std::llround(elapsed));
  }
  // Adds the ticked artifacts to the safe findings. With 3 GB of safe findings and artifacts of 2
  // GB ticked and 1 GB not, the pill shows 5 GB.
  std::int64_t bytes = scan.safeBytes();
  const auto& ticked = clean_.artifactSelection();
  for (const auto& artifact : scan.artifacts()) {
    if (ticked.count(artifact.path)) bytes += artifact.bytes;
  }
  pill_.flash(PillActivity::finished("Ready to clear", bytes, false), 6);
}

void ScanRun::writeSummary(long long seconds) {
  const auto& scan = scan_;
  std::string line = "Scan finished in " + std::to_string(seconds) + " s \u2014 " +
                     ByteFormat::string(scan.safeBytes()) + " safe to clear, " +
                     ByteFormat::string(scan.reviewBytes()) + " to check first";
  // Counts all the project output found, ticked or not, so this figure can be larger than the
  // artifact share on the pill.
  if (!scan.artifacts().empty()) {
    std::int64_t output = 0;
    for (const auto& artifact : scan.artifacts()) output += artifact.bytes;
    line += ", " + ByteFormat::string(output) + " project output";
  }
  log(services_, ActivityEntry::Kind::scan, line);
  if (!scan.grew().empty()) {
    const auto& first = scan.grew().front();
    log(services_, ActivityEntry::Kind::info,
        std::string(first.name()) + " grew " + ByteFormat::signedString(first.delta()) +
            " since the last scan");
  }
  const auto& protection = protection_;
  auto flagged = protection.flaggedSecurity();
  // Flagged items take precedence. The reassuring line needs at least one check to have come back,
  // and with no security results nothing is logged.
  if (!flagged.empty()) {
    log(services_, ActivityEntry::Kind::protect,
        "Protection: " + std::to_string(flagged.size()) + " item" +
            (flagged.size() == 1 ? "" : "s") + " worth a look");
  } else if (!protection.security().empty()) {
    log(services_, ActivityEntry::Kind::protect,
        "Protection: nothing suspicious in " + std::to_string(protection.security().size()) +
            " checks");
  }
}

// Tries the sources from best to roughest: the home folder's size in the latest snapshot, then a
// share of the used space on the volume, then the fixed figure.
std::int64_t ScanRun::expectedHomeBytes() const {
  if (auto* store = services_.store) {
    if (auto snapshot = store->latestSnapshot()) {
      auto found = snapshot->sizes.find(platform::homeFolder().string());
      if (found != snapshot->sizes.end()) return found->second;
    }
  }
  const auto& volume = disk_.volume();
  if (!volume) return kUnknownHomeBytes;
  double used = static_cast<double>(volume->total - volume->free);
  // An empty or inconsistent reading gives 0 here, which scanDeep raises to 1 before dividing.
  if (used < 1) used = 0;
  // Takes 85% of the used space as the home folder: 500 GB in total with 100 GB free gives 400 GB
  // used and 340 GB expected.
  return static_cast<std::int64_t>(0.85 * used);
}

}  // namespace quillbay
