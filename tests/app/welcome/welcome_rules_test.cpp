/*
 * Pins the symbol, tint and wording of the welcome screen's access card for both values of its one
 * flag.
 */
#include "Quillbay/views/welcome/welcome_rules.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

TEST(WelcomeAccessCard, TextsForEitherState) {
  const AccessCard on = accessCard(true);
  EXPECT_EQ(on.symbol.toStdString(), "checkmark.seal.fill");
  EXPECT_TRUE(on.accentTint);
  EXPECT_EQ(on.title.toStdString(), "Every folder can be measured");
  EXPECT_EQ(on.body.toStdString(), "Nothing to allow first — no pop-ups during scans.");

  // Without access the card drops the accent tint and says that folders are skipped, so scans are
  // still described as running.
  const AccessCard off = accessCard(false);
  EXPECT_EQ(off.symbol.toStdString(), "lock.shield");
  EXPECT_FALSE(off.accentTint);
  EXPECT_EQ(off.title.toStdString(), "Some folders can't be measured");
  EXPECT_EQ(off.body.toStdString(), "A few private folders are skipped during scans.");
}

}  // namespace
}  // namespace quillbay
