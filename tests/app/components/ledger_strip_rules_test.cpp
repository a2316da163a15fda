/*
 * Tests the rules behind the ledger strip, which splits a disk into parts: segment widths,
 * headline and purgeable texts, legend rows, colours, and the line that answers hovering. The
 * ledgers are built by hand from small helpers, so the expected widths can be worked out on paper.
 */
#include "Quillbay/views/components/ledger_strip_rules.h"

#include <gtest/gtest.h>

#include "Quillbay/theme/palette.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

using Kind = DiskLedger::Kind;

// Constructs a ledger from empty readings and then overwrites its fields. The figures are taken as
// given and need not add up, which lets the tests use impossible disks such as one with more free
// than total.
DiskLedger ledgerWith(std::int64_t total, std::int64_t free, std::vector<DiskLedger::Part> parts,
                      std::int64_t purgeable = 0) {
  DiskLedger ledger(VolumeStatus{}, DiskLedger::APFSReading{}, std::nullopt, std::nullopt,
                    std::nullopt);
  ledger.total = total;
  ledger.free = free;
  ledger.purgeable = purgeable;
  ledger.parts = std::move(parts);
  return ledger;
}

DiskLedger::Part part(Kind kind, std::int64_t bytes, std::string title = "Part",
                      std::string detail = "detail") {
  return {kind, std::move(title), bytes, std::move(detail)};
}

TEST(LedgerWidths, ProportionalWithAThreePointFloor) {
  // Each part costs a gap of 3, and the rest is shared by bytes over total. With width 206 and two
  // parts, 200 is left: 500 of 1000 gives 100, 250 of 1000 gives 50. The free segment is the
  // remainder and not a share of ledger.free: in the tiny-part case 500 - 3 - 250 leaves 247. It
  // stops at 0 when the parts overrun the width, as with a total of 0, where 2 bytes over 1 give
  // 200 out of 100.
  struct Case {
    const char* behaviour;
    DiskLedger ledger;
    double width;
    std::vector<double> parts;
    double free;
  } cases[] = {
      {"shares of the width left after the gaps",
       ledgerWith(1000, 250, {part(Kind::home, 500), part(Kind::apps, 250)}),
       206,
       {100, 50},
       50},
      {"a total of 0 divides by 1", ledgerWith(0, 0, {part(Kind::home, 2)}), 103, {200}, 0},
      {"a total of 1 divides by 1", ledgerWith(1, 0, {part(Kind::home, 1)}), 53, {50}, 0},
      {"narrower than 3 per part: every part is 3",
       ledgerWith(1000, 0, {part(Kind::home, 900), part(Kind::apps, 100)}),
       5,
       {3, 3},
       0},
      {"a tiny part still gets 3",
       ledgerWith(1'000'000'000'000, 0, {part(Kind::home, 1), part(Kind::swap, 500'000'000'000)}),
       506,
       {3, 250},
       247},
      {"no parts: all free", ledgerWith(1000, 1000, {}), 300, {}, 300},
  };
  for (const auto& c : cases) {
    const LedgerWidths widths = ledgerWidths(c.ledger, c.width);
    // Stops this test on a size mismatch, since the loop below indexes both vectors.
    ASSERT_EQ(widths.parts.size(), c.parts.size()) << c.behaviour;
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      EXPECT_DOUBLE_EQ(widths.parts[i], c.parts[i]) << c.behaviour << " part " << i;
    }
    EXPECT_DOUBLE_EQ(widths.free, c.free) << c.behaviour;
  }
}

TEST(LedgerHeader, UsedBytesAndPurgeableAboveOneGigabyte) {
  // Free exceeds total here, and the used figure stops at 0 instead of going negative.
  EXPECT_EQ(ledgerHeadline(ledgerWith(1000, 4000, {})).toStdString(), "Where your 0 KB is");
  EXPECT_EQ(ledgerHeadline(ledgerWith(5'000'000'000, 1'000'000'000, {})).toStdString(),
            "Where your " + ByteFormat::string(4'000'000'000) + " is");

  // The limit is exclusive: exactly 1,000,000,000 bytes give no text, and one byte more does.
  EXPECT_FALSE(ledgerPurgeableText(ledgerWith(1, 0, {}, 1'000'000'000)));
  const auto shown = ledgerPurgeableText(ledgerWith(1, 0, {}, 1'000'000'001));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->toStdString(),
            "The system can free " + ByteFormat::string(1'000'000'001) + " by itself");
}

TEST(LedgerLegend, SecondRowStartsAfterTheFourthPart) {
  EXPECT_EQ(ledgerLegendFirstRow(0), 0u);
  EXPECT_EQ(ledgerLegendFirstRow(3), 3u);
  EXPECT_EQ(ledgerLegendFirstRow(4), 4u);
  // The first row holds at most four entries, so with seven parts the other three go to the
  // second.
  EXPECT_EQ(ledgerLegendFirstRow(7), 4u);
}

TEST(LedgerColors, OneColourPerKind) {
  // The macOS and unmeasured kinds share the paper colour and differ in opacity alone, so the
  // expected values are built here.
  QColor system = Theme::paper();
  system.setAlphaF(0.45f);
  QColor unmeasured = Theme::paper();
  unmeasured.setAlphaF(0.22f);
  EXPECT_EQ(ledgerColor(Kind::home), Theme::mint());
  EXPECT_EQ(ledgerColor(Kind::apps), Theme::rose());
  EXPECT_EQ(ledgerColor(Kind::shared), Theme::lavender());
  EXPECT_EQ(ledgerColor(Kind::macOS), system);
  EXPECT_EQ(ledgerColor(Kind::swap), Theme::sky());
  EXPECT_EQ(ledgerColor(Kind::hidden), Theme::amber());
  EXPECT_EQ(ledgerColor(Kind::unmeasured), unmeasured);
}

TEST(LedgerForecastLine, FreeThenHoveredPartThenForecast) {
  const DiskLedger ledger =
      ledgerWith(1'000'000'000'000, 300'000'000'000,
                 {part(Kind::home, 400'000'000'000, "Your files", "Everything in your home folder"),
                  part(Kind::swap, 2'000'000'000, "Memory on disk", "Swap files")});
  const SpaceForecast forecast{3'000'000'000, std::nullopt, 30'000'000'000, 5};
  const std::string timeline =
      "Quillbay keeps a free-space timeline; after a couple of days it can tell you when the "
      "disk will fill.";
  // The order of precedence is free space, hovered part, forecast, timeline note. Kind::apps is
  // hovered in one case although this ledger has no such part, so the line must fall back to the
  // forecast rather than go blank.
  struct Case {
    const char* behaviour;
    std::optional<SpaceForecast> forecast;
    std::optional<Kind> hovered;
    bool hoverFree;
    std::string line;
  } cases[] = {
      {"free wins over a hovered part", forecast, Kind::home, true,
       ByteFormat::string(300'000'000'000) + " free right now."},
      {"the hovered part", forecast, Kind::swap, false,
       "Memory on disk · " + ByteFormat::string(2'000'000'000) + " — Swap files"},
      {"a hovered kind with no part falls through", forecast, Kind::apps, false,
       forecast.summary()},
      {"the forecast", forecast, std::nullopt, false, forecast.summary()},
      {"no forecast: the timeline note", std::nullopt, std::nullopt, false, timeline},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(forecastLine(ledger, c.forecast, c.hovered, c.hoverFree).toStdString(), c.line)
        << c.behaviour;
  }
}

}  // namespace

}  // namespace quillbay
