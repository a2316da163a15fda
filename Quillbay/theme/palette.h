// The theme's colours: a short list of sRGB constants every view draws with, and the
// role colours that copy them. The QML singleton "Theme" exposes the same values.
// Constants; thread-safe.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QVariantList>
#include <QVariantMap>
#include <vector>

#include "core/vocabulary/recipe.h"

namespace quillbay::Theme {

QColor paper();
QColor mint();
QColor sky();
QColor amber();
QColor rose();
QColor lavender();
QColor peach();
QColor green();
QColor danger();
QColor ink();

inline QColor accent() {
  return mint();
}
inline QColor caution() {
  return amber();
}
inline QColor gradientStart() {
  return mint();
}
inline QColor gradientEnd() {
  return sky();
}

// White at the given opacity.
QColor white(double opacity);

inline QColor surfaceFill() {
  return white(0.045);
}
inline QColor surfaceHover() {
  return white(0.075);
}
inline QColor hairline() {
  return white(0.075);
}
inline QColor orbTrack() {
  return white(0.13);
}
inline QColor orbFreeArc() {
  return white(0.3);
}

// A linear gradient: evenly spaced stops from `start` to `end` in unit coordinates.
struct LinearGradient {
  std::vector<QColor> stops;
  QPointF start;
  QPointF end;
  bool operator==(const LinearGradient&) const = default;
};

// The sheen outline: white 0.2, 0.05, 0.1 from top to bottom.
LinearGradient rim();
// gradientStart → gradientEnd from top leading to bottom trailing.
LinearGradient accentGradient();

// The two gradient colours of a category's icon tile: its base colour, then a deeper companion.
std::vector<QColor> categoryColors(RecipeCategory category);

}  // namespace quillbay::Theme

namespace quillbay {

// The "Theme" singleton of QML: the palette as constant properties.
class ThemeColors : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Theme)
  QML_SINGLETON
  Q_PROPERTY(QColor paper READ paper CONSTANT)
  Q_PROPERTY(QColor mint READ mint CONSTANT)
  Q_PROPERTY(QColor sky READ sky CONSTANT)
  Q_PROPERTY(QColor amber READ amber CONSTANT)
  Q_PROPERTY(QColor rose READ rose CONSTANT)
  Q_PROPERTY(QColor lavender READ lavender CONSTANT)
  Q_PROPERTY(QColor peach READ peach CONSTANT)
  Q_PROPERTY(QColor green READ green CONSTANT)
  Q_PROPERTY(QColor danger READ danger CONSTANT)
  Q_PROPERTY(QColor ink READ ink CONSTANT)
  Q_PROPERTY(QColor accent READ accent CONSTANT)
  Q_PROPERTY(QColor caution READ caution CONSTANT)
  Q_PROPERTY(QColor gradientStart READ gradientStart CONSTANT)
  Q_PROPERTY(QColor gradientEnd READ gradientEnd CONSTANT)
  Q_PROPERTY(QColor surfaceFill READ surfaceFill CONSTANT)
  Q_PROPERTY(QColor surfaceHover READ surfaceHover CONSTANT)
  Q_PROPERTY(QColor hairline READ hairline CONSTANT)
  Q_PROPERTY(QColor orbTrack READ orbTrack CONSTANT)
  Q_PROPERTY(QColor orbFreeArc READ orbFreeArc CONSTANT)
  Q_PROPERTY(QVariantList rim READ rim CONSTANT)
  Q_PROPERTY(QVariantList accentGradient READ accentGradient CONSTANT)

 public:
  using QObject::QObject;
  QColor paper() const { return Theme::paper(); }
  QColor mint() const { return Theme::mint(); }
  QColor sky() const { return Theme::sky(); }
  QColor amber() const { return Theme::amber(); }
  QColor rose() const { return Theme::rose(); }
  QColor lavender() const { return Theme::lavender(); }
  QColor peach() const { return Theme::peach(); }
  QColor green() const { return Theme::green(); }
  QColor danger() const { return Theme::danger(); }
  QColor ink() const { return Theme::ink(); }
  QColor accent() const { return Theme::accent(); }
  QColor caution() const { return Theme::caution(); }
  QColor gradientStart() const { return Theme::gradientStart(); }
  QColor gradientEnd() const { return Theme::gradientEnd(); }
  QColor surfaceFill() const { return Theme::surfaceFill(); }
  QColor surfaceHover() const { return Theme::surfaceHover(); }
  QColor hairline() const { return Theme::hairline(); }
  QColor orbTrack() const { return Theme::orbTrack(); }
  QColor orbFreeArc() const { return Theme::orbFreeArc(); }
  // The gradients' stops as colour lists (QML draws them top to bottom or diagonally).
  QVariantList rim() const;
  QVariantList accentGradient() const;

  // The category's two tile colours by its raw name ("ai", "developer", "apps", "files");
  // an empty list for an unknown name.
  Q_INVOKABLE QVariantList categoryColors(const QString& category) const;
  // `color` at `opacity` (its own alpha replaced).
  Q_INVOKABLE QColor alpha(const QColor& color, double opacity) const;

  // Point size of a named text style ("body", "callout", "caption" …).
  Q_INVOKABLE double textSize(const QString& style) const;
  // Point size of a size text's unit beside a number of `size` points.
  Q_INVOKABLE double sizeTextUnit(double size) const;
  // Width of a proportion bar's fill.
  Q_INVOKABLE double barFill(double width, double fraction) const;
  // {free, purgeable} fractions of the orb; both 0 when `hasVolume` is false.
  Q_INVOKABLE QVariantMap orbFractions(bool hasVolume, double total, double free,
                                       double availableForImportant) const;
  // {number, unit} of a byte count, for the size text.
  Q_INVOKABLE QVariantMap sizeParts(double bytes) const;
};

}  // namespace quillbay
