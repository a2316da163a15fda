/*
 * Runs ActivityLog against real files in a temporary home with a clock that stands still until
 * moved. The usual path is to place an activity.json, construct a log over its folder, add an
 * entry, then compare the file's exact text with one built by the small helpers below. Several
 * tests then open a second log on the same folder, so what was written is also checked by reading
 * it back. Construction does the loading and any moving aside of a bad file, so the starting file
 * must be in place before the log is made.
 */
#include "Quillbay/model/activity_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/platform/atomic_file.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using Kind = ActivityEntry::Kind;

// 2026-01-01T00:00:00Z, the fixed clock's start.
constexpr const char* kNowText = "2026-01-01T00:00:00Z";
// The same instant as kNowText, in seconds since 1970; it appears in the names of files moved
// aside.
constexpr const char* kNowSeconds = "1767225600";

// One entry as the log writes it: this key order, with no spaces, because the tests compare whole
// file texts. The text goes in as given, so a caller supplies the quotes and escapes itself, or
// leaves them out to make a wrongly typed value such as 3.
std::string object(const std::string& id, const std::string& date, const std::string& kind,
                   const std::string& quotedText) {
  return "{\"id\":\"" + id + "\",\"date\":\"" + date + "\",\"kind\":\"" + kind +
         "\",\"text\":" + quotedText + "}";
}

// Valid entries numbered from 0, newest first, in the compact form.
std::vector<std::string> numberedObjects(int count) {
  std::vector<std::string> objects;
  for (int i = 0; i < count; ++i) {
    char id[40];
    // Padding the number to twelve digits keeps a valid UUID shape: 7 ends in 000000000007. The 36
    // characters and the closing null fit in the 40 bytes.
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", i);
    objects.push_back(
        object(id, "2025-06-01T12:00:00Z", "info", "\"line " + std::to_string(i) + "\""));
  }
  return objects;
}

std::string array(const std::vector<std::string>& objects) {
  std::string out = "[";
  // The size is 1 only while the text is just the opening bracket, so the first object gets no
  // comma before it.
  for (const auto& o : objects) out += (out.size() > 1 ? "," : "") + o;
  return out + "]";
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  // A directory iterator promises no order, so the names are sorted before they are compared with
  // a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

class ActivityLogTest : public ::testing::Test {
 protected:
  fs::path folder() const { return home.path("data"); }
  fs::path file() const { return folder() / "activity.json"; }
  // The fallback is not a JSON array, so a missing file fails a comparison instead of passing for
  // an empty one.
  std::string fileText() const { return platform::readFile(file()).value_or("<missing>"); }

  test::TempHome home;
  test::FixedClock clock;
};

// Loading does not shorten a long file, but the next add does: 250 entries load whole, then the
// new one and the first 199 old ones make 200.
TEST_F(ActivityLogTest, StartingFilesAndTheFileAfterTheNextAdd) {
  const auto full = numberedObjects(250);
  struct Case {
    const char* name;
    std::optional<std::string> contents;  // nothing: no file
    std::size_t loaded;
    std::vector<std::string> keptAfterAdd;  // the objects that follow the new one
  } cases[] = {
      {"no file", std::nullopt, 0, {}},
      {"empty list", "[]", 0, {}},
      {"any layout", "[\n  " + numberedObjects(2)[0] + ",\n  " + numberedObjects(2)[1] + "\n]\n", 2,
       numberedObjects(2)},
      {"250 entries", array(full), 250, std::vector<std::string>(full.begin(), full.begin() + 199)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder());
    // With no contents the data folder is missing too, so that case also shows that adding creates
    // the folder.
    if (c.contents) home.file("data/activity.json", *c.contents);
    ActivityLog log(folder(), clock);
    EXPECT_EQ(log.url(), file());
    EXPECT_EQ(log.entries().size(), c.loaded);
    if (c.loaded > 0) {
      EXPECT_EQ(log.entries()[0].id, "00000000-0000-4000-8000-000000000000");
    }
    log.add(Kind::scan, "Scan started");
    ASSERT_LE(log.entries().size(), 200u);
    // The new entry's id is generated by the log, so it is taken from memory; every other part of
    // the expected text is fixed.
    std::vector<std::string> expected{
        object(log.entries()[0].id, kNowText, "scan", "\"Scan started\"")};
    expected.insert(expected.end(), c.keptAfterAdd.begin(), c.keptAfterAdd.end());
    EXPECT_EQ(fileText(), array(expected));
    EXPECT_EQ(log.entries().size(), expected.size());
    // A save must leave just the one file, with no temporary file beside it, and a readable start
    // must leave no corrupt copy.
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"activity.json"});
  }
}

