/*
 * Picks fixed texts by one flag, whether every folder can be read: the flag selects one of two
 * access cards, and the banner shows exactly when the card without access applies.
 */
#include "Quillbay/views/welcome/welcome_card.h"

namespace quillbay {

AccessCard accessCard(bool hasAccess) {
  if (hasAccess) {
    // The values fill AccessCard by position (symbol, accentTint, title, body), so reordering its
    // fields would mix up the texts.
    return {QStringLiteral("checkmark.seal.fill"), true,
            QStringLiteral("Every folder can be measured"),
            QStringLiteral("Nothing to allow first — no pop-ups during scans.")};
  }
  return {QStringLiteral("lock.shield"), false, QStringLiteral("Some folders can't be measured"),
          QStringLiteral("A few private folders are skipped during scans.")};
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
  return QStringLiteral("Some private folders are skipped — Quillbay can't read them.");
}

}  // namespace quillbay
