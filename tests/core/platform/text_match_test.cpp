#include "core/platform/text_match.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillbay::platform {
namespace {

TEST(TextMatch, FirstEnclosedActsLikeTheRegularExpression) {
  struct Case {
    std::string text, open, close;
    std::optional<std::string> inner;
  };
  const Case cases[] = {
      {R"({"cwd":"/a"})", R"("cwd":")", "\"", "/a"},
      {R"({"cwd":"/a","x":{"cwd":"/b"}})", R"("cwd":")", "\"", "/a"},
      {R"({"cwd":""})", R"("cwd":")", "\"", std::nullopt},
      // An empty value is passed over, also when the next key starts at its closing quote.
      {R"({"cwd":""cwd":"/b"})", R"("cwd":")", "\"", "/b"},
      {R"({"cwd":"/never)", R"("cwd":")", "\"", std::nullopt},
      {R"({"cwd" : "/a"})", R"("cwd":")", "\"", std::nullopt},
      {"<cwd>/a</cwd>", "<cwd>", "</cwd>", "/a"},
      {"<cwd>\n/a b\n</cwd>", "<cwd>", "</cwd>", "\n/a b\n"},
      // The value may hold no "<": a tag inside ends the try at that place.
      {"<cwd>/a<b>/c</cwd><cwd>/d</cwd>", "<cwd>", "</cwd>", "/d"},
      {"<cwd></cwd><cwd>/e</cwd>", "<cwd>", "</cwd>", "/e"},
      {"<cwd>/cut</cwd", "<cwd>", "</cwd>", std::nullopt},
      {"", "<cwd>", "</cwd>", std::nullopt},
      {"x", "", "y", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<std::string_view> found = firstEnclosed(c.text, c.open, c.close);
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, c.inner) << c.text;
  }
}

}  // namespace
}  // namespace quillbay::platform
