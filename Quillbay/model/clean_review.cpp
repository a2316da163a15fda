#include "Quillbay/model/clean_review.h"

#include <algorithm>
#include <optional>
#include <ranges>

#include "Quillbay/model/clean_sheet_opener.h"
#include "Quillbay/model/clean_state.h"
#include "Quillbay/model/protection_state.h"
#include "Quillbay/model/scan_progress.h"
#include "Quillbay/model/scan_run.h"
#include "Quillbay/model/scan_state.h"

namespace quillbay {

namespace {

constexpr double kScanWatchSeconds = 0.2;

template <class Ids>
TickState stateOver(const Ids& ids, const TickSet& ticks) {
  std::size_t ticked = 0, all = 0;
  for (const auto& id : ids) {
    ++all;
    if (ticks.isTicked(id)) ++ticked;
  }
  if (ticked == 0) return TickState::none;
  return ticked == all ? TickState::all : TickState::some;
}

// The finding's item ids, read in place.
auto idsOf(const Finding& finding) {
  return finding.items | std::views::transform(&FindingItem::id);
}

// Where this finding lies in the list (nothing when it is not one of them).
std::optional<std::size_t> placeOf(const std::vector<Finding>& findings, const Finding& finding) {
  auto at = std::find_if(findings.begin(), findings.end(),
                         [&](const Finding& shown) { return &shown == &finding; });
  if (at == findings.end()) return std::nullopt;
  return static_cast<std::size_t>(at - findings.begin());
}

}  // namespace

CleanReview::~CleanReview() {
  if (waiting_) Scheduler::main().cancel(waiting_);
}

void CleanReview::toggleItem(const std::string& id) {
  clean_.setTicked(scan_, std::span(&id, 1), !ticks().isTicked(id));
}

void CleanReview::toggleFinding(const Finding& finding) {
  bool allTicked = selectionState(finding) == TickState::all;
  auto at = placeOf(scan_.findings(), finding);
  if (!at) return clean_.setTicked(scan_, idsOf(finding), !allTicked);
  clean_.setFindingTicked(scan_, *at, !allTicked);
}

void CleanReview::selectSafeOnly() {
  clean_.tickOnly(scan_, [](const Finding& finding) {
    return finding.recipe.safety == Safety::safe && finding.isActionable();
  });
}

void CleanReview::toggleProject(const ProjectGroup& project) {
  bool allTicked = selectionState(project) == TickState::all;
  clean_.setTicked(scan_, project.itemIDs, !allTicked);
}

TickState CleanReview::selectionState(const Finding& finding) const {
  // A finding of the current scan is answered from its entry in the tick set.
  if (auto at = placeOf(scan_.findings(), finding)) return ticks().stateAt(*at);
  return stateOver(idsOf(finding), ticks());
}

TickState CleanReview::selectionState(const ProjectGroup& project) const {
  return stateOver(project.itemIDs, ticks());
}

const TickSet& CleanReview::ticks() const {
  return clean_.ticks(scan_);
}

std::int64_t CleanReview::selectedCount() const {
  return ticks().bytes();
}

std::int64_t CleanReview::safeSelectedCount() const {
  return ticks().bytes(true);
}

int CleanReview::selectedGroupCount() const {
  return static_cast<int>(ticks().groupCount());
}

std::int64_t CleanReview::selectedArtifactBytes() const {
  std::int64_t total = 0;
  const auto& ticked = clean_.artifactSelection();
  for (const auto& artifact : scan_.artifacts()) {
    if (ticked.count(artifact.path)) total += artifact.bytes;
  }
  return total;
}

std::int64_t CleanReview::reclaimableBytes(const std::string& folder) const {
  std::string prefix = folder + "/";
  std::int64_t total = 0;
  for (const auto& finding : scan_.findings()) {
    if (!finding.isActionable()) continue;
    for (const auto& item : finding.items) {
      if (!item.url) continue;
      auto path = *item.url;
      if (path == folder || path.starts_with(prefix)) total += item.bytes;
    }
  }
  for (const auto& artifact : scan_.artifacts()) {
    if (artifact.path.starts_with(prefix)) total += artifact.bytes;
  }
  return total;
}

std::vector<PendingSelection> CleanReview::pendingOf(const std::set<std::string>& ids,
                                                     bool safeOnly) const {
  return pendingWhere(
      safeOnly, [](std::size_t) { return TickState::some; },
      [&](std::size_t at, std::size_t item) {
        return ids.count(scan_.findings()[at].items[item].id) > 0;
      });
}

template <class StateAt, class Picks>
std::vector<PendingSelection> CleanReview::pendingWhere(bool safeOnly, StateAt stateAt,
                                                        Picks picks) const {
  const auto& shared = scan_.sharedFindings();
  std::vector<PendingSelection> pending;
  for (std::size_t at = 0; at < shared->size(); ++at) {
    const Finding& finding = (*shared)[at];
    if (!finding.isActionable() || finding.items.empty()) continue;
    if (safeOnly && finding.recipe.safety != Safety::safe) continue;
    TickState state = stateAt(at);
    if (state == TickState::none) continue;
    std::optional<std::vector<std::uint32_t>> picked;
    if (state == TickState::some) {
      picked.emplace();
      for (std::size_t i = 0; i < finding.items.size(); ++i) {
        if (picks(at, i)) picked->push_back(static_cast<std::uint32_t>(i));
      }
      if (picked->empty()) continue;
    }
    pending.emplace_back(finding.recipe, PendingItems(shared, at, std::move(picked)));
  }
  return pending;
}

void CleanReview::review(bool safeOnly) {
  dropActivePlan_();
  auto& clean = clean_;
  clean.setPendingArtifacts({});
  // A wholly ticked or unticked finding is known without a look at its items.
  const TickSet& ticks = this->ticks();
  auto pending = pendingWhere(
      safeOnly, [&](std::size_t at) { return ticks.stateAt(at); },
      [&](std::size_t at, std::size_t item) { return ticks.isTicked(at, item); });
  bool any = !pending.empty();
  clean.setPendingSelections(std::move(pending));
  if (any) sheet_.open();
}

void CleanReview::reviewArtifacts() {
  dropActivePlan_();
  auto& clean = clean_;
  clean.setPendingSelections({});
  std::vector<Artifact> pending;
  for (const auto& artifact : scan_.artifacts()) {
    if (clean.artifactSelection().count(artifact.path)) pending.push_back(artifact);
  }
  bool any = !pending.empty();
  clean.setPendingArtifacts(std::move(pending));
  if (any) sheet_.open();
}

void CleanReview::quickClean() {
  if (isBusy(scan_, clean_, protection_)) return;
  showPage_(Page::overview);
  if (!scan_.findings().empty()) return reviewSafeSelection();
  scanRun_.scanCleanup();
  reviewWhenScanDone();
}

void CleanReview::reviewWhenScanDone() {
  waiting_ = 0;
  if (!scan_.scanPhase().isRunning()) return reviewSafeSelection();
  waiting_ = Scheduler::main().after(kScanWatchSeconds, [this] { reviewWhenScanDone(); });
}

}  // namespace quillbay
