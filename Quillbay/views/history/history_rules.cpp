/*
 * Turns clean reports, Trash records and activity entries into finished strings and rows for the
 * history page. trashRows and activityRows walk the front of their lists, up to the limits set by
 * the count functions, and fill a row from the per-record helpers; reportLineRows does the same
 * for a report's lines without a limit. Nothing is kept between calls, and the current time comes
 * in as an argument.
 */
#include "Quillbay/views/history/history_rules.h"
#include "Quillbay/views/view_text.h"

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <limits>
#include <string_view>

#include "Quillbay/views/date_text.h"
#include "Quillbay/views/relative_date.h"
#include "core/vocabulary/byte_format.h"
#include "core/scan/item_labels.h"

namespace quillbay {
namespace {

// The path without its last component, as text ("/a/b/c" → "/a/b", "/a" → "/").
std::string_view parentText(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // Trailing slashes are gone by now, so "/a/b/" yields "/a", and a lone "/" is its own parent.
  // The result points into the caller's string, which must outlive it; a name without a slash
  // gives an empty view.
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

bool historyIsEmpty(std::size_t reports, std::size_t entries, std::size_t restorable) {
  return reports == 0 && entries == 0 && restorable == 0;
}

QString historySubtitle(std::span<const CleanReport> reports) {
  if (reports.empty()) {
    return QStringLiteral(
        "Nothing cleaned yet — every scan, clean and move to the Trash shows up here");
  }
  std::int64_t estimated = 0;
  // addSaturated takes the place of a plain +, because overflowing a signed 64-bit sum is
  // undefined behaviour.
  for (const CleanReport& report : reports) estimated = addSaturated(estimated, report.estimated);
  return bytesText(estimated) + QStringLiteral(" cleared over ") + QString::number(reports.size()) +
         (reports.size() == 1 ? QStringLiteral(" cleanup") : QStringLiteral(" cleanups"));
}

std::size_t activityRowCount(std::size_t entries) {
  return std::min(entries, maxActivityRows);
}

std::size_t trashRowCount(std::size_t records) {
  return std::min(records, maxTrashRows);
}

QString trashHeaderText(std::span<const TrashLog::Record> records) {
  std::int64_t total = 0;
  // With 45 records the block lists 30 rows, but this sum still covers 45.
  for (const TrashLog::Record& record : records) total = addSaturated(total, record.bytes);
  return bytesText(total) + QStringLiteral(" · freed for good when you empty the Trash");
}

TrashRowTexts trashRowTexts(const TrashLog::Record& record, Date now) {
  return {QString::fromStdString(record.label),
          QString::fromStdString(tildePathForDisplay(parentText(record.original))),
          bytesText(record.bytes), relativeDate(record.date, now)};
}

QString activitySymbol(ActivityEntry::Kind kind) {
  switch (kind) {
    case ActivityEntry::Kind::scan:
      return QStringLiteral("magnifyingglass");
    case ActivityEntry::Kind::clean:
      return QStringLiteral("sparkles");
    case ActivityEntry::Kind::protect:
      return QStringLiteral("checkmark.shield");
    case ActivityEntry::Kind::duplicates:
      return QStringLiteral("doc.on.doc");
    case ActivityEntry::Kind::trash:
      return QStringLiteral("trash");
    case ActivityEntry::Kind::info:
      return QStringLiteral("info.circle");
    case ActivityEntry::Kind::warning:
      return QStringLiteral("exclamationmark.triangle");
  }
  // Reached when kind holds a value outside the enumerators. The switch has no default label, so a
  // compiler that checks enum switches can point out a new kind without a symbol.
  return QStringLiteral("info.circle");
}

bool activityIsWarning(ActivityEntry::Kind kind) {
  return kind == ActivityEntry::Kind::warning;
}

QString historyDateText(Date date, const QLocale& locale, const QTimeZone& zone) {
  // QDateTime takes whole milliseconds; the cast cuts finer parts off toward zero.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
  return dateTimeText(QDateTime::fromMSecsSinceEpoch(millis, zone), locale);
}

QString reportFreeSpaceText(const CleanReport& report) {
  return QStringLiteral("free space ") +
         QString::fromStdString(ByteFormat::signedString(report.verified));
}

std::optional<QString> reportLineSkipped(const CleanReport::Line& line) {
  // Zero and negative counts alike give no text.
  if (line.failed < 1) return std::nullopt;
  return QString::number(line.failed) + QStringLiteral(" skipped");
}

std::vector<TrashRow> trashRows(std::span<const TrashLog::Record> records, Date now) {
  std::vector<TrashRow> rows;
  // Takes records from the front and sorts nothing, so the caller must pass them newest first.
  for (std::size_t i = 0; i < trashRowCount(records.size()); ++i) {
    TrashRowTexts texts = trashRowTexts(records[i], now);
    rows.push_back(
        {QString::fromStdString(records[i].id), texts.label, texts.folder, texts.size, texts.date});
  }
  return rows;
}

std::vector<ActivityRow> activityRows(std::span<const ActivityEntry> entries) {
  std::vector<ActivityRow> rows;
  for (std::size_t i = 0; i < activityRowCount(entries.size()); ++i) {
    const ActivityEntry& entry = entries[i];
    // Filled by position, so the order must match ActivityRow's fields: two swapped strings would
    // still compile.
    rows.push_back({QString::fromStdString(entry.id), activitySymbol(entry.kind),
                    activityIsWarning(entry.kind), QString::fromStdString(entry.text),
                    historyDateText(entry.date)});
  }
  return rows;
}

std::vector<ReportLineRow> reportLineRows(const CleanReport& report) {
  std::vector<ReportLineRow> rows;
  for (const CleanReport::Line& line : report.lines) {
    rows.push_back({QString::fromStdString(line.title),
                    reportLineSkipped(line).value_or(QString()), bytesText(line.estimated)});
  }
  return rows;
}

}  // namespace quillbay
