// The ticks the pages make and the reviews that turn them into a clean's pending lists:
// ticking items, findings and projects, the tick states and totals the pages show, the
// three reviews that open the clean sheet, and the quick clean of the menus. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Quillbay/model/page.h"
#include "Quillbay/model/pending_selection.h"
#include "Quillbay/model/tick_set.h"
#include "Quillbay/model/tick_totals.h"
#include "Quillbay/base/scheduler.h"
#include "core/clean/clean_selection.h"
#include "core/vocabulary/recipe.h"
#include "core/sessions/project_groups.h"

namespace quillbay {

class CleanSheetOpener;
class CleanState;
class ProtectionState;
class ScanRun;
class ScanState;

class CleanReview {
 public:
  // The groups and operations must outlive the review; `showPage` brings the main window
  // forward on a page; `dropActivePlan` gives up an approved agent plan still waiting for
  // its clean, as a review replaces the pending lists.
  CleanReview(CleanState& clean, const ScanState& scan, const ProtectionState& protection,
              CleanSheetOpener& sheet, ScanRun& scanRun, std::function<void(Page)> showPage,
              std::function<void()> dropActivePlan)
      : clean_(clean),
        scan_(scan),
        protection_(protection),
        sheet_(sheet),
        scanRun_(scanRun),
        showPage_(std::move(showPage)),
        dropActivePlan_(std::move(dropActivePlan)) {}
  ~CleanReview();
  CleanReview(const CleanReview&) = delete;
  CleanReview& operator=(const CleanReview&) = delete;

  void toggleItem(const std::string& id);
  void toggleFinding(const Finding& finding);
  void toggleProject(const ProjectGroup& project);
  // Replaces the ticks with every item of the actionable safe findings (the tidy bar's
  // "Select safe only"); build-folder and duplicate ticks stay.
  void selectSafeOnly();
  // None ticked (also without items), all or only some.
  TickState selectionState(const Finding& finding) const;
  TickState selectionState(const ProjectGroup& project) const;
  // The same for the current scan's finding with this id (none when there is none).
  TickState findingState(const std::string& findingId) const { return ticks().state(findingId); }
  // Bytes of the ticked items of actionable findings (only safe ones for the second).
  std::int64_t selectedCount() const;
  std::int64_t safeSelectedCount() const;
  int selectedGroupCount() const;
  std::int64_t selectedArtifactBytes() const;
  // What cleaning could free inside `folder`, ticked or not.
  std::int64_t reclaimableBytes(const std::string& folder) const;

  void reviewTidySelection() { review(false); }
  void reviewSafeSelection() { review(true); }
  void reviewArtifacts();
  // Brings the overview forward and reviews the safe items, scanning the leftovers first
  // when there are no findings yet.
  void quickClean();
  // The items of the actionable findings (only the safe ones for `safeOnly`) whose ids are
  // in `ids`, finding by finding: what a review hands the clean sheet.
  std::vector<PendingSelection> pendingOf(const std::set<std::string>& ids, bool safeOnly) const;

 private:
  void review(bool safeOnly);
  // The ticks over the current findings.
  const TickSet& ticks() const;
  // The pending lists of the actionable findings (only the safe ones for `safeOnly`):
  // `stateAt(finding)` says which are ticked whole or not at all, `picks(finding, item)`
  // which items (by place) of the others are.
  template <class StateAt, class Picks>
  std::vector<PendingSelection> pendingWhere(bool safeOnly, StateAt stateAt, Picks picks) const;
  void reviewWhenScanDone();

  CleanState& clean_;
  const ScanState& scan_;
  const ProtectionState& protection_;
  CleanSheetOpener& sheet_;
  ScanRun& scanRun_;
  std::function<void(Page)> showPage_;
  std::function<void()> dropActivePlan_;
  Scheduler::Handle waiting_ = 0;
};

}  // namespace quillbay