// One bad entry condemns the whole file: the unknown kind case has a valid entry first, yet
// nothing is loaded. Kinds are case-sensitive, and dates must be whole seconds ending in Z.
TEST_F(ActivityLogTest, UndecodableFilesAreMovedAsideAndTheLogStartsEmpty) {
  const std::string good = numberedObjects(1)[0];
  struct Case {
    const char* name;
    std::string contents;
  } cases[] = {
      {"zero bytes", ""},
      {"not JSON", "[{"},
      {"an object", "{}"},
      {"unknown kind", array({good, object("00000000-0000-4000-8000-000000000009",
                                           "2025-06-01T12:00:00Z", "Scan", "\"x\"")})},
      {"fractional seconds", array({object("00000000-0000-4000-8000-000000000009",
                                           "2025-06-01T12:00:00.5Z", "scan", "\"x\"")})},
      {"offset date", array({object("00000000-0000-4000-8000-000000000009",
                                    "2025-06-01T12:00:00+00:00", "scan", "\"x\"")})},
      {"bad UUID", array({object("00000000-0000-4000-8000-00000000000G", "2025-06-01T12:00:00Z",
                                 "scan", "\"x\"")})},
      {"missing text",
       "[{\"id\":\"00000000-0000-4000-8000-000000000009\",\"date\":"
       "\"2025-06-01T12:00:00Z\",\"kind\":\"scan\"}]"},
      {"number as text", array({object("00000000-0000-4000-8000-000000000009",
                                       "2025-06-01T12:00:00Z", "scan", "3")})},
  };
  const std::string aside = std::string("activity.corrupt-") + kNowSeconds + ".json";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder());
    home.file("data/activity.json", c.contents);
    ActivityLog log(folder(), clock);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{aside});
    // The moved file keeps its exact bytes, even when there are none, so the user's old history
    // can still be recovered by hand.
    EXPECT_EQ(platform::readFile(folder() / aside), c.contents);
    // The next add starts a new activity.json that holds just this entry.
    log.add(Kind::warning, "Disk almost full");
    EXPECT_EQ(fileText(),
              array({object(log.entries()[0].id, kNowText, "warning", "\"Disk almost full\"")}));
  }
}

// A second corrupt file within the same second must not overwrite an earlier one. The plain name
// and -2 are taken, so the third goes to -3.
TEST_F(ActivityLogTest, ACorruptNameAlreadyTakenCountsOn) {
  const std::string stem = std::string("activity.corrupt-") + kNowSeconds;
  home.file("data/" + stem + ".json", "first");
  home.file("data/" + stem + "-2.json", "second");
  home.file("data/activity.json", "third");
  ActivityLog log(folder(), clock);
  EXPECT_TRUE(log.entries().empty());
  // In sorted order the hyphen comes before the dot, which puts the plain name last.
  EXPECT_EQ(namesIn(folder()),
            (std::vector<std::string>{stem + "-2.json", stem + "-3.json", stem + ".json"}));
  EXPECT_EQ(platform::readFile(folder() / (stem + "-3.json")), "third");
  EXPECT_EQ(platform::readFile(folder() / (stem + ".json")), "first");
}

TEST_F(ActivityLogTest, TextsAreEscapedOnlyWhereJsonNeedsIt) {
  struct Case {
    std::string text;
    std::string written;
  } cases[] = {
      {"Cleared 2.1 GB · 14 items", "\"Cleared 2.1 GB · 14 items\""},
      {"Couldn’t put back “notes.txt” — it’s gone",
       "\"Couldn’t put back “notes.txt” — it’s gone\""},
      {"Zoë’s “Caches”/tmp", "\"Zoë’s “Caches”/tmp\""},
      {"say \"hi\"\\\nline\ttab\x01", "\"say \\\"hi\\\"\\\\\\nline\\ttab\\u0001\""},
  };
  for (const auto& c : cases) {
    fs::remove_all(folder());
    {
      ActivityLog log(folder(), clock);
      log.add(Kind::trash, c.text);
      EXPECT_EQ(fileText(), array({object(log.entries()[0].id, kNowText, "trash", c.written)}));
    }
    ActivityLog reread(folder(), clock);
    ASSERT_EQ(reread.entries().size(), 1u);
    EXPECT_EQ(reread.entries()[0].text, c.text);
    EXPECT_EQ(reread.entries()[0].kind, Kind::trash);
    // The file holds whole seconds, and the clock stands on one here, so the date comes back
    // equal.
    EXPECT_EQ(reread.entries()[0].date, clock.now());
  }
}

TEST_F(ActivityLogTest, TextThatIsNotUtf8IsStillWritten) {
  ActivityLog log(folder(), clock);
  log.add(Kind::trash, "Moved bad\xFF.dmg to the Trash");
  // The invalid byte becomes four plain characters, a backslash and xFF, already in memory. The
  // file doubles that backslash as JSON requires, and reading it gives the same entry again.
  EXPECT_EQ(log.entries()[0].text, "Moved bad\\xFF.dmg to the Trash");
  EXPECT_EQ(fileText(), array({object(log.entries()[0].id, kNowText, "trash",
                                      "\"Moved bad\\\\xFF.dmg to the Trash\"")}));
  EXPECT_EQ(ActivityLog(folder(), clock).entries(), log.entries());
}

