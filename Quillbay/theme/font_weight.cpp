/*
 * Produces a patched copy of a font by overwriting bytes in place, so no table moves and the file
 * keeps its size. findTable locates the two tables and checks that they lie inside the file; the
 * weight is then written and renameStyle edits the name records within those bounds.
 */
#include "Quillbay/theme/font_weight.h"

#include <QtEndian>
#include <optional>

namespace quillbay {

namespace {

struct Table {
  qsizetype offset = 0;
  qsizetype length = 0;
};

std::optional<Table> findTable(const QByteArray& font, const char* tag) {
  constexpr qsizetype kHeader = 12, kRecord = 16;
  if (font.size() < kHeader) return std::nullopt;
  const auto* bytes = reinterpret_cast<const uchar*>(font.constData());
  const quint16 tables = qFromBigEndian<quint16>(bytes + 4);
  if (font.size() < kHeader + kRecord * tables) return std::nullopt;
  for (quint16 i = 0; i < tables; ++i) {
    const uchar* record = bytes + kHeader + kRecord * i;
    if (QByteArray::fromRawData(reinterpret_cast<const char*>(record), 4) != tag) continue;
    // Both fields are 32-bit, so their sum cannot wrap in a 64-bit qsizetype before the bounds
    // check.
    Table table{qFromBigEndian<quint32>(record + 8), qFromBigEndian<quint32>(record + 12)};
    if (table.offset + table.length > font.size()) return std::nullopt;
    return table;
  }
  return std::nullopt;
}

// Rewrites the subfamily names in place; false when one is out of bounds or too short.
bool renameStyle(QByteArray& font, const Table& name, const QByteArray& style) {
  constexpr qsizetype kHeader = 6, kRecord = 12;
  if (name.length < kHeader) return false;
  auto* table = reinterpret_cast<uchar*>(font.data()) + name.offset;
  const quint16 count = qFromBigEndian<quint16>(table + 2);
  const quint16 strings = qFromBigEndian<quint16>(table + 4);
  if (name.length < kHeader + kRecord * count) return false;
  for (quint16 i = 0; i < count; ++i) {
    uchar* record = table + kHeader + kRecord * i;
    const quint16 platform = qFromBigEndian<quint16>(record);
    const quint16 id = qFromBigEndian<quint16>(record + 6);
    const quint16 length = qFromBigEndian<quint16>(record + 8);
    const quint16 offset = qFromBigEndian<quint16>(record + 10);
    if (id != 2 && id != 17) continue;
    if (qsizetype(strings) + offset + length > name.length) return false;
    // Macintosh names are one byte a letter, Unicode and Windows ones UTF-16BE.
    const int width = platform == 1 ? 1 : 2;
    // "Light" needs 5 bytes in a Macintosh record and 10 in a UTF-16 one; a longer text would run
    // into whatever string is stored next.
    if (style.size() * width > length) return false;
    uchar* text = table + strings + offset;
    for (qsizetype c = 0; c < style.size(); ++c) {
      // A Latin-1 code equals its UTF-16 unit, so the high byte is zero.
      if (width == 2) *text++ = 0;
      *text++ = static_cast<uchar>(style[c]);
    }
    // Only the length shrinks; the string keeps its offset and leftover bytes stay unused.
    qToBigEndian(static_cast<quint16>(style.size() * width), record + 8);
  }
  return true;
}

}  // namespace

QByteArray withWeightClass(const QByteArray& font, quint16 weightClass, const QString& styleName) {
  constexpr qsizetype kWeightOffset = 4;
  const std::optional<Table> os2 = findTable(font, "OS/2");
  const std::optional<Table> name = findTable(font, "name");
  const QByteArray style = styleName.toLatin1();
  // The weight occupies bytes 4 and 5, so the table needs at least 6.
  if (!os2 || !name || os2->length < kWeightOffset + 2 || style.isEmpty()) return {};
  // The tables' checksums are left stale: font loaders do not verify them.
  QByteArray patched = font;
  // The non-const data() detaches the copy from the shared buffer, leaving the caller's font
  // unchanged.
  qToBigEndian(weightClass, reinterpret_cast<uchar*>(patched.data()) + os2->offset + kWeightOffset);
  // Earlier records may already be rewritten when a later one fails, so the partial copy is
  // dropped.
  if (!renameStyle(patched, *name, style)) return {};
  return patched;
}

}  // namespace quillbay
