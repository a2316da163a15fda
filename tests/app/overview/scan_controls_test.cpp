/*
 * Checks the pure functions that decide what the scan controls look like: the progress text, the
 * shape with its buttons, and the page "let me look" leads to. Being busy outranks having results,
 * and without results only the orb remains. The inputs are plain values, so no model or view is
 * needed.
 */
#include "Quillbay/views/overview/scan_controls.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

// The percentage is cut off, not rounded: 0.999 gives 99%, so 100% never appears before the work
// is done. A missing or NaN progress has no number to show and becomes an ellipsis.
TEST(ScanControlsProgress, TruncatedPercentOrEllipsis) {
  struct Case {
    std::optional<double> progress;
    const char* text;
  } cases[] = {
      {std::nullopt, "…"}, {0.999, "99%"},      {0.0, "0%"},  {0.5, "50%"},  {1.0, "100%"},
      {0.0099, "0%"},      {std::nan(""), "…"}, {-0.2, "0%"}, {7.0, "100%"},  // held at the nearer
                                                                              // end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(progressText(c.progress).toStdString(), c.text)
        << (c.progress ? std::to_string(*c.progress) : "none");
  }
}

TEST(ScanControlsShape, BusyScanShowsStopAndABusyCleanDoesNot) {
  const ScanControls scan = scanControls(true, false, true, 0.42, 5000);
  EXPECT_EQ(scan.shape, ScanControls::Shape::busy);
  EXPECT_EQ(scan.orbTitle.toStdString(), "42%");
  EXPECT_TRUE(scan.orbBusy);
  EXPECT_TRUE(scan.showsStop);
  EXPECT_FALSE(scan.tidyText);

  // The second argument marks the work as a clean, which takes the stop button away. The 5000
  // ticked bytes bring no tidy button while anything is busy.
  const ScanControls clean = scanControls(true, true, true, std::nullopt, 5000);
  EXPECT_EQ(clean.shape, ScanControls::Shape::busy);
  EXPECT_EQ(clean.orbTitle.toStdString(), "…");
  EXPECT_FALSE(clean.showsStop);
  EXPECT_FALSE(clean.tidyText);
}

TEST(ScanControlsShape, FirstScanIsTheOrbAlone) {
  // The progress and the ticked bytes are both set here on purpose: before the first results
  // neither may show.
  const ScanControls first = scanControls(false, false, false, 0.3, 5000);
  EXPECT_EQ(first.shape, ScanControls::Shape::firstScan);
  EXPECT_EQ(first.orbTitle.toStdString(), "Scan");
  EXPECT_FALSE(first.orbBusy);
  EXPECT_FALSE(first.showsStop);
  EXPECT_FALSE(first.tidyText);
}

TEST(ScanControlsShape, TickedSafeBytesAddTheTidyButtonAndQuietLetMeLook) {
  const ScanControls none = scanControls(false, false, true, std::nullopt, 0);
  EXPECT_EQ(none.shape, ScanControls::Shape::results);
  EXPECT_TRUE(none.letMeLookProminent);
  EXPECT_FALSE(none.tidyText);

  // A single byte is enough: the button depends on the sum being above zero, not on a minimum
  // size.
  const ScanControls ticked = scanControls(false, false, true, std::nullopt, 1);
  EXPECT_FALSE(ticked.letMeLookProminent);
  ASSERT_TRUE(ticked.tidyText);
  EXPECT_EQ(ticked.tidyText->toStdString(), "Tidy the safe ones · " + ByteFormat::string(1));

  const ScanControls big = scanControls(false, false, true, std::nullopt, 3'400'000'000);
  EXPECT_EQ(big.tidyText->toStdString(),
            "Tidy the safe ones · " + ByteFormat::string(3'400'000'000));
}

TEST(ScanControlsLetMeLook, ReturnsToTheLastTidyPage) {
  EXPECT_EQ(letMeLookPage(std::nullopt), Page::cleanup);
  EXPECT_EQ(letMeLookPage(Page::apps), Page::apps);
  EXPECT_EQ(letMeLookPage(Page::ai), Page::ai);
}

}  // namespace
}  // namespace quillbay
