/*
 * Supplies the welcome's and the banner's wording for a setup where access to the whole disk is a
 * setting the user can turn on; one flag selects the card and decides on the banner.
 */
#include "Quillbay/views/welcome_card.h"

namespace quillbay {

AccessCard accessCard(bool hasAccess) {
  if (hasAccess) {
    // Fields are filled by position, and the two cards also differ in the last value: false here,
    // true on the card without access.
    return {QStringLiteral("checkmark.seal.fill"), true, QStringLiteral("Full Disk Access is on"),
            QStringLiteral("Every folder can be measured — no pop-ups during scans."), false};
  }
  return {QStringLiteral("lock.shield"), false, QStringLiteral("Let Quillbay see the whole disk"),
          QStringLiteral("Optional. Turn Quillbay on in Privacy & Security, then come back — one "
                         "time only. Without it, a few private folders are skipped."),
          true};
}

QString welcomeHeadline() {
  return QStringLiteral("Let's make some room.");
}

QString welcomeText() {
  return QStringLiteral(
      "Quillbay finds what your computer can safely let go of, explains every item, and checks "
      "how much space really came back. Nothing is removed until you say so.");
}

bool showsAccessBanner(bool hasAccess) {
  return !hasAccess;
}

QString accessBannerText() {
  return QStringLiteral(
      "Some folders are skipped until Quillbay has Full Disk Access — no pop-ups mid-scan.");
}

}  // namespace quillbay
