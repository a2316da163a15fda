// System symbol names drawn with a bundled icon font: one table from each symbol name the
// pages and the catalogue use to a glyph of Material Icons, with a square for names it does
// not know. Also installs the bundled fonts (icons and the UI font, whose digits are all
// equally wide) and makes the UI font the application's font. The QML singleton "Symbols".
// Table functions are pure and thread-safe; installFonts() is main-thread only.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

namespace quillbay {

class Symbols : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString family READ family CONSTANT)

 public:
  using QObject::QObject;

  // The glyph of a known symbol name; nothing for an unknown one.
  static std::optional<char16_t> lookup(std::string_view symbol);
  // The glyph of `symbol`, or the fallback glyph.
  static char16_t glyphFor(std::string_view symbol);
  static char16_t fallbackGlyph();
  // Every symbol name in the table.
  static std::vector<std::string_view> names();

  static QString iconFamily();
  static QString uiFamily();
  // Loads the bundled fonts from the resources once and sets the UI font as the default.
  static void installFonts();

  // The glyph as a one-character text in `family`.
  Q_INVOKABLE QString glyph(const QString& symbol) const;
  QString family() const;
};

}  // namespace quillbay
