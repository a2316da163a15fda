/*
 * Turns a check's findings, posture checks and phase into the page's state and its wording. One
 * risk test, isFlagged, drives both filters, so a finding lands on exactly one side of the split.
 * The headline takes a plain count instead of the findings, and the subtitle gets the current time
 * as an argument, so no state is kept between calls.
 */
#include "Quillbay/views/protection/protection_page.h"

#include "Quillbay/base/qt_text.h"
#include "Quillbay/views/relative_date.h"

namespace quillbay {

ProtectionPageState protectionPageState(const std::vector<SecurityFinding>& security,
                                        const std::vector<ProtectionScanner::PostureCheck>& posture,
                                        const Phase& phase) {
  if (!security.empty() || !posture.empty()) return ProtectionPageState::report;
  // With both lists empty, a phase that has finished gives the intro too, since only a running one
  // is told apart here.
  return phase.isRunning() ? ProtectionPageState::checking : ProtectionPageState::intro;
}

// Names the two flagged risks outright, so a value added to Risk counts as everything else until
// it is listed here.
bool isFlagged(Risk risk) {
  return risk == Risk::medium || risk == Risk::high;
}

std::vector<SecurityFinding> flaggedFindings(const std::vector<SecurityFinding>& security) {
  std::vector<SecurityFinding> flagged;
  for (const SecurityFinding& finding : security) {
    if (isFlagged(finding.risk)) flagged.push_back(finding);
  }
  return flagged;
}

std::vector<SecurityFinding> everythingElse(const std::vector<SecurityFinding>& security) {
  std::vector<SecurityFinding> rest;
  for (const SecurityFinding& finding : security) {
    if (!isFlagged(finding.risk)) rest.push_back(finding);
  }
  return rest;
}

// The plural hangs on the count being exactly 1: 1 gives "1 thing worth a look.", 3 gives "3
// things worth a look." Zero is the one count that sets happyFox.
ProtectionHeadline protectionHeadline(int flaggedCount) {
  if (flaggedCount == 0) {
    return {QStringLiteral("Nothing suspicious found."),
            QStringLiteral("Startup items are signed by developers you'd expect, and no "
                           "extension or profile stands out."),
            true};
  }
  return {QString::number(flaggedCount) + QStringLiteral(" thing") +
              (flaggedCount == 1 ? QString() : QStringLiteral("s")) +
              QStringLiteral(" worth a look."),
          QStringLiteral("None of these are confirmed threats — each is explained below so you "
                         "can decide."),
          false};
}

// phase.time is read only in the done state; the other states get the fixed sentence.
QString protectionSubtitle(const Phase& phase, Date now) {
  if (phase.kind == Phase::Kind::done) {
    return QStringLiteral("Checked ") + relativeDate(phase.time, now) +
           QStringLiteral(" · read-only, nothing changed");
  }
  return QStringLiteral("Read-only — nothing changes unless you choose");
}

QString everythingElseTitle(int count) {
  return QStringLiteral("Everything else · ") + QString::number(count);
}

QString protectionCheckingText() {
  return QStringLiteral("Checking what starts with your computer…");
}

QString protectionIntroTitle() {
  return QStringLiteral("A calm security check-up");
}

QString protectionIntroMessage() {
  return QStringLiteral(
      "Looks at what launches with your computer, browser extensions, configuration profiles "
      "and apps no identified developer signed — where computer adware actually hides. "
      "Read-only until you choose.");
}

QString defencesTitle() {
  return QStringLiteral("Your computer's defences");
}

// The pieces are joined with + instead of QString::arg, so a finding title that contains "%1"
// appears unchanged.
TrashConfirmation trashConfirmation(const SecurityFinding& finding) {
  return {QStringLiteral("Move \u201C") + qtText(finding.title) +
              QStringLiteral("\u201D to the Trash?"),
          finding.kind == SecurityFinding::Kind::startup
              ? QStringLiteral("It stops launching with your computer. You can put it back from "
                               "the Trash and restart.")
              : QStringLiteral("You can put it back from the Trash."),
          QStringLiteral("Move to Trash")};
}

}  // namespace quillbay
