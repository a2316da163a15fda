/*
 * Pins how byte counts become short texts such as "1.5 GB", from choosing the unit and rounding to
 * the locale's separators. The formatter is first tested with number symbols passed in, which
 * makes exact texts possible on every machine. The shared formatter behind ByteFormat follows the
 * user's locale, so its tests compare results with each other or skip when the decimal point
 * differs. Signed texts and the split into number and unit build on those strings.
 */
#include "core/vocabulary/byte_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
// The decimal point comes first, then the grouping separator, then the group sizes counted from
// the right.
const NumberSymbols kEnglish{".", ",", {3}};

struct Case {
  std::int64_t bytes;
  const char* text;
};

// Units are powers of 1000, with no decimals for KB, up to one for MB and up to two for GB and TB,
// and trailing zeros are dropped. Halves round away from zero: 1'050'000 is 1.05 MB and gives 1.1,
// and -1500 gives -2 KB.
TEST(ByteCountFormatter, PicksUnitAndDigitsInEnglish) {
  const ByteCountFormatter formatter(kEnglish);
  const Case cases[] = {
      {0, "0 KB"},
      // Below a kilobyte a count still reads as something.
      {1, "1 KB"},
      {499, "1 KB"},
      {999, "1 KB"},
      {1000, "1 KB"},
      {1499, "1 KB"},
      {1500, "2 KB"},
      {999'499, "999 KB"},
      // Rounding up to 1000 of a unit moves on to the next unit.
      {999'500, "1 MB"},
      {999'999, "1 MB"},
      {1'000'000, "1 MB"},
      {1'049'999, "1 MB"},
      {1'050'000, "1.1 MB"},
      {1'500'000, "1.5 MB"},
      {2'000'000, "2 MB"},
      {999'949'999, "999.9 MB"},
      {999'950'000, "1 GB"},
      {1'000'000'000, "1 GB"},
      {1'005'000'000, "1.01 GB"},
      {1'050'000'000, "1.05 GB"},
      {1'234'567'890, "1.23 GB"},
      {1'235'000'000, "1.24 GB"},
      {1'500'000'000, "1.5 GB"},
      {999'994'999'999, "999.99 GB"},
      {999'995'000'000, "1 TB"},
      {1'000'000'000'000, "1 TB"},
      {1'234'000'000'000, "1.23 TB"},
      // Nothing above TB.
      {999'999'999'999'999, "1,000 TB"},
      {5'000'000'000'000'000, "5,000 TB"},
      {kMax, "9,223,372.04 TB"},
      {-1, "-1 KB"},
      {-1500, "-2 KB"},
      {-2'000'000, "-2 MB"},
      {-1'500'000'000, "-1.5 GB"},
      {kMin, "-9,223,372.04 TB"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatter.format(c.bytes), c.text) << c.bytes;
}

TEST(ByteCountFormatter, FollowsTheLocalesNumberSymbols) {
  struct LocaleCase {
    NumberSymbols symbols;
    std::int64_t bytes;
    const char* text;
  };
  // The narrow no-break space U+202F takes three bytes in UTF-8, so a separator is a string and
  // not a single char. With group sizes 3 and 2, the whole part 9223372 splits from the right into
  // 372, 23 and 92.
  const LocaleCase cases[] = {
      // The C locale: "." and no grouping.
      {{".", "", {}}, 5'000'000'000'000'000, "5000 TB"},
      {{".", "", {}}, 1'500'000'000, "1.5 GB"},
      {{",", ".", {3}}, 1'500'000'000, "1,5 GB"},
      {{",", ".", {3}}, 5'000'000'000'000'000, "5.000 TB"},
      {{",", "\u202F", {3}}, 12'345'000'000'000'000, "12\u202F345 TB"},
      // Sizes after the first repeat the last one (3, then 2, 2, …).
      {{".", ",", {3, 2}}, kMax, "92,23,372.04 TB"},
  };
  for (const LocaleCase& c : cases)
    EXPECT_EQ(ByteCountFormatter(c.symbols).format(c.bytes), c.text) << c.bytes;
}

TEST(NumberSymbols, CLocaleAndUnknownLocalesUseDotWithoutGrouping) {
  const NumberSymbols c{".", "", {}};
  for (const char* name : {"C", "POSIX", "C.UTF-8", "C.utf8", "xx_NOWHERE.bogus"}) {
    // Declared inside the loop, so each override is destroyed before the next name is set.
    test::ScopedEnv all("LC_ALL", name);
    EXPECT_EQ(NumberSymbols::userLocale(), c) << name;
  }
  // An empty variable counts as unset: the next one decides.
  test::ScopedEnv all("LC_ALL", "");
  // LC_ALL ranks before LC_NUMERIC, which ranks before LANG.
  test::ScopedEnv numeric("LC_NUMERIC", "C.UTF-8");
  test::ScopedEnv lang("LANG", "xx_NOWHERE.bogus");
  EXPECT_EQ(NumberSymbols::userLocale(), c);
}

TEST(ByteFormat, ZeroIsZeroKilobytes) {
  EXPECT_EQ(ByteFormat::string(0), "0 KB");
  EXPECT_EQ(ByteFormat::parts(0), (ByteFormat::Parts{"0", "KB"}));
  EXPECT_EQ(ByteFormat::signedString(0), "+0 KB");
}

TEST(ByteFormat, StringUsesTheSharedFormatter) {
  const ByteCountFormatter& shared = ByteFormat::formatter();
  // Equal addresses show that one formatter object serves both calls.
  EXPECT_EQ(&shared, &ByteFormat::formatter());
  for (std::int64_t bytes : {std::int64_t{1}, std::int64_t{1'500'000'000}, kMax, kMin})
    EXPECT_EQ(ByteFormat::string(bytes), shared.format(bytes));
}

TEST(ByteFormat, TextsWithADecimalPoint) {
  if (ByteFormat::formatter().symbols().decimalPoint != ".")
    GTEST_SKIP() << "the user's locale does not write numbers with a decimal point";
  EXPECT_EQ(ByteFormat::string(1'500'000'000), "1.5 GB");
  EXPECT_EQ(ByteFormat::string(2'000'000), "2 MB");
  // The number itself has a thousands separator in some locales, so just the unit is checked here.
  EXPECT_TRUE(ByteFormat::string(999'999'999'999'999).ends_with(" TB"));
  EXPECT_EQ(ByteFormat::parts(1'500'000'000), (ByteFormat::Parts{"1.5", "GB"}));
  // The signed text uses U+2212, unlike the formatter, which writes an ASCII hyphen.
  EXPECT_EQ(ByteFormat::signedString(-2'000'000), "\u22122 MB");
  EXPECT_EQ(ByteFormat::signedString(1500), "+2 KB");
}

TEST(ByteFormat, SignedUsesTheTypographicMinusAndTheMagnitude) {
  // Negating kMax is still in range, while negating kMin would overflow, so kMin is left out of
  // this loop and checked on its own.
  for (std::int64_t bytes : {std::int64_t{1}, std::int64_t{2'000'000}, kMax}) {
    EXPECT_EQ(ByteFormat::signedString(bytes), "+" + ByteFormat::string(bytes));
    EXPECT_EQ(ByteFormat::signedString(-bytes), "\u2212" + ByteFormat::string(bytes));
  }
  // The smallest value has no positive counterpart; it rounds like the largest.
  EXPECT_EQ(ByteFormat::signedString(kMin), "\u2212" + ByteFormat::string(kMax));
  // Five bytes still read as 1 KB, so even a tiny loss keeps its sign.
  EXPECT_TRUE(ByteFormat::signedString(-5).starts_with("\u2212"));
}

TEST(ByteFormat, SplitPartsAtTheLastSpaceOrNoBreakSpace) {
  struct SplitCase {
    const char* text;
    const char* number;
    const char* unit;
  };
  // Cutting at the last space leaves earlier ones in the number, where they group digits. The
  // separator itself belongs to neither part, including both UTF-8 bytes of a no-break space.
  // Without a space the whole text is the number and the unit is empty.
  const SplitCase cases[] = {
      {"1.5 GB", "1.5", "GB"},
      {"1.5\u00A0GB", "1.5", "GB"},
      {"5 000 TB", "5 000", "TB"},
      {"5\u00A0000 TB", "5\u00A0000", "TB"},
      {"5 000\u00A0TB", "5 000", "TB"},
      {"12KB", "12KB", ""},
      {"", "", ""},
      {"7 ", "7", ""},
  };
  for (const SplitCase& c : cases)
    EXPECT_EQ(ByteFormat::splitParts(c.text), (ByteFormat::Parts{c.number, c.unit})) << c.text;
}

}  // namespace
}  // namespace quillbay
