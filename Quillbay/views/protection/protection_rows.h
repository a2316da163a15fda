// The rules of the protection page's small views: a posture tile's status mark and its
// "Turn on in Settings" button, a finding row's icon, colours and which of its three buttons
// show, and the risk badge's text. Pure functions over core values; any thread.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "core/protection/protection_types.h"

namespace quillbay {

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

QString turnOnInSettingsTitle();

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

// The tooltips and accessibility names of the row's buttons.
QString showInFilesHelp();
QString openInSettingsHelp();
QString moveToTrashHelp();

// The risk's title in upper case ("WORTH A LOOK") and its colour.
QString riskBadgeText(Risk risk);
RiskTint riskBadgeTint(Risk risk);

}  // namespace quillbay
