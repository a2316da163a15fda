/*
 * Keeps the sheet's derived state in step with its two inputs. A setter that sees a real change
 * stores it and runs refresh, which recomputes the view and the rows, then emits the one signal
 * the bindings share.
 */
#include "Quillbay/views/sheets/connect_sheet_view_model.h"

namespace quillbay {

namespace {

const RecordRoles<HookPreviewRow>& hookRoles() {
  static const RecordRoles<HookPreviewRow> roles{
      fieldRole("title", &HookPreviewRow::title),
      fieldRole("command", &HookPreviewRow::command),
  };
  return roles;
}

}  // namespace

ConnectSheetViewModel::ConnectSheetViewModel(QObject* parent)
    : QObject(parent),
      hookList_([this]() -> const std::vector<HookPreviewRow>& { return hooks_; }, hookRoles(),
                this) {
  // Setting a default value returns early in the setters, so the first rows must come from here.
  refresh();
}

void ConnectSheetViewModel::setCli(const QString& cli) {
  if (cli_ == cli) return;
  cli_ = cli;
  refresh();
}

void ConnectSheetViewModel::setStable(bool stable) {
  if (stable_ == stable) return;
  stable_ = stable;
  refresh();
}

void ConnectSheetViewModel::refresh() {
  view_ = connectSheet(stable_);
  // The list reads hooks_ through its callback, so the swap has to stay between these two calls.
  hookList_.beginReplace();
  hooks_ = hookPreviewRows(cli_.toStdString());
  hookList_.endReplace();
  emit changed();
}

}  // namespace quillbay
