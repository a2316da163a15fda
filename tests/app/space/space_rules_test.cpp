/*
 * Checks the space page's rules and the sunburst chart, from byte counts to pixels. A SpaceNode
 * tree is laid out into arcs, each with a ring, a start and end angle and a colour index;
 * hit-testing, taps and painting then work from that layout. The probes share one 212 × 212 chart,
 * so kChart, at() and render() must keep the same size and centre. Angles run clockwise from 12
 * o'clock in radians, and qtDegrees() turns them into Qt's convention. The last test drives
 * SunburstItem and watches its signals.
 */
#include "Quillbay/views/space/space_rules.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QSignalSpy>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Quillbay/views/space/sunburst_item.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

// The byte count is taken as given and never summed from the children, so a test can build folders
// whose children cover only part of them, such as /h with 100 bytes around children of 60 and 10.
SpaceNode folder(std::string path, std::int64_t bytes, std::vector<SpaceNode> children = {}) {
  return {std::move(path), bytes, std::move(children)};
}

TEST(SpaceTabs, StoredTextsAndTheFallbackToTheMap) {
  struct Case {
    const char* text;
    SpacePage::Tab tab;
  } cases[] = {{"Map", SpacePage::Tab::Map},
               {"Largest files", SpacePage::Tab::Files},
               {"Duplicates", SpacePage::Tab::Duplicates},
               {"duplicates", SpacePage::Tab::Map},
               {"", SpacePage::Tab::Map},
               {"Files", SpacePage::Tab::Map}};
  for (const auto& c : cases) EXPECT_EQ(spaceTabFromText(c.text), c.tab) << c.text;
  // The round trip guards the stored texts: a title changed on one side only would send that tab
  // back to Map.
  for (SpacePage::Tab tab :
       {SpacePage::Tab::Map, SpacePage::Tab::Files, SpacePage::Tab::Duplicates}) {
    EXPECT_EQ(spaceTabFromText(spaceTabTitle(tab)), tab);
  }
}

TEST(SpacePath, AStalePathStopsAtTheDeepestFolderThatExists) {
  const SpaceNode root = folder(
      "/h", 100,
      {folder("/h/a", 60, {folder("/h/a/b", 40, {folder("/h/a/b/c", 20)})}), folder("/h/z", 10)});
  struct Case {
    const char* behaviour;
    std::vector<std::string> path;
    std::string shown;
  } cases[] = {
      {"top level", {}, "/h"},
      {"every folder exists", {"/h/a", "/h/a/b", "/h/a/b/c"}, "/h/a/b/c"},
      {"the last folder is gone", {"/h/a", "/h/a/b", "/h/a/b/gone"}, "/h/a/b"},
      {"a middle folder is gone: the rest is ignored", {"/h/a", "/h/a/x", "/h/a/b"}, "/h/a"},
      {"the first folder is gone", {"/h/gone", "/h/a"}, "/h"},
      {"a grandchild is not a child", {"/h/a/b"}, "/h"},
  };
  // An entry is looked up only below the folder reached so far, which is why {"/h/a/b"} alone
  // stays at /h: the path must name every level in between.
  for (const auto& c : cases) {
    EXPECT_EQ(shownSpaceNode(root, c.path).path, c.shown) << c.behaviour;
  }
}

TEST(SpaceBreadcrumb, TitlesAndTruncation) {
  const std::vector<std::string> path{"/h/a", "/h/a/b c", "/h/a/b c/d"};
  EXPECT_EQ(breadcrumbTitle(path[1]).toStdString(), "b c");
  // Clicking entry i keeps the first i + 1 entries, so the last index returns the path unchanged.
  EXPECT_EQ(breadcrumbTarget(path, 0), (std::vector<std::string>{"/h/a"}));
  EXPECT_EQ(breadcrumbTarget(path, 1), (std::vector<std::string>{"/h/a", "/h/a/b c"}));
  EXPECT_EQ(breadcrumbTarget(path, 2), path);
}

TEST(SpaceSummary, FilesGroupedAndWholeSeconds) {
  // The expected count is formatted with the same default locale, so the check holds whatever
  // digit grouping the machine uses. 7.6 seconds round up to 8 and 0.2 down to 0.
  EXPECT_EQ(spaceSummary(12345, 7.6).toStdString(),
            QLocale().toString(12345LL).toStdString() + " files measured in 8 s · real disk usage");
  EXPECT_EQ(spaceSummary(0, 0.2).toStdString(), "0 files measured in 0 s · real disk usage");
}

