/*
 * Checks the receipt kept for each plan: saving, loading, the stored JSON, the user-facing summary
 * and the status names. Two sample receipts, one cleaned and one declined, go through save and
 * load inside a temporary home, so the default folder is fresh for each test that uses one. The
 * decoding tests start from a minimal valid JSON object and damage one thing at a time. Loading
 * reports every failure as an empty result, while saving under an unusable id throws.
 */
#include "core/sessions/plan_receipt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/platform/atomic_file.h"
#include "core/platform/folder_listing.h"
#include "core/scan/app_support.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Counts whole seconds from the epoch of Date, so a receipt built from it has no fraction to lose
// when saved.
Date at(std::int64_t seconds) {
  return Date{} + std::chrono::seconds(seconds);
}

// Every field gets a value, including two skipped entries and a negative space change, so that a
// field lost in storage or a clause lost in the summary shows up.
PlanReceipt cleaned() {
  PlanReceipt receipt;
  receipt.plan = "1a2b3c4d";
  receipt.status = PlanReceipt::Status::cleaned;
  receipt.date = at(1748770200);  // 2025-06-01T09:30:00Z
  receipt.approved = 3;
  receipt.unticked = {"/home/me/.cache/a"};
  receipt.skipped = {{"/home/me/.cache/b", "Changed since the preview"},
                     {"docker:images", "Changed since the preview"}};
  receipt.cleared = 2'000'000;
  receipt.movedToTrash = 5'000;
  receipt.freeSpaceChange = -7'000;
  receipt.failures = {{"/home/me/.cache/c", "Permission denied"}};
  return receipt;
}

// Shares its plan id with the cleaned receipt, so both map to the same file. The counts and lists
// keep their defaults.
PlanReceipt declined() {
  PlanReceipt receipt;
  receipt.plan = "1a2b3c4d";
  receipt.status = PlanReceipt::Status::declined;
  receipt.date = at(1748770000);
  return receipt;
}

// The file of a valid cleaned receipt, to be taken apart by the decoding tests.
Json storedObject() {
  return Json::parse(R"({
    "approved": 1, "cleared": 0, "date": "2025-06-01T09:30:00Z", "failures": {},
    "freeSpaceChange": 0, "movedToTrash": 0, "plan": "1a2b3c4d", "skipped": {},
    "status": "cleaned", "unticked": []
  })");
}

// Returns void because a gtest ASSERT can only be used in such a function. A failed write ends
// just this helper, and the calling test carries on.
void write(const fs::path& folder, const std::string& name, const std::string& bytes) {
  ASSERT_TRUE(platform::writeFileAtomically(folder / name, bytes));
}

TEST(PlanReceipt, SaveThenLoadGivesTheSameReceipt) {
  test::TempHome home;
  EXPECT_EQ(PlanReceipt::directory(), AppSupport::directory() / "receipts");
  EXPECT_FALSE(fs::exists(PlanReceipt::directory()));  // naming it creates nothing

  // Both receipts use one id, so the second round also shows that nothing of the first is left in
  // the loaded value.
  for (const PlanReceipt& receipt : {cleaned(), declined()}) {
    receipt.save();
    EXPECT_EQ(PlanReceipt::load(receipt.plan), receipt);
  }
  PlanReceipt other = cleaned();
  other.plan = "ffff0000";
  const fs::path folder = home.path("elsewhere/receipts");
  other.save(folder);
  EXPECT_EQ(PlanReceipt::load("ffff0000", folder), other);
  // The receipt was saved to a folder of its own, so the default folder must not know it.
  EXPECT_FALSE(PlanReceipt::load("ffff0000"));
}

TEST(PlanReceipt, FileHoldsExactlyTheTenKeysSortedWithWholeSecondDates) {
  test::TempHome home;
  PlanReceipt receipt = cleaned();
  // 750 ms would round up to the next second; the expected 09:30:00 shows that the fraction is cut
  // off instead.
  receipt.date += std::chrono::milliseconds(750);  // dropped: the file keeps whole seconds
  receipt.save();
  auto bytes = platform::readFile(PlanReceipt::directory() / "1a2b3c4d.json");
  ASSERT_TRUE(bytes);
  Json stored = Json::parse(*bytes);
  // Comparing parsed values ignores layout and key order, so those are checked on the raw text
  // further down.
  EXPECT_EQ(stored, Json::parse(R"({
    "approved": 3, "cleared": 2000000, "date": "2025-06-01T09:30:00Z",
    "failures": {"/home/me/.cache/c": "Permission denied"},
    "freeSpaceChange": -7000, "movedToTrash": 5000, "plan": "1a2b3c4d",
    "skipped": {"/home/me/.cache/b": "Changed since the preview",
                "docker:images": "Changed since the preview"},
    "status": "cleaned", "unticked": ["/home/me/.cache/a"]
  })"));
  // Pretty-printed with the keys in sorted order.
  EXPECT_EQ(bytes->substr(0, 20), "{\n  \"approved\": 3,\n ");
  EXPECT_LT(bytes->find("\"plan\""), bytes->find("\"status\""));
  EXPECT_EQ(PlanReceipt::load("1a2b3c4d")->date, at(1748770200));
}

