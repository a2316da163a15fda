#include "core/platform/json_util.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quillbay::json {
namespace {

TEST(JsonUtil, PrettySortedSortsKeysIndentsAndEscapesSlashes) {
  Json value = {{"zeta", 1}, {"alpha", {{"path", "/tmp/a"}, {"b", true}}}, {"mid", {1, "x/y"}}};
  EXPECT_EQ(prettySorted(value),
            "{\n"
            "  \"alpha\": {\n"
            "    \"b\": true,\n"
            "    \"path\": \"\\/tmp\\/a\"\n"
            "  },\n"
            "  \"mid\": [\n"
            "    1,\n"
            "    \"x\\/y\"\n"
            "  ],\n"
            "  \"zeta\": 1\n"
            "}");
}

TEST(JsonUtil, PlainSlashVariantsLeaveSlashes) {
  Json value = {{"b", "a/b"}, {"a", 2}};
  EXPECT_EQ(prettySortedPlainSlashes(value), "{\n  \"a\": 2,\n  \"b\": \"a/b\"\n}");
  EXPECT_EQ(compact(value), "{\"a\":2,\"b\":\"a/b\"}");
  EXPECT_EQ(compact(Json::array({1, "x y", nullptr})), "[1,\"x y\",null]");
}

TEST(JsonUtil, EscapedSlashesParseBack) {
  Json value = {{"p", "/a/b/"}};
  auto back = parse(prettySorted(value));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, value);
  EXPECT_EQ(escapeSlashes(R"({"u":"http://x"})"), R"({"u":"http:\/\/x"})");
}

// A name that is not UTF-8 is written with \xHH escapes, keys too: never thrown on (it would
// lose the whole report) and never as U+FFFD (which reads as a real character).
TEST(JsonUtil, InvalidUtf8IsEscapedNotThrownNorReplaced) {
  Json value = {{"name", std::string("bad\xff\xfe"
                                     "name")},
                {std::string("key\xff"), {"ok", std::string("caf\xe9")}},
                {"plain", "/caf\xC3\xA9"}};
  std::string out;
  ASSERT_NO_THROW(out = prettySorted(value));
  EXPECT_EQ(out.find("\xEF\xBF\xBD"), std::string::npos) << out;
  auto back = parse(out);
  ASSERT_TRUE(back) << out;
  EXPECT_EQ((*back)["name"], "bad\\xFF\\xFEname");
  EXPECT_EQ((*back)["key\\xFF"], Json({"ok", "caf\\xE9"}));
  EXPECT_EQ((*back)["plain"], "/caf\xC3\xA9");
  ASSERT_NO_THROW(out = compact(value));
  EXPECT_EQ(*parse(out), *back);
}

TEST(JsonUtil, ParseGivesNothingOnBadInput) {
  const std::string bad[] = {"",     "{",   "{\"a\":1} trailing",
                             "[1,]", "nul", std::string("\"bad\xff\"")};
  for (const auto& text : bad) {
    std::optional<Json> result;
    ASSERT_NO_THROW(result = parse(text)) << text;
    EXPECT_FALSE(result) << text;
  }
  auto ok = parse(" {\"a\": [1, 2.5, \"\\u00e9\"]} ");
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok)["a"][2], "\xC3\xA9");
}

std::string nested(int levels, std::string_view open, std::string_view inner,
                   std::string_view close) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += open;
  text += inner;
  for (int i = 0; i < levels; ++i) text += close;
  return text;
}

// Nesting is limited while parsing: at the limit a value reads, one level more (or a
// hundred thousand, which would exhaust the stack of any recursive copy) is not JSON.
TEST(JsonUtil, ParseRefusesNestingDeeperThanTheLimit) {
  struct Case {
    int levels;
    std::string_view open, inner, close;
    bool reads;
  };
  const Case cases[] = {
      {kMaxDepth, "[", "1", "]", true},
      {kMaxDepth + 1, "[", "1", "]", false},
      {kMaxDepth, "{\"a\":", "{}", "}", false},  // the empty object is one level more
      {kMaxDepth - 1, "{\"a\":", "{}", "}", true},
      {kMaxDepth + 1, "[", "", "]", false},
      {100'000, "[", "", "]", false},
      {100'000, "{\"k\":", "1", "}", false},
  };
  for (const Case& c : cases) {
    const std::string text = nested(c.levels, c.open, c.inner, c.close);
    EXPECT_EQ(parse(text).has_value(), c.reads) << c.levels << " " << c.open;
    EXPECT_EQ(parseOrdered(text).has_value(), c.reads) << c.levels << " " << c.open;
  }
  // Deep but not too deep inside a wide document still reads whole.
  auto wide = parse("{\"x\": " + nested(kMaxDepth - 1, "[", "7", "]") + ", \"y\": 2}");
  ASSERT_TRUE(wide);
  EXPECT_EQ((*wide)["y"], 2);
}

// Within the limit the value is the library's own, repeated keys (the last one counts) and
// every kind of value included.
TEST(JsonUtil, ParseBuildsWhatTheLibraryBuilds) {
  const std::string texts[] = {
      "null", "true", "-7", "18446744073709551615", "2.5e-3", R"("a\u00e9\/")", "[]", "{}",
      R"({"a": 1, "a": [2, {"b": null, "b": {"c": []}}], "d": -0.0, "e": [[], [{}], "x"]})",
      R"([{"k": 1}, {"k": [1, 2, {"k": {"k": 3}}]}, 4, "five", false])",
  };
  for (const std::string& text : texts) {
    auto value = parse(text);
    ASSERT_TRUE(value) << text;
    EXPECT_EQ(*value, Json::parse(text)) << text;
  }
  EXPECT_FALSE(parse("1e999"));
}

TEST(JsonUtil, ParseOrderedKeepsTheTextsKeyOrder) {
  auto value = parseOrdered(R"({"b": 1, "a": {"d": 2, "c": 3}})");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->dump(), R"({"b":1,"a":{"d":2,"c":3}})");
  EXPECT_FALSE(parseOrdered("{\"a\":"));
}

}  // namespace
}  // namespace quillbay::json
