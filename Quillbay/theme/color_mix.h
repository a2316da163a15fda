// Colour mixing in OKLab, so a blend of two pastels stays as light and saturated as its ends
// instead of greying in the middle the way a mix of sRGB values does. Pure; thread-safe.
#pragma once

#include <QColor>

namespace quillbay {

// The colour `fraction` (clamped to 0…1) of the way from `from` to `to`: 0 gives `from`,
// 1 gives `to`. Alpha is mixed linearly.
QColor mixOklab(const QColor& from, const QColor& to, double fraction);

}  // namespace quillbay
