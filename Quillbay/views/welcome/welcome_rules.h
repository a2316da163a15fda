// The first-run welcome's rules: the access card for either state of folder access. Pure;
// any thread.
#pragma once

#include <QString>

namespace quillbay {

struct AccessCard {
  QString symbol;  // "checkmark.seal.fill" in the accent, "lock.shield" in amber
  bool accentTint = false;
  QString title;
  QString body;

  bool operator==(const AccessCard&) const = default;
};

AccessCard accessCard(bool hasAccess);

}  // namespace quillbay
