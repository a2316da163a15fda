// The protection page's rules: which of its three faces is on screen, the headline over the
// findings, the header's subtitle, the split of the findings into those worth a look and
// everything else and the texts of the move-to-Trash confirmation; the small views' rules (a
// posture tile's status mark and its "Turn on in Settings" button, a finding row's icon,
// colours and which of its three buttons show, the risk badge's text); the health and startup
// cards' texts (the four health tiles, the memory holders shown, the startup list's header,
// rows and show-all button); and the rows the page draws from them. Pure functions over the
// protection group's values; any thread.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Quillbay/base/phase.h"
#include "core/platform/dates.h"
#include "core/protection/health_report.h"
#include "core/protection/protection_types.h"
#include "core/protection/startup_impact.h"

namespace quillbay {

// The page's enum, declared once: the rules decide it and QML reads it by the view model's
// name (ProtectionViewModel.Report).
namespace ProtectionPage {
Q_NAMESPACE

// Which of the page's three faces is on screen.
enum class Face { Intro, Checking, Report };
Q_ENUM_NS(Face)

}  // namespace ProtectionPage

// The report whenever there are findings or posture checks (also while a check runs); with
// neither, the checking view while the phase runs and the intro otherwise. The health report
// and the startup rows play no part.
ProtectionPage::Face protectionPageState(
    const std::vector<SecurityFinding>& security,
    const std::vector<ProtectionScanner::PostureCheck>& posture, const Phase& phase);

// Medium and high risks are flagged; trusted, info and low are everything else.
bool isFlagged(Risk risk);
// The findings of either side, in the order given; together they hold every finding once.
std::vector<SecurityFinding> flaggedFindings(const std::vector<SecurityFinding>& security);
std::vector<SecurityFinding> everythingElse(const std::vector<SecurityFinding>& security);

struct ProtectionHeadline {
  QString title;        // "Nothing suspicious found." or "<n> thing(s) worth a look."
  QString explanation;  // the sentence under it
  bool happyFox = false;

  bool operator==(const ProtectionHeadline&) const = default;
};
ProtectionHeadline protectionHeadline(int flaggedCount);

// "Checked <relative time> · read-only, nothing changed" after a check; otherwise "Read-only —
// nothing changes unless you choose".
QString protectionSubtitle(const Phase& phase, Date now);

// "Everything else · <n>".
QString everythingElseTitle(int count);

struct TrashConfirmation {
  QString title;    // "Move “<title>” to the Trash?"
  QString message;  // the launch-specific sentence for startup items, else the plain one

  bool operator==(const TrashConfirmation&) const = default;
};
TrashConfirmation trashConfirmation(const SecurityFinding& finding);

// True when the text is a URL a button may carry: not empty and valid in strict parsing.
bool parsesAsUrl(const std::optional<std::string>& url);

// False for "x-apple.systempreferences:" links: they stay as data, but open nothing here and
// are never handed to the desktop's URL opener.
bool opensOnThisSystem(const QString& url);

enum class StatusTint { secondary, mint, amber };

struct PostureTileView {
  QString mark;  // SF Symbol: "checkmark", "exclamationmark" or "questionmark"
  StatusTint tint = StatusTint::secondary;
  bool showsTurnOn = false;  // "Turn on in Settings"

  bool operator==(const PostureTileView&) const = default;
};
// On: mint check, no button. Off: amber exclamation, the button only with a settings URL that
// parses. Unknown: secondary question mark, no button.
PostureTileView postureTile(const ProtectionScanner::PostureCheck& check);

enum class RiskTint { mint, secondary, rose, amber };

struct SecurityRowView {
  QString symbol;  // the icon tile's SF Symbol by kind
  bool highlighted = false;
  Risk gradient = Risk::info;  // high: amber, medium: rose, else the grey pair
  bool showsReveal = false;    // "Show in Files": a path is present
  bool showsSettings = false;  // "Open in Settings": a settings URL that parses
  bool showsTrash = false;     // removable, and of risk low, medium or high

  bool operator==(const SecurityRowView&) const = default;
};
SecurityRowView securityRow(const SecurityFinding& finding);

// The risk's title in upper case ("WORTH A LOOK") and its colour.
QString riskBadgeText(Risk risk);
RiskTint riskBadgeTint(Risk risk);

struct HealthTile {
  QString title;
  QString symbol;
  QString value;
  bool amber = false;  // the value in amber, else in paper
  QString detail;

  bool operator==(const HealthTile&) const = default;
};

// The battery's capacity in percent: applePercent when given, else maxCapacity / design
// capacity with a design capacity above 0, else 100; rounded half away from zero.
std::int64_t batteryPercent(const HealthReport::Battery& battery);

// "<n> day(s)" from one whole day on, else "<n> h" (0 h within the first hour).
QString uptimeText(double seconds);

// Amber only above 14 days up and above 6,000,000,000 bytes of swap, both strictly.
bool uptimeIsAmber(double uptime, std::int64_t swapUsed);

// The tiles in their order: battery (only with one), memory, uptime, heat.
std::vector<HealthTile> healthTiles(const HealthReport& report);

// The first four memory holders.
std::vector<MemoryHolder> shownMemoryHolders(const HealthReport& report);

// CPU time: below 60 s "<n> s", below an hour "<n> min", else "<x.y> h".
QString cpuText(double seconds);

// "<running> running · <memory of the running rows> memory".
QString startupSummary(const std::vector<StartupImpact::Row>& rows);

// "<memory> · <cpu> CPU" for a running row, "Not running" otherwise.
QString startupUsageText(const StartupImpact::Row& row);

// "<domain> · <label>".
QString startupDetail(const StartupImpact::Row& row);

// How many rows are listed: all of them when showing all or with fewer than 7, else 6.
int visibleStartupRowCount(int rowCount, bool showAll);
// With 7 or more rows: "Show fewer" while showing all, else "Show all <n>"; none with fewer.
bool showsShowAllButton(int rowCount);
QString showAllTitle(int rowCount, bool showAll);

// One posture tile as the page draws it.
struct PostureTileRow {
  QString id;
  QString title;
  QString detail;
  QString mark;  // the status mark's symbol
  QColor tint;   // the status mark's colour
  bool showsTurnOn = false;
  QString settingsUrl;
};

// One finding row as the page draws it.
struct SecurityRowRecord {
  QString id;
  QString title;
  QString subtitle;
  QStringList reasons;
  QString symbol;
  QColor gradientStart;
  QColor gradientEnd;
  bool highlighted = false;
  QString badgeText;
  QColor badgeColor;
  bool showsReveal = false;
  QString path;
  bool showsSettings = false;
  QString settingsUrl;
  bool showsTrash = false;
};

// One memory holder of the health card.
struct HolderRow {
  QString name;
  QString bytes;
  QString detail;
  QString advice;  // the tooltip
};

// One line of the startup card.
struct StartupRowRecord {
  QString processName;
  QString detail;
  bool running = false;
  QString usage;
  QString launchFile;
};

// The rows the page draws for a list of findings and of posture checks.
SecurityRowRecord securityRowRecord(const SecurityFinding& finding);
PostureTileRow postureTileRow(const ProtectionScanner::PostureCheck& check);

}  // namespace quillbay
