/*
 * Holds the decisions and texts behind the protection page, from the choice of face down to the
 * colours of a single row. It works in two layers: small rules answer one question each with
 * enums, flags or strings, and securityRowRecord and postureTileRow combine them with the
 * finding's or check's own texts into records ready to draw. The health and startup functions turn
 * raw seconds, bytes and counts into short texts and amber flags. Thresholds used by more than one
 * function, such as the 7 rows of the startup list, have to change together.
 */
#include "Quillbay/views/protection/protection_rules.h"

#include <QUrl>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "Quillbay/base/qt_text.h"
#include "Quillbay/theme/palette.h"
#include "Quillbay/views/relative_date.h"
#include "Quillbay/views/view_text.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

ProtectionPage::Face protectionPageState(
    const std::vector<SecurityFinding>& security,
    const std::vector<ProtectionScanner::PostureCheck>& posture, const Phase& phase) {
  using Face = ProtectionPage::Face;
  // Tested before the phase, so results already on screen stay there while a new check runs.
  if (!security.empty() || !posture.empty()) return Face::Report;
  return phase.isRunning() ? Face::Checking : Face::Intro;
}

bool isFlagged(Risk risk) {
  return risk == Risk::medium || risk == Risk::high;
}

std::vector<SecurityFinding> flaggedFindings(const std::vector<SecurityFinding>& security) {
  std::vector<SecurityFinding> flagged;
  for (const SecurityFinding& finding : security) {
    if (isFlagged(finding.risk)) flagged.push_back(finding);
  }
  return flagged;
}

// The exact complement of flaggedFindings, because both ask isFlagged; a test written out
// separately here could lose a finding or list it twice.
std::vector<SecurityFinding> everythingElse(const std::vector<SecurityFinding>& security) {
  std::vector<SecurityFinding> rest;
  for (const SecurityFinding& finding : security) {
    if (!isFlagged(finding.risk)) rest.push_back(finding);
  }
  return rest;
}

ProtectionHeadline protectionHeadline(int flaggedCount) {
  if (flaggedCount == 0) {
    return {QStringLiteral("Nothing suspicious found."),
            QStringLiteral("Startup items are signed by developers you'd expect, and no "
                           "extension or profile stands out."),
            true};
  }
  return {QString::number(flaggedCount) + QStringLiteral(" thing") +
              (flaggedCount == 1 ? QString() : QStringLiteral("s")) +
              QStringLiteral(" worth a look."),
          QStringLiteral("None of these are confirmed threats — each is explained below so you "
                         "can decide."),
          false};
}

QString protectionSubtitle(const Phase& phase, Date now) {
  // The time of a phase is used only once it is done; running and all other states fall through to
  // the fixed sentence.
  if (phase.kind == Phase::Kind::done) {
    return QStringLiteral("Checked ") + relativeDate(phase.time, now) +
           QStringLiteral(" · read-only, nothing changed");
  }
  return QStringLiteral("Read-only — nothing changes unless you choose");
}

QString everythingElseTitle(int count) {
  return QStringLiteral("Everything else · ") + QString::number(count);
}

TrashConfirmation trashConfirmation(const SecurityFinding& finding) {
  return {QStringLiteral("Move \u201C") + qtText(finding.title) +
              QStringLiteral("\u201D to the Trash?"),
          finding.kind == SecurityFinding::Kind::startup
              ? QStringLiteral("It stops launching with your computer. You can put it back from "
                               "the Trash and restart.")
              : QStringLiteral("You can put it back from the Trash.")};
}

bool parsesAsUrl(const std::optional<std::string>& url) {
  // The optional is tested before it is read, and empty text is turned away before a QUrl is
  // built.
  if (!url || url->empty()) return false;
  return QUrl(qtText(*url), QUrl::StrictMode).isValid();
}

// Answers for the scheme alone and gives true for text that has none, so openSettings asks
// parsesAsUrl first.
bool opensOnThisSystem(const QString& url) {
  return QUrl(url, QUrl::StrictMode)
             .scheme()
             .compare(QStringLiteral("x-apple.systempreferences"), Qt::CaseInsensitive) != 0;
}

PostureTileView postureTile(const ProtectionScanner::PostureCheck& check) {
  // An unset answer is unknown, which differs from an answer of false: false passes this test and
  // ends in the amber case, the only one that looks at the settings URL.
  if (!check.ok) return {QStringLiteral("questionmark"), StatusTint::secondary, false};
  if (*check.ok) return {QStringLiteral("checkmark"), StatusTint::mint, false};
  return {QStringLiteral("exclamationmark"), StatusTint::amber, parsesAsUrl(check.settingsURL)};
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
  return QStringLiteral("shield");
}

}  // namespace

