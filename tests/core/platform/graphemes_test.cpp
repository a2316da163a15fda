/*
 * Pins down how text splits into user-perceived characters and composes to NFC, including how both
 * pass through bytes that are not UTF-8.
 */
#include "core/platform/graphemes.h"

#include <gtest/gtest.h>

#include "core/platform/nfc.h"

namespace quillbay::platform {
namespace {

TEST(Graphemes, SplitsUserPerceivedCharacters) {
  using Pieces = std::vector<std::string_view>;
  EXPECT_EQ(graphemes(""), Pieces{});
  EXPECT_EQ(graphemes("ab"), (Pieces{"a", "b"}));
  EXPECT_EQ(graphemes("e\u0301x"), (Pieces{"e\u0301", "x"}));
  // Woman, zero-width joiner and laptop make one emoji, so three code points come back as one
  // piece.
  EXPECT_EQ(graphemes("\U0001F469\u200D\U0001F4BB!"), (Pieces{"\U0001F469\u200D\U0001F4BB", "!"}));
  EXPECT_EQ(graphemes("a\r\n"), (Pieces{"a", "\r\n"}));
  EXPECT_EQ(graphemes("\xFF\xFE"), (Pieces{"\xFF", "\xFE"}));  // not UTF-8: byte by byte
}

TEST(Nfc, ComposesCanonically) {
  EXPECT_EQ(nfc("e\u0301"), "\u00E9");
  EXPECT_EQ(nfc("\u00E9"), "\u00E9");
  EXPECT_EQ(nfc("plain"), "plain");
  EXPECT_EQ(nfc("bad\xFF"), "bad\xFF");
}

}  // namespace
}  // namespace quillbay::platform
