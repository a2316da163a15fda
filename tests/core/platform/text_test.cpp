#include "core/platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbay::platform {
namespace {

// File names are bytes: what is strict UTF-8 shows as it is, every byte of an ill-formed
// part shows as \xHH.
TEST(Text, InvalidUtf8IsToldAndEscapedForDisplay) {
  struct Case {
    std::string text;
    bool valid;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"", true, ""},
      {"Old Tool.dmg", true, "Old Tool.dmg"},
      {"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80", true,
       "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80"},
      {"bad\xFF.dmg", false, "bad\\xFF.dmg"},
      {"cut\xC3", false, "cut\\xC3"},                       // sequence cut short
      {"\xC0\xAF", false, "\\xC0\\xAF"},                    // overlong "/"
      {"\xED\xA0\x80", false, "\\xED\\xA0\\x80"},           // a surrogate
      {"\xF4\x90\x80\x80", false, "\\xF4\\x90\\x80\\x80"},  // above U+10FFFF
      {"a\x80\xC3\xA9", false, "a\\x80\xC3\xA9"},           // stray continuation
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.shown;
    EXPECT_EQ(escapingInvalidUtf8(c.text), c.shown);
  }
}

// Text for the terminal: controls of every kind and bidirectional formatting characters are
// written as the \xHH of their bytes, like ill-formed bytes; other text stays as it is.
TEST(Text, EscapingControlsWritesControlsAndBidiAsBytes) {
  struct Case {
    std::string text, shown;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"plain ~/a b.txt", "plain ~/a b.txt"},
      {"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80 \xC2\xA0",
       "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80 \xC2\xA0"},
      {"\x1B]0;title\x07", "\\x1B]0;title\\x07"},  // OSC ending in BEL
      {"\x1B[2J", "\\x1B[2J"},
      {"a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7F", "del\\x7F"},
      {"csi\xC2\x9B"
       "2J",
       "csi\\xC2\\x9B2J"},  // U+009B
      {"c1\xC2\x80\xC2\x9F\xC2\xA0", "c1\\xC2\\x80\\xC2\\x9F\xC2\xA0"},
      {"evil\xE2\x80\xAEgpj.exe", "evil\\xE2\\x80\\xAEgpj.exe"},  // U+202E
      {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD",
       "\\xE2\\x80\\xAA\\xE2\\x80\\xAB\\xE2\\x80\\xAC\\xE2\\x80\\xAD"},
      {"\xE2\x81\xA6\xE2\x81\xA9", "\\xE2\\x81\\xA6\\xE2\\x81\\xA9"},  // U+2066, U+2069
      {"\xE2\x81\xA5\xE2\x81\xAA", "\xE2\x81\xA5\xE2\x81\xAA"},        // U+2065, U+206A
      {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\xE2\\x80\\x8E\\xE2\\x80\\x8F\\xD8\\x9C"},
      {"\xE2\x80\x8D\xE2\x80\xAF", "\xE2\x80\x8D\xE2\x80\xAF"},  // ZWJ, U+202F stay
      {"bad\xFF\x1B", "bad\\xFF\\x1B"},
  };
  for (const Case& c : cases) EXPECT_EQ(escapingControls(c.text), c.shown) << c.shown;
}

TEST(Text, IsValidUtf8AcceptsOnlyWellFormedText) {
  struct Case {
    std::string name, bytes;
    bool valid;
  };
  for (const auto& c : std::vector<Case>{
           {"empty", "", true},
           {"ASCII path", "/home/me/Downloads/file.dmg", true},
           {"two, three and four bytes", "caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x93\xa6", true},
           {"highest code point", "\xf4\x8f\xbf\xbf", true},
           {"stray byte", "bad\xff.dmg", false},
           {"lone continuation", "a\x80", false},
           {"cut short at the end", "caf\xc3", false},
           {"cut short in the middle", "\xe2\x80x", false},
           {"overlong slash", "\xc0\xaf", false},
           {"overlong three bytes", "\xe0\x80\xaf", false},
           {"surrogate", "\xed\xa0\x80", false},
           {"past U+10FFFF", "\xf4\x90\x80\x80", false},
           {"Latin-1 name", "Caf\xe9", false},
       })
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.name;
}

