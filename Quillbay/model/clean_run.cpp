#include "Quillbay/model/clean_run.h"

#include "Quillbay/model/activity_log.h"
#include "Quillbay/base/async.h"
#include "Quillbay/model/clean_state.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/disk_monitor.h"
#include "Quillbay/model/model_services.h"
#include "Quillbay/model/pill.h"
#include "Quillbay/model/plan_handoff.h"
#include "Quillbay/model/scan_state.h"
#include "Quillbay/model/service_work.h"
#include "Quillbay/theme/sound_fx.h"
#include "core/clean/plan_recheck.h"
#include "core/disk/history_store.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

constexpr double kClearedScale = 200'000'000'000.0;

struct CleanReportStep {
  std::string label;
  double fraction = 0;
};

// What a clean's work hands back: the report, the selections it really cleaned and, for an
// approved plan, the last check against the disk.
struct CleanOutcome {
  CoreServices::CleanRemoval removal;
  std::vector<CleanSelection> cleaned;
  std::optional<PlanRecheck> recheck;
};

void log(const ModelServices& services, ActivityEntry::Kind kind, std::string text) {
  if (services.log) services.log->add(kind, std::move(text));
}

void play(const ModelServices& services, const ISoundFX::Effect& effect) {
  if (services.sound) services.sound->play(effect);
}

std::string plural(std::size_t count, const std::string& word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

}  // namespace

void CleanRun::clean() {
  auto& clean = clean_;
  if (clean.cleanPhase().isRunning()) return;
  auto selections = clean.pendingSelections();
  auto artifacts = clean.pendingArtifacts();
  // What is about to be cleaned never counts as kept: a plan's items need no tick.
  auto keep = untickedPaths();
  for (const auto& selection : selections) {
    for (const auto& item : selection.items) {
      if (item.url) keep.erase(item.url->string());
    }
  }
  // An approved plan is held against the disk once more right before removing: only what
  // was reviewed and is still as planned goes.
  auto check = plan_.cleanCheck();
  clean.setCleanPhase(Phase::running(0.0, "Starting"));
  pill_.refreshIsland();
  auto* services = services_.core;
  ServiceWork::run<CleanReportStep>(
      &clean_, services->actedPause(CoreServices::Work::clean),
      [services, selections, artifacts, keep,
       check](const std::function<void(CleanReportStep)>& report) {
        auto progress = [&report](const std::string& label, double fraction) {
          report({label, fraction});
        };
        CleanOutcome outcome;
        outcome.cleaned = selections;
        if (!artifacts.empty()) {
          outcome.removal = services->removeArtifacts(artifacts, progress);
        } else if (check) {
          PlanRecheck recheck =
              recheckPlan(check->plan, services->rescanRecipes(check->recipes), check->approved);
          // What the user approved is what the review showed, not what sits there now.
          recheck.holdToReviewed(selections);
          auto planKeep = keep;
          planKeep.insert(recheck.keep.begin(), recheck.keep.end());
          for (const auto& selection : recheck.selections) {
            for (const auto& item : selection.items) {
              if (item.url) planKeep.erase(item.url->string());
            }
          }
          outcome.removal = services->cleanSelections(recheck.selections, planKeep, progress);
          outcome.cleaned = recheck.selections;
          outcome.recheck = std::move(recheck);
        } else {
          outcome.removal = services->cleanSelections(selections, keep, progress);
        }
        return outcome;
      },
      [this](const CleanReportStep& step) {
        clean_.setCleanPhase(Phase::running(step.fraction, step.label));
        pill_.refreshIsland();
      },
      [this, artifacts](CleanOutcome outcome) {
        if (outcome.recheck) plan_.noteRecheck(*outcome.recheck);
        finishClean(outcome.removal, outcome.cleaned, artifacts);
      });
}

std::set<std::string> CleanRun::untickedPaths() const {
  std::set<std::string> keep;
  const auto& selected = clean_.selected();
  for (const auto& finding : scan_.findings()) {
    for (const auto& item : finding.items) {
      if (item.url && !selected.count(item.id)) keep.insert(item.url->string());
    }
  }
  return keep;
}

