// The selection and clean group of the App model: what is ticked, what the clean sheet will
// clean, the clean's phase and the clean history. QML reads it as App.clean. Main thread
// only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Quillbay/base/phase.h"
#include "core/clean/clean_report.h"
#include "Quillbay/model/pending_selection.h"
#include "core/clean/clean_selection.h"
#include "core/sessions/artifact_kinds.h"
#include "Quillbay/model/scan_state.h"
#include "Quillbay/model/tick_set.h"

namespace quillbay {

class CleanState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("a group of the App model")
  Q_PROPERTY(
      bool showCleanSheet READ showCleanSheet WRITE setShowCleanSheet NOTIFY showCleanSheetChanged)

 public:
  using QObject::QObject;
  // The ticks over the scan's current findings (carried over by id when they were replaced).
  const TickSet& ticks(const ScanState& scan) const;
  // Every ticked id (a copy: one string per tick).
  std::set<std::string> tickedIds() const { return ticks_.ids(); }
  const std::set<std::string>& artifactSelection() const { return artifactSelection_; }
  void setArtifactSelection(std::set<std::string> value);
  const Phase& cleanPhase() const { return cleanPhase_; }
  void setCleanPhase(Phase value);
  const std::optional<CleanReport>& lastReport() const { return lastReport_; }
  void setLastReport(std::optional<CleanReport> value);  // notifies on every assignment
  const std::vector<CleanReport>& reports() const { return reports_; }
  void setReports(std::vector<CleanReport> value);  // notifies on every assignment
  bool showCleanSheet() const { return showCleanSheet_; }
  void setShowCleanSheet(bool value);
  const std::vector<PendingSelection>& pendingSelections() const { return pendingSelections_; }
  void setPendingSelections(std::vector<PendingSelection> value);  // notifies on every assignment
  void setPendingArtifacts(std::vector<Artifact> value);
  const std::vector<Artifact>& pendingArtifacts() const { return pendingArtifacts_; }

 signals:
  void selectedChanged();
  void artifactSelectionChanged();
  void cleanPhaseChanged();
  void lastReportChanged();
  void reportsChanged();
  void showCleanSheetChanged();
  void pendingSelectionsChanged();
  void pendingArtifactsChanged();

 private:
  // Written by the scan run and the operations still to come.
  friend class ScanRun;
  friend class CleanReview;
  friend class CleanRun;
  friend class PlanHandoff;
  friend class SessionsWork;
  // Ticks (`on`) or unticks these ids (a range of strings), announcing once when any changed.
  template <class Ids>
  void setTicked(const ScanState& scan, const Ids& ids, bool on) {
    TickSet& ticks = synced(scan);
    bool changed = false;
    for (const std::string& id : ids) changed = ticks.tick(id, on) || changed;
    if (changed) emit selectedChanged();
  }
  // Ticks or unticks every item of the current finding at `at`, announcing once.
  void setFindingTicked(const ScanState& scan, std::size_t at, bool on);
  // Replaces the ticks with every item of the current findings `pick` takes.
  void tickOnly(const ScanState& scan, const std::function<bool(const Finding&)>& pick);
  // Unticks everything (before findings that bring their own ticks replace the current).
  void untickAll(const ScanState& scan) { tickOnly(scan, [](const Finding&) { return false; }); }
  // Unticks these ids and announces, whatever changed: a finished clean. `places` are where
  // the ids lie in `from` (see TickSet::untick).
  void untickAlways(const ScanState& scan, const std::set<std::string>& ids,
                    const TickSet::Findings& from,
                    const std::vector<std::vector<std::uint32_t>>& places);
  TickSet& synced(const ScanState& scan) const;
  void setArtifactSelectionAlways(std::set<std::string> value);

  // Over the findings last asked about; moved onto new findings when next asked.
  mutable TickSet ticks_;
  std::set<std::string> artifactSelection_;
  Phase cleanPhase_;
  std::optional<CleanReport> lastReport_;
  std::vector<CleanReport> reports_;
  bool showCleanSheet_ = false;
  std::vector<PendingSelection> pendingSelections_;
  std::vector<Artifact> pendingArtifacts_;
};

}  // namespace quillbay
