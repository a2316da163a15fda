// The texts and rules of the "Coding sessions" settings section and of the sheet that
// connects Claude Code: which state and buttons the section shows, the outcome lines of
// connecting and disconnecting, and the sheet's previewed hook commands, warning and button.
// Pure functions; any thread.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace quillbay {

// Whether the section reads as connected: in demo and harness runs, whether the demo data is
// on (the settings file is never read there); otherwise whether both hooks are installed.
bool sessionsConnected(bool demoOrHarnessRun, bool isDemo, bool hooksInstalled);

struct SessionSectionView {
  bool connected = false;
  QString label;              // connected: the link label; otherwise empty
  QString button;             // "Disconnect Claude Code" or "Connect Claude Code…"
  bool buttonEnabled = true;  // never in demo and harness runs
  QString caption;            // not connected: the optional-feature sentence; otherwise empty

  bool operator==(const SessionSectionView&) const = default;
};
SessionSectionView sessionSection(bool connected, bool demoOrHarnessRun);

// The line after connecting or disconnecting: the success sentence, or the error's own words.
QString connectOutcome(const std::optional<std::string>& error);
QString disconnectOutcome(const std::optional<std::string>& error);

struct HookPreviewRow {
  QString title;    // "hooks › SessionStart runs"
  QString command;  // the exact command line the hook runs

  bool operator==(const HookPreviewRow&) const = default;
};
// SessionStart ("start") then SessionEnd ("end").
std::vector<HookPreviewRow> hookPreviewRows(const std::string& cliPath);

struct ConnectSheetView {
  QString title;
  QString introMarkdown;  // the settings path in bold
  QString storageNote;
  QString privacyNote;
  bool showsWarning = false;  // the tool's place may move
  QString warning;
  bool addEnabled = false;  // "Add hooks"

  bool operator==(const ConnectSheetView&) const = default;
};
ConnectSheetView connectSheet(bool stable);

}  // namespace quillbay
