// The "What happened" page's rules: whether it is empty, its subtitle, the Trash block's
// header and rows (newest 30, total over all), the activity rows (newest 40) with their
// symbols, and a report card's lines. Pure functions of the model's lists; any thread
// (folders read the display home, set once per process).
#pragma once

#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "Quillbay/model/activity_log.h"
#include "core/clean/clean_report.h"
#include "core/clean/trash_log.h"
#include "core/platform/dates.h"

namespace quillbay {

inline constexpr std::size_t maxActivityRows = 40;
inline constexpr std::size_t maxTrashRows = 30;

// Only the empty state when there are no reports, no log entries and nothing restorable.
bool historyIsEmpty(std::size_t reports, std::size_t entries, std::size_t restorable);

// "<estimated sum> cleared over N cleanup(s)", or the line for no cleans yet.
QString historySubtitle(std::span<const CleanReport> reports);

// How many rows a block lists: the newest up to its limit.
std::size_t activityRowCount(std::size_t entries);
std::size_t trashRowCount(std::size_t records);

// "<sum over every record> · freed for good when you empty the Trash".
QString trashHeaderText(std::span<const TrashLog::Record> records);

struct TrashRowTexts {
  QString label;
  QString folder;  // the original's parent, home shortened to "~"
  QString size;
  QString date;  // relative to now

  bool operator==(const TrashRowTexts&) const = default;
};

TrashRowTexts trashRowTexts(const TrashLog::Record& record, Date now);

// The symbol of an activity kind; warnings are drawn in amber, the rest in the accent.
QString activitySymbol(ActivityEntry::Kind kind);
bool activityIsWarning(ActivityEntry::Kind kind);

// An activity row's or report card's date: the abbreviated date and the short time,
// "Jun 10, 2026 at 2:05 PM" in US English, in the given zone (the system's by default).
QString historyDateText(Date date, const QLocale& locale = QLocale(),
                        const QTimeZone& zone = QTimeZone::systemTimeZone());

// "free space +1.2 GB" under a report's figure.
QString reportFreeSpaceText(const CleanReport& report);

// "3 skipped" for a report line with failures; nothing without.
std::optional<QString> reportLineSkipped(const CleanReport::Line& line);

// A row of the Trash block; `id` is the record's, for "Put back".
struct TrashRow {
  QString id;
  QString label;
  QString folder;
  QString size;
  QString date;

  bool operator==(const TrashRow&) const = default;
};

struct ActivityRow {
  QString id;
  QString symbol;
  bool warning = false;
  QString text;
  QString date;

  bool operator==(const ActivityRow&) const = default;
};

struct ReportLineRow {
  QString title;
  QString skipped;  // "3 skipped", or ""
  QString size;

  bool operator==(const ReportLineRow&) const = default;
};

// The Trash block's rows: the newest records (first in the list) up to the block's limit.
std::vector<TrashRow> trashRows(std::span<const TrashLog::Record> records, Date now);
// The activity rows: the newest entries (first in the log) up to the block's limit.
std::vector<ActivityRow> activityRows(std::span<const ActivityEntry> entries);
// A report card's lines, in the report's order.
std::vector<ReportLineRow> reportLineRows(const CleanReport& report);

}  // namespace quillbay
