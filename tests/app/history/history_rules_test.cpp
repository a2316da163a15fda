/*
 * Checks the texts and rows of the history page, which free functions build from clean reports,
 * trash records and activity entries. Single texts are compared with literal strings, while most
 * row tests compare with those same text functions and so prove count, order and make-up rather
 * than wording. Lists are cut to 40 activity rows and 30 trash rows, but totals still cover every
 * record. Shortened paths depend on a display home shared by the whole process, which a fixture
 * sets and resets.
 */
#include "Quillbay/views/history/history_rules.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/vocabulary/byte_format.h"
#include "core/scan/item_labels.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

CleanReport reportOf(std::int64_t estimated) {
  CleanReport report;
  report.estimated = estimated;
  return report;
}

TrashLog::Record recordOf(std::string original, std::string label, std::int64_t bytes, Date date) {
  TrashLog::Record record;
  // Copied before the label is moved away below; after that it could no longer serve as the id.
  record.id = label;
  record.original = std::move(original);
  record.label = std::move(label);
  record.bytes = bytes;
  record.date = date;
  return record;
}

// No reports and one report of nothing are different cases: the first gets a sentence, the second
// "0 KB" and a singular "cleanup". Units are decimal, so 300,000,000 + 415,000,000 bytes read as
// 715 MB.
TEST(HistoryRows, SubtitleSumsEstimatesAndCountsCleanups) {
  struct Case {
    const char* behaviour;
    std::vector<CleanReport> reports;
    QString subtitle;
  } cases[] = {
      {"no reports",
       {},
       "Nothing cleaned yet — every scan, clean and move to the Trash shows up here"},
      {"one report of nothing", {reportOf(0)}, "0 KB cleared over 1 cleanup"},
      {"two reports",
       {reportOf(300'000'000), reportOf(415'000'000)},
       "715 MB cleared over 2 cleanups"},
      {"seven reports", std::vector<CleanReport>(7, reportOf(1'000'000)),
       "7 MB cleared over 7 cleanups"},
  };
  for (const auto& c : cases) EXPECT_EQ(historySubtitle(c.reports), c.subtitle) << c.behaviour;
}

// One non-zero count of the three is enough to make the page non-empty. The row counts are caps:
// 45 entries give 40 rows, while 3 stay 3.
TEST(HistoryRows, EmptyPageAndRowLimits) {
  EXPECT_TRUE(historyIsEmpty(0, 0, 0));
  EXPECT_FALSE(historyIsEmpty(0, 1, 0));
  EXPECT_FALSE(historyIsEmpty(0, 0, 1));
  EXPECT_FALSE(historyIsEmpty(1, 0, 0));
  EXPECT_EQ(activityRowCount(45), 40u);
  EXPECT_EQ(activityRowCount(3), 3u);
  EXPECT_EQ(trashRowCount(35), 30u);
  EXPECT_EQ(trashRowCount(30), 30u);
}

TEST(HistoryRows, TrashHeaderCountsEveryRecord) {
  const Date t = parseIso8601("2026-06-10T12:00:00Z").value();
  std::vector<TrashLog::Record> records{
      recordOf("/home/u/Downloads/Figma-124.dmg", "Figma-124.dmg", 405'000'000, t),
      recordOf("/home/u/Documents/Portfolio (1).pdf", "Portfolio (1).pdf", 310'000'000, t)};
  EXPECT_EQ(trashHeaderText(records), "715 MB · freed for good when you empty the Trash");
  // 35 records: 30 rows, but the total is over all 35.
  std::vector<TrashLog::Record> many(35, recordOf("/x/y", "y", 1'000'000, t));
  EXPECT_EQ(trashHeaderText(many), "35 MB · freed for good when you empty the Trash");
  // An empty list still gets the full sentence, with zero bytes written as "0 KB".
  EXPECT_EQ(trashHeaderText({}), "0 KB · freed for good when you empty the Trash");
}

class HistoryTrashRows : public ::testing::Test {
 protected:
  void SetUp() override { setDisplayHome("/home/u"); }
  // The display home outlives a test, so leaving it set would shorten paths in tests that expect
  // them whole.
  void TearDown() override { setDisplayHome(std::nullopt); }
};

TEST_F(HistoryTrashRows, FolderIsTheParentWithHomeShortened) {
  test::ScopedEnv zone("TZ", "UTC");
  const Date now = parseIso8601("2026-06-10T12:00:00Z").value();
  const Date before = now - std::chrono::hours(3);
  struct Case {
    std::string original;
    QString folder;
  } cases[] = {
      {"/home/u/Downloads/Figma-124.dmg", "~/Downloads"},
      {"/home/u/notes.txt", "~"},
      {"/opt/data/big.iso", "/opt/data"},
      {"/home/user2/x", "/home/user2"},
  };
  // The home must match whole path components: "/home/user2" begins with the letters of "/home/u"
  // but lies outside it and stays unshortened. A file directly in the home gives "~" with no slash
  // after it.
  for (const auto& c : cases) {
    const TrashRowTexts row =
        trashRowTexts(recordOf(c.original, "label", 405'000'000, before), now);
    EXPECT_EQ(row.folder, c.folder) << c.original;
    EXPECT_EQ(row.label, "label");
    EXPECT_EQ(row.size, "405 MB");
    EXPECT_EQ(row.date, "3 hours ago");
  }
}

