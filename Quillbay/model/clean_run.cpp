#include "Quillbay/model/clean_run.h"

#include "Quillbay/model/activity_log.h"
#include "Quillbay/model/app_model.h"
#include "Quillbay/model/async.h"
#include "Quillbay/model/core_services.h"
#include "Quillbay/model/service_work.h"
#include "Quillbay/model/sound_fx.h"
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

void log(AppModel& model, ActivityEntry::Kind kind, std::string text) {
  if (model.log()) model.log()->add(kind, std::move(text));
}

void play(AppModel& model, const ISoundFX::Effect& effect) {
  if (model.sound()) model.sound()->play(effect);
}

std::string plural(std::size_t count, const std::string& word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

}  // namespace

void CleanRun::clean() {
  auto& clean = model_.clean();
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
  auto check = model_.planCleanCheck();
  clean.setCleanPhase(Phase::running(0.0, "Starting"));
  model_.refreshIsland();
  auto* services = model_.services();
  ServiceWork::run<CleanReportStep>(
      &model_, services->actedPause(CoreServices::Work::clean),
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
          PlanRecheck recheck = recheckPlan(check->plan, services->rescanRecipes(check->recipes),
                                            check->approved);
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
        model_.clean().setCleanPhase(Phase::running(step.fraction, step.label));
        model_.refreshIsland();
      },
      [this, artifacts](CleanOutcome outcome) {
        if (outcome.recheck) model_.notePlanRecheck(*outcome.recheck);
        finishClean(outcome.removal, outcome.cleaned, artifacts);
      });
}

std::set<std::string> CleanRun::untickedPaths() const {
  std::set<std::string> keep;
  const auto& selected = model_.clean().selected();
  for (const auto& finding : model_.scan().findings()) {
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
  auto& clean = model_.clean();
  // A clean only acted out leaves the history store as it was.
  if (auto* store = model_.store(); store && !removal.simulated) {
    store->appendCleanupReport(report);
  }
  auto reports = clean.reports();
  reports.insert(reports.begin(), report);
  clean.setReports(std::move(reports));
  clean.setLastReport(report);
  model_.writeCleanedReceipt(report);
  clean.setCleanPhase(Phase::done(model_.services()->now()));
  model_.refreshDisk();
  model_.refreshLedger();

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
  auto left = model_.scan().artifacts();
  std::erase_if(left,
                [&](const Artifact& artifact) { return cleanedFolders.count(artifact.path) > 0; });
  model_.scan().setArtifactsAlways(std::move(left));
  auto ticked = clean.artifactSelection();
  for (const auto& path : cleanedFolders) ticked.erase(path);
  clean.setArtifactSelectionAlways(std::move(ticked));

  if (removal.simulated) {
    play(model_, ISoundFX::CleanDone{});
    log(model_, ActivityEntry::Kind::clean, *removal.simulated + " (nothing on disk changed)");
    model_.flash(IslandActivity::finished("Cleared", report.estimated, true), 6);
    return;
  }
  play(model_, report.estimated > kBigClean ? ISoundFX::Effect{ISoundFX::BigCleanDone{}}
                                            : ISoundFX::Effect{ISoundFX::CleanDone{}});
  std::string line = "Cleaned " + plural(report.lines.size(), "group") + " \u2014 " +
                     ByteFormat::string(report.estimated) + " cleared";
  if (report.movedToTrash > 0) {
    line += " (" + ByteFormat::string(report.movedToTrash) + " in the Trash)";
  }
  line += "; free space " + ByteFormat::signedString(report.verified);
  log(model_, ActivityEntry::Kind::clean, line);
  auto skipped = report.failures.size() + report.refused.size();
  if (skipped > 0) {
    log(model_, ActivityEntry::Kind::warning,
        plural(skipped, "item") + " skipped \u2014 open History for reasons");
  }
  model_.flash(IslandActivity::finished("Cleared", report.estimated, true), 6);
}

void CleanRun::dropCleanedItems(const std::set<std::string>& ids) {
  std::vector<Finding> rebuilt;
  for (const auto& finding : model_.scan().findings()) {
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
  model_.scan().setFindings(std::move(rebuilt));
}

double CleanRun::clearedProgress() const {
  double total = 0;
  for (const auto& report : model_.clean().reports())
    total += static_cast<double>(report.estimated);
  return std::min(total / kClearedScale, 1.0);
}

}  // namespace quillbay
