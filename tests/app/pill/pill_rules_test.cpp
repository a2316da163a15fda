/*
 * Checks the rules behind the pill: its outline, its place on a screen, its opening and closing
 * under the pointer, its texts and buttons, and the geometry and start time written out for the
 * tour. measurePill picks a screen and reduces it to a PillGeometry, from which the rectangle,
 * mask and pointer-interval functions work together with an activity kind and the expanded flag.
 * PillHover takes that same geometry with each pointer position, opens at once and closes through
 * a delayed task. Its tests drive that delay with a manual clock, so no real time passes. The
 * presenter tests need no geometry and compare plain values with tables.
 */
#include "Quillbay/views/pill/pill_rules.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <limits>
#include <utility>
#include <vector>

#include "Quillbay/views/relative_date.h"
#include "core/vocabulary/byte_format.h"
#include "tests/app/support/manual_scheduler.h"

namespace quillbay {

namespace {

// The corner is the smallest of the asked radius, the height and half the body, where the body is
// the width less a 9 point ear on either side. A width of 20 leaves a body of 2 and so a radius of
// 1; a width of 10 would leave -8, which is held at 0.
TEST(PillShape, BottomCornersAreClampedByHeightAndBody) {
  struct Case {
    const char* behaviour;
    QSizeF size;
    double radius;
    double corner;
  } cases[] = {
      {"as asked", {300, 37}, 28, 28},
      {"clamped by the height", {300, 37}, 100, 37},
      {"clamped by the narrow body", {20, 37}, 28, 1},
      {"no body at all", {10, 37}, 28, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pillCornerRadius(c.size, 9, c.radius), c.corner) << c.behaviour;
  }
  // Expanded, the outline asks for a fixed 28; collapsed, it asks for half the height, 37 / 2 =
  // 18.5.
  EXPECT_EQ(pillOutlineRadius(37, true), 28);
  EXPECT_EQ(pillOutlineRadius(37, false), 18.5);
}

TEST(PillShape, EarsWidenTheTopEdgeToTheFullWidth) {
  const QPainterPath path = pillShapePath({300, 37}, 9, 28);
  const QRectF bounds = path.boundingRect();
  EXPECT_EQ(bounds, QRectF(0, 0, 300, 37));
  // Inside the body, outside it beside the lower half (the ears only flare at the top).
  EXPECT_TRUE(path.contains(QPointF(150, 20)));
  // The body runs from x 9 to 291, so 4 and 296 fall in the strips that only the ears reach at the
  // top.
  EXPECT_FALSE(path.contains(QPointF(4, 30)));
  EXPECT_FALSE(path.contains(QPointF(296, 30)));
  // The rounded bottom corner leaves its own corner empty.
  EXPECT_FALSE(path.contains(QPointF(10, 36)));
  // The 28 point corner ends at x 9 + 28 = 37, so this point lies above the straight part of the
  // bottom edge.
  EXPECT_TRUE(path.contains(QPointF(40, 35)));
}

}  // namespace

namespace {

using Kind = PillActivity::Kind;

// A plain monitor: no housing, a panel of `bar` points along its top.
PillScreen plainScreen(QRectF frame, double bar) {
  // The available area starts `bar` points below the frame's top; that difference is what sets the
  // band on a screen with no inset.
  return {frame, frame.adjusted(0, bar, 0, 0), 0, std::nullopt, std::nullopt};
}

// A laptop screen whose housing leaves `left` and `right` points of band either side.
PillScreen housingScreen(double left, double right) {
  const QRectF frame(0, 0, 1512, 982);
  // The housing itself is never given: its width is the gap between the two areas, so 656 on both
  // sides of 1512 leaves 200.
  return {frame, frame.adjusted(0, 37, 0, 0), 37, QRectF(0, 0, left, 37),
          QRectF(1512 - right, 0, right, 37)};
}

TEST(PillGeometry, WithoutAHousingTheBandIsTheTopPanelAtLeast24) {
  struct Case {
    double bar;
    double band;
  } cases[] = {{0, 24}, {10, 24}, {24, 24}, {32, 32}};
  for (const auto& c : cases) {
    const auto g = measurePill({plainScreen(QRectF(0, 0, 1920, 1200), c.bar)}, 0);
    EXPECT_EQ(g.bandHeight, c.band) << c.bar;
    EXPECT_EQ(g.cutoutWidth, 0) << c.bar;
    // With no housing to sit beside, a cutout of zero width is placed 60 points right of the
    // screen's middle, and the pill hangs from that position.
    EXPECT_EQ(g.cutoutMaxX, 960 + 60) << c.bar;
    EXPECT_FALSE(g.hasHousing());
  }
}

TEST(PillGeometry, WithoutAHousingPillSizesAndRightEdge) {
  const auto g = measurePill({plainScreen(QRectF(0, 0, 1920, 1200), 32)}, 0);
  struct Case {
    Kind kind;
    double collapsedWidth;
  } cases[] = {{Kind::hidden, 28},
               {Kind::resting, 122},
               {Kind::working, 152},
               {Kind::finished, 152},
               {Kind::alert, 152}};
  for (const auto& c : cases) {
    const QRectF collapsed = pillRect(g, c.kind, false);
    // The right edge stays at 1039, which is 1020 + 19, whatever the width, so the pill grows to
    // the left only. The hidden pill is 28 wide; resting adds 94 and the other three kinds add
    // 124.
    EXPECT_EQ(collapsed, QRectF(960 + 79 - c.collapsedWidth, 0, c.collapsedWidth, 32));
    // Expanded is the same for every activity: the whole window.
    EXPECT_EQ(pillRect(g, c.kind, true), QRectF(960 + 79 - 438, 0, 438, 32 + 150));
  }
  // The window already has the expanded size while the pill is collapsed, and it takes no activity
  // kind.
  EXPECT_EQ(pillPanelRect(g), QRectF(1039 - 438, 0, 438, 182));
}

// The pointer is looked at often only where the hover can change: near the window (601…1039
// by 0…182 here, grown by 200) or while the pill is open.
TEST(PillGeometry, PointerLookedAtOftenOnlyNearThePill) {
  const auto g = measurePill({plainScreen(QRectF(0, 0, 1920, 1200), 32)}, 0);
  struct Case {
    QPointF pointer;
    bool expanded;
    int ms;
  } cases[] = {{{1000, 10}, false, 40},  {{401, 382}, false, 40},  {{1239, 0}, false, 40},
               {{400, 100}, false, 250}, {{900, 383}, false, 250}, {{1700, 800}, false, 250},
               {{1700, 800}, true, 40}};
  // The grown area runs from x 401 to 1239 and down to y 382, edges included: (401, 382) is near,
  // while (400, 100) and (900, 383) miss by one point. An open pill is watched closely wherever
  // the pointer is, since leaving it must be noticed.
  for (const auto& c : cases) {
    EXPECT_EQ(pillPointerInterval(g, c.pointer, c.expanded), c.ms)
        << c.pointer.x() << "," << c.pointer.y() << " " << c.expanded;
  }
}

// A pointer that stays put is looked at less and less often, down to every two seconds (a
// quarter second while the pill is open): at rest the pill wakes nothing more often.
TEST(PillGeometry, StillPointerLookedAtLessOftenDownToEveryTwoSeconds) {
  // The interval doubles up to its limit. An open pill's limit is lower, so 2000 drops straight to
  // 250. Zero gives 2 and not 0, otherwise doubling would never get away from zero.
  struct Case {
    int lastMs;
    bool expanded;
    int ms;
  } cases[] = {{40, false, 80}, {250, false, 500}, {1000, false, 2000}, {2000, false, 2000},
               {40, true, 80},  {250, true, 250},  {2000, true, 250},   {0, false, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(pillStillPointerInterval(c.lastMs, c.expanded), c.ms)
        << c.lastMs << " " << c.expanded;
  }
  // From the quickest look, a resting pointer reaches the slowest within a few looks.
  int ms = 40, looks = 0;
  while (ms < 2000 && looks < 20) ms = pillStillPointerInterval(ms, false), ++looks;
  // The steps are 40, 80, 160, 320, 640, 1280 and then 2560 cut to 2000, which makes six looks.
  // The bound of 20 ends the loop if the interval ever stops growing, and this line then fails.
  EXPECT_EQ(ms, 2000);
  EXPECT_LE(looks, 6);
}

// Without a compositor the window is shaped as the pill: its body is in, its rounded bottom
// corners and everything beside it are out; the window is 601…1039 wide here.
TEST(PillGeometry, ShapeMaskIsThePillsOutline) {
  const auto g = measurePill({plainScreen(QRectF(0, 0, 1920, 1200), 32)}, 0);
  struct Case {
    bool expanded;
    QRect bounds;   // window coordinates
    QPoint inside;  // the body's middle
    QPoint corner;  // the bottom-left corner, rounded off
  } cases[] = {{false, QRect(438 - 122, 0, 122, 32), QPoint(377, 16), QPoint(438 - 122 + 10, 31)},
               {true, QRect(0, 0, 438, 182), QPoint(219, 90), QPoint(10, 180)}};
  for (const auto& c : cases) {
    // The mask is in window coordinates. The collapsed pill is 122 wide at the right of a 438 wide
    // window, so it starts at 316 and its middle is 316 + 61 = 377.
    const QRegion shape = pillShapeMask(g, Kind::resting, c.expanded);
    EXPECT_EQ(shape.boundingRect(), c.bounds) << c.expanded;
    EXPECT_TRUE(shape.contains(c.inside)) << c.expanded;
    EXPECT_FALSE(shape.contains(c.corner)) << c.expanded;
    EXPECT_FALSE(shape.contains(c.bounds.topLeft() - QPoint(2, 0))) << c.expanded;
  }
  // A default geometry has no screen, and the mask must then be an empty region.
  EXPECT_TRUE(pillShapeMask(PillGeometry{}, Kind::resting, false).isEmpty());
}

TEST(PillGeometry, FollowsTheChosenScreensOrigin) {
  // The primary screen right of another one, lower down.
  const std::vector<PillScreen> screens = {plainScreen(QRectF(0, 0, 1280, 1024), 0),
                                           plainScreen(QRectF(1280, 100, 2560, 1440), 28)};
  const auto g = measurePill(screens, 1);
  EXPECT_EQ(g.screenFrame, QRectF(1280, 100, 2560, 1440));
  EXPECT_EQ(g.bandHeight, 28);
  // The middle is 1280 + 2560 / 2 = 2560, and the window starts at the screen's own top, 100. Its
  // height is the band of 28 plus 150.
  EXPECT_EQ(pillPanelRect(g), QRectF(2560 + 79 - 438, 100, 438, 178));
  // No primary: the first screen.
  EXPECT_EQ(measurePill(screens, -1).screenFrame, QRectF(0, 0, 1280, 1024));
  // An index past the end of the list falls back like -1 does, so it is never used to read the
  // list.
  EXPECT_EQ(measurePill(screens, 7).screenFrame, QRectF(0, 0, 1280, 1024));
}

TEST(PillGeometry, WithAHousing) {
  const auto g = measurePill({housingScreen(656, 656)}, 0);
  EXPECT_EQ(g.bandHeight, 37);
  EXPECT_EQ(g.cutoutWidth, 200);
  EXPECT_EQ(g.cutoutMaxX, 1512 - 656);
  EXPECT_TRUE(g.hasHousing());
  // The height is the 37 point band plus 150. The width follows the housing only once housing +
  // 116 exceeds 420, that is above 304 points; 200 is below that and 330 is above it.
  EXPECT_EQ(pillExpandedSize(g), QSizeF(438, 187));  // max(420, 316) + 18
  // 0 + 200 + 94 + 18, its right edge 9 points right of the housing.
  EXPECT_EQ(pillRect(g, Kind::resting, false), QRectF(865 - 312, 0, 312, 37));
  // Working is 30 wider than resting, the same step as on a screen without a housing.
  EXPECT_EQ(pillRect(g, Kind::working, false).width(), 342);
  EXPECT_EQ(pillPanelRect(g), QRectF(865 - 438, 0, 438, 187));

  const auto wide = measurePill({housingScreen(591, 591)}, 0);
  EXPECT_EQ(wide.cutoutWidth, 330);
  EXPECT_EQ(pillExpandedSize(wide).width(), 464);  // 330 + 116 + 18
}

TEST(PillGeometry, AreasLeavingNothingMeanNoHousing) {
  // The first pair of areas meets exactly (756 + 756 = 1512) and the second overlaps by 188. Both
  // must give a cutout of 0, not a negative width, and the position goes back to 60 right of the
  // middle.
  for (const auto& screen : {housingScreen(756, 756), housingScreen(900, 800)}) {
    const auto g = measurePill({screen}, 0);
    EXPECT_EQ(g.cutoutWidth, 0);
    EXPECT_EQ(g.cutoutMaxX, 756 + 60);
    EXPECT_EQ(g.bandHeight, 37);  // the inset still sets the band
  }
  // Both areas are needed to measure the gap; with one missing there is no cutout even though the
  // inset remains.
  PillScreen oneSided = housingScreen(656, 656);
  oneSided.auxiliaryTopLeft.reset();
  EXPECT_EQ(measurePill({oneSided}, 0).cutoutWidth, 0);
}

TEST(PillGeometry, TheFirstScreenWithAnInsetWinsOverThePrimary) {
  PillScreen laptop = housingScreen(656, 656);
  // The frame and the available area move together so that they keep their 37 point difference at
  // the top.
  laptop.frame.moveLeft(2000);
  laptop.available.moveLeft(2000);
  const auto g = measurePill({plainScreen(QRectF(0, 0, 1920, 1200), 32), laptop}, 0);
  EXPECT_EQ(g.screenFrame.left(), 2000);
  EXPECT_EQ(g.bandHeight, 37);
}

TEST(PillGeometry, NoScreenGivesZeroGeometryAndNoRectangles) {
  const auto g = measurePill({}, 0);
  EXPECT_EQ(g, PillGeometry{});
  EXPECT_FALSE(g.hasScreen());
  EXPECT_TRUE(pillPanelRect(g).isNull());
  EXPECT_TRUE(pillRect(g, Kind::resting, true).isNull());
  // The hit and mask rectangles normally grow by four on each side, so an empty pill grown the
  // same way would become 8 by 8. They have to return a null rectangle before growing.
  EXPECT_TRUE(pillHitRect(g, Kind::resting, false).isNull());
  EXPECT_TRUE(pillMaskRect(g, Kind::resting, false).isNull());
}

TEST(PillGeometry, HitAndMaskRectanglesGrowByFour) {
  const auto g = measurePill({plainScreen(QRectF(0, 0, 1920, 1200), 24)}, 0);
  EXPECT_EQ(pillHitRect(g, Kind::resting, false), QRectF(1039 - 122 - 4, -4, 130, 32));
  // In the window's coordinates: the collapsed pill hugs its top-right corner.
  EXPECT_EQ(pillMaskRect(g, Kind::resting, false), QRectF(438 - 122 - 4, -4, 130, 32));
  // Expanded, the pill fills its 438 by 174 window, so the margin of four reaches outside the
  // window and the origin turns negative.
  EXPECT_EQ(pillMaskRect(g, Kind::working, true), QRectF(-4, -4, 446, 182));
}

}  // namespace

namespace {

using Kind = PillActivity::Kind;
using testing::ManualScheduler;

// A 1920-wide screen without a housing: the resting pill spans x 917 to 1039, y 0 to 24;
// expanded it spans x 601 to 1039, y 0 to 174.
struct HoverFixture : ::testing::Test {
  // The clock and the list are declared before the hover so that they outlive it: members are
  // destroyed in reverse order, and destroying the hover cancels its task on the clock.
  ManualScheduler clock;
  std::vector<std::pair<bool, bool>> changes;  // (expanded, animated)
  PillHover hover{
      clock, [this](bool expanded, bool animated) { changes.emplace_back(expanded, animated); }};
  PillGeometry geometry = measurePill(
      {{QRectF(0, 0, 1920, 1200), QRectF(0, 0, 1920, 1200), 0, std::nullopt, std::nullopt}}, 0);