TEST(HistoryRows, ActivitySymbolsAndWarningColour) {
  using K = ActivityEntry::Kind;
  struct Case {
    K kind;
    QString symbol;
  } cases[] = {
      {K::scan, "magnifyingglass"},
      {K::clean, "sparkles"},
      {K::protect, "checkmark.shield"},
      {K::duplicates, "doc.on.doc"},
      {K::trash, "trash"},
      {K::info, "info.circle"},
      {K::warning, "exclamationmark.triangle"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(activitySymbol(c.kind), c.symbol);
    // Run for each kind in the table, so giving another of them the warning colour would fail
    // here.
    EXPECT_EQ(activityIsWarning(c.kind), c.kind == K::warning);
  }
}

TEST(HistoryRows, DateIsAbbreviatedWithShortTime) {
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  const Date date = parseIso8601("2026-06-10T14:05:00Z").value();
  // The time is formatted by QLocale instead of written out, because the kind of space before "PM"
  // depends on the locale data in use.
  EXPECT_EQ(historyDateText(date, english, QTimeZone::utc()),
            "Jun 10, 2026 " + english.toString(QTime(14, 5), QLocale::ShortFormat));
  // Shown in the given zone: two hours ahead is 16:05 the same day.
  EXPECT_EQ(historyDateText(date, english, QTimeZone(7200)),
            "Jun 10, 2026 " + english.toString(QTime(16, 5), QLocale::ShortFormat));
}

TEST(HistoryRows, ReportCardLines) {
  CleanReport report;
  report.verified = 1'500'000;
  EXPECT_EQ(reportFreeSpaceText(report),
            "free space +" + QString::fromStdString(ByteFormat::string(1'500'000)));
  // A loss is shown with a true minus sign, not a hyphen, before the amount without its own sign.
  report.verified = -2'000'000;
  EXPECT_EQ(reportFreeSpaceText(report), "free space −2 MB");
  // The last number is the failed count; at zero there is no text at all rather than "0 skipped".
  CleanReport::Line line{"Title", 10, 1, 0};
  EXPECT_EQ(reportLineSkipped(line), std::nullopt);
  line.failed = 3;
  EXPECT_EQ(reportLineSkipped(line), QString("3 skipped"));
}

TEST_F(HistoryTrashRows, RowsAreTheNewestRecordsUpToThirtyWithTheirIds) {
  test::ScopedEnv zone("TZ", "UTC");
  const Date now = parseIso8601("2026-06-10T12:00:00Z").value();
  const Date before = now - std::chrono::hours(3);
  struct Case {
    std::size_t records;
    // 30 is the last size shown whole, and 35 shows the cut.
    std::size_t rows;
  } cases[] = {{0, 0}, {1, 1}, {30, 30}, {35, 30}};
  for (const auto& c : cases) {
    std::vector<TrashLog::Record> records;
    for (std::size_t i = 0; i < c.records; ++i) {
      // All records share one date and differ by id, so the comparison below shows that the
      // leading ones are kept in the order given.
      records.push_back(recordOf("/home/u/Downloads/f", "f" + std::to_string(i), 1'000'000, before));
    }
    const std::vector<TrashRow> rows = trashRows(records, now);
    ASSERT_EQ(rows.size(), c.rows) << c.records;
    // Runs over the rows, not the records: with 35 records the last five have no row to compare.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const TrashRowTexts texts = trashRowTexts(records[i], now);
      EXPECT_EQ(rows[i], (TrashRow{QString::fromStdString(records[i].id), texts.label,
                                   texts.folder, texts.size, texts.date}));
    }
  }
}

TEST(HistoryRows, ActivityRowsAreTheNewestFortyEntries) {
  struct Case {
    std::size_t entries;
    std::size_t rows;
  } cases[] = {{0, 0}, {3, 3}, {40, 40}, {45, 40}};
  const Date date = parseIso8601("2026-06-10T14:05:00Z").value();
  for (const auto& c : cases) {
    std::vector<ActivityEntry> entries;
    for (std::size_t i = 0; i < c.entries; ++i) {
      // Alternating kinds make both values of the warning flag occur among the rows.
      const auto kind = i % 2 ? ActivityEntry::Kind::warning : ActivityEntry::Kind::scan;
      entries.push_back({"ID" + std::to_string(i), date, kind, "text " + std::to_string(i)});
    }
    const std::vector<ActivityRow> rows = activityRows(entries);
    ASSERT_EQ(rows.size(), c.rows) << c.entries;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // The date text uses the default locale and zone on both sides, so the comparison does not
      // depend on the machine's settings.
      EXPECT_EQ(rows[i], (ActivityRow{QString::fromStdString(entries[i].id),
                                      activitySymbol(entries[i].kind),
                                      activityIsWarning(entries[i].kind),
                                      QString::fromStdString(entries[i].text),
                                      historyDateText(date)}));
    }
  }
}

TEST(HistoryRows, ReportLineRowsKeepTheReportsOrder) {
  CleanReport report;
  report.lines = {{"Caches", 2'000'000, 3, 0}, {"Logs", 1'000'000, 1, 2}};
  const std::vector<ReportLineRow> rows = reportLineRows(report);
  ASSERT_EQ(rows.size(), 2u);
  // In a row, a line with nothing skipped has an empty text where reportLineSkipped gives no
  // value.
  EXPECT_EQ(rows[0], (ReportLineRow{"Caches", "", "2 MB"}));
  EXPECT_EQ(rows[1], (ReportLineRow{"Logs", "2 skipped", "1 MB"}));
  EXPECT_TRUE(reportLineRows(CleanReport{}).empty());
}

}  // namespace
}  // namespace quillbay