TEST_F(ActivityLogTest, IdsAreUpperCaseAndDatesWholeSeconds) {
  home.file("data/activity.json", array({object("abcdef01-2345-4678-89ab-cdef01234567",
                                                "2025-06-01T12:00:00Z", "clean", "\"old\"")}));
  // The clock now stands at 1.75 seconds past its start. The expected date ends in 01, so the
  // fraction is cut off, not rounded up to 02.
  clock.advance(std::chrono::milliseconds(1750));
  ActivityLog log(folder(), clock);
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].id, "ABCDEF01-2345-4678-89AB-CDEF01234567");
  log.add(Kind::info, "Put back notes.txt");
  const std::string& id = log.entries()[0].id;
  ASSERT_EQ(id.size(), 36u);
  for (char ch : id) EXPECT_TRUE(ch == '-' || std::isdigit(ch) || (ch >= 'A' && ch <= 'F')) << id;
  // The loaded lower-case id is written back in upper case when the file is next saved.
  EXPECT_EQ(fileText(), array({object(id, "2026-01-01T00:00:01Z", "info", "\"Put back notes.txt\""),
                               object("ABCDEF01-2345-4678-89AB-CDEF01234567",
                                      "2025-06-01T12:00:00Z", "clean", "\"old\"")}));
}

TEST_F(ActivityLogTest, EveryKindRoundTripsByItsRawText) {
  const std::pair<Kind, std::string_view> kinds[] = {
      {Kind::scan, "scan"},       {Kind::clean, "clean"},
      {Kind::protect, "protect"}, {Kind::duplicates, "duplicates"},
      {Kind::trash, "trash"},     {Kind::info, "info"},
      {Kind::warning, "warning"},
  };
  ActivityLog log(folder(), clock);
  for (const auto& [kind, raw] : kinds) {
    EXPECT_EQ(ActivityEntry::toString(kind), raw);
    EXPECT_EQ(ActivityEntry::parseKind(raw), kind);
    log.add(kind, std::string(raw));
  }
  // Parsing is exact, so a capital letter makes the kind unknown.
  EXPECT_EQ(ActivityEntry::parseKind("Warning"), std::nullopt);
  ActivityLog reread(folder(), clock);
  EXPECT_EQ(reread.entries(), log.entries());
}

// While there is room, one add gives one signal. The add that overfills the log gives two, so a
// listener can see more than one signal for a single entry: 200 adds make 200, and the next makes
// 202.
TEST_F(ActivityLogTest, AFullLogDropsItsOldestEntryAndNotifiesTwice) {
  ActivityLog log(folder(), clock);
  int notifications = 0;
  QObject::connect(&log, &ActivityLog::entriesChanged, [&] { ++notifications; });
  for (int i = 0; i < 200; ++i) log.add(Kind::scan, "line " + std::to_string(i));
  EXPECT_EQ(notifications, 200);
  log.add(Kind::scan, "line 200");
  EXPECT_EQ(notifications, 202);
  ASSERT_EQ(log.entries().size(), 200u);
  EXPECT_EQ(log.entries().front().text, "line 200");
  EXPECT_EQ(log.entries().back().text, "line 1");
  ActivityLog reread(folder(), clock);
  EXPECT_EQ(reread.entries(), log.entries());
}

TEST_F(ActivityLogTest, AStoreThatCannotBeWrittenKeepsEntriesInMemory) {
  // A folder where the file should be: nothing to read (left alone), nothing can replace it.
  fs::create_directories(file());
  // The file inside keeps the folder from being empty, so it could not be removed as an empty
  // folder to make room.
  home.file("data/activity.json/keep", "x");
  ActivityLog log(folder(), clock);
  EXPECT_TRUE(log.entries().empty());
  log.add(Kind::scan, "Scan started");
  log.add(Kind::warning, "Couldn’t move");
  ASSERT_EQ(log.entries().size(), 2u);
  EXPECT_EQ(log.entries()[1].text, "Scan started");
  EXPECT_TRUE(fs::is_directory(file()));

  // A file where the folder should be: the folder cannot be created.
  home.file("blocked", "x");
  // The parent of this data folder is a regular file. The entry is still kept in memory, and that
  // file's contents stay as they were.
  ActivityLog blocked(home.path("blocked/data"), clock);
  blocked.add(Kind::info, "one");
  EXPECT_EQ(blocked.entries().size(), 1u);
  EXPECT_EQ(platform::readFile(home.path("blocked")), "x");
}

TEST_F(ActivityLogTest, WithoutAFolderTheDataFolderIsUsed) {
  ActivityLog log(std::nullopt, clock);
  // The expected path lies under the temporary home, so this test does not touch the real user's
  // data.
  EXPECT_EQ(log.url(), home.path(".local/share/Quillbay/activity.json"));
  log.add(Kind::scan, "Scan started");
  EXPECT_TRUE(fs::is_regular_file(log.url()));
}

}  // namespace
}  // namespace quillbay
