// The clean sheet's action list: one card per pending recipe selection, then one per
// pending build-output folder, each answering what changes, whether it can be undone, what
// it costs and when the space comes back; and the two byte totals the sheet shows. Pure
// functions over the model's pending lists; any thread.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/clean/clean_selection.h"
#include "core/sessions/artifact_kinds.h"

namespace quillbay {

struct CleanAction {
  QString id;  // the recipe's id, or the build-output folder's path
  QString symbol;
  QString title;
  std::int64_t bytes = 0;
  QString change;
  QString undo;
  QString cost;
  QString returns;
  bool undoable = false;  // goes to the Trash and can be put back

  bool operator==(const CleanAction&) const = default;
};

CleanAction cleanAction(const CleanSelection& selection);
CleanAction cleanAction(const Artifact& artifact);

// The selections' actions in order, then the artifacts' in order; nothing sorted, merged
// or dropped (a selection without items gives a 0-byte action).
std::vector<CleanAction> cleanActions(std::span<const CleanSelection> selections,
                                      std::span<const Artifact> artifacts);

// Sum of bytes over all actions; over the undoable ones. Held at the 64-bit limit.
std::int64_t cleanTotalBytes(std::span<const CleanAction> actions);
std::int64_t cleanTrashBytes(std::span<const CleanAction> actions);

// The undo mark's help text: "Can be put back" or "Removed for good".
QString undoMarkHelp(bool undoable);

// The reassurance line about the Trash ("<size> goes to the Trash so you can put it
// back."); nothing when no byte goes there.
std::optional<QString> trashReassurance(std::int64_t trashBytes);

}  // namespace quillbay
