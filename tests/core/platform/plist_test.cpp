/*
 * Checks that property lists survive writing and reading, and that bad input is turned down in
 * both directions. A PlistValue is encoded with encodeBinaryPlist or written to disk with
 * writeBinaryPlist; parsePlist and readPlist bring it back from bytes or from a file, in binary or
 * XML form. The typed accessors then give a value or nothing, depending on the kind that is
 * stored. everyKind supplies the sample shared by the round trip and the truncation test.
 */
#include "core/platform/plist.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/platform/atomic_file.h"
#include "tests/support/temp_home.h"

namespace quillbay::platform {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono;

// Builds a UTC time from calendar parts, so the expected dates do not depend on the machine's time
// zone.
Date utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
  return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

// A nested sample with the edge values of each kind: empty containers, the integer limits,
// fractions of a second and text beyond ASCII.
PlistValue everyKind() {
  PlistDict large{{"path", "/Users/u/Movies/a.mov"},
                  {"bytes", std::int64_t{5'000'000'000}},
                  {"modified", utc(2025, 6, 1, 12, 30, 15)},
                  {"isAppManaged", false}};
  PlistDict unit{
      {"links", PlistArray{std::int64_t{1234}, std::int64_t{4096}}},
      {"total", std::int64_t{0}},
      {"flat", PlistDict{{"/Users/u/x", std::int64_t{8192}}}},
      {"large", PlistArray{large}},
      {"files", std::int64_t{3}},
      {"unreadable", std::int64_t{0}},
  };
  // eventID is an unsigned 64-bit number stored as signed: the maximum less 7 becomes -8, and
  // casting back gives the same unsigned value. The fractions used, such as .5 and .25, are exact
  // in a double, so comparing for equality is sound.
  return PlistDict{
      {"root", "/Users/u"},
      {"eventID", static_cast<std::int64_t>(std::numeric_limits<std::uint64_t>::max() - 7)},
      {"units", PlistDict{{"/Users/u/Movies", unit}}},
      {"date", utc(2026, 1, 2, 3, 4, 5)},
      {"halfSecond", utc(2026, 1, 2, 3, 4, 5) + milliseconds(500)},
      {"before2001", utc(2001, 1, 1) - milliseconds(4750)},
      {"epoch", utc(1970, 1, 1)},
      {"true", true},
      {"negative", std::int64_t{-42}},
      {"min", std::numeric_limits<std::int64_t>::min()},
      {"max", std::numeric_limits<std::int64_t>::max()},
      {"real", -0.25},
      {"unicode", "caf\xC3\xA9 \xF0\x9F\x98\x80 / \xE2\x80\x94"},
      {"empty", ""},
      {"bytes", PlistData{0x00, 0xff, 0x10, 0x80}},
      {"noBytes", PlistData{}},
      {"emptyList", PlistArray{}},
      {"emptyDict", PlistDict{}},
      {"nested", PlistArray{PlistArray{1, "two", 3.5}, PlistDict{{"k", "v"}}}},
  };
}

TEST(Plist, BinaryRoundTripKeepsEveryKind) {
  test::TempHome home;
  fs::path file = home.path("data/deep-cache.plist");
  PlistValue value = everyKind();
  std::string error;
  ASSERT_TRUE(writeBinaryPlist(file, value, &error)) << error;
  auto bytes = readFile(file);
  ASSERT_TRUE(bytes);
  // "bplist00" is the signature that opens a binary property list.
  EXPECT_TRUE(bytes->starts_with("bplist00"));

  auto back = readPlist(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, value);
  EXPECT_EQ(back->find("date")->date(), utc(2026, 1, 2, 3, 4, 5));
  // 4.75 seconds before 2001 is 23:59:55.250 on the last day of 2000. The binary format counts
  // seconds from the start of 2001, so this date is stored as a negative number.
  EXPECT_EQ(back->find("before2001")->date(), utc(2000, 12, 31, 23, 59, 55) + milliseconds(250));
  EXPECT_EQ(static_cast<std::uint64_t>(*back->find("eventID")->integer()),
            std::numeric_limits<std::uint64_t>::max() - 7);
  EXPECT_EQ(fs::directory_iterator(file.parent_path())->path(), file);  // no temporary left
}

TEST(Plist, ReadsAnXmlInfoPlist) {
  test::TempHome home;
  fs::path file = home.file("Applications/Editor.app/Contents/Info.plist",
                            R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN"
  "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>CFBundleIdentifier</key>
	<string>com.example.editor</string>
	<key>CFBundleName</key>
	<string>Editor &amp; Co</string>
	<key>CFBundleShortVersionString</key>
	<string>2.4.1</string>
	<key>LSMinimumSystemVersion</key>
	<integer>-12</integer>
	<key>Ratio</key>
	<real>1.5</real>
	<key>NSHighResolutionCapable</key>
	<true/>
	<key>LSUIElement</key>
	<false/>
	<key>Built</key>
	<date>2024-01-02T03:04:05Z</date>
	<key>Icon</key>
	<data>AAEC/w==</data>
	<key>CFBundleURLTypes</key>
	<array>
		<dict>
			<key>CFBundleURLSchemes</key>
			<array><string>editor</string></array>
		</dict>
	</array>
</dict>
</plist>
)");
  auto info = readPlist(file);
  ASSERT_TRUE(info);
  // find gives null for a missing key, so the dereferences below rely on the keys in the text
  // above.
  ASSERT_TRUE(info->dict());
  EXPECT_EQ(info->stringAt("CFBundleIdentifier"), "com.example.editor");
  // The XML entity is resolved, so the value holds a plain ampersand.
  EXPECT_EQ(info->stringAt("CFBundleName"), "Editor & Co");
  EXPECT_EQ(info->stringAt("CFBundleShortVersionString"), "2.4.1");
  EXPECT_EQ(info->find("LSMinimumSystemVersion")->integer(), -12);
  EXPECT_EQ(info->find("Ratio")->real(), 1.5);
  EXPECT_EQ(info->find("NSHighResolutionCapable")->boolean(), true);
  EXPECT_EQ(info->find("LSUIElement")->boolean(), false);
  EXPECT_EQ(info->find("Built")->date(), utc(2024, 1, 2, 3, 4, 5));
  // The base64 text yields four bytes: "AAEC" gives 00 01 02 and "/w==" gives ff.
  EXPECT_EQ(*info->find("Icon")->data(), (PlistData{0x00, 0x01, 0x02, 0xff}));
  const PlistArray* types = info->find("CFBundleURLTypes")->array();
  ASSERT_TRUE(types);
  ASSERT_EQ(types->size(), 1u);
  const PlistValue* schemes = (*types)[0].find("CFBundleURLSchemes");
  ASSERT_TRUE(schemes && schemes->array());
  EXPECT_EQ((*schemes->array()), (PlistArray{"editor"}));
}

TEST(Plist, AccessorsDoNotConvertBetweenTypes) {
  PlistValue dict = PlistDict{{"Label", "com.example.agent"},
                              {"KeepAlive", PlistDict{{"SuccessfulExit", false}}},
                              {"RunAtLoad", 1},
                              {"ProgramArguments", PlistArray{"/usr/bin/agent", "--x"}}};
  EXPECT_EQ(dict.stringAt("Label"), "com.example.agent");
  // RunAtLoad is stored as the integer 1, so asking for it as a string, a boolean or a real gives
  // nothing, and only integer() answers.
  EXPECT_FALSE(dict.stringAt("RunAtLoad"));
  EXPECT_FALSE(dict.stringAt("Missing"));
  EXPECT_FALSE(dict.find("RunAtLoad")->boolean());
  EXPECT_EQ(dict.find("RunAtLoad")->integer(), 1);
  EXPECT_FALSE(dict.find("RunAtLoad")->real());
  EXPECT_TRUE(dict.find("KeepAlive")->dict());
  EXPECT_FALSE(dict.find("KeepAlive")->boolean());
  EXPECT_EQ(dict.find("ProgramArguments")->array()->size(), 2u);

  PlistValue text = "plain";
  // Looking up a key in a value that is no dictionary gives nothing instead of failing.
  EXPECT_FALSE(text.find("Label"));
  EXPECT_FALSE(text.stringAt("Label"));
  EXPECT_FALSE(text.dict());
  EXPECT_TRUE(PlistValue().dict());  // default: an empty dictionary
}

TEST(Plist, DamagedOrForeignInputGivesNothing) {
  test::TempHome home;
  EXPECT_FALSE(readPlist(home.path("missing.plist")));
  EXPECT_FALSE(readPlist(home.file("empty.plist", "")));
  EXPECT_FALSE(readPlist(home.folder("folder.plist")));
  EXPECT_FALSE(parsePlist("not a property list"));
  EXPECT_FALSE(parsePlist("{\"json\": true}"));
  EXPECT_FALSE(parsePlist("<?xml version=\"1.0\"?><html></html>"));
  EXPECT_FALSE(parsePlist("<plist version=\"1.0\"><dict><key>a</key>"));

  auto good = encodeBinaryPlist(everyKind());
  ASSERT_TRUE(good);
  // A binary list ends with a trailer that tells where its objects are, so each cut loses at least
  // part of it. The cut at 8 leaves just the signature, and the last one drops a single byte.
  for (size_t cut : {size_t{8}, size_t{20}, good->size() / 2, good->size() - 1}) {
    EXPECT_FALSE(parsePlist(std::string_view(*good).substr(0, cut))) << cut;
  }
}

TEST(Plist, ValuesTheFormatCannotHoldAreNotEncoded) {
  test::TempHome home;
  fs::path file = home.path("cache.plist");
  // Puts a good file in place first, so the end of the test can tell whether a refused write
  // touched it.
  ASSERT_TRUE(writeBinaryPlist(file, PlistDict{{"k", "old"}}));
  // The text with a NUL inside is given its length of 10, because a std::string made from the bare
  // literal would end at "nul". The two dates lie outside the range, whereas 1970 and 2026 in
  // everyKind are accepted.
  const PlistValue refused[] = {
      PlistDict{{"k", std::string("bad\xff")}},  // invalid UTF-8 value
      PlistDict{{std::string("\xc3"), 1}},       // truncated UTF-8 key
      PlistDict{{"k", std::string("nul\0inside", 10)}},
      PlistArray{std::string("\xed\xa0\x80")},  // encoded surrogate
      PlistArray{std::string("\xc0\xaf")},      // overlong "/"
      PlistDict{{"d", utc(1900, 1, 1)}},        // outside the date range
      PlistDict{{"d", utc(2100, 1, 1)}},
  };
  for (const auto& value : refused) {
    EXPECT_FALSE(encodeBinaryPlist(value));
    std::string error;
    // A refused write also has to fill in the error text, which starts out empty for each value.
    EXPECT_FALSE(writeBinaryPlist(file, value, &error));
    EXPECT_FALSE(error.empty());
  }
  auto kept = readPlist(file);
  ASSERT_TRUE(kept);
  // After all the refused writes the file still holds its first content, so encoding has to
  // succeed before the old file is replaced.
  EXPECT_EQ(kept->stringAt("k"), "old");
}

TEST(Plist, ScalarTopLevelRoundTrips) {
  // The top level need not be a dictionary: text, a number, a boolean and an empty list each come
  // back equal.
  for (const PlistValue& value :
       {PlistValue("text"), PlistValue(7), PlistValue(true), PlistValue(PlistArray{})}) {
    auto bytes = encodeBinaryPlist(value);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(parsePlist(*bytes), value);
  }
}

}  // namespace
}  // namespace quillbay::platform
