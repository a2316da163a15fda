/*
 * Stores the protection results and emits a value's signal only when observed::assign returns
 * true. flaggedSecurity is worked out from the stored findings on each call and has no signal of
 * its own, so securityChanged is the cue to read it again.
 */
#include "Quillbay/model/protection_state.h"

#include "Quillbay/base/observed.h"

namespace quillbay {

void ProtectionState::setProtectionPhase(Phase value) {
  if (observed::assign(protectionPhase_, std::move(value))) emit protectionPhaseChanged();
}

void ProtectionState::setSecurity(std::vector<SecurityFinding> value) {
  if (observed::assign(security_, std::move(value))) emit securityChanged();
}

void ProtectionState::setPosture(std::vector<ProtectionScanner::PostureCheck> value) {
  if (observed::assign(posture_, std::move(value))) emit postureChanged();
}

void ProtectionState::setHealth(std::optional<HealthReport> value) {
  if (observed::assign(health_, std::move(value))) emit healthChanged();
}

void ProtectionState::setStartupRows(std::vector<StartupImpact::Row> value) {
  if (observed::assign(startupRows_, std::move(value))) emit startupRowsChanged();
}

std::vector<SecurityFinding> ProtectionState::flaggedSecurity() const {
  std::vector<SecurityFinding> flagged;
  for (const auto& finding : security_) {
    // Findings are copied, so the result stays valid after setSecurity replaces the list.
    if (finding.risk == Risk::medium || finding.risk == Risk::high) flagged.push_back(finding);
  }
  return flagged;
}

}  // namespace quillbay
