// The selection and clean group of the App model: what is ticked, what the clean sheet will
// clean, the clean's phase and the clean history. QML reads it as App.clean. Main thread
// only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <cstdint>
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
#include "Quillbay/model/tick_totals.h"

namespace quillbay {

class CleanState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("a group of the App model")
  Q_PROPERTY(
      bool showCleanSheet READ showCleanSheet WRITE setShowCleanSheet NOTIFY showCleanSheetChanged)

 public:
  using QObject::QObject;
  const std::set<std::string>& selected() const { return selected_; }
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
  // The running totals of the ticks over `findings`, rebuilt only when the findings
  // (told apart by `findingsVersion`) or the whole selection were replaced since last asked.
  const TickTotals& tickTotals(std::span<const Finding> findings,
                               std::uint64_t findingsVersion) const;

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
  void setSelected(std::set<std::string> value);
  // Ticks (`on`) or unticks these ids (a range of strings) in place, announcing once when
  // any changed.
  template <class Ids>
  void setTicked(const Ids& ids, bool on) {
    bool changed = false;
    for (const std::string& id : ids) changed = tickOne(id, on) || changed;
    if (changed) emit selectedChanged();
  }
  // True when the id's tick flipped; no announcement.
  bool tickOne(const std::string& id, bool on);
  // Ticks or unticks every item of `finding`, the one at `at` in the findings of
  // `findingsVersion`, telling the totals once for the whole finding where they can.
  void setFindingTicked(const Finding& finding, std::size_t at, std::uint64_t findingsVersion,
                        bool on);
  // Ticks every item of the actionable safe findings of `findingsVersion` as one change,
  // when nothing else is ticked and no id lies in two places: the totals are then told
  // finding by finding. False, changing nothing, otherwise.
  bool tickSafeWhole(std::span<const Finding> findings, std::uint64_t findingsVersion);
  // Tells fresh totals what a whole new selection changes.
  void noteReplaced(const std::set<std::string>& next);
  // A finished clean announces its changes even when they are none.
  void setSelectedAlways(std::set<std::string> value);
  // Unticks these ids in place and announces, whatever changed.
  void untickAlways(const std::set<std::string>& ids);
  void setArtifactSelectionAlways(std::set<std::string> value);

  std::set<std::string> selected_;
  // Kept tick by tick while fresh; replaced findings rebuild it when next asked.
  mutable TickTotals totals_;
  mutable bool totalsFresh_ = false;
  mutable std::uint64_t totalsVersion_ = 0;
  std::set<std::string> artifactSelection_;
  Phase cleanPhase_;
  std::optional<CleanReport> lastReport_;
  std::vector<CleanReport> reports_;
  bool showCleanSheet_ = false;
  std::vector<PendingSelection> pendingSelections_;
  std::vector<Artifact> pendingArtifacts_;
};

}  // namespace quillbay