  // The answer is true over the pill, false beside it, and empty when no test was made at all.
  std::optional<bool> move(double x, double y, Kind kind = Kind::resting, bool shown = true) {
    return hover.mouseMoved(QPointF(x, y), geometry, kind, shown);
  }
};

TEST_F(HoverFixture, EntersAtOnceAndCollapsesAfterLeaving) {
  EXPECT_EQ(move(950, 10), true);
  EXPECT_TRUE(hover.expanded());
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], std::make_pair(true, true));

  // Anywhere over the expanded pill keeps it open.
  EXPECT_EQ(move(610, 170), true);
  EXPECT_FALSE(hover.collapsePending());

  // The answer turns false at once although the pill stays open; it tells where the pointer is,
  // not whether the pill is expanded.
  EXPECT_EQ(move(500, 400), false);
  EXPECT_TRUE(hover.collapsePending());
  clock.advance(0.119);
  EXPECT_TRUE(hover.expanded());
  // Further moves outside schedule nothing more.
  EXPECT_EQ(move(500, 500), false);
  // The delay is not restarted by the second move. It runs 0.12 seconds from the first move
  // outside, so the 0.001 left is enough to close the pill.
  EXPECT_EQ(clock.pendingCount(), 1u);
  clock.advance(0.001);
  EXPECT_FALSE(hover.expanded());
  EXPECT_FALSE(hover.collapsePending());
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1], std::make_pair(false, true));
}

