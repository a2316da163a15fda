/*
 * Defines the palette once as C++ functions and passes it on to QML. The Theme functions hold the
 * values; the ThemeColors methods turn them into types QML can use, such as lists and maps, and
 * forward the measuring calls to ThemeMetrics and ByteFormat.
 */
#include "Quillbay/theme/palette.h"

#include <QtQml>

#include "Quillbay/theme/metrics.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace Theme {

QColor paper() {
  return QColor::fromRgbF(0.941f, 0.933f, 0.914f);
}
// Also returned by accent() and gradientStart(), and the first colour of the apps tile, so a
// change here recolours those and the fox's trail.
QColor mint() {
  return QColor::fromRgbF(0.561f, 0.827f, 0.714f);
}
// Doubles as gradientEnd() and as the base of the developer tile.
QColor sky() {
  return QColor::fromRgbF(0.612f, 0.812f, 0.847f);
}
// Doubles as caution() and as the base of the files tile.
QColor amber() {
  return QColor::fromRgbF(0.965f, 0.757f, 0.467f);
}
QColor rose() {
  return QColor::fromRgbF(0.922f, 0.737f, 0.729f);
}
QColor lavender() {
  return QColor::fromRgbF(0.769f, 0.655f, 0.906f);
}
QColor peach() {
  return QColor::fromRgbF(0.949f, 0.71f, 0.549f);
}
QColor green() {
  return QColor::fromRgbF(0.42f, 0.74f, 0.62f);
}
QColor danger() {
  return QColor::fromRgbF(0.922f, 0.435f, 0.573f);
}
QColor ink() {
  return QColor::fromRgbF(0.055f, 0.082f, 0.075f);
}

QColor white(double opacity) {
  return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity));
}

LinearGradient rim() {
  // Built on the first call and copied out on each one; initialisation of a local static is
  // thread-safe.
  static const LinearGradient value{{white(0.2), white(0.05), white(0.1)}, {0.5, 0}, {0.5, 1}};
  return value;
}

LinearGradient accentGradient() {
  static const LinearGradient value{{gradientStart(), gradientEnd()}, {0, 0}, {1, 1}};
  return value;
}

// The order matters: base colour first, deeper companion second. A value outside the enum gives an
// empty list.
std::vector<QColor> categoryColors(RecipeCategory category) {
  switch (category) {
    case RecipeCategory::ai:
      return {lavender(), QColor::fromRgbF(0.86f, 0.55f, 0.70f)};
    case RecipeCategory::developer:
      return {sky(), QColor::fromRgbF(0.31f, 0.52f, 0.62f)};
    case RecipeCategory::apps:
      return {mint(), QColor::fromRgbF(0.27f, 0.55f, 0.47f)};
    case RecipeCategory::files:
      return {amber(), QColor::fromRgbF(0.85f, 0.54f, 0.33f)};
  }
  return {};
}

}  // namespace Theme

namespace {

QVariantList toList(const std::vector<QColor>& colors) {
  QVariantList list;
  for (const QColor& color : colors) list.append(color);
  return list;
}

}  // namespace

// Only the colours cross to QML; the start and end points stay behind, so the QML side must set
// the direction itself.
QVariantList ThemeColors::rim() const {
  return toList(Theme::rim().stops);
}

QVariantList ThemeColors::accentGradient() const {
  return toList(Theme::accentGradient().stops);
}

QVariantList ThemeColors::categoryColors(const QString& category) const {
  auto parsed = parseRecipeCategory(category.toStdString());
  // An unknown name is caught here, before the switch on categories.
  return parsed ? toList(Theme::categoryColors(*parsed)) : QVariantList{};
}

// Works on a copy and replaces the alpha rather than multiplying it: a colour at 0.5 given opacity
// 0.2 ends at 0.2, not 0.1.
QColor ThemeColors::alpha(const QColor& color, double opacity) const {
  QColor result = color;
  result.setAlphaF(static_cast<float>(opacity));
  return result;
}


double ThemeColors::textSize(const QString& style) const {
  return ThemeMetrics::textStyleSize(style);
}

double ThemeColors::sizeTextUnit(double size) const {
  return ThemeMetrics::sizeTextUnitSize(size);
}

double ThemeColors::barFill(double width, double fraction) const {
  return ThemeMetrics::proportionBarFill(width, fraction);
}

// QML numbers are doubles, so byte counts arrive as such; they are exact up to 2^53 and lose any
// fraction in the cast. Without a volume the optional stays empty, the other arguments are ignored
// and both fractions are 0.
QVariantMap ThemeColors::orbFractions(bool hasVolume, double total, double free,
                                      double availableForImportant) const {
  std::optional<VolumeStatus> volume;
  if (hasVolume) {
    volume = VolumeStatus{static_cast<std::int64_t>(total),
                          static_cast<std::int64_t>(free),
                          static_cast<std::int64_t>(availableForImportant),
                          {}};
  }
  auto fractions = ThemeMetrics::orbFractions(volume);
  return {{"free", fractions.free}, {"purgeable", fractions.purgeable}};
}

QVariantMap ThemeColors::sizeParts(double bytes) const {
  // The cast drops any fraction of a byte, so 1536.7 is formatted as 1536. The value must be
  // finite and fit in 64 bits.
  auto parts = ByteFormat::parts(static_cast<std::int64_t>(bytes));
  return {{"number", QString::fromStdString(parts.number)},
          {"unit", QString::fromStdString(parts.unit)}};
}

}  // namespace quillbay