TEST(PlanReceipt, ALaterSaveReplacesTheEarlierReceipt) {
  test::TempHome home;
  declined().save();
  cleaned().save();
  // Listing the folder rather than loading also catches a temporary file left behind by either
  // save.
  EXPECT_EQ(platform::listNames(PlanReceipt::directory()),
            std::vector<std::string>{"1a2b3c4d.json"});
  EXPECT_EQ(PlanReceipt::load("1a2b3c4d"), cleaned());
}

TEST(PlanReceipt, SaveRefusesAnIdThatIsNoPlainFileNameAndWritesNothing) {
  test::TempHome home;
  const fs::path data = AppSupport::directory();
  // The ids cover climbing out of the folder, a nested path, the two dot names, no name at all and
  // a line break.
  for (const std::string id : {"../x", "../plans/abc", "a/b", ".", "..", "", "x\ny"}) {
    SCOPED_TRACE(id);
    PlanReceipt receipt = cleaned();
    receipt.plan = id;
    EXPECT_THROW(receipt.save(), std::invalid_argument);
    EXPECT_THROW(receipt.save(home.path("r")), std::invalid_argument);
  }
  // The data folder itself must be absent, which means an id is refused before any folder is
  // created.
  EXPECT_FALSE(fs::exists(data));
  EXPECT_FALSE(fs::exists(home.path("r")));
  // This is where "../x" would have landed when joined to the folder r.
  EXPECT_FALSE(fs::exists(home.path("x.json")));
}

TEST(PlanReceipt, LoadGivesNothingForIdsThatAreNoPlainFileName) {
  test::TempHome home;
  // Valid receipts sit where each id would lead if it were joined to the folder unchecked.
  const fs::path receipts = PlanReceipt::directory();
  const fs::path plans = receipts.parent_path() / "plans";
  fs::create_directories(receipts);
  fs::create_directories(plans);
  Json object = storedObject();
  write(plans, "abc.json", object.dump());
  // Adding .json to the ids "", "." and ".." gives exactly these three names. The files are valid,
  // so an empty result can only come from the id being refused.
  for (const char* name : {".json", "..json", "...json"}) write(receipts, name, object.dump());
  for (const std::string id : {"../plans/abc", ".", "..", ""}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(PlanReceipt::load(id));
  }
}

TEST(PlanReceipt, UndecodableFilesGiveNothingAndStayWhereTheyAre) {
  test::TempHome home;
  const fs::path folder = PlanReceipt::directory();
  fs::create_directories(folder);
  write(folder, "good.json", storedObject().dump());
  // Proves that the undamaged object loads, so each failure below is due to the one change made to
  // it.
  ASSERT_TRUE(PlanReceipt::load("good"));
  EXPECT_FALSE(PlanReceipt::load("missing"));

  std::vector<std::pair<std::string, std::string>> cases;
  // Kept in a named variable because items() refers to the object it is called on, which has to
  // outlive the loop.
  const Json stored = storedObject();
  // Makes one case per key, so none of the ten may be missing, not even those whose value is zero
  // or empty.
  for (const auto& [key, value] : stored.items()) {
    Json without = storedObject();
    without.erase(key);
    cases.emplace_back("without " + key, without.dump());
  }
  auto with = [](const char* key, Json value) {
    Json object = storedObject();
    object[key] = std::move(value);
    return object.dump();
  };
  cases.emplace_back("fractional date", with("date", "2025-06-01T09:30:00.250Z"));
  // The same instant as 09:30:00Z, but only the Z form is accepted.
  cases.emplace_back("offset date", with("date", "2025-06-01T11:30:00+02:00"));
  cases.emplace_back("date as number", with("date", 770'000'000));
  cases.emplace_back("unknown status", with("status", "pending"));
  cases.emplace_back("status in capitals", with("status", "Cleaned"));
  cases.emplace_back("fractional count", with("approved", 1.5));
  cases.emplace_back("count as text", with("cleared", "0"));
  // This is 2^64 - 1: it fits an unsigned 64-bit number but is beyond the signed maximum of
  // 9,223,372,036,854,775,807.
  cases.emplace_back("count beyond 64 bits", with("cleared", 18'446'744'073'709'551'615ull));
  cases.emplace_back("unticked not a list", with("unticked", "a"));
  cases.emplace_back("unticked of numbers", with("unticked", Json::array({1})));
  cases.emplace_back("skipped reason not text", with("skipped", Json{{"a", 1}}));
  cases.emplace_back("failures a list", with("failures", Json::array()));
  cases.emplace_back("plan not text", with("plan", 12345678));
  cases.emplace_back("not an object", "[]");
  cases.emplace_back("not JSON", "{\"plan\": ");
  cases.emplace_back("empty file", "");
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    write(folder, "bad.json", bytes);
    EXPECT_FALSE(PlanReceipt::load("bad"));
    // A file that can't be decoded is left in place, neither deleted nor renamed by the failed
    // load. The next case then overwrites it.
    EXPECT_TRUE(fs::exists(folder / "bad.json"));
  }
  // A folder where the file should be reads as no receipt too.
  fs::create_directories(folder / "dir.json");
  EXPECT_FALSE(PlanReceipt::load("dir"));
}