TEST_F(HoverFixture, ComingBackWithinTheDelayKeepsItOpen) {
  move(950, 10);
  move(500, 400);
  clock.advance(0.1);
  // Coming back withdraws the collapse. The long advance that follows would run one still in
  // force, and the single recorded change shows that returning does not notify again.
  EXPECT_EQ(move(700, 100), true);
  EXPECT_FALSE(hover.collapsePending());
  clock.advance(1);
  EXPECT_TRUE(hover.expanded());
  EXPECT_EQ(changes.size(), 1u);
}

// The grown rectangle spans x 913 to 1043 and ends at y 28, edges included: 1043 hits and 1044
// misses.
TEST_F(HoverFixture, TheMarginIsFourPoints) {
  struct Case {
    QPointF point;
    bool hit;
  } cases[] = {
      {{917 - 3, 10}, true},   {{917 - 5, 10}, false}, {{1039 + 4, 10}, true},
      {{1039 + 5, 10}, false}, {{950, 24 + 3}, true},  {{950, 24 + 5}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hover.mouseMoved(c.point, geometry, Kind::resting, true), c.hit)
        << c.point.x() << "," << c.point.y();
    // A hit opens the pill, and the next point would then be tested against the expanded
    // rectangle, where 912 is inside and would wrongly count as a hit.
    hover.hide();  // each case from the collapsed pill
  }
}

