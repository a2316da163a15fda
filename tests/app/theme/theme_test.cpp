/*
 * Pins down the theme's numbers and pictures: colours and gradients, layout arithmetic, easing,
 * colour mixing, icon and text fonts, accessibility switches, the animation clock and the painted
 * shapes. Pure calculations are checked through tables of inputs and expected values, while
 * painting is checked by drawing into an image and probing a few pixels. Fonts, the accessibility
 * settings and environment variables belong to the whole process, so tests that need the fonts
 * install them themselves, and the one that changes the settings puts them back. The clock test
 * makes its own clock and drives it with a manual scheduler.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "Quillbay/theme/accessibility.h"
#include "Quillbay/theme/animation_clock.h"
#include "Quillbay/theme/arc_item.h"
#include "Quillbay/theme/atmosphere.h"
#include "Quillbay/theme/color_mix.h"
#include "Quillbay/theme/font_weight.h"
#include "Quillbay/theme/gradient_shape.h"
#include "Quillbay/theme/metrics.h"
#include "Quillbay/theme/motion.h"
#include "Quillbay/theme/palette.h"
#include "Quillbay/theme/symbols.h"
#include "core/scan/catalog.h"
#include "core/sessions/artifact_kinds.h"
#include "tests/app/support/manual_scheduler.h"

namespace quillbay {
namespace {

// Components run from 0 to 1. QColor rounds them to integers when it stores them, so two colours
// built from the same numbers compare equal without a tolerance.
QColor rgb(double r, double g, double b, double a = 1) {
  return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                          static_cast<float>(a));
}

TEST(Theme, BaseColoursAndRolesCopyTheirBase) {
  // Base colours are written out as numbers while roles such as the accent are compared with their
  // base, so changing a base colour means changing one row here.
  struct Case {
    QColor actual;
    QColor expected;
  } cases[] = {
      {Theme::paper(), rgb(0.941, 0.933, 0.914)},
      {Theme::mint(), rgb(0.561, 0.827, 0.714)},
      {Theme::sky(), rgb(0.612, 0.812, 0.847)},
      {Theme::amber(), rgb(0.965, 0.757, 0.467)},
      {Theme::rose(), rgb(0.922, 0.737, 0.729)},
      {Theme::lavender(), rgb(0.769, 0.655, 0.906)},
      {Theme::peach(), rgb(0.949, 0.71, 0.549)},
      {Theme::green(), rgb(0.42, 0.74, 0.62)},
      {Theme::danger(), rgb(0.922, 0.435, 0.573)},
      {Theme::ink(), rgb(0.055, 0.082, 0.075)},
      {Theme::accent(), Theme::mint()},
      {Theme::gradientStart(), Theme::mint()},
      {Theme::caution(), Theme::amber()},
      {Theme::gradientEnd(), Theme::sky()},
      {Theme::surfaceFill(), rgb(1, 1, 1, 0.045)},
      {Theme::surfaceHover(), rgb(1, 1, 1, 0.075)},
      {Theme::hairline(), rgb(1, 1, 1, 0.075)},
      {Theme::orbTrack(), rgb(1, 1, 1, 0.13)},
      {Theme::orbFreeArc(), rgb(1, 1, 1, 0.3)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.actual, c.expected) << c.expected.name(QColor::HexArgb).toStdString();

  // Gradient points are fractions of the shape's size: the rim runs straight down the middle from
  // top to bottom, and the accent gradient ends in the bottom right corner.
  EXPECT_EQ(Theme::rim().stops,
            (std::vector<QColor>{rgb(1, 1, 1, 0.2), rgb(1, 1, 1, 0.05), rgb(1, 1, 1, 0.1)}));
  EXPECT_EQ(Theme::rim().start, QPointF(0.5, 0));
  EXPECT_EQ(Theme::rim().end, QPointF(0.5, 1));
  EXPECT_EQ(Theme::accentGradient().stops,
            (std::vector<QColor>{Theme::gradientStart(), Theme::gradientEnd()}));
  EXPECT_EQ(Theme::accentGradient().end, QPointF(1, 1));
}

TEST(Theme, EachCategoryHasItsBaseThenADeeperCompanion) {
  struct Case {
    RecipeCategory category;
    QColor first;
    QColor second;
  } cases[] = {
      {RecipeCategory::ai, Theme::lavender(), rgb(0.86, 0.55, 0.70)},
      {RecipeCategory::developer, Theme::sky(), rgb(0.31, 0.52, 0.62)},
      {RecipeCategory::apps, Theme::mint(), rgb(0.27, 0.55, 0.47)},
      {RecipeCategory::files, Theme::amber(), rgb(0.85, 0.54, 0.33)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Theme::categoryColors(c.category), (std::vector<QColor>{c.first, c.second}));
  }
  ThemeColors theme;
  // Looked up by name, a category must match in letter case; an unknown name gives an empty list
  // rather than a default pair.
  EXPECT_EQ(theme.categoryColors("ai").size(), 2);
  EXPECT_TRUE(theme.categoryColors("AI").isEmpty());
}

TEST(ThemeMetrics, SizeTextUnitIsThreeTenthsWithAFloorOfTen) {
  struct Case {
    // For size 20 three tenths would be 6, so the floor of 10 applies; for 60 it is 18 and the
    // floor plays no part.
    double size, unit;
  } cases[] = {{20, 10}, {60, 18}, {10, 10}, {100, 30}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ThemeMetrics::sizeTextUnitSize(c.size), c.unit);
}

TEST(ThemeMetrics, OrbFractionsOfFreeAndPurgeableSpace) {
  struct Case {
    // The volume's numbers are total, free and important space. The purgeable share is what
    // important space adds beyond free space: (400 - 250) / 1000 = 0.15. Without a volume both
    // shares are 0.
    std::optional<VolumeStatus> volume;
    double free, purgeable;
  } cases[] = {
      {std::nullopt, 0, 0},
      {VolumeStatus{1000, 250, 400, {}}, 0.25, 0.15},
      {VolumeStatus{1000, 250, 100, {}}, 0.25, 0},  // important below free: no purgeable arc
      {VolumeStatus{1000, 1000, 1000, {}}, 1, 0},
      {VolumeStatus{1000, 0, 300, {}}, 0, 0.3},
      {VolumeStatus{0, 0, 0, {}}, 0, 0},  // an empty total counts as 1 byte
  };
  for (const auto& c : cases) {
    auto fractions = ThemeMetrics::orbFractions(c.volume);
    EXPECT_DOUBLE_EQ(fractions.free, c.free);
    EXPECT_DOUBLE_EQ(fractions.purgeable, c.purgeable);
  }
}

TEST(ThemeMetrics, ProportionBarIsNeverNarrowerThanThree) {
  struct Case {
    // On a bar 200 wide, 0.001 would fill 0.2 and is raised to 3, while 1.5 would fill 300 and is
    // held at 200. Negative fractions get the minimum as well.
    double fraction, fill;
  } cases[] = {{-1, 3}, {0, 3}, {0.001, 3}, {0.5, 100}, {1, 200}, {1.5, 200}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ThemeMetrics::proportionBarFill(200, c.fraction), c.fill) << c.fraction;
  }
}

TEST(ThemeMetrics, StaggerWaitsPerRowUpToTheEleventh) {
  EXPECT_DOUBLE_EQ(ThemeMetrics::staggerDelay(0, 0.04, false), 0);
  // The delay is the row index times the step, 3 × 0.04 = 0.12 s.
  EXPECT_DOUBLE_EQ(ThemeMetrics::staggerDelay(3, 0.04, false), 0.12);
  // Rows past index 10 share its delay of 0.4 s, so a long list does not keep its last rows
  // waiting ever longer.
  EXPECT_DOUBLE_EQ(ThemeMetrics::staggerDelay(25, 0.04, false),
                   ThemeMetrics::staggerDelay(10, 0.04, false));
  // Reduced motion drops the wait altogether, however far down the row is.
  EXPECT_DOUBLE_EQ(ThemeMetrics::staggerDelay(25, 0.04, true), 0);

  // The second and third values shrink in proportion to what is left of the entrance: from 14 and
  // 6 at the start to 7 and 3 halfway and 0 at the end.
  EXPECT_EQ(ThemeMetrics::staggerLook(0.5, false), (ThemeMetrics::EntranceLook{0.5, 7, 3}));
  EXPECT_EQ(ThemeMetrics::staggerLook(0, false), (ThemeMetrics::EntranceLook{0, 14, 6}));
  EXPECT_EQ(ThemeMetrics::staggerLook(1, false), (ThemeMetrics::EntranceLook{1, 0, 0}));
  // Reduced motion only fades.
  EXPECT_EQ(ThemeMetrics::staggerLook(0.5, true), (ThemeMetrics::EntranceLook{0.5, 0, 0}));
}

TEST(ThemeMetrics, DissolveAtHalfIsHalfTransparentBlurredShrunkAndRaised) {
  auto half = ThemeMetrics::dissolveLook(0.5);
  EXPECT_DOUBLE_EQ(half.opacity, 0.5);
  EXPECT_DOUBLE_EQ(half.blur, 5);
  EXPECT_DOUBLE_EQ(half.scale, 0.97);
  // Negative is upwards, since y grows downwards in Qt.
  EXPECT_DOUBLE_EQ(half.offsetY, -5);
  // At 1 the item is at rest: opaque, sharp, full size and in place.
  EXPECT_EQ(ThemeMetrics::dissolveLook(1), (ThemeMetrics::DissolveLook{1, 0, 1, 0}));
}

TEST(ThemeMetrics, TextStylesComeFromOneTable) {
  EXPECT_DOUBLE_EQ(ThemeMetrics::textStyleSize("callout"), 12);
  EXPECT_DOUBLE_EQ(ThemeMetrics::textStyleSize("body"), 13);
  // An unknown style gets the same size as body text instead of failing.
  EXPECT_DOUBLE_EQ(ThemeMetrics::textStyleSize("unknown"), 13);
}

TEST(Motion, SpringsBecomeOneEasingEach) {
  struct Case {
    // The duration is the response time × 1.2, in milliseconds: 0.55 s gives 660. Damping chooses
    // the curve: 1 gives OutCubic, which does not overshoot, and the smaller values here give
    // OutBack, which does.
    double response, damping;
    QEasingCurve::Type type;
    int duration;
  } cases[] = {
      {0.5, 1, QEasingCurve::OutCubic, 600},    {0.9, 1, QEasingCurve::OutCubic, 1080},
      {0.2, 0.7, QEasingCurve::OutBack, 240},   {0.25, 0.7, QEasingCurve::OutBack, 300},
      {0.55, 0.86, QEasingCurve::OutBack, 660}, {0.5, 0.85, QEasingCurve::OutBack, 600},
  };
  for (const auto& c : cases) {
    auto easing = springEasing(c.response, c.damping);
    EXPECT_EQ(easing.type, c.type) << c.response << " " << c.damping;
    EXPECT_EQ(easing.durationMs, c.duration);
  }
  // Less damping overshoots more; none at critical damping.
  EXPECT_GT(springEasing(0.2, 0.7).overshoot, springEasing(0.55, 0.86).overshoot);
  EXPECT_GT(springEasing(0.55, 0.86).overshoot, 0);
  EXPECT_EQ(springEasing(0.5, 1).overshoot, 0);
}

TEST(ColorMix, OklabMixKeepsItsEndsAndStaysBetweenThem) {
  struct Case {
    // The last pair also changes alpha, so the ends must keep their transparency as well as their
    // colour.
    QColor from, to;
  } cases[] = {{Theme::mint(), Theme::sky()},
               {Theme::ink(), Theme::paper()},
               {rgb(1, 0, 0, 0), rgb(0, 0, 1, 1)}};
  for (const auto& c : cases) {
    // The ends must come back exactly, without rounding from the trip through OKLab, and positions
    // outside 0..1 are held at the nearer end.
    EXPECT_EQ(mixOklab(c.from, c.to, 0), c.from);
    EXPECT_EQ(mixOklab(c.from, c.to, 1), c.to);
    EXPECT_EQ(mixOklab(c.from, c.to, -2), c.from);
    EXPECT_EQ(mixOklab(c.from, c.to, 3), c.to);
  }
  // The middle of black and white in OKLab is a mid grey, lighter than the sRGB average's
  // perceptual darkening would suggest; and a mix of one colour with itself is that colour.
  QColor grey = mixOklab(Qt::black, Qt::white, 0.5);
  EXPECT_EQ(grey.red(), grey.green());
  // Halfway between black and white the OKLab lightness is 0.5. Its cube, 0.125, is the linear
  // light, which the sRGB curve turns into about 0.389.
  EXPECT_NEAR(grey.redF(), 0.389, 0.01);
  QColor same = mixOklab(Theme::peach(), Theme::peach(), 0.3);
  // Inside the range the colour does go through OKLab and back, so a small rounding error is
  // allowed, less than one step of 255.
  EXPECT_NEAR(same.redF(), Theme::peach().redF(), 0.003);
  EXPECT_NEAR(same.blueF(), Theme::peach().blueF(), 0.003);
  EXPECT_NEAR(mixOklab(rgb(1, 0, 0, 0), rgb(1, 0, 0, 1), 0.5).alphaF(), 0.5, 0.001);
}

TEST(Symbols, EverySymbolInUseMapsToAGlyph) {
  std::vector<std::string> used = {// Pages, sidebar, components and sheets.
                                   "house",
                                   "sparkles",
                                   "chart.pie",
                                   "checkmark.shield",
                                   "wind",
                                   "magnifyingglass",
                                   "checkmark",
                                   "minus",
                                   "trash",
                                   "folder",
                                   "brain",
                                   "memorychip",
                                   "iphone",
                                   "link",
                                   "message",
                                   "shippingbox",
                                   "arrow.clockwise",
                                   "arrow.uturn.backward",
                                   "arrow.uturn.backward.circle",
                                   "chevron.down",
                                   "chevron.right",
                                   "exclamationmark.triangle",
                                   "info.circle",
                                   "lock.fill",
                                   "moon.zzz",
                                   "questionmark.circle",
                                   "stop.fill",
                                   "clock.arrow.circlepath",
                                   "doc.on.doc",
                                   "bolt.fill",
                                   "checkmark.circle",
                                   "gearshape.2",
                                   "square.grid.3x3.square",
                                   "chart.line.uptrend.xyaxis",
                                   "text.bubble"};
  // Symbols named in the data tables are added to the handwritten list, so a new recipe or
  // artifact kind with an unmapped symbol fails here.
  for (auto category : allRecipeCategories()) used.emplace_back(symbol(category));
  for (const Recipe& recipe : Catalog::all()) used.push_back(recipe.symbol);
  for (const ArtifactKind& kind : ArtifactKinds::all()) used.push_back(kind.symbol);
  for (const std::string& name : used) {
    EXPECT_TRUE(Symbols::lookup(name).has_value()) << name;
  }
  // lookup() tells that a name is unknown, whereas glyphFor() hides it behind the fallback glyph
  // so that something can still be drawn.
  EXPECT_EQ(Symbols::lookup("no.such.symbol"), std::nullopt);
  EXPECT_EQ(Symbols::glyphFor("no.such.symbol"), Symbols::fallbackGlyph());
  EXPECT_EQ(Symbols::glyphFor("trash"), u'\uE872');

  auto names = Symbols::names();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // Neighbours are enough to find duplicates because the names were just shown to be sorted.
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

TEST(Symbols, BundledFontsLoadAndTheUiFontHasTabularDigits) {
  // Each font test installs the fonts itself, so it also works when run alone.
  Symbols::installFonts();
  EXPECT_TRUE(QFontDatabase::families().contains(Symbols::iconFamily()));
  // Without the family Qt would quietly substitute another font, and the digit widths below would
  // be measured on that one.
  ASSERT_TRUE(QFontDatabase::families().contains(Symbols::uiFamily()));
  for (int weight : {QFont::Light, QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
    QFont font(Symbols::uiFamily(), 20, weight);
    QFontMetricsF metrics(font);
    double zero = metrics.horizontalAdvance(QChar('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
      // Equal widths keep a changing number from shifting the text around it; they must hold for
      // each weight, since weights can come from different faces.
      EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QChar(digit)), zero) << digit << " " << weight;
    }
  }
  QFont icons(Symbols::iconFamily());
  // A mapped code point alone does not prove that anything can be drawn, so the icon font itself
  // is asked whether it has the glyph.
  EXPECT_TRUE(QFontMetricsF(icons).inFont(QChar(Symbols::glyphFor("sparkles"))));
  // Names the pages draw that once fell back to the square; "applelogo" draws a computer.
  for (const char* name : {"applelogo", "clock", "doc", "macwindow", "scroll"}) {
    // This has to come first: an unmapped name would yield the fallback glyph, which the font does
    // contain, and the next check would pass for the wrong reason.
    ASSERT_TRUE(Symbols::lookup(name).has_value()) << name;
    EXPECT_TRUE(QFontMetricsF(icons).inFont(QChar(Symbols::glyphFor(name)))) << name;
  }
  EXPECT_EQ(Symbols::glyphFor("applelogo"), u'\uE30A');
  EXPECT_TRUE(QFontMetricsF(icons).inFont(QChar(Symbols::fallbackGlyph())));
}

// How much ink a line of text in `font` leaves, black on white.
double inkOf(const QFont& font) {
  QImage image(600, 80, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Where your space went"));
  // Ends the painting before the pixels are read.
  painter.end();
  double ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    // A white pixel adds 0, a black one 255, and the grey edges of the letters something in
    // between.
    for (int x = 0; x < image.width(); ++x) ink += 255 - qGray(image.pixel(x, y));
  }
  return ink;
}

TEST(Symbols, EveryWeightTakesTheNearestBundledFace) {
  Symbols::installFonts();
  struct Case {
    // There are fewer faces than weights, so neighbours share one: Thin takes ExtraLight, and both
    // Normal and Medium take Book.
    QFont::Weight weight;
    const char* face;
  } cases[] = {{QFont::Thin, "ExtraLight"}, {QFont::ExtraLight, "ExtraLight"},
               {QFont::Light, "Light"},     {QFont::Normal, "Book"},
               {QFont::Medium, "Book"},     {QFont::DemiBold, "Bold"},
               {QFont::Bold, "Bold"}};
  for (const auto& c : cases) {
    QFont font(Symbols::uiFamily(), 28, c.weight);
    // QFontInfo reports the face that was really matched, while QFont would only repeat the
    // request.
    EXPECT_EQ(QFontInfo(font).styleName(), c.face) << c.weight;
  }
  // Light titles draw thinner stems than regular text, and semibold thicker ones.
  const double regular = inkOf(QFont(Symbols::uiFamily(), 28, QFont::Normal));
  // The right face name does not prove that the strokes differ, so the same text at the same size
  // is drawn in each weight and its ink compared, with a 20 percent margin.
  EXPECT_LT(inkOf(QFont(Symbols::uiFamily(), 28, QFont::Light)), 0.8 * regular);
  EXPECT_GT(inkOf(QFont(Symbols::uiFamily(), 28, QFont::DemiBold)), 1.2 * regular);
}

TEST(FontWeight, RewritesTheWeightClassAndTheStyleName) {
  QFile file(QStringLiteral(":/assets/fonts/DejaVuSans-ExtraLight.ttf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray font = file.readAll();
  const QByteArray light = withWeightClass(font, 300, QStringLiteral("Light"));
  // The size stays the same because the weight and name are rewritten in place, which is why a
  // longer style name has to be refused further down.
  ASSERT_EQ(light.size(), font.size());
  const int id = QFontDatabase::addApplicationFontFromData(light);
  // Qt returns -1 for data it cannot load, so this also shows that the changed bytes are still a
  // usable font.
  ASSERT_GE(id, 0);
  const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
  // The family name must stay as it was, so that the new face joins the others as one more weight.
  EXPECT_EQ(family, Symbols::uiFamily());
  EXPECT_EQ(QFontDatabase::weight(family, QStringLiteral("Light")), 300);

  // Input that cannot be rewritten gives an empty array instead of half-changed data; here the
  // name is too long, and next it is empty.
  EXPECT_TRUE(withWeightClass(font, 300, QStringLiteral("Much Too Long A Name")).isEmpty());
  EXPECT_TRUE(withWeightClass(font, 300, QString()).isEmpty());
  // A font file starts with a 12-byte header followed by 16-byte table records. 11 bytes cut the
  // header short, 40 end inside the second record, and the zeros list no tables at all.
  EXPECT_TRUE(withWeightClass(font.left(11), 300, QStringLiteral("Light")).isEmpty());
  EXPECT_TRUE(withWeightClass(font.left(40), 300, QStringLiteral("Light")).isEmpty());
  EXPECT_TRUE(withWeightClass(QByteArray(64, '\0'), 300, QStringLiteral("Light")).isEmpty());
}

TEST(Accessibility, SwitchesComeFromTheEnvironment) {
  Accessibility& settings = Accessibility::shared();
  qputenv("QUILLBAY_REDUCE_MOTION", "1");
  qputenv("QUILLBAY_REDUCE_TRANSPARENCY", "0");
  qputenv("QUILLBAY_INCREASE_CONTRAST", "1");
  // The variables take effect when they are read, not when they are set.
  settings.readEnvironment();
  EXPECT_TRUE(settings.reduceMotion());
  EXPECT_FALSE(settings.reduceTransparency());
  EXPECT_TRUE(settings.increaseContrast());
  qunsetenv("QUILLBAY_REDUCE_MOTION");
  qunsetenv("QUILLBAY_REDUCE_TRANSPARENCY");
  qunsetenv("QUILLBAY_INCREASE_CONTRAST");
  // The settings object is shared by the whole process, so the cleared variables are read again;
  // otherwise later tests would run with reduced motion.
  settings.readEnvironment();
  EXPECT_FALSE(settings.reduceMotion());
  EXPECT_FALSE(settings.increaseContrast());
}

TEST(AnimationClock, RunsOnlyWhileHeldAndStopsWhenFrozen) {
  testing::ManualScheduler scheduler;
  AnimationClock clock;
  // Freezing and letting go at once is how the clock gets a known starting time.
  clock.freeze(10);
  clock.unfreeze();
  double start = clock.seconds();
  EXPECT_DOUBLE_EQ(start, 10);
  scheduler.advance(1);
  EXPECT_DOUBLE_EQ(clock.seconds(), start);  // nothing holds it

  clock.hold();
  scheduler.advance(0.5);
  // The clock moves in ticks of a sixtieth of a second, so it may be off by up to one tick.
  EXPECT_NEAR(clock.seconds(), start + 0.5, 1.0 / 60);
  clock.freeze(3);
  scheduler.advance(2);
  // Frozen time stands still even though the clock is held, and the 2 s that pass are not caught
  // up later: it goes on from 3.
  EXPECT_DOUBLE_EQ(clock.seconds(), 3);
  EXPECT_TRUE(clock.frozen());
  clock.unfreeze();
  // Pairs with the hold() above; with no holder left the clock comes to rest.
  clock.release();
  scheduler.advance(1);
  EXPECT_NEAR(clock.seconds(), 3 + 1.0 / 60, 1e-6);  // the tick already due, then no more
}

// Fractions are cut off, so 0.52 × 480 = 249.6 reads row 249. The point must lie inside the image.
QRgb pixelAt(const QImage& image, double x, double y) {
  return image.pixel(static_cast<int>(x), static_cast<int>(y));
}

TEST(Atmosphere, IntensityZeroClearsTheCentreAndTheGlow) {
  EXPECT_DOUBLE_EQ(atmosphereGlowOpacity({0, 1, 1}), 0);
  // The third value strengthens and widens the glow: from 0 to 1 its opacity doubles from 0.07 to
  // 0.14 and its width grows from 560 to 800. The first value, the intensity, can switch it off
  // entirely.
  EXPECT_DOUBLE_EQ(atmosphereGlowOpacity({1, 1, 0}), 0.07);
  EXPECT_DOUBLE_EQ(atmosphereGlowOpacity({1, 1, 1}), 0.14);
  EXPECT_DOUBLE_EQ(atmosphereGlowWidth({1, 1, 0}), 560);
  EXPECT_DOUBLE_EQ(atmosphereGlowWidth({1, 1, 1}), 800);
  EXPECT_EQ(atmosphereMesh(0)[4].color.alpha(), 0);
  EXPECT_EQ(atmosphereMesh(1)[4].color.alpha(), 255);

  QImage image(640, 480, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it is cleared before anything is painted or probed.
  image.fill(Qt::transparent);
  {
    // The inner block destroys the painter, and so finishes the painting, before the image is
    // read.
    QPainter painter(&image);
    paintAtmosphere(painter, image.size(), {0, 1, 1});
  }
  // The centre control point is clear; a corner is its own colour, opaque.
  EXPECT_LE(qAlpha(pixelAt(image, 0.45 * 640, 0.52 * 480)), 8);
  QColor corner = QColor::fromRgba(pixelAt(image, 1, 478));
  EXPECT_EQ(corner.alpha(), 255);
  // The probe sits just inside the corner, where the neighbouring colours already mix in a little,
  // hence the tolerance.
  EXPECT_NEAR(corner.redF(), 0.09, 0.02);
  EXPECT_NEAR(corner.blueF(), 0.094, 0.02);

  QImage hidden(64, 64, QImage::Format_ARGB32_Premultiplied);
  hidden.fill(Qt::transparent);
  {
    QPainter painter(&hidden);
    paintAtmosphere(painter, hidden.size(), {1, 0, 1});
  }
  // With the second value at 0 nothing is painted, even at full intensity.
  EXPECT_EQ(qAlpha(hidden.pixel(32, 32)), 0);
}

TEST(PaintedShapes, ArcsAndShapesStayInsideTheirArt) {
  QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    // A quarter from 12 to 3 o'clock on a circle of diameter 80.
    paintArc(painter, image.size(), {0, 0.25, 0, 80, 4, false, Qt::white, {}});
  }
  // The radius is 40, and at 45 degrees that is 40 × 0.707, about 28, both across and up from the
  // centre at 50.
  EXPECT_GT(qAlpha(image.pixel(50 + 28, 50 - 28)), 100);  // on the arc at 1:30
  EXPECT_EQ(qAlpha(image.pixel(50 - 28, 50 + 28)), 0);    // 7:30 is not part of it
  EXPECT_EQ(qAlpha(image.pixel(50, 50)), 0);
  EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);

  QImage empty(40, 40, QImage::Format_ARGB32_Premultiplied);
  empty.fill(Qt::transparent);
  {
    QPainter painter(&empty);
    // Start and end are the same and the diameter is 0, so not even a dot may appear.
    paintArc(painter, empty.size(), {0.5, 0.5, 0, 0, 2, true, Qt::white, {}});
  }
  // Compares the whole picture with an untouched one, which a few probes could not replace.
  EXPECT_EQ(empty, [] {
    QImage clear(40, 40, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    return clear;
  }());

  QImage rim(60, 30, QImage::Format_ARGB32_Premultiplied);
  rim.fill(Qt::transparent);
  {
    QPainter painter(&rim);
    ShapeLook look;
    // A negative radius asks for a capsule: at a height of 30 the ends are half circles of radius
    // 15, which leaves the corner pixel outside the shape.
    look.radius = -1;
    look.filled = false;
    look.lineWidth = 2;
    // Both stops are white, so the outline looks the same all along and the probes depend on its
    // position alone.
    look.stops = {Qt::white, Qt::white};
    paintShape(painter, rim.size(), look);
  }
  EXPECT_GT(qAlpha(rim.pixel(30, 0)), 100);  // the border lies inside the shape's top edge
  EXPECT_EQ(qAlpha(rim.pixel(30, 15)), 0);   // and the middle stays clear
  EXPECT_EQ(qAlpha(rim.pixel(0, 0)), 0);     // outside the capsule's corner
}

}  // namespace
}  // namespace quillbay
