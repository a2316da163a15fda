// The two gradient stops that mark each page (its icon tile, its header accents) and the
// fixed look of the sidebar's section rows, which take the pair of their first page.
// Pure; any thread.
#pragma once

#include <QColor>
#include <array>
#include <string_view>

#include "Quillbay/model/page.h"

namespace quillbay {

using TintPair = std::array<QColor, 2>;

// An opaque colour from red, green and blue fractions (0 to 1), as the tints are written.
inline QColor rgbColor(float red, float green, float blue) {
  return QColor::fromRgbF(red, green, blue);
}

TintPair pageTint(Page page);
// The pair of the section's first page.
TintPair sectionTint(SidebarSection section);

// The fixed look of a sidebar row: its symbol name and its title.
std::string_view sectionSymbol(SidebarSection section);
std::string_view sectionTitle(SidebarSection section);

}  // namespace quillbay
