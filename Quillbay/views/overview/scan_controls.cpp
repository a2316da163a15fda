/*
 * Settles the row by early returns, so the order of the tests is the precedence: busy wins over
 * everything, then missing results, and the safe byte count matters only once results show.
 */
#include "Quillbay/views/overview/scan_controls.h"

#include <algorithm>
#include <cmath>

#include "core/vocabulary/byte_format.h"

namespace quillbay {

QString progressText(std::optional<double> progress) {
  // NaN has to go before the clamp, which would let it through to an undefined int cast.
  if (!progress || std::isnan(*progress)) return QStringLiteral("…");
  // Held to 0…1 so the cast never overflows.
  const double fraction = std::clamp(*progress, 0.0, 1.0);
  return QString::number(static_cast<int>(std::trunc(fraction * 100))) + QStringLiteral("%");
}

ScanControls scanControls(bool busy, bool cleaning, bool hasResults,
                          std::optional<double> orbitProgress, std::int64_t safeSelectedBytes) {
  ScanControls controls;
  if (busy) {
    controls.shape = ScanControls::Shape::busy;
    controls.orbTitle = progressText(orbitProgress);
    controls.orbBusy = true;
    // A clean cannot be stopped from the overview.
    controls.showsStop = !cleaning;
    return controls;
  }
  controls.orbTitle = QStringLiteral("Scan");
  if (!hasResults) return controls;
  controls.shape = ScanControls::Shape::results;
  // One byte is the dividing line: below it "Let me look" glows, from it on the tidy button
  // appears, so the two never coincide.
  controls.letMeLookProminent = safeSelectedBytes < 1;
  if (safeSelectedBytes >= 1) {
    controls.tidyText = QStringLiteral("Tidy the safe ones · ") +
                        QString::fromStdString(ByteFormat::string(safeSelectedBytes));
  }
  return controls;
}

Page letMeLookPage(std::optional<Page> lastTidyPage) {
  return lastTidyPage.value_or(Page::cleanup);
}

}  // namespace quillbay
