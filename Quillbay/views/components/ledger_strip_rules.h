// The ledger strip's rules, shared by the overview and the whole-disk page: its header
// texts, the widths of its segments, where the legend breaks, each part's colour and the
// bottom line that follows the pointer. Pure functions of plain values; any thread.
#pragma once

#include <QColor>
#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/disk/disk_ledger.h"
#include "core/disk/space_forecast.h"

namespace quillbay {

// "Where your <used> is", the used bytes held at 0 when free exceeds total.
QString ledgerHeadline(const DiskLedger& ledger);
// "The system can free <size> by itself" above 1,000,000,000 purgeable bytes; else none.
std::optional<QString> ledgerPurgeableText(const DiskLedger& ledger);

struct LedgerWidths {
  std::vector<double> parts;  // one per part, in ledger order, each at least 3
  double free = 0;            // what remains of the strip, never below 0
};

// A strip `width` wide with 3 between segments: each part gets max(3, bytes ÷ T × A) with
// T = max(total, 1) and A = max(0, width − 3 × parts); the free segment takes the rest.
LedgerWidths ledgerWidths(const DiskLedger& ledger, double width);

// How many parts the first legend row holds when the legend takes two rows.
std::size_t ledgerLegendFirstRow(std::size_t partCount);

// The colour of a kind's segment and legend dot.
QColor ledgerColor(DiskLedger::Kind kind);

// The hover after the pointer entered (`inside`) or left the segment or legend item of
// `kind`: entering takes the kind; leaving clears it only while it still names that kind.
std::optional<DiskLedger::Kind> ledgerHover(std::optional<DiskLedger::Kind> current,
                                            DiskLedger::Kind kind, bool inside);

// The bottom line: the free bytes while the free segment is hovered, the hovered part's
// explanation, the timeline note without a forecast, else the forecast's summary.
QString forecastLine(const DiskLedger& ledger, const std::optional<SpaceForecast>& forecast,
                     std::optional<DiskLedger::Kind> hovered, bool hoverFree);

}  // namespace quillbay
