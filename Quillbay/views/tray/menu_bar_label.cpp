#include "Quillbay/views/tray/menu_bar_label.h"

#include <cmath>

namespace quillbay {

long long wholeGigabytes(std::int64_t bytes) {
  // Every 64-bit byte count divided by 10^9 fits a long long; llround rounds halves away.
  return std::llround(static_cast<double>(bytes) / 1'000'000'000);
}

QString menuBarFreeText(bool showsFree, const std::optional<VolumeStatus>& volume) {
  if (!showsFree || !volume) return {};
  return QString::number(wholeGigabytes(volume->free)) + QStringLiteral(" GB");
}

}  // namespace quillbay