TEST(PlanReceipt, Summary) {
  struct Case {
    const char* name;
    PlanReceipt receipt;
    std::string summary;
  };
  // Built from the declined sample because its counts are still at their defaults; only the status
  // and the approved count are changed.
  PlanReceipt one = declined();
  one.status = PlanReceipt::Status::cleaned;
  one.approved = 1;
  PlanReceipt none = one;
  none.approved = 0;
  PlanReceipt singleFailure = one;
  singleFailure.failures = {{"a", "busy"}};
  singleFailure.freeSpaceChange = 3'000;
  // Sizes use decimal units, so 2'000'000 bytes read as 2 MB and 5'000 as 5 KB. A negative change
  // is written with the real minus sign U+2212, not a hyphen, and zero gets a plus. Clauses about
  // kept, skipped and failed items appear only when there are some.
  const Case cases[] = {
      {"declined names only the plan", declined(),
       "The user looked at plan 1a2b3c4d and chose not to tidy anything."},
      {"one item, nothing else", one, "Tidied 1 item (0 KB); free space changed by +0 KB."},
      {"no item is plural", none, "Tidied 0 items (0 KB); free space changed by +0 KB."},
      {"every clause, negative change", cleaned(),
       "Tidied 3 items (2 MB, 5 KB of it in the Trash); free space changed by \u22127 KB. "
       "The user kept 1 item. 2 left alone because they changed after the plan. "
       "1 couldn't be removed."},
      {"failures alone", singleFailure,
       "Tidied 1 item (0 KB); free space changed by +3 KB. 1 couldn't be removed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.receipt.summary(), c.summary);
  }
}

TEST(PlanReceipt, JsonTextHasTheElevenMembers) {
  const PlanReceipt receipt = cleaned();
  Json object = receipt.jsonText();
  Json expected = Json::parse(R"({
    "approved": 3, "cleared": 2000000, "date": "2025-06-01T09:30:00Z",
    "failures": {"/home/me/.cache/c": "Permission denied"},
    "freeSpaceChange": -7000, "movedToTrash": 5000, "plan": "1a2b3c4d",
    "skipped": {"/home/me/.cache/b": "Changed since the preview",
                "docker:images": "Changed since the preview"},
    "status": "cleaned", "unticked": ["/home/me/.cache/a"]
  })");
  // The summary is the one member that the stored file doesn't have, which makes eleven out of
  // ten.
  expected["summary"] = receipt.summary();
  EXPECT_EQ(object, expected);
  EXPECT_TRUE(object["cleared"].is_number_integer());
  EXPECT_EQ(declined().jsonText()["status"], "declined");
  // A declined receipt has the same members, so a reader can count on each key being there.
  EXPECT_EQ(declined().jsonText().size(), 11u);
}

TEST(PlanReceipt, StatusNames) {
  EXPECT_EQ(toString(PlanReceipt::Status::cleaned), "cleaned");
  EXPECT_EQ(toString(PlanReceipt::Status::declined), "declined");
  EXPECT_EQ(parsePlanReceiptStatus("declined"), PlanReceipt::Status::declined);
  // Names are matched by exact case, in line with the decoding test that refuses "Cleaned".
  EXPECT_FALSE(parsePlanReceiptStatus("Declined"));
  EXPECT_FALSE(parsePlanReceiptStatus(""));
}

}  // namespace
}  // namespace quillbay
