// The texts of the first-run welcome and of the overview's access banner: the welcome's
// promise, the access card for either state, and whether the banner shows. Pure; any
// thread.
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

// The headline and the text under it on the welcome card.
QString welcomeHeadline();
QString welcomeText();

// The overview shows the banner only without access to every folder ("--no-fda").
bool showsAccessBanner(bool hasAccess);
QString accessBannerText();

}  // namespace quillbay
