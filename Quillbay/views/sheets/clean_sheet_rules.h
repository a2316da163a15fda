// The clean sheet's moving parts: which face the clean phase asks for, the cleaning face's
// percentage, and the result face's figures, disclosure title and failure list. Pure
// functions of the phase and the clean report; any thread.
//
// The clean sheet's action list: one card per pending recipe selection, then one per
// pending build-output folder, each answering what changes, whether it can be undone, what
// it costs and when the space comes back; and the two byte totals the sheet shows. Pure
// functions over the model's pending lists; any thread.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Quillbay/base/phase.h"
#include "Quillbay/model/pending_selection.h"
#include "core/clean/clean_report.h"
#include "core/clean/clean_selection.h"
#include "core/sessions/artifact_kinds.h"

namespace quillbay {

// The sheet's enum, declared once: the rules decide it and QML reads it by the view model's
// name (CleanSheetViewModel.Result).
namespace CleanSheet {
Q_NAMESPACE

// The confirmation before a clean, the cleaning while it runs, the result after it.
enum class Face { Confirmation, Cleaning, Result };
Q_ENUM_NS(Face)

}  // namespace CleanSheet

// The face the clean phase asks for.
CleanSheet::Face cleanSheetFace(const Phase& cleanPhase);

// The whole percent, truncated ("42%" for 0.423, "99%" for 0.999); empty without a fraction.
QString cleanPercentText(std::optional<double> progress);

struct ResultFigure {
  QString title;
  QString value;

  bool operator==(const ResultFigure&) const = default;
};

// Removed, In the Trash (only when something went there), Free space changed, Took.
std::vector<ResultFigure> resultFigures(const CleanReport& report);

// The duration with one decimal: 3.46 reads "3.5 s".
QString tookText(double seconds);

struct FailureLine {
  std::string id;  // the full item id, the list's identity and order
  QString text;    // "~/path — reason"

  bool operator==(const FailureLine&) const = default;
};

// Failures merged with refusals (a failure wins over a refusal of the same id), ordered by
// id; each id shortened with "~" for the display home (else the user's home).
std::vector<FailureLine> failureLines(const CleanReport& report);

// The result face's fox: "happy", but "idle" when nothing was cleared and something failed
// or was refused (nothing to cheer about).
QString resultFoxMood(const CleanReport& report);

// "N item(s) couldn't be removed" with N the failures plus the refusals; nothing when both
// are empty.
std::optional<QString> failureTitle(const CleanReport& report);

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
CleanAction cleanAction(const PendingSelection& selection);
CleanAction cleanAction(const Artifact& artifact);

// The selections' actions in order, then the artifacts' in order; nothing sorted, merged
// or dropped (a selection without items gives a 0-byte action).
std::vector<CleanAction> cleanActions(std::span<const CleanSelection> selections,
                                      std::span<const Artifact> artifacts);
std::vector<CleanAction> pendingCleanActions(std::span<const PendingSelection> selections,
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
