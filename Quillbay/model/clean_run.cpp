/*
 * Carries a clean through three stages: clean() takes the pending lists, the unticked items and
 * any approved plan on the main thread, a worker removes and works out what is left, and the
 * completion writes the result back. The worker touches no member state and hands everything over
 * in one CleanOutcome. That outcome remembers which findings list it was computed from, so a list
 * replaced meanwhile is filtered again. Ticks are dropped before finishClean replaces the
 * findings, and disk and ledger are refreshed after the findings, artifacts and tree are up to
 * date.
 */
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
#include "Quillbay/model/space_tree.h"
#include "Quillbay/model/tick_totals.h"
#include "Quillbay/theme/sound_fx.h"
#include "core/clean/plan_recheck.h"
#include "core/disk/history_store.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

constexpr double kClearedScale = 200'000'000'000.0;

// One progress message from the worker to the main-thread callback; the fraction becomes that of
// the running phase.
struct CleanReportStep {
  std::string label;
  double fraction = 0;
};

// What a clean's work hands back: the report, the selections it really cleaned and, for an
// approved plan, the last check against the disk; and, worked out beside the clean, the ids
// it took away and the findings without them.
struct CleanOutcome {
  CoreServices::CleanRemoval removal;
  // Starts as the pending selections and is replaced by the recheck's when a plan is cleaned, so
  // items the recheck dropped are not counted as cleaned.
  std::vector<CleanSelection> cleaned;
  std::optional<PlanRecheck> recheck;
  std::set<std::string> cleanedIds;
  // Compared by pointer with the scan's current list when the work is done: findingsLeft and
  // cleanedPlaces fit only this very list.
  std::shared_ptr<const std::vector<Finding>> reviewedFrom;
  std::vector<Finding> findingsLeft;
  // Per finding reviewed, the places of the items taken away: the ticks drop them unlooked.
  std::vector<std::vector<std::uint32_t>> cleanedPlaces;
};

// The result has one entry per finding, empty where nothing matches, so its index is the finding's
// index. A finding with items a, b, c and ids {a, c} gets {0, 2}, in ascending order.
std::vector<std::vector<std::uint32_t>> placesOf(const std::vector<Finding>& findings,
                                                 const std::set<std::string>& ids) {
  std::vector<std::vector<std::uint32_t>> places(findings.size());
  for (std::size_t at = 0; at < findings.size(); ++at) {
    const auto& items = findings[at].items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (ids.count(items[i].id)) places[at].push_back(static_cast<std::uint32_t>(i));
    }
  }
  return places;
}

// The ids of the items a clean really took away: those handed to it, less its failures and
// refusals.
std::set<std::string> idsCleaned(const std::vector<CleanSelection>& selections,
                                 const CleanReport& report) {
  std::set<std::string> cleaned;
  for (const auto& selection : selections) {
    for (const auto& item : selection.items) cleaned.insert(item.id);
  }
  // Erasing a key that was never inserted does nothing, so reasons kept under other keys are
  // harmless here.
  for (const auto& [key, reason] : report.failures) cleaned.erase(key);
  for (const auto& [key, reason] : report.refused) cleaned.erase(key);
  return cleaned;
}

// Items without a url add nothing, and a path held by several items appears once.
std::set<std::string> pathsOf(std::span<const PendingItems> lists) {
  std::set<std::string> paths;
  for (const auto& items : lists) {
    for (const auto& item : items) {
      if (item.url) paths.insert(*item.url);
    }
  }
  return paths;
}

void log(const ModelServices& services, ActivityEntry::Kind kind, std::string text) {
  if (services.log) services.log->add(kind, std::move(text));
}

void play(const ModelServices& services, const ISoundFX::Effect& effect) {
  if (services.sound) services.sound->play(effect);
}

// Only for words that take a plain "s": 0 gives "0 items", 1 gives "1 item".
std::string plural(std::size_t count, const std::string& word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

}  // namespace

