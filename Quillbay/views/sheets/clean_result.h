// The clean sheet's moving parts: which face the clean phase asks for, the cleaning face's
// percentage, and the result face's figures, disclosure title and failure list. Pure
// functions of the phase and the clean report; any thread.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "Quillbay/base/phase.h"
#include "core/clean/clean_report.h"

namespace quillbay {

enum class CleanSheetFace { confirmation, cleaning, result };

CleanSheetFace cleanSheetFace(const Phase& cleanPhase);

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

}  // namespace quillbay