// Any one of three conditions stops the test: a hidden activity, a pill that is not shown, or a
// geometry with no screen. The answer is then empty, so callers can tell it from a pointer that is
// outside.
TEST_F(HoverFixture, NoTestWhileHiddenNotShownOrWithoutAScreen) {
  EXPECT_EQ(move(950, 10, Kind::hidden), std::nullopt);
  EXPECT_EQ(move(950, 10, Kind::resting, false), std::nullopt);
  geometry = measurePill({}, 0);
  EXPECT_EQ(move(950, 10), std::nullopt);
  EXPECT_FALSE(hover.expanded());
  EXPECT_TRUE(changes.empty());
}

TEST_F(HoverFixture, HidingCollapsesAtOnceWithoutAnimation) {
  move(950, 10);
  move(500, 400);  // a collapse is pending
  hover.hide();
  EXPECT_FALSE(hover.expanded());
  EXPECT_EQ(changes.back(), std::make_pair(false, false));
  // The pending collapse still runs and changes nothing.
  clock.advance(0.2);
  // The two changes are the opening and the hiding; the late collapse finds the pill already
  // closed and must not report it again.
  EXPECT_EQ(changes.size(), 2u);
  // Hiding a collapsed pill notifies nobody.
  hover.hide();
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(HoverFixture, TapTogglesAndAlwaysNotifies) {
  hover.toggle();
  EXPECT_TRUE(hover.expanded());
  hover.toggle();
  EXPECT_FALSE(hover.expanded());
  EXPECT_EQ(changes, (std::vector<std::pair<bool, bool>>{{true, true}, {false, true}}));
  // Setting the state it already has is silent. A real change made this way is reported without
  // animation, while toggle reports an animated one.
  hover.setExpanded(false);
  EXPECT_EQ(changes.size(), 2u);
  hover.setExpanded(true);
  EXPECT_EQ(changes.back(), std::make_pair(true, false));
}

TEST(PillHoverLifetime, DestroyingCancelsThePendingCollapse) {
  ManualScheduler clock;
  const auto geometry = measurePill(
      {{QRectF(0, 0, 1920, 1200), QRectF(0, 0, 1920, 1200), 0, std::nullopt, std::nullopt}}, 0);
  {
    // There is no callback here, and the first move already opens the pill, so a change must be
    // possible with nobody to notify.
    PillHover hover(clock, nullptr);
    hover.mouseMoved(QPointF(950, 10), geometry, Kind::resting, true);
    hover.mouseMoved(QPointF(0, 600), geometry, Kind::resting, true);
    EXPECT_EQ(clock.pendingCount(), 1u);
  }
  // A task left on the clock would run against a destroyed hover, so the destructor has to remove
  // it and not merely mark it as cancelled.
  EXPECT_EQ(clock.pendingCount(), 0u);
  clock.advance(1);
}

}  // namespace

