// The protection and health group of the App model: the protection checks' phase and
// findings, the security settings, the health report and the startup items. QML reads it as
// App.protection. Main thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <optional>
#include <vector>

#include "Quillbay/base/phase.h"
#include "core/protection/health_report.h"
#include "core/protection/protection_types.h"
#include "core/protection/startup_impact.h"

namespace quillbay {

class ProtectionState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("a group of the App model")

 public:
  using QObject::QObject;
  const Phase& protectionPhase() const { return protectionPhase_; }
  void setProtectionPhase(Phase value);
  const std::vector<SecurityFinding>& security() const { return security_; }
  void setSecurity(std::vector<SecurityFinding> value);
  const std::vector<ProtectionScanner::PostureCheck>& posture() const { return posture_; }
  void setPosture(std::vector<ProtectionScanner::PostureCheck> value);
  const std::optional<HealthReport>& health() const { return health_; }
  void setHealth(std::optional<HealthReport> value);
  const std::vector<StartupImpact::Row>& startupRows() const { return startupRows_; }
  void setStartupRows(std::vector<StartupImpact::Row> value);

  // The security findings of medium or high risk, in their order.
  std::vector<SecurityFinding> flaggedSecurity() const;

 signals:
  void protectionPhaseChanged();
  void securityChanged();
  void postureChanged();
  void healthChanged();
  void startupRowsChanged();

 private:
  Phase protectionPhase_;
  std::vector<SecurityFinding> security_;
  std::vector<ProtectionScanner::PostureCheck> posture_;
  std::optional<HealthReport> health_;
  std::vector<StartupImpact::Row> startupRows_;
};

}  // namespace quillbay
