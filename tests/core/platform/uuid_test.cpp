/*
 * Checks canonicalUuid against well-formed and malformed text, then uses it as the yardstick for
 * what newUuid returns.
 */
#include "core/platform/uuid.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillbay::platform {
namespace {

TEST(Uuid, CanonicalFormIsUpperCaseEightFourFourFourTwelve) {
  struct Case {
    std::string text;
    // The braced text and the one with a missing separator both have the full 36 characters, so a
    // length check alone would let them through.
    std::optional<std::string> canonical;
  } cases[] = {
      {"ABCDEF01-2345-4678-89AB-CDEF01234567", "ABCDEF01-2345-4678-89AB-CDEF01234567"},
      {"abcdef01-2345-4678-89ab-cdef01234567", "ABCDEF01-2345-4678-89AB-CDEF01234567"},
      {"abcdef01-2345-4678-89ab-cdef0123456", std::nullopt},    // one digit short
      {"abcdef0112345-4678-89ab-cdef01234567", std::nullopt},   // separator missing
      {"abcdef01-2345-4678-89ab-cdef0123456g", std::nullopt},   // not hexadecimal
      {"{abcdef01-2345-4678-89ab-cdef012345}", std::nullopt},   // braces
      {"abcdef0123454678-89ab-cdef-01234567ab", std::nullopt},  // groups misplaced
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(canonicalUuid(c.text), c.canonical) << c.text;
}

TEST(Uuid, NewUuidsAreCanonicalVersionFourAndDistinct) {
  const std::string first = newUuid(), second = newUuid();
  EXPECT_EQ(canonicalUuid(first), first);
  // Index 14 opens the third group: 8 digits, a hyphen, 4 digits and a hyphen precede it.
  EXPECT_EQ(first[14], '4');
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace quillbay::platform