SecurityRowView securityRow(const SecurityFinding& finding) {
  const bool trashable =
      finding.risk == Risk::low || finding.risk == Risk::medium || finding.risk == Risk::high;
  // Folds trusted, info and low into info, so the gradient no longer tells these three apart; the
  // badge has to be chosen from the finding's own risk.
  const Risk gradient =
      finding.risk == Risk::high || finding.risk == Risk::medium ? finding.risk : Risk::info;
  // Filled by position in the order of SecurityRowView, with bools side by side that the compiler
  // can't tell apart. For a removable finding of medium risk: no highlight, the medium gradient,
  // and a Trash button.
  return {
      kindSymbol(finding.kind), finding.risk == Risk::high,       gradient,
      finding.path.has_value(), parsesAsUrl(finding.settingsURL), finding.removable && trashable};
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

std::int64_t batteryPercent(const HealthReport::Battery& battery) {
  // The fraction isn't clamped, so a capacity above the design value shows as more than 100: 1.02
  // gives 102, while 0.625 becomes 62.5 and rounds to 63.
  return std::llround(battery.capacityFraction() * 100);
}

QString uptimeText(double seconds) {
  const double days = seconds / 86400;
  if (days >= 1) {
    // Cuts off the part day, and the plural follows the cut value: 160,000 seconds are about 1.85
    // days and read "1 day", 172,800 read "2 days".
    const auto whole = static_cast<std::int64_t>(days);
    return QString::number(whole) + QStringLiteral(" day") +
           (whole == 1 ? QString() : QStringLiteral("s"));
  }
  // Reached only below 86,400 seconds, so the hours stop at 23: 86,399 seconds give "23 h".
  return QString::number(static_cast<std::int64_t>(seconds / 3600)) + QStringLiteral(" h");
}

bool uptimeIsAmber(double uptime, std::int64_t swapUsed) {
  // 1,209,600 seconds are 14 times 86,400. Long uptime alone or heavy swap alone leaves the value
  // in paper; both limits have to be passed.
  return uptime > 1'209'600 && swapUsed > 6'000'000'000;
}

namespace {

QString pressureText(HealthReport::Pressure pressure) {
  switch (pressure) {
    case HealthReport::Pressure::normal:
      return QStringLiteral("Calm");
    case HealthReport::Pressure::warning:
      return QStringLiteral("Tight");
    case HealthReport::Pressure::critical:
      return QStringLiteral("Strained");
  }
  return QStringLiteral("Calm");
}

QString thermalText(HealthReport::Thermal thermal) {
  switch (thermal) {
    case HealthReport::Thermal::nominal:
      return QStringLiteral("Cool");
    case HealthReport::Thermal::fair:
      return QStringLiteral("Warm");
    case HealthReport::Thermal::serious:
      return QStringLiteral("Hot");
    case HealthReport::Thermal::critical:
      return QStringLiteral("Very hot");
  }
  // A value outside the four readings shows a dash, so no temperature is claimed for it.
  return QStringLiteral("—");
}

}  // namespace

// Gives four tiles with a battery and three without, so a tile's index isn't fixed: memory comes
// second in the first case and first in the other. Each tile is filled by position as title,
// symbol, value, amber, detail.
std::vector<HealthTile> healthTiles(const HealthReport& report) {
  std::vector<HealthTile> tiles;
  if (const auto& battery = report.battery) {
    tiles.push_back({QStringLiteral("Battery"), QStringLiteral("battery.75percent"),
                     QString::number(batteryPercent(*battery)) + QStringLiteral("%"),
                     battery->needsAttention(),
                     QString::number(battery->cycles) + QStringLiteral(" cycles · ") +
                         qtText(battery->condition.value_or(std::string()))});
  }
  // The value describes the pressure and the detail gives the swap, but the amber flag follows the
  // pressure alone; warning and critical both set it.
  tiles.push_back({QStringLiteral("Memory"), QStringLiteral("memorychip"),
                   pressureText(report.pressure), report.pressure != HealthReport::Pressure::normal,
                   bytesText(report.swapUsed) + QStringLiteral(" swapped to disk")});
  tiles.push_back({QStringLiteral("Up for"), QStringLiteral("power"), uptimeText(report.uptime),
                   uptimeIsAmber(report.uptime, report.swapUsed),
                   QStringLiteral("since the last restart")});
  // Only the two upper readings turn amber, so "Warm" is still drawn in paper.
  tiles.push_back({QStringLiteral("Heat"), QStringLiteral("thermometer.medium"),
                   thermalText(report.thermal),
                   report.thermal == HealthReport::Thermal::serious ||
                       report.thermal == HealthReport::Thermal::critical,
                   QStringLiteral("the system's own reading")});
  return tiles;
}

std::vector<MemoryHolder> shownMemoryHolders(const HealthReport& report) {
  // The type is spelled out because size() and the literal 4 differ in type, and std::min can't
  // deduce one from both. With two holders the count is 2, which keeps the end iterator inside the
  // list.
  const auto count = std::min<std::size_t>(report.memoryHolders.size(), 4);
  return {report.memoryHolders.begin(), report.memoryHolders.begin() + count};
}

QString cpuText(double seconds) {
  if (seconds < 60)
    return QString::number(static_cast<std::int64_t>(seconds)) + QStringLiteral(" s");
  if (seconds < 3600) {
    return QString::number(static_cast<std::int64_t>(seconds / 60)) + QStringLiteral(" min");
  }
  return QString::asprintf("%.1f h", seconds / 3600);
}

QString startupSummary(const std::vector<StartupImpact::Row>& rows) {
  int running = 0;
  std::int64_t memory = 0;
  for (const StartupImpact::Row& row : rows) {
    // A row without usage isn't running and adds to neither total: of three rows with two in use,
    // the text says "2 running" and sums the memory of those two.
    if (!row.usage) continue;
    ++running;
    memory += row.usage->memory;
  }
  return QString::number(running) + QStringLiteral(" running · ") + bytesText(memory) +
         QStringLiteral(" memory");
}

QString startupUsageText(const StartupImpact::Row& row) {
  if (!row.usage) return QStringLiteral("Not running");
  return bytesText(row.usage->memory) + QStringLiteral(" · ") + cpuText(row.usage->cpuSeconds) +
         QStringLiteral(" CPU");
}

QString startupDetail(const StartupImpact::Row& row) {
  return qtText(row.item.domain) + QStringLiteral(" · ") + qtText(row.item.label);
}

int visibleStartupRowCount(int rowCount, bool showAll) {
  // The limit of 7 is the one showsShowAllButton uses. If the two drifted apart, rows could be
  // hidden with no button to reach them. Six rows are all listed; seven are cut to six.
  if (showAll || rowCount < 7) return rowCount;
  return 6;
}

bool showsShowAllButton(int rowCount) {
  return rowCount >= 7;
}

// Names the total, not the number hidden: nine rows give "Show all 9" although three are missing
// from the list. The row limit isn't tested here, so showsShowAllButton decides whether the title
// is used.
QString showAllTitle(int rowCount, bool showAll) {
  if (showAll) return QStringLiteral("Show fewer");
  return QStringLiteral("Show all ") + QString::number(rowCount);
}

namespace {

// The secondary style: paper at 0.6, as the page header's subtitle.
QColor secondary() {
  // A copy of the theme colour, so the alpha set next doesn't reach other users of paper.
  QColor color = Theme::paper();
  color.setAlphaF(0.6f);
  return color;
}

QColor statusColor(StatusTint tint) {
  switch (tint) {
    case StatusTint::mint:
      return Theme::mint();
    case StatusTint::amber:
      return Theme::amber();
    case StatusTint::secondary:
      break;
  }
  return secondary();
}

QColor badgeColor(RiskTint tint) {
  switch (tint) {
    case RiskTint::mint:
      return Theme::mint();
    case RiskTint::rose:
      return Theme::rose();
    case RiskTint::amber:
      return Theme::amber();
    case RiskTint::secondary:
      break;
  }
  return secondary();
}

// The icon tile's two gradient colours: amber for high, rose for medium, grey otherwise.
std::pair<QColor, QColor> iconColors(Risk gradient) {
  // The default covers the remaining risks, which securityRow has already folded into info.
  switch (gradient) {
    case Risk::high:
      return {Theme::amber(), QColor::fromRgbF(0.85f, 0.54f, 0.33f)};
    case Risk::medium:
      return {Theme::rose(), QColor::fromRgbF(0.79f, 0.47f, 0.56f)};
    default:
      break;
  }
  return {QColor::fromRgbF(0.62f, 0.68f, 0.70f), QColor::fromRgbF(0.38f, 0.44f, 0.46f)};
}

// Unset becomes a null QString, so records carry plain strings and the shows flags say whether a
// button is there.
QString text(const std::optional<std::string>& value) {
  return value ? qtText(*value) : QString();
}

}  // namespace

SecurityRowRecord securityRowRecord(const SecurityFinding& finding) {
  const SecurityRowView view = securityRow(finding);
  SecurityRowRecord row;
  row.id = qtText(finding.id);
  row.title = qtText(finding.title);
  row.subtitle = qtText(finding.subtitle);
  for (const auto& reason : finding.reasons) row.reasons.append(qtText(reason));
  row.symbol = view.symbol;
  std::tie(row.gradientStart, row.gradientEnd) = iconColors(view.gradient);
  row.highlighted = view.highlighted;
  row.badgeText = riskBadgeText(finding.risk);
  row.badgeColor = badgeColor(riskBadgeTint(finding.risk));
  row.showsReveal = view.showsReveal;
  row.path = text(finding.path);
  row.showsSettings = view.showsSettings;
  // Copied whether or not it parses; showsSettings tells the page if it may offer it.
  row.settingsUrl = text(finding.settingsURL);
  row.showsTrash = view.showsTrash;
  return row;
}

PostureTileRow postureTileRow(const ProtectionScanner::PostureCheck& check) {
  const PostureTileView view = postureTile(check);
  // Filled by position in the order of PostureTileRow, with the tint turned from an enum into a
  // colour on the way.
  return {qtText(check.id),       qtText(check.title), qtText(check.detail),   view.mark,
          statusColor(view.tint), view.showsTurnOn,    text(check.settingsURL)};
}

}  // namespace quillbay