// Three lambdas follow: the work on the worker, the progress step, and the completion. Only the
// last two capture `this`; the work gets copies or shares of what it needs, so the main thread may
// change the state while it runs.
void CleanRun::clean() {
  auto& clean = clean_;
  if (!services_.started() || clean.cleanPhase().isRunning()) return;
  // The pending lists and the unticked items share the findings' items: what they hold is
  // copied and looked at on the worker, not here.
  auto selections = clean.pendingSelections();
  auto artifacts = clean.pendingArtifacts();
  auto unticked = untickedItems();
  auto findings = scan_.sharedFindings();
  // An approved plan is held against the disk once more right before removing: only what
  // was reviewed and is still as planned goes.
  auto check = plan_.cleanCheck();
  // Set before the work is handed off: a second call then sees a running phase and returns at
  // once.
  clean.setCleanPhase(Phase::running(0.0, "Starting"));
  pill_.refreshPill();
  auto* services = services_.core;
  Async::runWithProgress<CleanReportStep>(
      &clean_,
      [services, pending = std::move(selections), artifacts, unticked = std::move(unticked),
       findings = std::move(findings), check](const std::function<void(CleanReportStep)>& report) {
        // Turns the services' two-argument progress call into a CleanReportStep. It refers to
        // `report`, so it is good only while this work runs.
        auto progress = [&report](const std::string& label, double fraction) {
          report({label, fraction});
        };
        auto selections = cleanSelectionsOf(pending);
        // What is about to be cleaned never counts as kept: a plan's items need no tick.
        auto keep = pathsOf(unticked);
        // Being selected wins over being unticked. If /a is unticked but a plan selects it, keep
        // starts with /a and loses it here; otherwise the clean would be told to remove and to
        // keep the same path.
        for (const auto& selection : selections) {
          for (const auto& item : selection.items) {
            if (item.url) keep.erase(*item.url);
          }
        }
        CleanOutcome outcome;
        outcome.cleaned = selections;
        // Pending build folders take precedence: when there are any, neither the plan check nor
        // the selections reach a removal call.
        if (!artifacts.empty()) {
          outcome.removal = services->removeArtifacts(artifacts, progress);
        } else if (check) {
          PlanRecheck recheck =
              recheckPlan(check->plan, services->rescanRecipes(check->recipes), check->approved);
          // What the user approved is what the review showed, not what sits there now.
          recheck.holdToReviewed(selections);
          // The recheck adds its own paths to keep, which may name items it still selects, so the
          // selected paths are taken out a second time, now against the rechecked selections.
          auto planKeep = keep;
          planKeep.insert(recheck.keep.begin(), recheck.keep.end());
          for (const auto& selection : recheck.selections) {
            for (const auto& item : selection.items) {
              if (item.url) planKeep.erase(*item.url);
            }
          }
          outcome.removal = services->cleanSelections(recheck.selections, planKeep, progress);
          outcome.cleaned = recheck.selections;
          // Moved last, since the removal and outcome.cleaned above still read its selections.
          outcome.recheck = std::move(recheck);
        } else {
          outcome.removal = services->cleanSelections(selections, keep, progress);
        }
        // Must follow the removal, whose failures and refusals decide which ids count as cleaned.
        outcome.cleanedIds = idsCleaned(outcome.cleaned, outcome.removal.outcome);
        outcome.findingsLeft = withoutItems(*findings, outcome.cleanedIds);
        outcome.cleanedPlaces = placesOf(*findings, outcome.cleanedIds);
        outcome.reviewedFrom = findings;
        return outcome;
      },
      [this](const CleanReportStep& step) {
        clean_.setCleanPhase(Phase::running(step.fraction, step.label));
        pill_.refreshPill();
      },
      [this, artifacts](CleanOutcome outcome) {
        if (outcome.recheck) plan_.noteRecheck(*outcome.recheck);
        // Findings replaced while the clean ran (a rescan) lose the cleaned items here.
        if (scan_.sharedFindings() != outcome.reviewedFrom) {
          // Only the findings are worked out again. The places still belong to reviewedFrom, which
          // is why that list is passed along with them to untickAlways.
          outcome.findingsLeft = withoutItems(scan_.findings(), outcome.cleanedIds);
        }
        // Unticked while the findings still hold them: no cleaned id outlives them as a tick.
        clean_.untickAlways(scan_, outcome.cleanedIds, outcome.reviewedFrom,
                            outcome.cleanedPlaces);
        finishClean(outcome.removal, outcome.cleaned, outcome.cleanedIds,
                    std::move(outcome.findingsLeft), artifacts);
        // What is left of the outcome, such as its share of the reviewed findings, is let go
        // through Async rather than destroyed in this callback.
        Async::release(std::move(outcome));
      });
}

// A fully ticked finding adds nothing, an unticked one is added whole, and a mixed one is added
// with the indexes of its unticked items: with items 0 to 3 and only 1 ticked, that is {0, 2, 3}.
std::vector<PendingItems> CleanRun::untickedItems() const {
  const auto& shared = scan_.sharedFindings();
  // Asking for the ticks first moves them onto the current findings, so the index `at` means the
  // same finding in both.
  const TickSet& ticks = clean_.ticks(scan_);
  std::vector<PendingItems> unticked;
  for (std::size_t at = 0; at < shared->size(); ++at) {
    switch (ticks.stateAt(at)) {
      // The `continue` goes on to the next finding; only the `break` of the mixed case leaves the
      // switch and reaches the index list below.
      case TickState::all:
        continue;
      case TickState::none:
        unticked.emplace_back(shared, at, std::nullopt);
        continue;
      case TickState::some:
        break;
    }
    std::vector<std::uint32_t> picked;
    const auto& items = (*shared)[at].items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!ticks.isTicked(at, i)) picked.push_back(static_cast<std::uint32_t>(i));
    }
    unticked.emplace_back(shared, at, std::move(picked));
  }
  return unticked;
}

std::set<std::string> CleanRun::untickedPaths() const {
  return pathsOf(untickedItems());
}

