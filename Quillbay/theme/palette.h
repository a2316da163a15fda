// The theme's colours: a short list of sRGB constants every view draws with, and the
// role colours that copy them. The QML singleton "Theme" exposes the same values.
// Constants; thread-safe.
#pragma once

#include <QColor>
#include <QObject>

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

}  // namespace quillbay::Theme

namespace quillbay {

// The "Theme" singleton of QML: the palette as constant properties.
class ThemeColors : public QObject {
  Q_OBJECT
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
  QColor surfaceFill() const { return Theme::white(0.045); }
  QColor surfaceHover() const { return Theme::white(0.075); }
  QColor hairline() const { return Theme::white(0.075); }
  QColor orbTrack() const { return Theme::white(0.13); }
  QColor orbFreeArc() const { return Theme::white(0.3); }

  // Registers the singleton as "Theme" in the Quillbay 1.0 module.
  static void registerType();
};

}  // namespace quillbay
