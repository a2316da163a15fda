/*
 * Checks how a cleanup row turns a finding into its display texts. One fixed instant both dates
 * the findings and is handed to itemRowTexts, so relative phrases such as "2 hours ago" do not
 * depend on when the test runs.
 */
#include "Quillbay/views/cleanup/item_row.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/vocabulary/byte_format.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

TEST(ItemRow, TextsFollowWhatTheItemCarries) {
  test::ScopedEnv zone("TZ", "UTC");
  const Date now = parseIso8601("2026-06-10T12:00:00Z").value();
  const FindingItem full =
      FindingItem::make(std::nullopt, std::filesystem::path("/h/.cache/x"), "x", "~/.cache/x",
                        2'500'000, now - std::chrono::hours(2));
  // With no path, detail or date the matching texts stay empty, and the final flag, true for the
  // two findings with a path, turns false. Zero bytes still read as "0 KB".
  const FindingItem bare =
      FindingItem::make(std::nullopt, std::nullopt, "image", std::nullopt, 0, std::nullopt, "sha");
  const FindingItem future = FindingItem::make(std::nullopt, std::filesystem::path("/f"), "f",
                                               std::nullopt, 1, now + std::chrono::hours(48));
  struct Case {
    const char* behaviour;
    FindingItem item;
    ItemRowTexts texts;
  } cases[] = {
      {"everything",
       full,
       {"x", QString("~/.cache/x"), QString("2 hours ago"),
        QString::fromStdString(ByteFormat::string(2'500'000)), true}},
      {"no location, detail or date; zero size", bare, {"image", {}, {}, "0 KB", false}},
      {"future date keeps the formatter's wording",
       future,
       {"f", {}, QString("in 2 days"), "1 KB", true}},
  };
  for (const auto& c : cases) EXPECT_EQ(itemRowTexts(c.item, now), c.texts) << c.behaviour;
  EXPECT_EQ(revealTitle(), "Show in Files");
}

}  // namespace
}  // namespace quillbay
