/*
 * Checks two name predicates against tables: one for a name that can stand as a single folder
 * entry, one for an id of eight lowercase hexadecimal digits.
 */
#include "core/platform/file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbay::platform {
namespace {

TEST(FileName, PlainFileNameTable) {
  struct Case {
    std::string name;
    bool plain;
  };
  // Only "." and ".." are refused among the dot names, so "..." passes. Bytes above 0x7F pass,
  // while control bytes and DEL fail. The explicit length 3 keeps the NUL inside "a\0b".
  const Case cases[] = {
      {"a", true},
      {"plan-1234abcd.json", true},
      {".hidden", true},
      {"...", true},
      {"with space", true},
      {"caf\xC3\xA9", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"/", false},
      {"../x", false},
      {std::string("a\0b", 3), false},
      {"tab\there", false},
      {"line\n", false},
      {"\x1f", false},
      {"del\x7f", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isPlainFileName(c.name), c.plain) << '"' << c.name << '"';
}

TEST(FileName, PlanIdTable) {
  struct Case {
    const char* id;
    bool valid;
  };
  // Seven and nine digits fail as well as a wrong character, so the length is exact.
  const Case cases[] = {
      {"0123abcd", true},  {"deadbeef", true},   {"00000000", true},  {"DEADBEEF", false},
      {"0123abc", false},  {"0123abcde", false}, {"0123abcg", false}, {"", false},
      {"0123-abc", false}, {"../abcde", false},  {" 123abcd", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isPlanId(c.id), c.valid) << c.id;
}

}  // namespace
}  // namespace quillbay::platform
