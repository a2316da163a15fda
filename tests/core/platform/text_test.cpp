#include "core/platform/text.h"

#include <gtest/gtest.h>

namespace quillbay::platform {
namespace {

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

}  // namespace
}  // namespace quillbay::platform