// Order matters: the reports are in place before the phase turns done, so whoever listens to the
// phase can read them, while the findings and build folders are still the old ones at that moment.
// Sound, log and pill come last.
void CleanRun::finishClean(const CoreServices::CleanRemoval& removal,
                           const std::vector<CleanSelection>& selections,
                           const std::set<std::string>& cleaned, std::vector<Finding> findingsLeft,
                           const std::vector<Artifact>& artifacts) {
  const auto& report = removal.outcome;
  auto& clean = clean_;
  // A clean that changed nothing on disk leaves the history store as it was.
  if (auto* store = services_.store; store && !removal.nothingChanged) {
    store->appendCleanupReport(report);
  }
  // The newest report goes first. This list and the last report take the report even when nothing
  // changed on disk; only the store is spared.
  auto reports = clean.reports();
  reports.insert(reports.begin(), report);
  clean.setReports(std::move(reports));
  clean.setLastReport(report);
  plan_.writeCleanedReceipt(report);
  clean.setCleanPhase(Phase::done(services_.core->now()));

  scan_.setFindings(std::move(findingsLeft));

  // Failures are looked up by folder path. With /a/build and /b/build handed over and a failure
  // under /b/build, only /a/build leaves the list, the ticks and the tree. A clean of findings has
  // no artifacts, so the set stays empty and nothing is filtered out.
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
  // Skipped when nothing changed on disk, because the tree would then lack files that are still
  // there.
  if (!removal.nothingChanged) dropFromTree(selections, cleaned, artifacts, cleanedFolders);
  monitor_.refreshDisk();
  monitor_.refreshLedger();

  // This path ends here: it logs the services' own line instead of the totals and writes no
  // warning about skipped items.
  if (removal.nothingChanged) {
    play(services_, ISoundFX::CleanDone{});
    log(services_, ActivityEntry::Kind::clean, removal.nothingChanged->line);
    pill_.flash(PillActivity::finished("Cleared", report.estimated, true), 6);
    return;
  }
  // Strictly above the limit, so exactly 5,000,000,000 bytes gets the ordinary sound. Both arms
  // are wrapped in Effect because the conditional needs one common type.
  play(services_, report.estimated > kBigClean ? ISoundFX::Effect{ISoundFX::BigCleanDone{}}
                                               : ISoundFX::Effect{ISoundFX::CleanDone{}});
  std::string line = "Cleaned " + plural(report.lines.size(), "group") + " \u2014 " +
                     ByteFormat::string(report.estimated) + " cleared";
  if (report.movedToTrash > 0) {
    line += " (" + ByteFormat::string(report.movedToTrash) + " in the Trash)";
  }
  // The cleared figure is the report's estimate, this one its change in free space, so the two can
  // differ and this one can be negative.
  line += "; free space " + ByteFormat::signedString(report.verified);
  log(services_, ActivityEntry::Kind::clean, line);
  // Failures and refusals are counted together: 2 and 1 give "3 items skipped".
  auto skipped = report.failures.size() + report.refused.size();
  if (skipped > 0) {
    log(services_, ActivityEntry::Kind::warning,
        plural(skipped, "item") + " skipped \u2014 open History for reasons");
  }
  pill_.flash(PillActivity::finished("Cleared", report.estimated, true), 6);
}

// Does nothing before a deep scan has been made. Items are matched by id and folders by path, and
// each removed entry carries its bytes along with its path.
void CleanRun::dropFromTree(const std::vector<CleanSelection>& selections,
                            const std::set<std::string>& cleaned,
                            const std::vector<Artifact>& artifacts,
                            const std::set<std::string>& cleanedFolders) {
  if (!scan_.deep()) return;
  std::vector<TreeChange> removed;
  for (const auto& selection : selections) {
    for (const auto& item : selection.items) {
      if (item.url && cleaned.count(item.id)) removed.push_back({*item.url, item.bytes});
    }
  }
  for (const auto& artifact : artifacts) {
    if (cleanedFolders.count(artifact.path)) removed.push_back({artifact.path, artifact.bytes});
  }
  // With nothing to take out, the tree is not set again.
  if (removed.empty()) return;
  auto deep = scan_.deep();
  removeFromTree(*deep, removed);
  scan_.setDeep(std::move(deep));
}

// Replaces the findings only; the ticks follow when they are next asked for.
void CleanRun::dropCleanedItems(const std::set<std::string>& ids) {
  scan_.setFindings(withoutItems(scan_.findings(), ids));
}

// Keeps the order of findings and items. The drop rule applies to findings that were empty
// already, so even an empty `ids` can shorten the list. It uses no member state, which lets the
// worker call it.
std::vector<Finding> CleanRun::withoutItems(const std::vector<Finding>& findings,
                                            const std::set<std::string>& ids) {
  std::vector<Finding> rebuilt;
  for (const auto& finding : findings) {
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
  return rebuilt;
}

// Adds up estimates, not measured space: reports of 20 and 30 billion bytes give 0.25, and 260
// billion would give 1.3 and is capped at 1. Without reports it is 0.
double CleanRun::clearedProgress() const {
  double total = 0;
  for (const auto& report : clean_.reports()) total += static_cast<double>(report.estimated);
  return std::min(total / kClearedScale, 1.0);
}

}  // namespace quillbay
