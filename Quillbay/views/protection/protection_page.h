// What the protection page shows and says: which of its three states is on screen, the
// headline over the findings, the header's subtitle, the split of the findings into those
// worth a look and everything else, and the texts of the move-to-Trash confirmation. Pure
// functions over the protection group's values; any thread.
#pragma once

#include <QString>
#include <vector>

#include "Quillbay/base/phase.h"
#include "core/platform/dates.h"
#include "core/protection/protection_types.h"

namespace quillbay {

enum class ProtectionPageState { intro, checking, report };

// The report whenever there are findings or posture checks (also while a check runs); with
// neither, the checking view while the phase runs and the intro otherwise. The health report
// and the startup rows play no part.
ProtectionPageState protectionPageState(const std::vector<SecurityFinding>& security,
                                        const std::vector<ProtectionScanner::PostureCheck>& posture,
                                        const Phase& phase);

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

// The texts of the fixed parts of the page.
QString protectionCheckingText();
QString protectionIntroTitle();
QString protectionIntroMessage();
QString defencesTitle();

struct TrashConfirmation {
  QString title;    // "Move “<title>” to the Trash?"
  QString message;  // the launch-specific sentence for startup items, else the plain one
  QString confirmButton;

  bool operator==(const TrashConfirmation&) const = default;
};
TrashConfirmation trashConfirmation(const SecurityFinding& finding);

}  // namespace quillbay
