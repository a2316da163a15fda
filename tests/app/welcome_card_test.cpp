/*
 * Pins the exact texts, symbols and flags of the access card, the welcome page and the access
 * banner. The functions are called directly, with no fixture or model, and those that vary take
 * one bool that says whether access is granted. With true the card is tinted and has no settings
 * button; with false it is the reverse, and the banner appears as well.
 */
#include "Quillbay/views/welcome_card.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

TEST(WelcomeAccessCard, TextsForEitherState) {
  const AccessCard on = accessCard(true);
  EXPECT_EQ(on.symbol.toStdString(), "checkmark.seal.fill");
  EXPECT_TRUE(on.accentTint);
  EXPECT_EQ(on.title.toStdString(), "Full Disk Access is on");
  // The text is compared byte for byte, so a hyphen in place of the long dash fails.
  EXPECT_EQ(on.body.toStdString(), "Every folder can be measured — no pop-ups during scans.");
  EXPECT_FALSE(on.showsOpenSettings);

  const AccessCard off = accessCard(false);
  EXPECT_EQ(off.symbol.toStdString(), "lock.shield");
  EXPECT_FALSE(off.accentTint);
  EXPECT_EQ(off.title.toStdString(), "Let Quillbay see the whole disk");
  EXPECT_EQ(off.body.toStdString(),
            "Optional. Turn Quillbay on in Privacy & Security, then come back — one time only. "
            "Without it, a few private folders are skipped.");
  EXPECT_TRUE(off.showsOpenSettings);
}

TEST(WelcomeTexts, NameTheComputerNotTheMac) {
  EXPECT_EQ(welcomeHeadline().toStdString(), "Let's make some room.");
  EXPECT_EQ(welcomeText().toStdString(),
            "Quillbay finds what your computer can safely let go of, explains every item, and "
            "checks how much space really came back. Nothing is removed until you say so.");
}

TEST(AccessBanner, ShownOnlyWithoutAccess) {
  EXPECT_TRUE(showsAccessBanner(false));
  EXPECT_FALSE(showsAccessBanner(true));
  EXPECT_EQ(accessBannerText().toStdString(),
            "Some folders are skipped until Quillbay has Full Disk Access — no pop-ups mid-scan.");
}

}  // namespace
}  // namespace quillbay
