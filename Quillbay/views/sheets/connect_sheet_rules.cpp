#include "Quillbay/views/sheets/connect_sheet_rules.h"

#include <string_view>
#include <utility>

#include "Quillbay/base/qt_text.h"
#include "core/sessions/claude_hooks.h"

namespace quillbay {

bool sessionsConnected(bool demoOrHarnessRun, bool isDemo, bool hooksInstalled) {
  return demoOrHarnessRun ? isDemo : hooksInstalled;
}

SessionSectionView sessionSection(bool connected, bool demoOrHarnessRun) {
  if (connected) {
    return {true,
            QStringLiteral(
                "Claude Code is connected — it tells Quillbay when a session starts and ends."),
            QStringLiteral("Disconnect Claude Code"), !demoOrHarnessRun, QString()};
  }
  return {false, QString(), QStringLiteral("Connect Claude Code…"), !demoOrHarnessRun,
          QStringLiteral("Optional. Claude Code then tells Quillbay when each session starts and "
                         "ends, so session review can show which processes and temporary folders "
                         "belonged to it. Other tools are read from their own session files.")};
}

QString connectOutcome(const std::optional<std::string>& error) {
  if (error) return qtText(*error);
  return QStringLiteral("Connected. New Claude Code sessions are recorded from now on.");
}

QString disconnectOutcome(const std::optional<std::string>& error) {
  if (error) return qtText(*error);
  return QStringLiteral("Removed Quillbay's two hooks. A backup of your settings is next to them.");
}

std::vector<HookPreviewRow> hookPreviewRows(const std::string& cliPath) {
  constexpr std::pair<std::string_view, std::string_view> kEvents[] = {{"SessionStart", "start"},
                                                                       {"SessionEnd", "end"}};
  std::vector<HookPreviewRow> rows;
  for (const auto& [event, verb] : kEvents) {
    rows.push_back({QStringLiteral("hooks › ") + qtText(event) + QStringLiteral(" runs"),
                    qtText(ClaudeHooks::command(cliPath, verb))});
  }
  return rows;
}

ConnectSheetView connectSheet(bool stable) {
  return {QStringLiteral("Connect Claude Code"),
          QStringLiteral("Quillbay will add these two hooks to **~/.claude/settings.json**. "
                         "Everything else in the file stays; a dated backup is saved next to it "
                         "first. Disconnect removes exactly these entries."),
          QStringLiteral("Each is added as { \"hooks\": [{ \"type\": \"command\", \"command\": … "
                         "}] } to that event's list."),
          QStringLiteral("The hooks run silently and never change what Claude Code does. They "
                         "record the session id, folder, times, and which processes and temporary "
                         "folders it used — on this computer only."),
          !stable,
          QStringLiteral("Install Quillbay first (cmake --install build) — the hooks point at "
                         "this copy of quillbay-cli, which may move."),
          stable};
}

}  // namespace quillbay
