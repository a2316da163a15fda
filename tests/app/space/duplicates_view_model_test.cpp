// The duplicates tab's rows: one row per group, one per copy ticked from the selection, the
// copies that free nothing (clones, a second name) counted as such; and over a started model,
// no rows before a search, the found groups after it, and ticks changed in place.
#include "Quillbay/views/space/duplicates_view_model.h"

#include <gtest/gtest.h>

#include <ostream>

#include "core/platform/dates.h"
#include "core/vocabulary/byte_format.h"
#include "tests/app/support/model_fixture.h"
#include "tests/app/support/scoped_locale.h"
#include "tests/support/duplicate_files.h"
#include "tests/support/file_dates.h"

namespace quillbay {

// Lets GoogleTest print a readable row when a comparison fails. It is found by argument-dependent
// lookup, so it has to stay in the namespace of the row type and outside the unnamed one.
void PrintTo(const DuplicateCopyRow& row, std::ostream* out) {
  *out << "{" << row.path.toStdString() << ", " << row.folder.toStdString() << ", "
       << row.caption.toStdString() << ", " << (row.ticked ? "ticked" : "not ticked") << "}";
}

void PrintTo(const DuplicateGroupRow& row, std::ostream* out) {
  *out << "{" << row.id.toStdString() << ", " << row.name.toStdString() << ", "
       << row.caption.toStdString() << ", " << (row.hasClones ? "clones" : "no clones") << ", "
       << row.reclaimable << ", " << row.firstPath.toStdString() << "}";
}

namespace testing {
namespace {

// Shared by the groups and the expected captions, so both sides of a comparison change together.
constexpr std::int64_t kSize = 10'000'000;

QString sizeText(std::int64_t bytes) {
  return QString::fromStdString(ByteFormat::string(bytes));
}

// Builds rows straight from a DuplicateGroup, without a view model or a search. Each case checks
// the group row and the copy rows from the same input, since the selection may affect only the
// latter.
TEST(DuplicateRows, OneRowPerGroupAndOnePerCopyTickedFromTheSelection) {
  // Must stay alive through the comparisons: the two paths below lie in this home, and their
  // folders are expected in the short "~/" form, while /srv/share lies outside it and is written
  // in full.
  test::TempHome home;
  test::ScopedEnv utc("TZ", "UTC");
  test::ScopedLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
  // One date for all copies, so "oldest" in the expected captions can come only from a copy's
  // place in the group.
  const Date march = *parseIso8601("2025-03-14T12:00:00Z");
  const std::string documents = home.path("~/Documents/report.pdf").string();
  const std::string downloads = home.path("~/Downloads/report.pdf").string();
  const std::string shared = "/srv/share/report.pdf";
  // links is the number of names the file has on disk. A value of 2 must not set hasClones or add
  // "clone" to a caption, which the case with a second name checks.
  const auto copy = [&](const std::string& path, bool clone = false, std::uint64_t links = 1) {
    return DuplicateFile{path, march, clone, std::nullopt, links};
  };
  const auto copyRow = [](const std::string& path, const char* folder, const char* caption,
                          bool ticked) {
    return DuplicateCopyRow{QString::fromStdString(path), folder, caption, ticked};
  };
  const QString three = "3 copies of " + sizeText(kSize);
  const QString two = "2 copies of " + sizeText(kSize);

  struct Case {
    const char* behaviour;
    DuplicateGroup group;
    std::set<std::string> selection;
    // Three copies of 10,000,000 give a reclaimable 20,000,000 and two give 10,000,000. With no
    // copies it is 0 rather than negative, and the name and first path are empty instead of being
    // read from a missing first file.
    DuplicateGroupRow row;
    std::vector<DuplicateCopyRow> copies;
  } cases[] = {
      {"plain copies, none ticked: every copy but one frees its size",
       {"a", kSize, {copy(documents), copy(downloads), copy(shared)}},
       {},
       {"a", "report.pdf", three, false, 2.0 * kSize, QString::fromStdString(documents)},
       {copyRow(documents, "~/Documents", "oldest · Mar 14, 2025", false),
        copyRow(downloads, "~/Downloads", "Mar 14, 2025", false),
        copyRow(shared, "/srv/share", "Mar 14, 2025", false)}},
      {"the oldest kept: the newer copies ticked, paths of other groups ignored",
       {"a", kSize, {copy(documents), copy(downloads), copy(shared)}},
       {downloads, shared, "/srv/other.pdf"},
       {"a", "report.pdf", three, false, 2.0 * kSize, QString::fromStdString(documents)},
       {copyRow(documents, "~/Documents", "oldest · Mar 14, 2025", false),
        copyRow(downloads, "~/Downloads", "Mar 14, 2025", true),
        copyRow(shared, "/srv/share", "Mar 14, 2025", true)}},
      {"a clone is named in the group and its copy and frees nothing",
       {"b", kSize, {copy(documents), copy(downloads), copy(shared, true)}},
       {shared},
       {"b", "report.pdf", three + " · some are clones sharing space", true, 2.0 * kSize,
        QString::fromStdString(documents)},
       {copyRow(documents, "~/Documents", "oldest · Mar 14, 2025", false),
        copyRow(downloads, "~/Downloads", "Mar 14, 2025", false),
        copyRow(shared, "/srv/share", "Mar 14, 2025 · clone", true)}},
      {"a copy with a second name elsewhere frees nothing, and is no clone",
       {"c", kSize, {copy(documents), copy(downloads, false, 2)}},
       {downloads},
       {"c", "report.pdf", two, false, 1.0 * kSize, QString::fromStdString(documents)},
       {copyRow(documents, "~/Documents", "oldest · Mar 14, 2025", false),
        copyRow(downloads, "~/Downloads", "Mar 14, 2025", true)}},
      {"a group without copies: no name, no first path, no copy rows",
       {"d", kSize, {}},
       {documents},
       {"d", "", "0 copies of " + sizeText(kSize), false, 0, ""},
       {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(duplicateGroupRow(c.group), c.row) << c.behaviour;
    // Ticks are looked up by path, so selected paths that belong to no copy here, such as
    // /srv/other.pdf, add no row and cause no error.
    EXPECT_EQ(duplicateCopyRows(c.group, c.selection), c.copies) << c.behaviour;
  }
}

using DuplicatesViewModelTest = ModelFixture;

// Runs a real search over files in the fixture's home and follows one group through it. The order
// matters: files and dates first, then the app, then the view, so that the search finds everything
// in place.
TEST_F(DuplicatesViewModelTest, RowsFollowTheSearchAndTicksChangeInPlace) {
  // Both files get these same bytes, which is what makes them duplicates; their equal names play
  // no part in the expected count of one group.
  const std::string content = test::patterned(1'600'000, 3);
  const auto oldest = home.file("~/Documents/song.flac", content);
  const auto newer = home.file("~/Music/song.flac", content);
  // The dates decide which copy comes first. At 30 days against 10, the one in Documents is the
  // older and must lead the group.
  test::setModificationDate(oldest, test::daysAgo(30));
  test::setModificationDate(newer, test::daysAgo(10));
  auto& app = start();
  DuplicatesViewModel view(app);
  EXPECT_TRUE(view.groupRows().empty());  // nothing before a search

  view.findDuplicates();
  // The search finishes later, so the test waits for its phase. Stopping on failure matters here
  // and in the size checks below, because the following lines index into the rows.
  ASSERT_TRUE(waitFor([&] { return app.duplicates().dupPhase().kind == Phase::Kind::done; }));
  ASSERT_EQ(view.groupRows().size(), 1u);
  EXPECT_EQ(view.groupRows()[0].firstPath.toStdString(), oldest.string());
  ASSERT_EQ(view.copyRows(0).size(), 2u);
  // A finished search ticks nothing by itself; what goes to the trash is left to the user.
  EXPECT_FALSE(view.copyRows(0)[0].ticked);
  EXPECT_FALSE(view.copyRows(0)[1].ticked);

  // Keeping the oldest ticks the other copy in the group's own list; the group row stays.
  QObject* copies = view.groupRows()[0].copies;
  view.keepOldest(0);
  // The same object must survive the change. A new one would mean the list was rebuilt, and views
  // bound to the old one would lose their place.
  EXPECT_EQ(view.groupRows()[0].copies, copies);
  EXPECT_FALSE(view.copyRows(0)[0].ticked);
  EXPECT_TRUE(view.copyRows(0)[1].ticked);
  // Takes a path, whereas keepOldest takes the group's row number. The copy was ticked just
  // before, so this unticks it.
  view.toggle(QString::fromStdString(newer.string()));
  EXPECT_FALSE(view.copyRows(0)[1].ticked);
  // A group number that names no group changes nothing.
  view.keepOldest(-1);
  // With one group the only valid number is 0, so this is the first one past the end. The newer
  // copy was left unticked above so that a wrongly accepted number would tick it again and show in
  // the next check.
  view.keepOldest(1);
  EXPECT_FALSE(view.copyRows(0)[1].ticked);
}

}  // namespace
}  // namespace testing
}  // namespace quillbay
