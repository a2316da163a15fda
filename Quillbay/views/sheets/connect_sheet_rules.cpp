/*
 * Turns a tool path into preview rows, one for each entry of a fixed event table in table order,
 * and turns one flag into the sheet's warning and button state. Nothing is kept between calls.
 */
#include "Quillbay/views/sheets/connect_sheet_rules.h"

#include <string_view>
#include <utility>

#include "core/sessions/claude_hooks.h"

namespace quillbay {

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
  // The order is showsWarning, addEnabled, so exactly one of the two is true.
  return {!stable, stable};
}

}  // namespace quillbay
