/*
 * Makes the settings form's space label, version text and login-item result. All but setLoginItem
 * only compute; that one changes the login item, then reads its status back.
 */
#include "Quillbay/views/settings/settings_rules.h"

#include <cmath>

#include "Quillbay/base/qt_text.h"

namespace quillbay {

QString lowSpaceLabel(double gigabytes) {
  // Truncates because formatting with no decimals would round: 19.9 shows as 19, not 20. NaN and
  // infinity show as 30.
  const double shown = std::isfinite(gigabytes) ? std::trunc(gigabytes) : 30;
  return QStringLiteral("Warn below ") + QString::number(shown, 'f', 0) + QStringLiteral(" GB");
}

QString versionText(const std::optional<QString>& shortVersion,
                    const std::optional<QString>& build) {
  const auto part = [](const std::optional<QString>& value) {
    // Missing and empty parts both become a dash, so "1.2" without a build reads "1.2 (—)".
    return value && !value->isEmpty() ? *value : QStringLiteral("—");
  };
  return part(shortVersion) + QStringLiteral(" (") + part(build) + QStringLiteral(")");
}

QString buildVersionText() {
  std::optional<QString> shortVersion;
  std::optional<QString> build;
#ifdef QUILLBAY_SHORT_VERSION
  shortVersion = QStringLiteral(QUILLBAY_SHORT_VERSION);
#endif
#ifdef QUILLBAY_BUILD_VERSION
  build = QStringLiteral(QUILLBAY_BUILD_VERSION);
#endif
  return versionText(shortVersion, build);
}

LoginToggleOutcome loginToggleOutcome(const std::optional<std::string>& error,
                                      LoginItemStatus status) {
  LoginToggleOutcome outcome;
  if (error) outcome.message = QStringLiteral("The system didn't allow it: ") + qtText(*error);
  // The toggle follows the reported status, not the request: a failed removal that leaves the item
  // enabled keeps it on.
  outcome.loginItem = status == LoginItemStatus::enabled;
  // Runs after the error line, so the approval hint replaces it when both apply.
  if (status == LoginItemStatus::requiresApproval) {
    outcome.message = QStringLiteral("Approve Quillbay in Settings › General › Login Items.");
  }
  return outcome;
}

LoginToggleOutcome setLoginItem(const LoginItem& item, bool on) {
  const std::optional<std::string> error = on ? item.registerItem() : item.unregisterItem();
  return loginToggleOutcome(error, item.status());
}

}  // namespace quillbay
