// The scan state group of the App model: the phases and results of the recipe scan, the
// project build-output search and the home-folder measurement, and the run's own
// bookkeeping (start time, stop flag, announcement, landed parts, progress floor). QML reads
// it as App.scan. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Quillbay/base/phase.h"
#include "Quillbay/base/stop_flag.h"
#include "core/disk/deep_scan_types.h"
#include "core/disk/growth.h"
#include "core/disk/size_snapshot.h"
#include "core/platform/dates.h"
#include "core/vocabulary/recipe.h"
#include "core/sessions/artifact_kinds.h"

namespace quillbay {

class ScanState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("a group of the App model")

 public:
  using QObject::QObject;
  const Phase& scanPhase() const { return scanPhase_; }
  void setScanPhase(Phase value);
  const std::vector<Finding>& findings() const { return *findings_; }
  void setFindings(std::vector<Finding> value);  // notifies on every assignment
  // The same findings, shared: they never change, a new assignment replaces them whole (a
  // reference from findings() lasts until then).
  const std::shared_ptr<const std::vector<Finding>>& sharedFindings() const { return findings_; }
  // Rises with every assignment of the findings: what caches over them compare.
  std::uint64_t findingsVersion() const { return findingsVersion_; }
  const Phase& artifactPhase() const { return artifactPhase_; }
  void setArtifactPhase(Phase value);
  const std::vector<Artifact>& artifacts() const { return artifacts_; }
  void setArtifacts(std::vector<Artifact> value);
  const Phase& deepPhase() const { return deepPhase_; }
  void setDeepPhase(Phase value);
  const std::optional<DeepScanResult>& deep() const { return deep_; }
  void setDeep(std::optional<DeepScanResult> value);  // notifies on every assignment
  const std::optional<SizeSnapshot>& growthBaseline() const { return growthBaseline_; }
  void setGrowthBaseline(std::optional<SizeSnapshot> value);  // notifies on every assignment
  double deepFraction() const { return deepFraction_; }
  void setDeepFraction(double value);
  double smartProgressFloor() const { return smartProgressFloor_; }
  void setSmartProgressFloor(double value);
  const std::vector<GrowthEntry>& grew() const { return grew_; }
  void setGrew(std::vector<GrowthEntry> value);
  const std::vector<GrowthEntry>& shrank() const { return shrank_; }
  Date scanStarted() const { return scanStarted_; }
  void setScanStarted(Date value);
  // Compares identity.
  const std::shared_ptr<StopFlag>& stopFlag() const { return stopFlag_; }
  void setStopFlag(std::shared_ptr<StopFlag> value);
  bool scanAnnounced() const { return scanAnnounced_; }
  int landedParts() const { return landedParts_; }

  // Sum of totalBytes over the findings whose recipe is safe and that are actionable.
  std::int64_t safeBytes() const;
  // The same over the findings whose recipe is review.
  std::int64_t reviewBytes() const;

 signals:
  void scanPhaseChanged();
  void findingsChanged();
  void artifactPhaseChanged();
  void artifactsChanged();
  void deepPhaseChanged();
  void deepChanged();
  void growthBaselineChanged();
  void deepFractionChanged();
  void smartProgressFloorChanged();
  void grewChanged();
  void shrankChanged();
  void scanStartedChanged();
  void stopFlagChanged();
  void scanAnnouncedChanged();
  void landedPartsChanged();

 public:
  // Written by the scan run and the clean.
  void setShrank(std::vector<GrowthEntry> value);
  void setArtifactsAlways(std::vector<Artifact> value);
  void setScanAnnounced(bool value);
  void setLandedParts(int value);

 private:
  Phase scanPhase_;
  std::shared_ptr<const std::vector<Finding>> findings_ =
      std::make_shared<const std::vector<Finding>>();
  std::uint64_t findingsVersion_ = 0;
  Phase artifactPhase_;
  std::vector<Artifact> artifacts_;
  Phase deepPhase_;
  std::optional<DeepScanResult> deep_;
  std::optional<SizeSnapshot> growthBaseline_;
  double deepFraction_ = 0;
  double smartProgressFloor_ = 0;
  std::vector<GrowthEntry> grew_;
  std::vector<GrowthEntry> shrank_;
  Date scanStarted_ = {};
  std::shared_ptr<StopFlag> stopFlag_ = std::make_shared<StopFlag>();
  bool scanAnnounced_ = true;
  int landedParts_ = 0;
};

}  // namespace quillbay
