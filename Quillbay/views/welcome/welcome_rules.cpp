/*
 * Turns the folder access flag into one of two fixed cards, filling AccessCard's fields by
 * position, so their order in the struct matters here.
 */
#include "Quillbay/views/welcome/welcome_rules.h"

namespace quillbay {

AccessCard accessCard(bool hasAccess) {
  if (hasAccess) {
    return {QStringLiteral("checkmark.seal.fill"), true,
            QStringLiteral("Every folder can be measured"),
            QStringLiteral("Nothing to allow first — no pop-ups during scans.")};
  }
  return {QStringLiteral("lock.shield"), false, QStringLiteral("Some folders can't be measured"),
          QStringLiteral("A few private folders are skipped during scans.")};
}

}  // namespace quillbay
