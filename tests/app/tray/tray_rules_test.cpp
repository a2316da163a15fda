/*
 * Checks the rules behind the tray label and the status panel: the free space text, the status
 * rows with their order and tint, the header texts and fox, the activity symbols and the panel's
 * position. Each test builds plain values and passes them to free functions, with no model
 * running. Time enters as an argument, so every age is counted back from one fixed moment.
 */
#include "Quillbay/views/tray/tray_rules.h"

#include <gtest/gtest.h>

#include <chrono>

#include "Quillbay/views/relative_date.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

VolumeStatus freeBytes(std::int64_t free) {
  return {500'000'000'000, free, free, {}};
}

// 500'000'000 is exactly half a gigabyte and must give 1, where rounding halves to even would give
// 0. One byte less stays at 0.
TEST(TrayLabel, FreeSpaceInWholeGigabytesHalvesAwayFromZero) {
  struct Case {
    std::int64_t free;
    const char* text;
  } cases[] = {
      {123'456'789'012, "123 GB"},    {499'999'999, "0 GB"},   {500'000'000, "1 GB"},
      {1'500'000'000, "2 GB"},        {1'499'999'999, "1 GB"}, {0, "0 GB"},
      {2'000'000'000'000, "2000 GB"},  // no grouping
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trayFreeText(true, freeBytes(c.free)).toStdString(), c.text) << c.free;
  }
}

TEST(TrayLabel, IconAloneWhenTurnedOffOrWithoutAReading) {
  EXPECT_TRUE(trayFreeText(false, freeBytes(123'456'789'012)).isEmpty());
  EXPECT_TRUE(trayFreeText(true, std::nullopt).isEmpty());
}

}  // namespace

namespace {

using std::chrono::hours;
using std::chrono::seconds;

// A fixed present, so that ages such as two hours or 119 seconds come out the same on every run.
const Date kNow = dateFromSecondsSince1970(1'800'000'000);

std::string bytes(std::int64_t count) {
  return ByteFormat::string(count);
}

// A forecast of falling free space in which only the days left vary, so a test can move across the
// amber limit without touching the other figures.
SpaceForecast shrinking(double days) {
  return {-2'000'000'000, days, 30'000'000'000, 10};
}

// A default state has no forecast, safe bytes, cleanup or flagged items, and each missing value
// leaves its row out instead of showing a placeholder.
TEST(StatusPanelRows, EmptyModelShowsNoRows) {
  EXPECT_TRUE(statusRows({}, kNow).empty());
}

TEST(StatusPanelRows, AllFourRowsInOrderWithTheirTexts) {
  StatusPanelState state;
  state.forecast = shrinking(20);
  state.safeBytes = 2'400'000'000;
  state.lastReport = PanelClean{kNow - hours(2), 1'200'000'000};
  state.flaggedSecurity = 2;
  const auto rows = statusRows(state, kNow);
  // Stops the test here on a wrong count, since the checks below index the rows directly.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].kind, StatusRow::Kind::forecast);
  // Compared with the forecast's own text, so a change of wording there does not break this test.
  // The dereference relies on this forecast having a runway text.
  EXPECT_EQ(rows[0].text.toStdString(), *state.forecast->runwayText());
  EXPECT_EQ(rows[0].symbol, "chart.line.downtrend.xyaxis");
  EXPECT_EQ(rows[1].text.toStdString(), bytes(2'400'000'000) + " safe to clear right now");
  EXPECT_EQ(rows[1].symbol, "sparkles");
  EXPECT_FALSE(rows[1].amber);
  EXPECT_EQ(rows[2].text.toStdString(), "Last cleanup " +
                                            relativeDate(kNow - hours(2), kNow).toStdString() +
                                            " · " + bytes(1'200'000'000) + " cleared");
  // The check above builds its expected text with relativeDate, so it would follow any change
  // there. This one fixes the words themselves, and find returning 0 means the row starts with
  // them.
  EXPECT_EQ(rows[2].text.toStdString().find("Last cleanup 2 hours ago · "), 0u);
  EXPECT_EQ(rows[2].symbol, "checkmark.circle");
  EXPECT_EQ(rows[3].text.toStdString(), "2 protection items worth a look");
  EXPECT_EQ(rows[3].symbol, "checkmark.shield");
  EXPECT_TRUE(rows[3].amber);
}

// Amber starts strictly below 14 days: 13.9 is tinted and exactly 14 is not. A forecast that never
// crosses its limit has no days left and stays untinted.
TEST(StatusPanelRows, ForecastTextAndTint) {
  struct Case {
    const char* behaviour;
    SpaceForecast forecast;
    bool amber;
  } cases[] = {
      {"13.9 days left", shrinking(13.9), true},
      {"exactly 14 days", shrinking(14), false},
      {"no crossing at all", {500'000'000, std::nullopt, 30'000'000'000, 10}, false},
  };
  for (const auto& c : cases) {
    StatusPanelState state;
    state.forecast = c.forecast;
    const auto rows = statusRows(state, kNow);
    ASSERT_EQ(rows.size(), 1u) << c.behaviour;
    EXPECT_EQ(rows[0].amber, c.amber) << c.behaviour;
    // Without a runway the summary sentence stands in.
    const auto runway = c.forecast.runwayText();
    EXPECT_EQ(rows[0].text.toStdString(), runway ? *runway : c.forecast.summary()) << c.behaviour;
  }
}

// Zero safe bytes count as nothing to show, so only the protection row remains. A single byte is
// enough to bring the safe row back, and it takes index 0 because it comes before protection.
TEST(StatusPanelRows, SafeRowNeedsAByteAndProtectionCountsItsPlural) {
  StatusPanelState state;
  state.safeBytes = 0;
  state.flaggedSecurity = 1;
  auto rows = statusRows(state, kNow);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text.toStdString(), "1 protection item worth a look");
  state.safeBytes = 1;
  rows = statusRows(state, kNow);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].kind, StatusRow::Kind::safe);
}

TEST(StatusPanelHeader, TotalLineFoxAndTidyTitle) {
  EXPECT_TRUE(panelTotalLine(std::nullopt).isEmpty());
  // Free space is set to 1 byte to show that the line reports the volume's total and not what is
  // free.
  EXPECT_EQ(panelTotalLine(VolumeStatus{500'000'000'000, 1, 1, {}}).toStdString(),
            "free of " + bytes(500'000'000'000));

  // The same state is changed step by step, so busy is still true when the happy checks run. The
  // fox's eyes are closed only while idle here, and a cleanup keeps it happy for less than 120
  // seconds: 119 passes and 120 does not.
  StatusPanelState state;
  EXPECT_TRUE(panelFoxEyesClosed(state));
  EXPECT_FALSE(panelFoxHappy(state, kNow));
  state.busy = true;
  EXPECT_FALSE(panelFoxEyesClosed(state));
  state.lastReport = PanelClean{kNow - seconds(119), 0};
  EXPECT_TRUE(panelFoxHappy(state, kNow));
  state.lastReport = PanelClean{kNow - seconds(120), 0};
  EXPECT_FALSE(panelFoxHappy(state, kNow));

  EXPECT_EQ(panelTidyTitle(true), "Tidy safe items");
  EXPECT_EQ(panelTidyTitle(false), "Scan & tidy safe items");
}

TEST(StatusPanelActivity, SymbolPerKindAndWarningsInAmber) {
  using Kind = ActivityEntry::Kind;
  struct Case {
    Kind kind;
    const char* symbol;
  } cases[] = {
      {Kind::scan, "magnifyingglass"},
      {Kind::clean, "sparkles"},
      {Kind::protect, "checkmark.shield"},
      {Kind::duplicates, "doc.on.doc"},
      {Kind::trash, "trash"},
      {Kind::info, "info.circle"},
      {Kind::warning, "exclamationmark.triangle"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(activitySymbol(c.kind).toStdString(), c.symbol);
    // Comparing with the kind itself checks both directions: the warning entry must be amber and
    // none of the others may be.
    EXPECT_EQ(activityIsWarning(c.kind), c.kind == Kind::warning) << c.symbol;
  }
}

}  // namespace

namespace {

// Near the right edge, centring would give 1902 - 160 = 1742, but the panel must end at 1920, so
// it moves to 1600. Near the left edge 16 - 160 = -144 becomes 0.
TEST(TrayPanelPlacement, BesideTheItemOrTopRight) {
  // A 1920 × 1200 screen with a 28-point panel along the top.
  const QRectF available(0, 28, 1920, 1172);
  const QSizeF panel(320, 400);
  struct Case {
    const char* behaviour;
    std::optional<QRectF> item;
    QRectF rect;
  } cases[] = {
      {"no tray position", std::nullopt, {1920 - 6 - 320, 28 + 6, 320, 400}},
      {"an empty position counts as none", QRectF(), {1594, 34, 320, 400}},
      {"item in the top bar: below it, centred", QRectF(1000, 2, 24, 24), {852, 32, 320, 400}},
      {"item near the right edge: kept inside", QRectF(1890, 2, 24, 24), {1600, 32, 320, 400}},
      {"item near the left edge: kept inside", QRectF(4, 2, 24, 24), {0, 32, 320, 400}},
      {"item in a bottom bar: above it",
       QRectF(1000, 1176, 24, 24),
       {852, 1176 - 6 - 400, 320, 400}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trayPanelRect(panel, c.item, available), c.rect) << c.behaviour;
  }
}

// A panel taller than the area (2x on a small screen) is shrunk to it and scrolls.
TEST(TrayPanelPlacement, APanelTallerThanTheAreaIsShrunkToIt) {
  const QRectF available(0, 0, 800, 300);
  // The height drops from 400 to 300 and the top sits at 0, so the usual gap of 6 is given up
  // vertically. It still holds at the right: 800 - 6 - 320 = 474.
  EXPECT_EQ(trayPanelRect({320, 400}, std::nullopt, available), QRectF(474, 0, 320, 300));
}

}  // namespace

}  // namespace quillbay
