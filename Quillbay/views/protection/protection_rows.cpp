/*
 * Decides how one posture check or one finding looks in its small view: symbol, tint and which
 * buttons appear. postureTile and securityRow share parsesAsUrl, so a settings button needs a URL
 * that passes the same strict test in both. The badge functions work from the risk alone.
 */
#include "Quillbay/views/protection/protection_rows.h"

#include <QUrl>

#include "Quillbay/base/qt_text.h"

namespace quillbay {

bool parsesAsUrl(const std::optional<std::string>& url) {
  if (!url || url->empty()) return false;
  return QUrl(qtText(*url), QUrl::StrictMode).isValid();
}

// Looks at the scheme alone, so text without one also gives true; whether the text parses is a
// separate question for parsesAsUrl.
bool opensOnThisSystem(const QString& url) {
  return QUrl(url, QUrl::StrictMode)
             .scheme()
             .compare(QStringLiteral("x-apple.systempreferences"), Qt::CaseInsensitive) != 0;
}

PostureTileView postureTile(const ProtectionScanner::PostureCheck& check) {
  // Tests whether there is an answer at all, not the answer: an optional holding false passes this
  // line and reaches the amber case below.
  if (!check.ok) return {QStringLiteral("questionmark"), StatusTint::secondary, false};
  if (*check.ok) return {QStringLiteral("checkmark"), StatusTint::mint, false};
  return {QStringLiteral("exclamationmark"), StatusTint::amber, parsesAsUrl(check.settingsURL)};
}

QString turnOnInSettingsTitle() {
  return QStringLiteral("Turn on in Settings");
}

namespace {

QString kindSymbol(SecurityFinding::Kind kind) {
  switch (kind) {
    case SecurityFinding::Kind::startup:
      return QStringLiteral("power");
    case SecurityFinding::Kind::profile:
      return QStringLiteral("gearshape.2");
    case SecurityFinding::Kind::extensionItem:
      return QStringLiteral("puzzlepiece.extension");
    case SecurityFinding::Kind::app:
      return QStringLiteral("app.dashed");
    case SecurityFinding::Kind::posture:
      return QStringLiteral("shield");
  }
  // Reached only by a value outside the enumerators; with no default in the switch, compilers can
  // warn when a new kind is left out.
  return QStringLiteral("shield");
}

}  // namespace

SecurityRowView securityRow(const SecurityFinding& finding) {
  const bool trashable =
      finding.risk == Risk::low || finding.risk == Risk::medium || finding.risk == Risk::high;
  const Risk gradient =
      finding.risk == Risk::high || finding.risk == Risk::medium ? finding.risk : Risk::info;
  // The fields are filled by position and four of the six are bools, so a swap would still
  // compile. A removable finding of low risk gives no highlight, the info gradient and a Trash
  // button.
  return {
      kindSymbol(finding.kind), finding.risk == Risk::high,       gradient,
      finding.path.has_value(), parsesAsUrl(finding.settingsURL), finding.removable && trashable};
}

QString showInFilesHelp() {
  return QStringLiteral("Show in Files");
}

QString openInSettingsHelp() {
  return QStringLiteral("Open in Settings");
}

QString moveToTrashHelp() {
  return QStringLiteral("Move to Trash");
}

QString riskBadgeText(Risk risk) {
  return qtText(title(risk)).toUpper();
}

RiskTint riskBadgeTint(Risk risk) {
  switch (risk) {
    case Risk::trusted:
      return RiskTint::mint;
    case Risk::info:
    case Risk::low:
      return RiskTint::secondary;
    case Risk::medium:
      return RiskTint::rose;
    case Risk::high:
      return RiskTint::amber;
  }
  return RiskTint::secondary;
}

}  // namespace quillbay
