/*
 * Computes what the ledger strip shows from a ledger, a width and the hover state. The functions
 * keep nothing between calls, so the caller holds the current hover, passes it to ledgerHover for
 * the next one and hands the result to forecastLine.
 */
#include "Quillbay/views/components/ledger_strip_rules.h"

#include <algorithm>

#include "Quillbay/theme/palette.h"
#include "Quillbay/views/view_text.h"
#include "core/vocabulary/byte_format.h"

namespace quillbay {

namespace {

QColor withOpacity(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(opacity));
  return color;
}

}  // namespace

QString ledgerHeadline(const DiskLedger& ledger) {
  // Compared before subtracting, so no pair of values can overflow.
  const std::int64_t used = ledger.free >= ledger.total ? 0 : ledger.total - ledger.free;
  return QStringLiteral("Where your ") + bytesText(used) + QStringLiteral(" is");
}

std::optional<QString> ledgerPurgeableText(const DiskLedger& ledger) {
  // Exactly 1,000,000,000 bytes still gives no text.
  if (ledger.purgeable <= 1'000'000'000) return std::nullopt;
  return QStringLiteral("The system can free ") + bytesText(ledger.purgeable) +
         QStringLiteral(" by itself");
}

// With width 409, total 1000 and parts of 500, 250 and 1, the gaps take 9 and 400 is available.
// The parts get 200, 100 and 3 (raised from 0.4), so 97 is left for the free segment.
LedgerWidths ledgerWidths(const DiskLedger& ledger, double width) {
  // At least 1, so an empty ledger does not divide by zero.
  const double total = std::max(static_cast<double>(ledger.total), 1.0);
  const double gaps = 3.0 * static_cast<double>(ledger.parts.size());
  const double available = std::max(0.0, width - gaps);
  LedgerWidths widths;
  double used = gaps;
  for (const DiskLedger::Part& part : ledger.parts) {
    const double segment = std::max(3.0, static_cast<double>(part.bytes) / total * available);
    widths.parts.push_back(segment);
    used += segment;
  }
  // Parts raised to the minimum take their extra width from the free segment, which stops at 0.
  widths.free = std::max(0.0, width - used);
  return widths;
}

std::size_t ledgerLegendFirstRow(std::size_t partCount) {
  // Seven parts put four in the first row; three parts all fit in it.
  return std::min<std::size_t>(4, partCount);
}

QColor ledgerColor(DiskLedger::Kind kind) {
  // No default case, so compilers can warn when a new kind lacks a colour; the return after the
  // switch covers values outside the enum.
  switch (kind) {
    case DiskLedger::Kind::home:
      return Theme::mint();
    case DiskLedger::Kind::apps:
      return Theme::rose();
    case DiskLedger::Kind::shared:
      return Theme::lavender();
    case DiskLedger::Kind::macOS:
      return withOpacity(Theme::paper(), 0.45);
    case DiskLedger::Kind::swap:
      return Theme::sky();
    case DiskLedger::Kind::hidden:
      return Theme::amber();
    case DiskLedger::Kind::unmeasured:
      return withOpacity(Theme::paper(), 0.22);
    case DiskLedger::Kind::reserved:
      return withOpacity(Theme::paper(), 0.32);
  }
  return withOpacity(Theme::paper(), 0.22);
}

std::optional<DiskLedger::Kind> ledgerHover(std::optional<DiskLedger::Kind> current,
                                            DiskLedger::Kind kind, bool inside) {
  if (inside) return kind;
  // A leave event for another kind is out of date and keeps the current hover.
  return current == kind ? std::nullopt : current;
}

QString forecastLine(const DiskLedger& ledger, const std::optional<SpaceForecast>& forecast,
                     std::optional<DiskLedger::Kind> hovered, bool hoverFree) {
  // The free segment wins over a hovered part when both are set.
  if (hoverFree) return bytesText(ledger.free) + QStringLiteral(" free right now.");
  if (hovered) {
    // A hovered kind that the ledger does not contain falls through to the forecast text.
    for (const DiskLedger::Part& part : ledger.parts) {
      if (part.kind != *hovered) continue;
      return QString::fromStdString(part.title) + QStringLiteral(" · ") + bytesText(part.bytes) +
             QStringLiteral(" — ") + QString::fromStdString(part.detail);
    }
  }
  if (!forecast) {
    return QStringLiteral(
        "Quillbay keeps a free-space timeline; after a couple of days it can tell you when the "
        "disk will fill.");
  }
  return QString::fromStdString(forecast->summary());
}

}  // namespace quillbay
