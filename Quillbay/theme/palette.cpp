#include "Quillbay/theme/palette.h"

#include <QtQml>

namespace quillbay {

namespace Theme {

QColor paper() {
  return QColor::fromRgbF(0.941f, 0.933f, 0.914f);
}
QColor mint() {
  return QColor::fromRgbF(0.561f, 0.827f, 0.714f);
}
QColor sky() {
  return QColor::fromRgbF(0.612f, 0.812f, 0.847f);
}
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

}  // namespace Theme

void ThemeColors::registerType() {
  qmlRegisterSingletonType<ThemeColors>(
      "Quillbay", 1, 0, "Theme",
      [](QQmlEngine*, QJSEngine*) -> QObject* { return new ThemeColors; });
}

}  // namespace quillbay
