// The bundled UI font comes in three faces (extra-light, book and bold), but the pages ask
// for light titles, and Qt picks the book face for a light request (both lie as far from
// it). The extra-light face is therefore also registered as a light one: the same glyphs
// with the weight class of its "OS/2" table and its style names (Qt merges faces of one
// family whose style names are equal) rewritten. Pure; thread-safe.
#pragma once

#include <QByteArray>
#include <QString>

namespace quillbay {

// `font` (a TrueType or OpenType file) with its usWeightClass set to `weightClass` and
// every subfamily name (name ids 2 and 17) replaced by `styleName`, which must be ASCII
// and no longer than each name it replaces. An empty array when the file has no whole OS/2
// or name table, its directory is cut short, or a name does not fit.
QByteArray withWeightClass(const QByteArray& font, quint16 weightClass, const QString& styleName);

}  // namespace quillbay
