// The four scan parts of ScanRun: the core work each awaits on the pool, its progress
// hops and what it stores when it lands.
#include <QLocale>

#include "Quillbay/model/apps_state.h"
#include "Quillbay/base/async.h"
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
#include "Quillbay/model/scan_run.h"
#include "Quillbay/model/scan_state.h"
#include "Quillbay/model/settings_state.h"
#include "core/scan/item_labels.h"

namespace quillbay {

namespace {

// 2,592,000 seconds are 30 days of 86,400 seconds each.
constexpr auto kUntouched = std::chrono::seconds(2'592'000);
// The expected size is an estimate that the measured bytes can pass, so a running measurement is
// held short of 1.0 and only its landing completes its share of the progress.
constexpr double kDeepFractionCap = 0.97;

struct RecipeReport {
  std::string title;
  double fraction = 0;
};

struct DeepReport {
  std::int64_t files = 0;
  std::int64_t bytes = 0;
  std::string label;
};

// The returned function holds its own share of the flag. Pool work that outlives a stop therefore
// keeps reading the flag that was set, not the fresh one stopScan puts in its place.
std::function<bool()> readOf(const std::shared_ptr<StopFlag>& flag) {
  return [flag] { return flag->isSet(); };
}

}  // namespace

void ScanRun::scanCleanup() {
  auto& scan = scan_;
  if (!services_.started() || scan.scanPhase().isRunning()) return;
  scan.setScanPhase(Phase::running(0.0, "Looking for caches"));
  pill_.refreshPill();
  // Taken once at the start and captured by the work and both callbacks. After a stop this flag is
  // set while the scan state already holds another, which is how late results of a stopped run are
  // told apart from those of a new one.
  auto flag = scan.stopFlag();
  // The work captures this pointer and the flag rather than the run itself, so the main-thread
  // state groups stay out of reach of the pool thread.
  auto* services = services_.core;
  Async::runWithProgress<RecipeReport>(
      &scan_,
      [services, flag](const std::function<void(RecipeReport)>& report) {
        return services->scanRecipes(
            [report](const std::string& title, double fraction) {
              report({title, fraction});
            },
            readOf(flag));
      },
      [this, flag](const RecipeReport& report) {
        if (flag->isSet()) return;
        auto& scan = scan_;
        // A report changes the phase only while it is running, so it cannot turn a done or idle
        // phase back into a running one.
        if (scan.scanPhase().isRunning()) {
          scan.setScanPhase(Phase::running(report.fraction, report.title));
        }
        pill_.refreshPill();
      },
      [this, flag](std::vector<Finding> found) {
        if (flag->isSet()) return;
        std::vector<Finding> kept;
        for (auto& finding : found) {
          // A finding without items stays in the list if it has a reason for being unavailable or
          // has kept entries to show. Only one with none of the three is dropped.
          if (!finding.items.empty() || finding.unavailableReason || !finding.kept.empty()) {
            kept.push_back(std::move(finding));
          }
        }
        auto& scan = scan_;
        // The new findings bring their own ticks: none are carried over to them.
        clean_.untickAll(scan);
        scan.setFindings(std::move(kept));
        // Runs after setFindings so that the ticks are chosen from the new list: safe recipes that
        // have something to act on. Findings to be reviewed start without a tick.
        clean_.tickOnly(scan, [](const Finding& finding) {
          return finding.recipe.safety == Safety::safe && finding.isActionable();
        });
        // The phase must be done before finishScanIfDone reads it. Left running, this part would
        // count as unfinished and the run would never reach its summary from here.
        scan.setScanPhase(Phase::done(services_.core->now()));
        hooks_.refreshStrays();
        finishScanIfDone();
      });
}

void ScanRun::scanArtifacts() {
  auto& scan = scan_;
  if (!services_.started() || scan.artifactPhase().isRunning()) return;
  scan.setArtifactPhase(Phase::running(std::nullopt, "Looking through your projects"));
  // Copied here on the main thread, so the pool work reads its own list of roots and not the
  // settings.
  auto roots = settings_.projectRoots();
  auto flag = scan.stopFlag();
  auto* services = services_.core;
  Async::runWithProgress<std::string>(
      &scan_,
      [services, flag, roots](const std::function<void(std::string)>& report) {
        return services->scanArtifacts(
            roots, [report](const std::string& folder) { report(folder); }, readOf(flag));
      },
      [this, flag](const std::string& folder) {
        if (flag->isSet()) return;
        auto& scan = scan_;
        if (scan.artifactPhase().isRunning()) {
          scan.setArtifactPhase(Phase::running(std::nullopt, tildePathForDisplay(folder)));
        }
      },
      [this, flag](std::vector<Artifact> found) {
        if (flag->isSet()) return;
        auto now = services_.core->now();
        std::set<std::string> ticked;
        for (const auto& artifact : found) {
          // An artifact without a project date counts as untouched. With a date, the project must
          // have rested for more than 30 days: 31 days gives a tick to a safe kind, exactly 30
          // days does not.
          bool untouched = !artifact.projectTouched || now - *artifact.projectTouched > kUntouched;
          if (artifact.kind.safety == Safety::safe && untouched) ticked.insert(artifact.path);
        }
        auto& scan = scan_;
        // The ticks hold paths gathered from the list above, since the move leaves nothing to rely
        // on in it.
        scan.setArtifacts(std::move(found));
        clean_.setArtifactSelection(std::move(ticked));
        scan.setArtifactPhase(Phase::done(now));
        finishScanIfDone();
      });
}

void ScanRun::scanDeep() {
  auto& scan = scan_;
  if (!services_.started() || scan.deepPhase().isRunning()) return;
  scan.setDeepPhase(Phase::running(0.0, "Measuring your home folder"));
  scan.setDeepFraction(0);
  // At least 1, because the progress callback divides by it and the estimate can be 0.
  auto expected = std::max<std::int64_t>(expectedHomeBytes(), 1);
  pill_.refreshPill();
  auto flag = scan.stopFlag();
  auto* services = services_.core;
  Async::runWithProgress<DeepReport>(
      &scan_,
      [services, flag](const std::function<void(DeepReport)>& report) {
        return services->scanDeep(
            [report](std::int64_t files, std::int64_t bytes, const std::string& label) {
              report({files, bytes, label});
            },
            readOf(flag));
      },
      [this, flag, expected](const DeepReport& report) {
        if (flag->isSet()) return;
        auto& scan = scan_;
        if (!scan.deepPhase().isRunning()) return;
        // With 400 GB expected, 100 GB measured gives 0.25, while 500 GB would give 1.25 and is
        // held at 0.97.
        double fraction = std::min(
            static_cast<double>(report.bytes) / static_cast<double>(expected), kDeepFractionCap);
        scan.setDeepFraction(fraction);
        // A copy of the phase from before the update, so that the pill is refreshed only if the
        // fraction or the text really changed.
        auto before = scan.deepPhase();
        scan.setDeepPhase(Phase::running(
            fraction, QLocale().toString(static_cast<qlonglong>(report.files)).toStdString() +
                          " files \u00b7 " + report.label));
        if (!(before == scan.deepPhase())) pill_.refreshPill();
      },
      [this, flag](DeepScanResult result) {
        if (flag->isSet()) return;
        landDeep(std::move(result));
      });
}

// Stores a finished measurement in a fixed order: the history reads the snapshot before the result
// is moved away, and the growth lists are set before finishScanIfDone, whose summary quotes the
// first of them.
void ScanRun::landDeep(DeepScanResult result) {
  auto& scan = scan_;
  auto history = services_.core->recordHome(services_.store, result.snapshot);
  scan.setDeep(std::move(result));
  navigation_.setSpacePath({});
  // Without a baseline to compare with, the growth values already in the state are left as they
  // are.
  if (history.baseline) {
    scan.setGrowthBaseline(std::move(history.baseline));
    scan.setGrew(std::move(history.grew));
    scan.setShrank(std::move(history.shrank));
  }
  scan.setDeepPhase(Phase::done(services_.core->now()));
  finishScanIfDone();
  hooks_.refreshLedger();
  measureLedgerInputs();
}

// Measures two more sizes after the deep part has landed. No phase covers this work, so neither
// the busy check nor the summary waits for it, and the ledger is refreshed a second time once the
// sizes arrive.
void ScanRun::measureLedgerInputs() {
  auto flag = scan_.stopFlag();
  auto* services = services_.core;
  Async::run(
      &scan_,
      [services, flag] {
        auto read = readOf(flag);
        // The two measurements run side by side: one on another pool thread, one here.
        std::int64_t apps = 0;
        // A pool of its own gives the side task a thread even when the app's pool is full, where
        // waiting for a slot could block for good.
        QThreadPool side;
        side.start([&] { apps = services->measureApps(read); });
        std::int64_t shared = services->measureShared(read);
        // The side task writes to a local by reference, so it must have ended before that value is
        // read and before this function returns.
        side.waitForDone();
        return std::make_pair(apps, shared);
      },
      [this, flag](std::pair<std::int64_t, std::int64_t> bytes) {
        if (flag->isSet()) return;
        disk_.setAppsFolderBytes(bytes.first);
        disk_.setSharedBytes(bytes.second);
        hooks_.refreshLedger();
        hooks_.refreshInsights();
      });
}

// Runs apps, security, health and startup rows one after another under a single running phase. The
// steps are written last to first because each lambda captures a copy of the one that follows it.
void ScanRun::scanProtection() {
  auto& protection = protection_;
  if (!services_.started() || protection.protectionPhase().isRunning()) return;
  protection.setProtectionPhase(
      Phase::running(std::nullopt, "Checking startup items, extensions and apps"));
  auto flag = scan_.stopFlag();
  auto* services = services_.core;
  // Each step awaits the one before; the flag is read only after the first two.
  auto startupStep = [this, services] {
    Async::run(
        &scan_, [services] { return services->startupRows(); },
        [this](std::vector<StartupImpact::Row> rows) {
          protection_.setStartupRows(std::move(rows));
          // Only this last step marks the protection part as done, so the run counts one landing
          // for the whole chain.
          protection_.setProtectionPhase(Phase::done(services_.core->now()));
          finishScanIfDone();
        });
  };
  auto healthStep = [this, services, startupStep] {
    Async::run(
        &scan_, [services] { return services->health(); },
        [this, startupStep](HealthReport report) {
          protection_.setHealth(std::move(report));
          startupStep();
        });
  };
  auto securityStep = [this, services, flag, healthStep] {
    // Read when the step runs and not when it is defined, so it sees a list that the apps reading
    // has just stored.
    auto apps = apps_.apps();
    Async::run(
        &scan_, [services, apps] { return services->scanSecurity(apps); },
        [this, flag, healthStep](auto found) {
          if (flag->isSet()) return;
          protection_.setSecurity(std::move(found.first));
          protection_.setPosture(std::move(found.second));
          healthStep();
        });
  };
  // An app list that is already loaded is used again, which spares the reading of the installed
  // apps.
  if (!apps_.apps().empty()) {
    if (flag->isSet()) return;
    securityStep();
    return;
  }
  Async::run(
      &scan_, [services] { return services->installedApps(); },
      [this, flag, securityStep](std::vector<InstalledApp> apps) {
        if (flag->isSet()) return;
        // The list may have been filled while this reading ran. In that case the one in place
        // stays, and the security step uses it.
        if (apps_.apps().empty()) apps_.setApps(std::move(apps));
        securityStep();
      });
}

}  // namespace quillbay
