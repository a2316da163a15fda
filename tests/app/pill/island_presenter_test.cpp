/*
 * Checks the pure functions that turn an island activity, the disk's free space and the scan state
 * into what the island shows: trailing text and tone, headline, detail line, buttons and progress.
 * An activity is built by a factory such as working or finished, alone or inside an
 * IslandViewState, and handed to one function whose result is compared with a table of expected
 * values. Nothing is drawn and no real clock is read: ages are measured against a fixed moment.
 * Expected byte texts come from the shared formatter, so these tests pin which number is shown and
 * not how it is spelled.
 */
#include "Quillbay/views/pill/island_presenter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "Quillbay/views/relative_date.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

using Action = IslandButton::Action;
using std::chrono::hours;

const Date kNow = dateFromSecondsSince1970(1'800'000'000);

std::string bytes(std::int64_t count) {
  return ByteFormat::string(count);
}
// The free count fills two fields, so a test using this volume cannot tell which of the two a
// label reads. The 500 GB total stays the same throughout.
VolumeStatus freeBytes(std::int64_t free) {
  return {500'000'000'000, free, free, {}};
}

// The percent is truncated, so 0.999 gives 99% and work never reads 100% early, but it is not
// capped: 1.05 gives 105%. NaN needs its own handling, because converting it to an integer is
// undefined in C++. Without progress the title stands in, not the detail.
TEST(IslandTrailingText, WorkingPercentCutTowardZeroOrTheTitle) {
  struct Case {
    std::optional<double> progress;
    const char* text;
  } cases[] = {
      {0.456, "45%"},
      {0.999, "99%"},
      {1.05, "105%"},
      {0.01, "1%"},
      {0.0, "0%"},
      {std::nullopt, "Scanning"},
      {std::numeric_limits<double>::quiet_NaN(), "0%"},
  };
  for (const auto& c : cases) {
    const auto activity = IslandActivity::working("Scanning", "Caches", c.progress);
    EXPECT_EQ(islandTrailingText(activity, std::nullopt).toStdString(), c.text);
  }
}

// Free space is rounded to the nearest decimal gigabyte, unlike the percent: 1,499,999,999 bytes
// give 1G and one byte more gives 2G. Below half a gigabyte the label reads 0G, while an unknown
// volume gives no text.
TEST(IslandTrailingText, RestingGigabytesLabel) {
  struct Case {
    std::int64_t free;
    const char* text;
  } cases[] = {
      {245'300'000'000, "245G"}, {1'499'999'999, "1G"}, {1'500'000'000, "2G"}, {400'000'000, "0G"}};
  for (const auto& c : cases) {
    EXPECT_EQ(islandTrailingText(IslandActivity::resting(), freeBytes(c.free)).toStdString(),
              c.text);
  }
  EXPECT_TRUE(islandTrailingText(IslandActivity::resting(), std::nullopt).isEmpty());
}

TEST(IslandTrailingText, FinishedAlertAndHidden) {
  const auto volume = freeBytes(88'000'000'000);
  // A finished activity shows its own 3.2 GB even though a volume is at hand; an alert carries no
  // byte count and takes the volume's free space instead.
  EXPECT_EQ(islandTrailingText(IslandActivity::finished("Cleared", 3'200'000'000, true), volume)
                .toStdString(),
            bytes(3'200'000'000));
  const auto alert = IslandActivity::alert("Low disk space", "Only a little left");
  EXPECT_EQ(islandTrailingText(alert, volume).toStdString(), bytes(88'000'000'000));
  EXPECT_TRUE(islandTrailingText(alert, std::nullopt).isEmpty());
  EXPECT_TRUE(islandTrailingText(IslandActivity::hidden(), volume).isEmpty());

  using Kind = IslandActivity::Kind;
  EXPECT_EQ(islandTrailingTone(Kind::working), IslandTone::working);
  EXPECT_EQ(islandTrailingTone(Kind::finished), IslandTone::mint);
  EXPECT_EQ(islandTrailingTone(Kind::alert), IslandTone::amber);
  EXPECT_EQ(islandTrailingTone(Kind::resting), IslandTone::resting);
}

TEST(IslandHeadline, TitleFreeSpaceOrTheName) {
  // One state is changed step by step and the order matters: resting is checked before the volume
  // is set, to get the name, and again after it, to get the free space. The volume is still set
  // for the hidden check, so the empty headline comes from the activity.
  IslandViewState state;
  state.activity = IslandActivity::working("Scanning", "Caches", 0.5);
  EXPECT_EQ(islandHeadline(state), "Scanning");
  state.activity = IslandActivity::finished("Ready to clear", 5, false);
  EXPECT_EQ(islandHeadline(state), "Ready to clear");
  EXPECT_EQ(islandHeaderBytes(state.activity).toStdString(), bytes(5));
  state.activity = IslandActivity::resting();
  EXPECT_EQ(islandHeadline(state), "Quillbay");
  EXPECT_TRUE(islandHeaderBytes(state.activity).isEmpty());
  state.volume = freeBytes(245'300'000'000);
  EXPECT_EQ(islandHeadline(state).toStdString(), bytes(245'300'000'000) + " free");
  state.activity = IslandActivity::hidden();
  EXPECT_TRUE(islandHeadline(state).isEmpty());
}

TEST(IslandRestingLine, ByActivityAndModel) {
  const Phase doneTwoHoursAgo = Phase::done(kNow - hours(2));
  const std::string ago = relativeDate(kNow - hours(2), kNow).toStdString();
  struct Case {
    const char* behaviour;
    IslandActivity activity;
    // At rest, a count above zero selects the "safe to clear" line. The two resting rows with zero
    // differ in both findings and scan phase, so they pin the pair of inputs together and not
    // either one alone.
    std::int64_t safeBytes;
    bool hasFindings;
    Phase scanPhase;
    std::string line;
  } cases[] = {
      {"working", IslandActivity::working("Scanning", "Caches and leftovers", 0.2), 0, false,
       Phase::idle(), "Caches and leftovers"},
      {"alert", IslandActivity::alert("Low disk space", "12 GB left"), 0, false, Phase::idle(),
       "12 GB left"},
      {"ready", IslandActivity::finished("Ready to clear", 9, false), 0, false, Phase::idle(),
       "Caches and leftovers that rebuild themselves"},
      {"cleared, verified", IslandActivity::finished("Cleared", 9, true), 0, false, Phase::idle(),
       "Removed or moved to the Trash"},
      {"cleared, unverified", IslandActivity::finished("Cleared", 9, false), 0, false,
       Phase::idle(), "Moved to the Trash — you can put it back"},
      {"resting, safe, scanned", IslandActivity::resting(), 7'000'000'000, true, doneTwoHoursAgo,
       bytes(7'000'000'000) + " safe to clear · last scan " + ago},
      {"resting, safe, idle", IslandActivity::resting(), 7'000'000'000, true, Phase::idle(),
       bytes(7'000'000'000) + " safe to clear · last scan earlier"},
      {"resting, safe, running", IslandActivity::resting(), 7'000'000'000, true,
       Phase::running(0.3, "Scanning"),
       bytes(7'000'000'000) + " safe to clear · last scan earlier"},
      {"resting, nothing safe", IslandActivity::resting(), 0, true, doneTwoHoursAgo,
       "Nothing urgent to clear"},
      {"resting, never scanned", IslandActivity::resting(), 0, false, Phase::idle(),
       "Not scanned yet — a careful look takes about a minute"},
      {"hidden", IslandActivity::hidden(), 7, true, Phase::idle(), ""},
  };
  for (const auto& c : cases) {
    IslandViewState state{c.activity, std::nullopt, c.safeBytes, c.hasFindings, c.scanPhase};
    EXPECT_EQ(islandRestingLine(state, kNow).toStdString(), c.line) << c.behaviour;
  }
  // The table builds its expected line with relativeDate too, so this literal is what fixes the
  // actual wording of the age.
  EXPECT_EQ(ago, "2 hours ago");
}

TEST(IslandButtons, ByActivity) {
  struct Case {
    const char* behaviour;
    IslandActivity activity;
    std::int64_t safeBytes;
    std::vector<IslandButton> buttons;
  } cases[] = {
      {"ready to clear",
       IslandActivity::finished("Ready to clear", 9, false),
       0,
       {{"Tidy safe items", true, Action::tidy}}},
      {"cleared", IslandActivity::finished("Cleared", 9, true), 0, {}},
      {"alert",
       IslandActivity::alert("Low disk space", "x"),
       0,
       {{"Tidy safe items", true, Action::tidy}}},
      {"resting, nothing safe", IslandActivity::resting(), 0, {{"Scan", true, Action::scan}}},
      {"resting, safe",
       IslandActivity::resting(),
       7'000'000'000,
       {{QString::fromStdString("Tidy " + bytes(7'000'000'000)), true, Action::tidy}}},
  };
  // Each case is copied because the two closing buttons are appended to it. The table therefore
  // lists only what comes before Open and Dismiss, and the comparison also fixes their order.
  for (auto c : cases) {
    c.buttons.push_back({"Open Quillbay", false, Action::open});
    c.buttons.push_back({"Dismiss", false, Action::dismiss});
    IslandViewState state{c.activity, std::nullopt, c.safeBytes, true, Phase::idle()};
    EXPECT_EQ(islandButtons(state), c.buttons) << c.behaviour;
  }
  // While working the progress bar stands where the buttons would.
  IslandViewState working{IslandActivity::working("Scanning", "", 0.5), std::nullopt, 9, true,
                          Phase::idle()};
  // The 9 safe bytes would offer a Tidy button at rest; while working even Open and Dismiss are
  // left out.
  EXPECT_TRUE(islandButtons(working).empty());
}

TEST(IslandProgress, RingBarAndRecentLines) {
  const auto known = IslandActivity::working("Scanning", "", 0.01);
  const auto unknown = IslandActivity::working("Scanning", "", std::nullopt);
  // The ring has a floor of 0.04, so 0.01 is raised to it while 0.6 passes unchanged. Unknown
  // progress stays empty and is not raised to the floor.
  EXPECT_EQ(islandRingFraction(known), 0.04);
  EXPECT_EQ(islandRingFraction(IslandActivity::working("Scanning", "", 0.6)), 0.6);
  EXPECT_EQ(islandRingFraction(unknown), std::nullopt);  // the spinner
  EXPECT_EQ(islandProgressBar(IslandActivity::working("Scanning", "", 0.6)),
            (IslandProgressBar{0.6, 1.0}));
  EXPECT_EQ(islandProgressBar(unknown), (IslandProgressBar{0, 0.3}));

  // At most two recent lines appear at rest, fewer if fewer exist, and none during work.
  EXPECT_EQ(islandRecentCount(IslandActivity::resting(), 5), 2);
  EXPECT_EQ(islandRecentCount(IslandActivity::resting(), 1), 1);
  EXPECT_EQ(islandRecentCount(IslandActivity::resting(), 0), 0);
  EXPECT_EQ(islandRecentCount(known, 5), 0);
}

}  // namespace
}  // namespace quillbay
