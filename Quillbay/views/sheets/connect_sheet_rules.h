// The rules of the sheet that connects Claude Code: the hook commands it previews, its
// warning and its button. Pure functions; any thread.
#pragma once

#include <QString>
#include <string>
#include <vector>

namespace quillbay {

struct HookPreviewRow {
  QString title;    // "hooks › SessionStart runs"
  QString command;  // the exact command line the hook runs

  bool operator==(const HookPreviewRow&) const = default;
};
// SessionStart ("start") then SessionEnd ("end").
std::vector<HookPreviewRow> hookPreviewRows(const std::string& cliPath);

struct ConnectSheetView {
  bool showsWarning = false;  // the tool's place may move
  bool addEnabled = false;  // "Add hooks"

  bool operator==(const ConnectSheetView&) const = default;
};
ConnectSheetView connectSheet(bool stable);

}  // namespace quillbay
