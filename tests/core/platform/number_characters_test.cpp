#include "core/platform/number_characters.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbay::platform {
namespace {

TEST(NumberCharacters, EveryCharacterMustHaveANumericType) {
  const std::pair<std::string, bool> cases[] = {
      {"501", true},
      {"", true},
      {"\xD9\xA5\xD9\xA0\xD9\xA1", true},  // Arabic-Indic digits
      {"\xE2\x85\xAB", true},              // Roman numeral twelve
      {"\xC2\xBD", true},                  // one half
      {"5\xCC\x81", true},                 // 5 and a combining accent: one character
      {"\xCC\x81"
       "5",
       false},  // the accent alone is no number
      {"50a", false},
      {"-1", false},
      {"1.5", false},
      {" 1", false},
      {"\xC3\xA9", false},
      {"5\xFF", false},  // not UTF-8
  };
  for (const auto& [text, numeric] : cases)
    EXPECT_EQ(consistsOfNumberCharacters(text), numeric) << text;
}

}  // namespace
}  // namespace quillbay::platform
