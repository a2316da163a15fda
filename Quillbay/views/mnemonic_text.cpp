#include "Quillbay/views/mnemonic_text.h"

namespace quillbay {

QString mnemonicRichText(const QString& text, bool shown) {
  QString out;
  bool marked = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    QString piece = text.at(i);
    bool underline = false;
    if (text.at(i) == u'&' && i + 1 < text.size()) {
      ++i;
      piece = text.at(i);
      // Only the first single "&" marks a mnemonic; "&&" is a literal ampersand.
      underline = text.at(i) != u'&' && !marked;
      if (underline) marked = true;
    }
    piece = piece.toHtmlEscaped();
    out += underline && shown ? QStringLiteral("<u>") + piece + QStringLiteral("</u>") : piece;
  }
  return out;
}

}  // namespace quillbay