TEST(SpaceChildren, BarsDivideByOneAndChipsFromTwoToTheTwentyEighth) {
  EXPECT_DOUBLE_EQ(childFraction(25, 100), 0.25);
  // An empty parent is divided by 1 instead of 0: 0/0 becomes 0 and 1/0 becomes 1, never NaN or
  // infinity.
  EXPECT_DOUBLE_EQ(childFraction(0, 0), 0);
  EXPECT_DOUBLE_EQ(childFraction(1, 0), 1);
  EXPECT_FALSE(childClearableChip(268'435'455));
  EXPECT_FALSE(childClearableChip(0));
  const auto chip = childClearableChip(268'435'456);
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->toStdString(), ByteFormat::string(268'435'456) + " clearable");
}

}  // namespace

namespace {

constexpr double kPi = std::numbers::pi;
// 212 × 212 gives r = 100 around (106, 106): r0 34, r1 66, r2 69, r3 100.
const QSizeF kChart(212, 212);

// The point at `radius` from the chart's centre, `angle` clockwise from 12 o'clock.
QPointF at(double radius, double angle) {
  // Screen y grows downwards, hence the minus before the cosine: angle 0 lands at (106, 106 -
  // radius), and π/2 at (106 + radius, 106).
  return {106 + radius * std::sin(angle), 106 - radius * std::cos(angle)};
}

// Keeps the layout's order, so a comparison checks both which arcs exist and their sequence.
std::vector<std::string> paths(const std::vector<SunburstArc>& arcs) {
  std::vector<std::string> out;
  for (const auto& arc : arcs) out.push_back(arc.path);
  return out;
}

TEST(SunburstArcs, ChildrenAboveTheCutOffsGetArcs) {
  // With 10^9 bytes a child of 636,619 bytes spans just under 0.004 rad, 636,620 just over;
  // inside a half-turn child of 5 × 10^8, 954,929 bytes span just under 0.006, 954,930 over.
  struct Case {
    const char* behaviour;
    std::int64_t bytes;
    int ring;
    bool drawn;
  } cases[] = {
      {"child at 0.004 rad or below", 636'619, 1, false},
      {"child just above 0.004 rad", 636'620, 1, true},
      {"grandchild at 0.006 rad or below", 954'929, 2, false},
      {"grandchild just above 0.006 rad", 954'930, 2, true},
  };
  for (const auto& c : cases) {
    SpaceNode node = folder("/h", 1'000'000'000);
    if (c.ring == 1) {
      node.children = {folder("/h/x", c.bytes)};
    } else {
      // The parent takes half the circle, so a grandchild spans bytes / 5 × 10^8 × π. The parent
      // itself is well over its own cut-off, leaving the grandchild's size as the only thing that
      // decides.
      node.children = {folder("/h/big", 500'000'000, {folder("/h/big/x", c.bytes)})};
    }
    const auto arcs = SunburstLayout::layOut(node);
    const bool found = std::any_of(arcs.begin(), arcs.end(),
                                   [](const SunburstArc& arc) { return arc.name == "x"; });
    EXPECT_EQ(found, c.drawn) << c.behaviour;
  }
}

TEST(SunburstArcs, SkippedArcsStillMoveTheAngleOnAndUseTheirColour) {
  // Sweeps follow from the bytes: a takes 500/1000 of the circle, 0 to π; g takes 250/500 of a, 0
  // to π/2; b takes a quarter, π to 1.5π. The remaining quarter belongs to no child and stays
  // empty.
  const SpaceNode node = folder(
      "/h", 1000,
      {folder("/h/a", 500, {folder("/h/a/tiny", 0), folder("/h/a/g", 250)}),
       folder("/h/none", 0), folder("/h/b", 250)});
  const auto arcs = SunburstLayout::layOut(node);
  ASSERT_EQ(paths(arcs), (std::vector<std::string>{"/h/a", "/h/a/g", "/h/b"}));
  EXPECT_DOUBLE_EQ(arcs[0].start, 0);
  EXPECT_DOUBLE_EQ(arcs[0].end, kPi);
  EXPECT_EQ(arcs[1].ring, 2);
  // A grandchild takes its ring-1 parent's colour index, not its own position among its siblings,
  // which would be 1 here.
  EXPECT_EQ(arcs[1].colorIndex, 0);
  EXPECT_DOUBLE_EQ(arcs[1].start, 0);
  EXPECT_DOUBLE_EQ(arcs[1].end, kPi / 2);
  // "none" takes index 1 but no angle; "b" is the third child.
  EXPECT_EQ(arcs[2].colorIndex, 2);
  EXPECT_DOUBLE_EQ(arcs[2].start, kPi);
  EXPECT_DOUBLE_EQ(arcs[2].end, 1.5 * kPi);
  // Indexes past the palette's end wrap round: 2 and 10 are eight apart and give the same colour.
  EXPECT_EQ(sunburstColor(arcs[2].colorIndex), sunburstColor(10));

  // Here the skipped folders have real sizes. tiny spans about 0.0038 rad, under the 0.004 limit
  // of ring 1; small spans about 0.0057, which ring 1 would draw but ring 2, with its 0.006 limit,
  // does not. Both must still push the next arc on, or every later arc would sit slightly too
  // early.
  const SpaceNode carried = folder(
      "/h", 1'000'000'000,
      {folder("/h/tiny", 600'000), folder("/h/next", 500'000'000,
                                                    {folder("/h/next/small", 900'000),
                                                     folder("/h/next/g", 250'000'000)})});
  const auto moved = SunburstLayout::layOut(carried);
  ASSERT_EQ(paths(moved), (std::vector<std::string>{"/h/next", "/h/next/g"}));
  const double tiny = 600'000.0 / 1e9 * 2 * kPi;
  EXPECT_DOUBLE_EQ(moved[0].start, tiny);
  EXPECT_DOUBLE_EQ(moved[1].start, tiny + 900'000.0 / 5e8 * kPi);
  EXPECT_EQ(moved[0].colorIndex, 1);
}

TEST(SunburstArcs, AFolderOfZeroOrOneByteDividesByOne) {
  // With a divisor of at least 1, the one-byte child fills the whole circle in both runs: 1/1 ×
  // 2π.
  for (std::int64_t total : {0, 1}) {
    const auto arcs = SunburstLayout::layOut(folder("/h", total, {folder("/h/a", 1)}));
    ASSERT_EQ(arcs.size(), 1u) << total;
    EXPECT_DOUBLE_EQ(arcs[0].end, 2 * kPi) << total;
  }
  EXPECT_TRUE(SunburstLayout::layOut(folder("/h", 10)).empty());
}

TEST(SunburstRings, RadiiFollowTheSmallerSide) {
  // The height of 212 sets the radii, so they equal kChart's; the extra width only moves the
  // centre to x = 150.
  const SunburstRadii radii = SunburstLayout::rings(QSizeF(300, 212));
  EXPECT_EQ(radii.center, QPointF(150, 106));
  EXPECT_DOUBLE_EQ(radii.r0, 34);
  EXPECT_DOUBLE_EQ(radii.r1, 66);
  EXPECT_DOUBLE_EQ(radii.r2, 69);
  EXPECT_DOUBLE_EQ(radii.r3, 100);
}

// The tree behind most chart tests: a spans 0 to π, b π to 1.5π and c 1.5π to 2π in ring 1, while
// g fills all of a's half in ring 2. The folder x lies a level deeper and gets no arc, as the
// chart has two rings.
SunburstLayout threeChildren() {
  return SunburstLayout::of(
      folder(
          "/h", 1000,
          {folder("/h/a", 500, {folder("/h/a/g", 500, {folder("/h/a/g/x", 100)})}),
           folder("/h/b", 250), folder("/h/c", 250)}),
      kChart);
}

TEST(SunburstHitTest, RingsAndAnglesClockwiseFromTwelve) {
  const SunburstLayout layout = threeChildren();
  struct Case {
    const char* behaviour;
    QPointF point;
    std::optional<std::string> hit;
  } cases[] = {
      {"inner ring, right half", at(50, kPi / 2), "/h/a"},
      {"inner ring, just after 12 o'clock", at(50, 0.001), "/h/a"},
      {"inner ring, lower left", at(50, 1.25 * kPi), "/h/b"},
      {"inner ring, upper left", at(50, 1.75 * kPi), "/h/c"},
      {"outer ring", at(85, kPi / 2), "/h/a/g"},
      {"between the rings misses", at(67.5, kPi / 2), std::nullopt},
      {"inside the middle misses", at(20, kPi / 2), std::nullopt},
      {"outside r3 misses", at(101, kPi / 2), std::nullopt},
      {"outer ring where no grandchild lies", at(85, 1.25 * kPi), std::nullopt},
  };
  for (const auto& c : cases) {
    const auto hit = layout.hitTest(c.point);
    // ASSERT ends the test when only one side has a value, so *c.hit below is never read from an
    // empty optional.
    ASSERT_EQ(hit.has_value(), c.hit.has_value()) << c.behaviour;
    if (hit) {
      EXPECT_EQ(layout.arcs[*hit].path, *c.hit) << c.behaviour;
    }
  }
}

TEST(SunburstTap, MiddleGoesBackAndAGrandchildOpensItsParent) {
  const SunburstLayout layout = threeChildren();
  using Kind = SunburstTap::Kind;
  struct Case {
    const char* behaviour;
    QPointF point;
    SunburstTap tap;
  } cases[] = {
      {"the middle goes back", at(10, 1), {Kind::back, {}, false}},
      {"a ring-1 arc opens itself", at(50, 1.25 * kPi), {Kind::open, "/h/b", false}},
      {"a grandchild opens its ring-1 parent", at(85, kPi / 2), {Kind::open, "/h/a", true}},
      {"between the rings does nothing", at(67.5, kPi / 2), {}},
      {"outside does nothing", at(104, 0.5), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(layout.tap(c.point), c.tap) << c.behaviour;

  // A ring-2 arc that no ring-1 path contains ("/h/ab" is not inside "/h/a") opens itself.
  SunburstLayout manual = layout;
  // Both arcs cover the same angles and "/h/ab/x" begins with the text "/h/a", so a plain prefix
  // test would open the wrong folder. The match has to include the slash.
  manual.arcs = {{"/h/a", "a", 10, true, 0, kPi, 1, 0}, {"/h/ab/x", "x", 5, false, 0, kPi, 2, 0}};
  EXPECT_EQ(manual.tap(at(85, 1)), (SunburstTap{Kind::open, "/h/ab/x", false}));
}

TEST(SunburstCenterLabel, ShareRoundingAndCaptions) {
  struct Share {
    // Halves round up: 5/1000 is 0.5% and gives 1, 125/1000 is 12.5% and gives 13. A total of 0 is
    // divided as 1, so 1/0 reads 100.
    std::int64_t part, total;
    long long percent;
  } shares[] = {{5, 1000, 1}, {4, 1000, 0}, {125, 1000, 13},  {124, 1000, 12},
                {1, 0, 100},  {0, 0, 0},    {1000, 1000, 100}};
  for (const auto& s : shares) {
    EXPECT_EQ(sharePercent(s.part, s.total), s.percent) << s.part << "/" << s.total;
  }

  const SunburstLayout layout = threeChildren();
  const CleanableBytes nothing = [](const std::string&) { return std::int64_t{0}; };
  // Only /h/b has something to clear, so a chip in the hovered case proves that the hovered path
  // is the one asked about.
  const CleanableBytes oneByte = [](const std::string& path) {
    return path == "/h/b" ? std::int64_t{1} : std::int64_t{0};
  };

  const auto top = layout.centerLabel("", "/h", nothing, true);
  EXPECT_EQ(top.title.toStdString(), "Home");
  EXPECT_EQ(top.bytes, 1000);
  EXPECT_TRUE(top.caption.isEmpty());
  EXPECT_TRUE(top.clearableChip.isEmpty());

  // The shown folder reads "Home" only when its path equals the home passed in; here they differ,
  // so its own name appears. The last argument is false, which brings the caption for going back.
  const auto deeper = layout.centerLabel("", "/home/me", nothing, false);
  EXPECT_EQ(deeper.title.toStdString(), "h");
  EXPECT_EQ(deeper.caption.toStdString(), "click to go back");
  EXPECT_TRUE(deeper.captionIsBack);

  // Hovering wins over the back caption even though the last argument is still false. The share is
  // 250 of the shown folder's 1000 bytes, and one clearable byte is enough for this chip, unlike
  // childClearableChip() with its 2^28 limit.
  const auto hovered = layout.centerLabel("/h/b", "/h", oneByte, false);
  EXPECT_EQ(hovered.title.toStdString(), "b");
  EXPECT_EQ(hovered.bytes, 250);
  EXPECT_EQ(hovered.caption.toStdString(), "25% of Home");
  EXPECT_FALSE(hovered.captionIsBack);
  EXPECT_EQ(hovered.clearableChip.toStdString(), ByteFormat::string(1) + " clearable");

  // A hovered path without an arc is ignored and the label describes the shown folder again.
  const auto unknown = layout.centerLabel("/elsewhere", "/h", nothing, true);
  EXPECT_EQ(unknown.title.toStdString(), "Home");
  EXPECT_TRUE(unknown.caption.isEmpty());

  EXPECT_EQ(sunburstAccessibleName(folder("/home/me", 2'000'000)).toStdString(),
            "me, " + ByteFormat::string(2'000'000));
}

TEST(SunburstEmphasis, HoveredArcItsContentsAndTheRest) {
  // The hovered arc is raised to 1.5, whatever lies inside it stays at 1, and the rest drops to
  // 0.3. That includes the hovered arc's own parent, and /h/ab, which shares only leading text
  // with /h/a.
  struct Case {
    const char* arc;
    const char* hovered;
    SunburstEmphasis look;
  } cases[] = {
      {"/h/a", "", {1, false}},        {"/h/a", "/h/a", {1.5, false}},
      {"/h/a/g", "/h/a", {1, false}},  {"/h/ab", "/h/a", {0.3, true}},
      {"/h/a", "/h/a/g", {0.3, true}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SunburstLayout::emphasis(c.arc, c.hovered), c.look) << c.arc << " / " << c.hovered;
  }
}

// A name is drawn only where all of it lies on its wedge: in the ring and between the
// wedge's edges. Centre (100, 100), ring from 40 to 90.
TEST(SunburstLabel, FitsOnlyWhollyInsideItsWedge) {
  const QPointF centre(100, 100);
  const double pi = std::numbers::pi;
  struct Case {
    const char* what;
    QRectF box;
    double start;
    double end;
    bool fits;
  } cases[] = {
      {"straddling 12 o'clock, the wedge after it", {85, 24, 30, 14}, 0, 1.0, false},
      {"straddling 12 o'clock, the wedge before it", {80, 24, 40, 14}, 1.5 * pi, 2 * pi, false},
      {"at 3 o'clock on a wide wedge", {145, 93, 30, 14}, 0.5, 2.5, true},
      {"too wide for a thin wedge at 3 o'clock", {130, 60, 40, 80}, 1.4, 1.75, false},
      {"running inside the inner radius", {110, 93, 60, 14}, 0.5, 2.5, false},
      {"running past the outer radius", {150, 93, 50, 14}, 0.5, 2.5, false},
      {"a corner past the outer radius", {120, 20, 40, 160}, 0, pi, false},
      {"inside the right half's ring", {150, 90, 30, 20}, 0, pi, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sunburstLabelFits(c.box, centre, 40, 90, c.start, c.end), c.fits) << c.what;
  }
}

TEST(SunburstAngles, ClockwiseFromTwelveBecomesQtDegrees) {
  // Qt counts degrees anticlockwise from 3 o'clock, so the result is 90 minus the angle in
  // degrees. It is not wrapped into 0 to 360: 1.5π gives -180, not 180.
  EXPECT_DOUBLE_EQ(qtDegrees(0), 90);
  EXPECT_DOUBLE_EQ(qtDegrees(kPi / 2), 0);
  EXPECT_DOUBLE_EQ(qtDegrees(kPi), -90);
  EXPECT_DOUBLE_EQ(qtDegrees(1.5 * kPi), -180);
}

QImage render(const SunburstLayout& layout, double progress) {
  QImage image(212, 212, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // No path is hovered, so every arc is painted with its normal look and its hue can be compared
  // with the palette.
  layout.paint(painter, progress, "", {});
  painter.end();
  return image;
}

// The hue of the pixel at a point, or -1 when it is (nearly) transparent.
double hueAt(const QImage& image, QPointF point) {
  const QColor color = image.pixelColor(point.toPoint());
  // hueF() also gives -1 for colours without a hue, so callers must read -1 as "no coloured arc
  // here".
  if (color.alphaF() < 0.05) return -1;
  return color.hueF();
}

TEST(SunburstPainting, RingsHaveTheirChildsHueAtKnownAngles) {
  const SunburstLayout layout = threeChildren();
  const QImage image = render(layout, 1);
  struct Case {
    const char* behaviour;
    QPointF point;
    int colour;  // palette index; -1 for nothing drawn
  } cases[] = {
      {"first child from 12 o'clock to 6, clockwise", at(50, kPi / 4), 0},
      {"its grandchild outside it", at(85, 0.75 * kPi), 0},
      {"second child, lower left", at(50, 1.1 * kPi), 1},
      {"third child, upper left", at(50, 1.9 * kPi), 2},
      {"the band between the rings", at(67.5, kPi / 4), -1},
      {"the middle", at(10, 1), -1},
      {"outer ring beside the second child", at(85, 1.1 * kPi), -1},
  };
  for (const auto& c : cases) {
    const double hue = hueAt(image, c.point);
    // A negative palette index marks a spot that must stay empty; it must not reach
    // sunburstColor(). Elsewhere a tolerance of 0.02 on a hue scale of 0 to 1 leaves room for
    // pixel rounding.
    if (c.colour < 0) {
      EXPECT_EQ(hue, -1) << c.behaviour;
    } else {
      EXPECT_NEAR(hue, sunburstColor(c.colour).hueF(), 0.02) << c.behaviour;
    }
  }
}

TEST(SunburstPainting, ArcsGrowClockwiseWithProgress) {
  const SunburstLayout layout = threeChildren();
  const QImage half = render(layout, 0.5);
  // The first child (0 to π) reaches π/2 at half progress; the second starts at π.
  EXPECT_NEAR(hueAt(half, at(50, kPi / 4)), sunburstColor(0).hueF(), 0.02);
  // Each arc grows from its own start rather than one sweep running round the circle: at half
  // progress b already covers π to 1.25π while a is still empty beyond π/2.
  EXPECT_EQ(hueAt(half, at(50, 0.75 * kPi)), -1);
  EXPECT_NEAR(hueAt(half, at(50, 1.1 * kPi)), sunburstColor(1).hueF(), 0.02);
  EXPECT_EQ(hueAt(half, at(50, 1.4 * kPi)), -1);

  // At 0.001 every sweep is below 0.016 rad: nothing is drawn.
  const QImage start = render(layout, 0.001);
  // The angles reach all three children: the first three fall in a, 4.0 in b and 5.5 in c.
  for (double angle : {0.1, 1.0, 2.0, 4.0, 5.5}) EXPECT_EQ(hueAt(start, at(50, angle)), -1);
}

TEST(SunburstItem, TapsAndHoverGoThroughTheLayout) {
  SunburstItem item;
  item.setSize(kChart);
  item.setHome("/h");
  item.setNode(folder(
      "/h", 1000,
      {folder("/h/a", 500, {folder("/h/a/g", 500, {folder("/h/a/g/x", 100)})}),
       folder("/h/b", 250), folder("/h/c", 250)}));
  EXPECT_EQ(item.accessibleName().toStdString(), "h, " + ByteFormat::string(1000));
  EXPECT_DOUBLE_EQ(item.innerRadius(), 34);
  // pathAt() names the arc under the point, here the grandchild, while a tap on the same spot
  // below opens its parent.
  EXPECT_EQ(item.pathAt(at(85, 1).x(), at(85, 1).y()).toStdString(), "/h/a/g");
  EXPECT_TRUE(item.pathAt(at(67.5, 1).x(), at(67.5, 1).y()).isEmpty());

  // The spies must exist before the first tap, as they record only signals sent after they
  // connect.
  QSignalSpy back(&item, &SunburstItem::backRequested);
  QSignalSpy open(&item, &SunburstItem::openRequested);
  item.tapAt(106, 106);
  EXPECT_EQ(back.count(), 1);
  item.tapAt(at(85, 1).x(), at(85, 1).y());
  ASSERT_EQ(open.count(), 1);
  EXPECT_EQ(open.at(0).at(0).toString().toStdString(), "/h/a");
  EXPECT_TRUE(open.at(0).at(1).toBool());
  // A tap in the gap sends neither signal, so both counts stay at 1.
  item.tapAt(at(67.5, 1).x(), at(67.5, 1).y());
  EXPECT_EQ(open.count(), 1);
  EXPECT_EQ(back.count(), 1);

  EXPECT_EQ(item.centerTitle().toStdString(), "Home");
  item.setHovered("/h/c");
  EXPECT_EQ(item.centerTitle().toStdString(), "c");
  EXPECT_EQ(item.centerCaption().toStdString(), "25% of Home");
}

}  // namespace

}  // namespace quillbay
