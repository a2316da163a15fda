/*
 * Decides what the growth page shows and turns growth entries into display rows. For a list,
 * growthListRows first finds the largest change, then passes it to growthRow for each entry, so
 * the bars of one list share a scale and those of two lists do not. The other functions are
 * independent choices made from the values they are given.
 */
#include "Quillbay/views/growth/growth_rules.h"

#include <algorithm>
#include <cmath>

#include "Quillbay/base/qt_text.h"
#include "Quillbay/views/date_text.h"
#include "core/platform/dates.h"
#include "core/vocabulary/byte_format.h"
#include "core/scan/item_labels.h"

namespace quillbay {
namespace {

constexpr std::int64_t kShownFreeChange = 100'000'000;

// |delta| without overflow at the smallest 64-bit value.
double magnitude(std::int64_t delta) {
  // The conversion comes first because the smallest 64-bit value has no positive counterpart to
  // negate into. Above 2^53 the result is rounded, which a bar's length can bear.
  return std::fabs(static_cast<double>(delta));
}

}  // namespace

QString growthSubtitle(const std::optional<SizeSnapshot>& baseline,
                       const std::optional<VolumeStatus>& volume) {
  if (!baseline) return QStringLiteral("Compares folder sizes between scans");
  QString text =
      QStringLiteral("Since ") + dateTimeText(baseline->date);
  if (baseline->volume && volume) {
    // Free-space readings are far from the 64-bit limits; the change cannot overflow.
    const std::int64_t change = volume->free - baseline->volume->free;
    // Smaller drift is left out: a change of 99,999,999 bytes adds nothing, while 100,000,000 less
    // or more is shown with its sign.
    if (change >= kShownFreeChange || change <= -kShownFreeChange) {
      text += QStringLiteral(" · free space ") + qtText(ByteFormat::signedString(change));
    }
  }
  return text;
}

bool growthShowsIntroduction(bool hasBaseline, const std::vector<GrowthEntry>& grew,
                             const std::vector<GrowthEntry>& shrank, bool hasDeep) {
  // A measurement result alone is enough to leave the introduction, but not without a baseline.
  return !hasBaseline || (grew.empty() && shrank.empty() && !hasDeep);
}

GrowthSections growthSections(const std::vector<GrowthEntry>& grew,
                              const std::vector<GrowthEntry>& shrank) {
  return {true, !shrank.empty(), grew.empty()};
}

bool growthShowsFreeSpaceCard(std::size_t freePoints) {
  return freePoints >= 3;
}

QString growthMeasureTitle(bool measuring) {
  return measuring ? QStringLiteral("Measuring…") : QStringLiteral("Measure now");
}

double growthMaxDelta(const std::vector<GrowthEntry>& entries) {
  // A list with entries that all have a zero change still returns 0, so callers must not divide by
  // the result unchecked.
  if (entries.empty()) return 1;
  double largest = 0;
  for (const GrowthEntry& entry : entries) largest = std::max(largest, magnitude(entry.delta()));
  return largest;
}

GrowthRowView growthRow(const GrowthEntry& entry, double maxDelta, const std::string& home) {
  const std::int64_t delta = entry.delta();
  GrowthRowView row;
  // The test is on whole bytes, so a change of exactly 0 takes the downward arrow.
  row.symbol = delta < 1 ? QStringLiteral("arrow.down.right") : QStringLiteral("arrow.up.right");
  // With a largest change of 1,200 MB, a loss of 300 MB gives 0.25; the sign shows only in the
  // symbol and the text. The check avoids 0 ÷ 0 when nothing in the list changed.
  row.fraction = maxDelta > 0 ? magnitude(delta) / maxDelta : 0;
  row.name = qtText(entry.name());
  row.path = qtText(tildePath(entry.path, home));
  row.change = qtText(ByteFormat::signedString(delta));
  row.beforeAfter = qtText(ByteFormat::string(entry.before)) + QStringLiteral(" → ") +
                    qtText(ByteFormat::string(entry.after));
  return row;
}

std::vector<GrowthListRow> growthListRows(const std::vector<GrowthEntry>& entries,
                                          const std::string& home) {
  const double maxDelta = growthMaxDelta(entries);
  std::vector<GrowthListRow> rows;
  rows.reserve(entries.size());
  for (const GrowthEntry& entry : entries) {
    // The full path travels beside the view because the view's own path is shortened with "~" for
    // reading.
    rows.push_back({growthRow(entry, maxDelta, home), qtText(entry.path)});
  }
  return rows;
}

}  // namespace quillbay
