// Menu titles with their mnemonic ("&File"): the text to draw, with the mnemonic letter
// underlined only while mnemonics are shown (Alt held, or the menu bar used from the
// keyboard), so the bar does not underline every title all the time. Pure; any thread.
#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>

namespace quillbay {

// Rich text of `text` with its first "&x" drawn as "x" (underlined when `shown`), "&&" as a
// plain "&", and every other character escaped for rich text.
QString mnemonicRichText(const QString& text, bool shown);

// The QML singleton "MnemonicText" over mnemonicRichText.
class MnemonicText : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  Q_INVOKABLE QString richText(const QString& text, bool shown) const {
    return mnemonicRichText(text, shown);
  }
};

}  // namespace quillbay