// Both trims take the same characters off; the view form takes any set, and a text made
// only of them is empty.
TEST(Text, TrimsTakeOnlyTheGivenCharactersAtEitherEnd) {
  struct Case {
    std::string text, characters, view;
  };
  const std::vector<Case> cases = {
      {"  a b \n", " \t\n\r\v\f", "a b"},
      {"\t\r\n", " \t\n\r\v\f", ""},
      {"", " ", ""},
      {"\"quoted name\"", "\"", "quoted name"},
      {" \t tabbed\t\n", " \t", "tabbed\t\n"},
      {"inner  space", " ", "inner  space"},
  };
  for (const Case& c : cases) EXPECT_EQ(trimmedView(c.text, c.characters), c.view) << c.text;
  EXPECT_EQ(trimmed(" \v\fmiddle\r\n"), "middle");
  EXPECT_EQ(trimmedView(" \v\fmiddle\r\n"), "middle");
}

// Lower case meets non-ASCII letters and look-alikes; bytes that are not UTF-8 stay as they are.
TEST(Text, LowercasedFoldsUnicodeLettersAndKeepsBadBytes) {
  struct Case {
    std::string text, lower;
  };
  const std::vector<Case> cases = {
      {"/HOME/Zo\xC3\x8B", "/home/zo\xC3\xAB"},  // Ë
      {"\xE2\x84\xAA", "k"},                     // Kelvin sign
      {"ABC-xyz 09", "abc-xyz 09"},
      {"Bad\xFF\xC3", "bad\xFF\xC3"},  // ill-formed and cut short
      {"\xC0\xAF", "\xC0\xAF"},        // overlong "/" stays bytes
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(lowercased(c.text), c.lower) << c.text;
}

TEST(Text, JoinedWithPutsTheSeparatorOnlyBetweenPieces) {
  EXPECT_EQ(joinedWith({}, ", "), "");
  EXPECT_EQ(joinedWith({"one"}, ", "), "one");
  EXPECT_EQ(joinedWith({"a", "", "b"}, ":"), "a::b");
  EXPECT_EQ(joinedWith({"/x", "/y"}, "\n"), "/x\n/y");
}

TEST(Text, CharacterCountCountsCodePointsAndStrayBytes) {
  EXPECT_EQ(characterCount(""), 0u);
  EXPECT_EQ(characterCount("abc"), 3u);
  EXPECT_EQ(characterCount("caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80"), 8u);
  EXPECT_EQ(characterCount("bad\xFF"), 4u);
}

TEST(Text, FirstCharactersNeverSplitsACharacter) {
  EXPECT_EQ(firstCharacters("abc", 2), "ab");
  EXPECT_EQ(firstCharacters("abc", 3), "abc");
  EXPECT_EQ(firstCharacters("abc", 9), "abc");
  EXPECT_EQ(firstCharacters("abc", 0), "");
  EXPECT_EQ(firstCharacters("\xC3\xA9\xE2\x80\x94z", 2), "\xC3\xA9\xE2\x80\x94");
  EXPECT_EQ(firstCharacters("a\xFF\xFE"
                            "b",
                            2),
            "a\xFF");
}

// A replacement is never searched again, so "a" → "aa" ends.
TEST(Text, ReplacingAllReplacesEachOccurrenceOnce) {
  EXPECT_EQ(replacingAll("/private/tmp/x/private/tmp", "/private/tmp", "/tmp"), "/tmp/x/tmp");
  EXPECT_EQ(replacingAll("banana", "a", "aa"), "baanaanaa");
  EXPECT_EQ(replacingAll("{X}/{X}", "{X}", ""), "/");
  EXPECT_EQ(replacingAll("none", "x", "y"), "none");
}

}  // namespace
}  // namespace quillbay::platform