namespace {

using Action = PillButton::Action;
using std::chrono::hours;

// A fixed moment keeps the ages below the same on every run.
const Date kPillNow = dateFromSecondsSince1970(1'800'000'000);

// Expected texts go through the formatter the tests share with the app's vocabulary, so a change
// in its spelling does not break them.
std::string pillBytes(std::int64_t count) {
  return ByteFormat::string(count);
}
VolumeStatus freeBytes(std::int64_t free) {
  return {500'000'000'000, free, free, {}};
}

// The fraction is cut and not rounded, so 0.456 reads 45%. Values above one pass through uncapped,
// NaN reads as zero, and missing progress shows the title.
TEST(PillTrailingText, WorkingPercentCutTowardZeroOrTheTitle) {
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
    const auto activity = PillActivity::working("Scanning", "Caches", c.progress);
    EXPECT_EQ(pillTrailingText(activity, std::nullopt).toStdString(), c.text);
  }
}

// Here the number is rounded to whole decimal gigabytes: 1.5 GB gives 2G, and 0.4 GB gives 0G
// rather than an empty label.
TEST(PillTrailingText, RestingGigabytesLabel) {
  struct Case {
    std::int64_t free;
    const char* text;
  } cases[] = {
      {245'300'000'000, "245G"}, {1'499'999'999, "1G"}, {1'500'000'000, "2G"}, {400'000'000, "0G"}};
  for (const auto& c : cases) {
    EXPECT_EQ(pillTrailingText(PillActivity::resting(), freeBytes(c.free)).toStdString(), c.text);
  }
  EXPECT_TRUE(pillTrailingText(PillActivity::resting(), std::nullopt).isEmpty());
}

TEST(PillTrailingText, FinishedAlertAndHidden) {
  const auto volume = freeBytes(88'000'000'000);
  // The activity's own bytes win over the volume's 88 GB; the alert below has none and falls back
  // to the volume, or to nothing without one.
  EXPECT_EQ(pillTrailingText(PillActivity::finished("Cleared", 3'200'000'000, true), volume)
                .toStdString(),
            pillBytes(3'200'000'000));
  const auto alert = PillActivity::alert("Low disk space", "Only a little left");
  EXPECT_EQ(pillTrailingText(alert, volume).toStdString(), pillBytes(88'000'000'000));
  EXPECT_TRUE(pillTrailingText(alert, std::nullopt).isEmpty());
  EXPECT_TRUE(pillTrailingText(PillActivity::hidden(), volume).isEmpty());

  using Kind = PillActivity::Kind;
  EXPECT_EQ(pillTrailingTone(Kind::working), PillTone::working);
  EXPECT_EQ(pillTrailingTone(Kind::finished), PillTone::mint);
  EXPECT_EQ(pillTrailingTone(Kind::alert), PillTone::amber);
  EXPECT_EQ(pillTrailingTone(Kind::resting), PillTone::resting);
}

TEST(PillHeadline, TitleFreeSpaceOrTheName) {
  PillViewState state;
  state.activity = PillActivity::working("Scanning", "Caches", 0.5);
  EXPECT_EQ(pillHeadline(state), "Scanning");
  state.activity = PillActivity::finished("Ready to clear", 5, false);
  EXPECT_EQ(pillHeadline(state), "Ready to clear");
  EXPECT_EQ(pillHeaderBytes(state.activity).toStdString(), pillBytes(5));
  state.activity = PillActivity::resting();
  EXPECT_EQ(pillHeadline(state), "Quillbay");
  EXPECT_TRUE(pillHeaderBytes(state.activity).isEmpty());
  // The activity is still resting, so setting the volume is the only change that turns the name
  // into the free space.
  state.volume = freeBytes(245'300'000'000);
  EXPECT_EQ(pillHeadline(state).toStdString(), pillBytes(245'300'000'000) + " free");
  state.activity = PillActivity::hidden();
  EXPECT_TRUE(pillHeadline(state).isEmpty());
}

TEST(PillRestingLine, ByActivityAndModel) {
  const Phase doneTwoHoursAgo = Phase::done(kPillNow - hours(2));
  const std::string ago = relativeDate(kPillNow - hours(2), kPillNow).toStdString();
  struct Case {
    const char* behaviour;
    PillActivity activity;
    // This count matters only at rest: the hidden row sets it to 7 and still expects an empty
    // line.
    std::int64_t safeBytes;
    bool hasFindings;
    // Only a finished scan has a time to count from. Idle and running both read "last scan
    // earlier" when there is something safe to clear.
    Phase scanPhase;
    std::string line;
  } cases[] = {
      {"working", PillActivity::working("Scanning", "Caches and leftovers", 0.2), 0, false,
       Phase::idle(), "Caches and leftovers"},
      {"alert", PillActivity::alert("Low disk space", "12 GB left"), 0, false, Phase::idle(),
       "12 GB left"},
      {"ready", PillActivity::finished("Ready to clear", 9, false), 0, false, Phase::idle(),
       "Caches and leftovers that rebuild themselves"},
      {"cleared, verified", PillActivity::finished("Cleared", 9, true), 0, false, Phase::idle(),
       "Removed or moved to the Trash"},
      {"cleared, unverified", PillActivity::finished("Cleared", 9, false), 0, false, Phase::idle(),
       "Moved to the Trash — you can put it back"},
      {"resting, safe, scanned", PillActivity::resting(), 7'000'000'000, true, doneTwoHoursAgo,
       pillBytes(7'000'000'000) + " safe to clear · last scan " + ago},
      {"resting, safe, idle", PillActivity::resting(), 7'000'000'000, true, Phase::idle(),
       pillBytes(7'000'000'000) + " safe to clear · last scan earlier"},
      {"resting, safe, running", PillActivity::resting(), 7'000'000'000, true,
       Phase::running(0.3, "Scanning"),
       pillBytes(7'000'000'000) + " safe to clear · last scan earlier"},
      {"resting, nothing safe", PillActivity::resting(), 0, true, doneTwoHoursAgo,
       "Nothing urgent to clear"},
      {"resting, never scanned", PillActivity::resting(), 0, false, Phase::idle(),
       "Not scanned yet — a careful look takes about a minute"},
      {"hidden", PillActivity::hidden(), 7, true, Phase::idle(), ""},
  };
  for (const auto& c : cases) {
    PillViewState state{c.activity, std::nullopt, c.safeBytes, c.hasFindings, c.scanPhase};
    EXPECT_EQ(pillRestingLine(state, kPillNow).toStdString(), c.line) << c.behaviour;
  }
  // Fixes the wording itself, since the table takes its age text from the same function as the
  // line it checks.
  EXPECT_EQ(ago, "2 hours ago");
}

TEST(PillButtons, ByActivity) {
  struct Case {
    const char* behaviour;
    PillActivity activity;
    std::int64_t safeBytes;
    std::vector<PillButton> buttons;
  } cases[] = {
      {"ready to clear",
       PillActivity::finished("Ready to clear", 9, false),
       0,
       {{"Tidy safe items", true, Action::tidy}}},
      {"cleared", PillActivity::finished("Cleared", 9, true), 0, {}},
      {"alert",
       PillActivity::alert("Low disk space", "x"),
       0,
       {{"Tidy safe items", true, Action::tidy}}},
      {"resting, nothing safe", PillActivity::resting(), 0, {{"Scan", true, Action::scan}}},
      {"resting, safe",
       PillActivity::resting(),
       7'000'000'000,
       {{QString::fromStdString("Tidy " + pillBytes(7'000'000'000)), true, Action::tidy}}},
  };
  // The cases are copied so that the two buttons ending each list can be added here; the tables
  // hold only the primary button, if there is one.
  for (auto c : cases) {
    c.buttons.push_back({"Open Quillbay", false, Action::open});
    c.buttons.push_back({"Dismiss", false, Action::dismiss});
    PillViewState state{c.activity, std::nullopt, c.safeBytes, true, Phase::idle()};
    EXPECT_EQ(pillButtons(state), c.buttons) << c.behaviour;
  }
  // While working the progress bar stands where the buttons would.
  PillViewState working{PillActivity::working("Scanning", "", 0.5), std::nullopt, 9, true,
                        Phase::idle()};
  // Neither the safe bytes nor the findings set here bring a button back during work.
  EXPECT_TRUE(pillButtons(working).empty());
}

TEST(PillProgress, RingBarAndRecentLines) {
  const auto known = PillActivity::working("Scanning", "", 0.01);
  const auto unknown = PillActivity::working("Scanning", "", std::nullopt);
  // A small known fraction is lifted to 0.04, while an unknown one stays empty so that the caller
  // can tell it from a slow start.
  EXPECT_EQ(pillRingFraction(known), 0.04);
  EXPECT_EQ(pillRingFraction(PillActivity::working("Scanning", "", 0.6)), 0.6);
  EXPECT_EQ(pillRingFraction(unknown), std::nullopt);  // the spinner
  EXPECT_EQ(pillProgressBar(PillActivity::working("Scanning", "", 0.6)),
            (PillProgressBar{0.6, 1.0}));
  EXPECT_EQ(pillProgressBar(unknown), (PillProgressBar{0, 0.3}));

  // The count is the smaller of two and what exists, at rest only.
  EXPECT_EQ(pillRecentCount(PillActivity::resting(), 5), 2);
  EXPECT_EQ(pillRecentCount(PillActivity::resting(), 1), 1);
  EXPECT_EQ(pillRecentCount(PillActivity::resting(), 0), 0);
  EXPECT_EQ(pillRecentCount(known, 5), 0);
}

}  // namespace

namespace {

// Text that is not valid JSON gives an empty object instead of an error, so a broken document
// shows up as values that do not match.
QJsonObject parse(const QByteArray& text) {
  return QJsonDocument::fromJson(text).object();
}

QJsonObject rect(double x, double y, double w, double h) {
  return {{"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

TEST(TourGeometry, WindowCentredBelowTheTop) {
  // Across, the window is centred: (1920 - 1280) / 2 = 320. Down, it is a fixed 128 below the
  // screen's top whatever the height, so a screen starting at y 50 gives 178.
  EXPECT_EQ(tourWindowFrame(QRectF(0, 0, 1920, 1200)), QRectF(320, 128, 1280, 800));
  // A screen right of another: its own middle and top.
  EXPECT_EQ(tourWindowFrame(QRectF(1920, 50, 2560, 1440)), QRectF(2560, 178, 1280, 800));
}

TEST(TourGeometry, WindowJsonOnAPlainScreenWithoutATray) {
  const QRectF screen(0, 0, 1920, 1200);
  const TourScreenGeometry geometry{screen, screen, 1, tourWindowFrame(screen), {}, {}};
  const QByteArray text = tourWindowJson(geometry);
  // The JSON must stay on one line, so the indented form of the writer cannot be used.
  EXPECT_FALSE(text.contains('\n'));
  const QJsonObject object = parse(text);
  EXPECT_EQ(object["screen"].toObject(), rect(0, 0, 1920, 1200));
  EXPECT_EQ(object["window"].toObject(), rect(320, 128, 1280, 800));
  EXPECT_EQ(object["scale"].toDouble(), 1);
  EXPECT_EQ(object["menuBar"].toDouble(), 0);
  // An absent rectangle leaves its key out altogether; it is not written as null or as zeros.
  EXPECT_FALSE(object.contains("statusItem"));
  EXPECT_FALSE(object.contains("rightOfNotch"));
}

TEST(TourGeometry, RectanglesRelativeToAnOffsetScreenWithATray) {
  const QRectF screen(1920, 40, 2560, 1440);
  const TourScreenGeometry geometry{screen,
                                    screen.adjusted(0, 28, 0, 0),
                                    2,
                                    QRectF(2000, 100, 1280, 800),
                                    QRectF(4400, 42, 24, 24),
                                    {}};
  const QJsonObject object = parse(tourWindowJson(geometry));
  EXPECT_EQ(object["screen"].toObject(), rect(0, 0, 2560, 1440));
  // The screen's origin is subtracted from each rectangle: 2000 - 1920 = 80 and 100 - 40 = 60. The
  // scale of 2 is only reported and does not multiply the coordinates.
  EXPECT_EQ(object["window"].toObject(), rect(80, 60, 1280, 800));
  EXPECT_EQ(object["statusItem"].toObject(), rect(2480, 2, 24, 24));
  EXPECT_EQ(object["scale"].toDouble(), 2);
  // The menu bar height is the distance from the screen's top to the top of the available area.
  EXPECT_EQ(object["menuBar"].toDouble(), 28);
}

// A large whole number must not turn into exponent form, and the fraction must keep its six digits
// without trailing zeros, so a default stream or printf format would not do.
TEST(TourGeometry, StartTimeShortestWithoutExponentOrLineEnd) {
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {
      {1765950000.25, "1765950000.25"},
      {1800000000, "1800000000"},
      {1765950000.123456, "1765950000.123456"},
      {0, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(tourStartText(c.seconds), c.text);
}

}  // namespace

}  // namespace quillbay