void CleanRun::finishClean(const CoreServices::CleanRemoval& removal,
                           const std::vector<CleanSelection>& selections,
                           const std::vector<Artifact>& artifacts) {
  const auto& report = removal.outcome;
  auto& clean = clean_;
  // A clean only acted out leaves the history store as it was.
  if (auto* store = services_.store; store && !removal.simulated) {
    store->appendCleanupReport(report);
  }
  auto reports = clean.reports();
  reports.insert(reports.begin(), report);
  clean.setReports(std::move(reports));
  clean.setLastReport(report);
  plan_.writeCleanedReceipt(report);
  clean.setCleanPhase(Phase::done(services_.core->now()));
  monitor_.refreshDisk();
  monitor_.refreshLedger();

  std::set<std::string> cleaned;
  for (const auto& selection : selections) {
    for (const auto& item : selection.items) cleaned.insert(item.id);
  }
  for (const auto& [key, reason] : report.failures) cleaned.erase(key);
  for (const auto& [key, reason] : report.refused) cleaned.erase(key);
  dropCleanedItems(cleaned);
  auto selected = clean.selected();
  for (const auto& id : cleaned) selected.erase(id);
  clean.setSelectedAlways(std::move(selected));

  std::set<std::string> cleanedFolders;
  for (const auto& artifact : artifacts) {
    if (!report.failures.count(artifact.path)) cleanedFolders.insert(artifact.path);
  }
  auto left = scan_.artifacts();
  std::erase_if(left,
                [&](const Artifact& artifact) { return cleanedFolders.count(artifact.path) > 0; });
  scan_.setArtifactsAlways(std::move(left));
  auto ticked = clean.artifactSelection();
  for (const auto& path : cleanedFolders) ticked.erase(path);
  clean.setArtifactSelectionAlways(std::move(ticked));

  if (removal.simulated) {
    play(services_, ISoundFX::CleanDone{});
    log(services_, ActivityEntry::Kind::clean, *removal.simulated + " (nothing on disk changed)");
    pill_.flash(IslandActivity::finished("Cleared", report.estimated, true), 6);
    return;
  }
  play(services_, report.estimated > kBigClean ? ISoundFX::Effect{ISoundFX::BigCleanDone{}}
                                               : ISoundFX::Effect{ISoundFX::CleanDone{}});
  std::string line = "Cleaned " + plural(report.lines.size(), "group") + " \u2014 " +
                     ByteFormat::string(report.estimated) + " cleared";
  if (report.movedToTrash > 0) {
    line += " (" + ByteFormat::string(report.movedToTrash) + " in the Trash)";
  }
  line += "; free space " + ByteFormat::signedString(report.verified);
  log(services_, ActivityEntry::Kind::clean, line);
  auto skipped = report.failures.size() + report.refused.size();
  if (skipped > 0) {
    log(services_, ActivityEntry::Kind::warning,
        plural(skipped, "item") + " skipped \u2014 open History for reasons");
  }
  pill_.flash(IslandActivity::finished("Cleared", report.estimated, true), 6);
}

void CleanRun::dropCleanedItems(const std::set<std::string>& ids) {
  std::vector<Finding> rebuilt;
  for (const auto& finding : scan_.findings()) {
    std::vector<FindingItem> items;
    for (const auto& item : finding.items) {
      if (!ids.count(item.id)) items.push_back(item);
    }
    Finding next(finding.recipe, std::move(items), finding.blockedBy, finding.skippedNote,
                 finding.unavailableReason, finding.kept);
    if (!next.items.empty() || next.unavailableReason || !next.kept.empty()) {
      rebuilt.push_back(std::move(next));
    }
  }
  scan_.setFindings(std::move(rebuilt));
}

double CleanRun::clearedProgress() const {
  double total = 0;
  for (const auto& report : clean_.reports()) total += static_cast<double>(report.estimated);
  return std::min(total / kClearedScale, 1.0);
}

}  // namespace quillbay
