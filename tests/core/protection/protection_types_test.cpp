/*
 * Pins down values that other code may store or compare: the numbers and titles of Risk, the case
 * names of SecurityFinding::Kind, and equality and hashing of whole findings. Turning a number or
 * a text back into an enum gives nullopt when nothing matches.
 */
#include "core/protection/protection_types.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace quillbay {
namespace {

TEST(Risk, RawValuesTitlesAndOrder) {
  const std::tuple<Risk, int, std::string_view> rows[] = {
      {Risk::trusted, 0, "Trusted"},     {Risk::info, 1, "Info"},       {Risk::low, 2, "Low"},
      {Risk::medium, 3, "Worth a look"}, {Risk::high, 4, "Suspicious"},
  };
  for (const auto& [risk, raw, text] : rows) {
    EXPECT_EQ(rawValue(risk), raw);
    EXPECT_EQ(riskFromRawValue(raw), risk);
    EXPECT_EQ(title(risk), text);
  }
  // These lie just outside the range 0 to 4 and are refused, not clamped to the nearest risk.
  EXPECT_EQ(riskFromRawValue(-1), std::nullopt);
  EXPECT_EQ(riskFromRawValue(5), std::nullopt);
  EXPECT_LT(Risk::info, Risk::low);
  EXPECT_LT(Risk::medium, Risk::high);
}

TEST(SecurityFindingKind, RoundTripsCaseNamesOnly) {
  for (auto kind : {SecurityFinding::Kind::startup, SecurityFinding::Kind::profile,
                    SecurityFinding::Kind::extensionItem, SecurityFinding::Kind::app,
                    SecurityFinding::Kind::posture}) {
    EXPECT_EQ(parseSecurityFindingKind(toString(kind)), kind);
  }
  EXPECT_EQ(toString(SecurityFinding::Kind::extensionItem), "extensionItem");
  // Parsing is case-sensitive and takes whole names, so the beginning of "extensionItem" is
  // refused too.
  EXPECT_EQ(parseSecurityFindingKind("Startup"), std::nullopt);
  EXPECT_EQ(parseSecurityFindingKind("extension"), std::nullopt);
}

TEST(SecurityFinding, EqualityAndHashCoverTheChangeableFields) {
  SecurityFinding a{"/x.plist",  SecurityFinding::Kind::startup,
                    "x",         "User agent · ~/x",
                    Risk::low,   {"r"},
                    "/x.plist",  true,
                    std::nullopt};
  SecurityFinding b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<SecurityFinding>{}(a), std::hash<SecurityFinding>{}(b));
  b.removable = false;
  EXPECT_NE(a, b);
  // Both share one id, so a set that compared ids alone would keep just one.
  std::unordered_set<SecurityFinding> set{a, b};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace quillbay
