#include "Quillbay/model/clean_review.h"

#include <algorithm>
#include <ranges>

#include "Quillbay/model/clean_sheet_opener.h"
#include "Quillbay/model/clean_state.h"
#include "Quillbay/model/protection_state.h"
#include "Quillbay/model/scan_progress.h"
#include "Quillbay/model/scan_run.h"
#include "Quillbay/model/scan_state.h"
#include "Quillbay/model/tick_totals.h"

namespace quillbay {

namespace {

constexpr double kScanWatchSeconds = 0.2;

template <class Ids>
TickState stateOver(const Ids& ids, const std::set<std::string>& selected) {
  std::size_t ticked = 0, all = 0;
  for (const auto& id : ids) {
    ++all;
    if (selected.count(id)) ++ticked;
  }
  if (ticked == 0) return TickState::none;
  return ticked == all ? TickState::all : TickState::some;
}

// The finding's item ids, read in place.
auto idsOf(const Finding& finding) {
  return finding.items | std::views::transform(&FindingItem::id);
}

}  // namespace

CleanReview::~CleanReview() {
  if (waiting_) Scheduler::main().cancel(waiting_);
}

void CleanReview::toggleItem(const std::string& id) {
  clean_.setTicked(std::span(&id, 1), !clean_.selected().contains(id));
}

void CleanReview::toggleFinding(const Finding& finding) {
  bool allTicked = selectionState(finding) == TickState::all;
  const auto& findings = scan_.findings();
  auto at = std::find_if(findings.begin(), findings.end(),
                         [&](const Finding& shown) { return &shown == &finding; });
  if (at == findings.end()) return clean_.setTicked(idsOf(finding), !allTicked);
  clean_.setFindingTicked(finding, static_cast<std::size_t>(at - findings.begin()),
                          scan_.findingsVersion(), !allTicked);
}

void CleanReview::selectSafeOnly() {
  totals();  // fresh, so the ticks can be added in place
  if (clean_.tickSafeWhole(scan_.findings(), scan_.findingsVersion())) return;
  clean_.setSelected(safeOnlySelection(scan_.findings()));
}

void CleanReview::toggleProject(const ProjectGroup& project) {
  bool allTicked = selectionState(project) == TickState::all;
  clean_.setTicked(project.itemIDs, !allTicked);
}

TickState CleanReview::selectionState(const Finding& finding) const {
  // A finding of the current scan is answered from the running totals.
  const auto& findings = scan_.findings();
  bool current = std::any_of(findings.begin(), findings.end(),
                             [&](const Finding& shown) { return &shown == &finding; });
  if (current) return totals().state(finding.id());
  return stateOver(idsOf(finding), clean_.selected());
}

TickState CleanReview::selectionState(const ProjectGroup& project) const {
  return stateOver(project.itemIDs, clean_.selected());
}

const TickTotals& CleanReview::totals() const {
  return clean_.tickTotals(scan_.findings(), scan_.findingsVersion());
}

std::int64_t CleanReview::selectedCount() const {
  return totals().bytes();
}

std::int64_t CleanReview::safeSelectedCount() const {
  return totals().bytes(true);
}

int CleanReview::selectedGroupCount() const {
  return static_cast<int>(totals().groupCount());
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
  const auto& shared = scan_.sharedFindings();
  // The running totals know a wholly ticked or unticked finding without a look at its
  // items; they follow the selection, so they answer only when `ids` is the selection.
  const TickTotals* ticks = &ids == &clean_.selected() ? &totals() : nullptr;
  std::vector<PendingSelection> pending;
  for (std::size_t at = 0; at < shared->size(); ++at) {
    const Finding& finding = (*shared)[at];
    if (!finding.isActionable() || finding.items.empty()) continue;
    if (safeOnly && finding.recipe.safety != Safety::safe) continue;
    TickState state = ticks ? ticks->stateAt(at) : TickState::some;
    if (state == TickState::none) continue;
    std::optional<std::vector<std::uint32_t>> picked;
    if (state == TickState::some) {
      picked.emplace();
      for (std::size_t i = 0; i < finding.items.size(); ++i) {
        if (ids.count(finding.items[i].id)) picked->push_back(static_cast<std::uint32_t>(i));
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
  auto pending = pendingOf(clean.selected(), safeOnly);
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
