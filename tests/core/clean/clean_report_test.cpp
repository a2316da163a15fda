/*
 * Checks the arithmetic and wording with which a clean report explains itself, and the form it
 * takes as JSON. Reports are built by hand from byte counts, so nothing is cleaned and no disk is
 * measured. The summary and removal tests run tables of boundary values through the report and
 * compare exact results. The JSON tests first send a full report to text and back, then damage a
 * valid document one member at a time to see what reading rejects. The tests share constants and
 * helpers but no changing state, so their order does not matter.
 */
#include "core/clean/clean_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "core/vocabulary/byte_format.h"

namespace quillbay {
namespace {

using Json = nlohmann::json;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Starts with a space because the formatted size goes in front, as in "3 GB" followed by this
// text. When a gap message follows, one more space joins the two.
const std::string kTrash =
    " is in the Trash — it frees when you empty it, and you can still put it back.";
// Expected when the shortfall coincides with snapshotsPresent; the same numbers without snapshots
// give kLessOther.
const std::string kLessSnapshots =
    "Free space rose less than Quillbay removed. Local Time Machine snapshots still hold some "
    "of it until they expire; other activity on the computer can also hide freed space.";
const std::string kLessOther =
    "Free space rose less than Quillbay removed. Other activity on the computer (downloads, apps "
    "writing) moves that number too, and files that shared storage with copies free less.";
// The snapshot flag has no influence here: the "trash and rose more" row sets it and still expects
// this text.
const std::string kMore =
    "Free space rose more than Quillbay removed — something else on the computer freed space at "
    "the same time.";

// The text must parse, since the optional is dereferenced unchecked; pass only valid literals.
Date dateOf(const char* iso) {
  return *parseIso8601(iso);
}

// Leaves lines, failures, refused and duration untouched; a test that needs them fills them in
// afterwards. The three counts need not agree with each other, which lets tests build extreme
// combinations.
CleanReport make(std::int64_t estimated, std::int64_t movedToTrash, std::int64_t verified,
                 bool snapshots = false) {
  CleanReport r;
  r.date = dateOf("2025-03-01T09:30:00Z");
  r.estimated = estimated;
  r.movedToTrash = movedToTrash;
  r.verified = verified;
  r.snapshotsPresent = snapshots;
  return r;
}

std::set<std::string> keysOf(const Json& object) {
  std::set<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.insert(key);
  return keys;
}

TEST(CleanReportSummary, ExplainsTheTrashAndTheGapCharacterForCharacter) {
  struct Case {
    const char* what;
    CleanReport report;
    std::optional<std::string> expected;
  };
  // The rows fix three limits on removed, which is estimated less movedToTrash. Up to 200,000,000
  // removed, a shortfall is not mentioned. Above that, verified must be below half, rounded down:
  // for 200,000,001 the half is 100,000,000, so a verified 100,000,000 stays silent and 99,999,999
  // is reported. A surplus must exceed 1,000,000,000: with 2,000,000,000 removed, 3,000,000,000 is
  // silent and one byte more is reported.
  const Case cases[] = {
      {"close enough", make(500'000'000, 0, 480'000'000), std::nullopt},
      {"rose less, snapshots", make(1'000'000'000, 0, 400'000'000, true), kLessSnapshots},
      {"rose less, other activity", make(1'000'000'000, 0, 400'000'000, false), kLessOther},
      {"exactly half is not less", make(300'000'000, 0, 150'000'000), std::nullopt},
      {"all in the Trash", make(3'000'000'000, 3'000'000'000, 10'000'000), "3 GB" + kTrash},
      {"rose more", make(100'000'000, 0, 1'200'000'000), kMore},
      {"margin not exceeded", make(2'000'000'000, 0, 3'000'000'000), std::nullopt},
      {"margin exceeded by one", make(2'000'000'000, 0, 3'000'000'001), kMore},
      {"removed exactly the floor", make(200'000'000, 0, 0), std::nullopt},
      {"one above the floor, at half", make(200'000'001, 0, 100'000'000), std::nullopt},
      {"one above the floor, below half", make(200'000'001, 0, 99'999'999), kLessOther},
      {"free space fell, nothing removed", make(0, 0, -5'000'000'000), std::nullopt},
      {"trash and rose less", make(2'000'000'000, 500'000'000, 100'000'000),
       ByteFormat::string(500'000'000) + kTrash + " " + kLessOther},
      {"trash and rose more", make(1'000'000'000, 1'000'000'000, 1'000'000'001, true),
       ByteFormat::string(1'000'000'000) + kTrash + " " + kMore},
      {"one byte in the Trash", make(1, 1, 0), ByteFormat::string(1) + kTrash},
      {"nothing at all", make(0, 0, 0), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(c.report.summary(), c.expected) << c.what;
}

// Adding the surplus margin to kMax, or subtracting kMax from kMin, would leave the 64-bit range,
// so the comparisons must avoid such steps.
TEST(CleanReportSummary, ExtremeHandBuiltValuesStayDefined) {
  // UBSan would flag any overflow in the thresholds.
  EXPECT_EQ(make(kMax, 0, kMin, true).summary(), kLessSnapshots);
  EXPECT_EQ(make(0, 0, kMax).summary(), kMore);
  // Removed is clamped to 0 here, so the whole of kMax counts as surplus while the Trash sentence
  // still names its own size.
  EXPECT_EQ(make(kMin, kMax, kMax).summary(), ByteFormat::string(kMax) + kTrash + " " + kMore);
}

TEST(CleanReportRemoved, IsEstimatedLessTrashNeverNegative) {
  struct Case {
    std::int64_t estimated, movedToTrash, removed;
  };
  // Differences below zero become 0, as in 100 - 500, and those above the range stop at kMax, as
  // in kMax - (-1). The last row is the edge that still fits: 0 - (kMin + 1) is exactly kMax.
  const Case cases[] = {
      {1000, 400, 600},   {1000, 0, 1000},     {3'000'000'000, 3'000'000'000, 0},
      {100, 500, 0},      {kMin, kMax, 0},     {kMax, -1, kMax},
      {kMax, kMin, kMax}, {0, kMin + 1, kMax},
  };
  for (const Case& c : cases)
    EXPECT_EQ(make(c.estimated, c.movedToTrash, 0).removed(), c.removed)
        << c.estimated << " - " << c.movedToTrash;
}

TEST(CleanReportIdentity, ReportByDateLineByTitle) {
  CleanReport::Line a{"Caches", 1, 1, 0};
  CleanReport::Line b{"Caches", 99, 3, 2};
  // Only the title decides a line's id; the differing sizes and counts do not matter.
  EXPECT_EQ(a.id(), b.id());
  // The outer parentheses keep the preprocessor from splitting the braced list at its commas into
  // extra macro arguments.
  EXPECT_NE(a.id(), (CleanReport::Line{"Logs", 1, 1, 0}.id()));
  EXPECT_EQ(make(0, 0, 0).id(), dateOf("2025-03-01T09:30:00Z"));
}

TEST(CleanReportJson, WritesEveryKeyAndReadsBack) {
  CleanReport r = make(5'000'000'400, 400, -20, true);
  // The extra 900 ms shows that writing cuts the fraction off: rounding would give 09:30:01.
  r.date = dateOf("2025-03-01T09:30:00Z") + std::chrono::milliseconds(900);
  r.lines = {{"Caches", 5'000'000'000, 12, 1}, {"Logs", 400, 1, 0}};
  r.failures = {{"/home/u/a", "Operation not permitted"}};
  r.refused = {{"img:1", "in use by “docker”"}};
  // 12.25 is exact in binary, so it can be compared with plain equality after the trip through
  // text.
  r.duration = 12.25;

  Json out = r;
  // Compares the whole set, so an extra key fails as well as a lacking one. It has to come before
  // the lookups below, because operator[] on a mutable object inserts a null for an absent key.
  EXPECT_EQ(keysOf(out),
            (std::set<std::string>{"date", "lines", "estimated", "verified", "movedToTrash",
                                   "failures", "refused", "duration", "snapshotsPresent"}));
  EXPECT_EQ(out["date"], "2025-03-01T09:30:00Z");
  EXPECT_EQ(
      out["lines"][0],
      (Json{{"title", "Caches"}, {"estimated", 5'000'000'000}, {"items", 12}, {"failed", 1}}));
  // JSON numbers compare equal across integer and floating kinds, so the kind needs its own check.
  EXPECT_TRUE(out["estimated"].is_number_integer());
  EXPECT_EQ(out["verified"], -20);
  EXPECT_EQ(out["movedToTrash"], 400);
  EXPECT_EQ(out["failures"], (Json{{"/home/u/a", "Operation not permitted"}}));
  EXPECT_EQ(out["refused"], (Json{{"img:1", "in use by “docker”"}}));
  EXPECT_TRUE(out["duration"].is_number_float());
  EXPECT_EQ(out["duration"], 12.25);
  EXPECT_EQ(out["snapshotsPresent"], true);

  // Goes through real text instead of converting the in-memory value, so number formatting and the
  // non-ASCII quotes are covered too.
  CleanReport back = Json::parse(out.dump()).get<CleanReport>();
  EXPECT_EQ(back.date, dateOf("2025-03-01T09:30:00Z"));  // whole seconds only
  // Stops the test here if the size is wrong, before the indexing below could run past the end.
  ASSERT_EQ(back.lines.size(), 2u);
  EXPECT_EQ(back.lines[0].title, "Caches");
  EXPECT_EQ(back.lines[0].estimated, 5'000'000'000);
  EXPECT_EQ(back.lines[0].items, 12);
  EXPECT_EQ(back.lines[0].failed, 1);
  EXPECT_EQ(back.lines[1].title, "Logs");
  EXPECT_EQ(back.estimated, r.estimated);
  EXPECT_EQ(back.verified, r.verified);
  EXPECT_EQ(back.movedToTrash, r.movedToTrash);
  EXPECT_EQ(back.failures, r.failures);
  EXPECT_EQ(back.refused, r.refused);
  EXPECT_EQ(back.duration, r.duration);
  EXPECT_TRUE(back.snapshotsPresent);
}

// The library would store such a number and dump it as null, so the refusal has to come from the
// conversion itself.
TEST(CleanReportJson, ANonFiniteDurationCannotBeWritten) {
  CleanReport r = make(1, 0, 1);
  for (double duration : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    r.duration = duration;
    EXPECT_THROW({ Json out = r; }, Json::type_error);
  }
}

TEST(CleanReportJson, ReadingNeedsEveryKeyOfItsType) {
  const Json base = Json::parse(R"({
    "date": "2025-03-01T09:30:00Z",
    "lines": [{"title": "Caches", "estimated": 10, "items": 2, "failed": 0}],
    "estimated": 10, "verified": 8, "movedToTrash": 0,
    "failures": {"a": "why"}, "refused": {},
    "duration": 1.5, "snapshotsPresent": false
  })");
  struct Case {
    const char* what;
    const char* pointer;  // the member to change or, with a discarded value, remove
    Json value;
    bool decodes;
  };
  // Marks removal with a value distinct from null, because null is itself tested as a wrong value
  // for snapshotsPresent.
  const Json kRemove = Json(Json::value_t::discarded);
  // Several rows guard against silent conversion by the library: 10.5 would be cut to 10, and 2^40
  // narrowed to a 32-bit count would become 0. kMax + 1 fits an unsigned 64-bit number but not the
  // signed field. A whole number is still accepted as a duration.
  const Case cases[] = {
      {"as written", "/estimated", 10, true},
      {"unknown key ignored", "/extra", "x", true},
      {"unknown line key ignored", "/lines/0/extra", 1, true},
      {"duration without fraction", "/duration", 3, true},
      {"empty lines", "/lines", Json::array(), true},
      {"no date", "/date", kRemove, false},
      {"no lines", "/lines", kRemove, false},
      {"no estimated", "/estimated", kRemove, false},
      {"no verified", "/verified", kRemove, false},
      {"no movedToTrash", "/movedToTrash", kRemove, false},
      {"no failures", "/failures", kRemove, false},
      {"no refused", "/refused", kRemove, false},
      {"no duration", "/duration", kRemove, false},
      {"no snapshotsPresent", "/snapshotsPresent", kRemove, false},
      {"line without title", "/lines/0/title", kRemove, false},
      {"line without estimated", "/lines/0/estimated", kRemove, false},
      {"line without items", "/lines/0/items", kRemove, false},
      {"line without failed", "/lines/0/failed", kRemove, false},
      {"date with fraction", "/date", "2025-03-01T09:30:00.5Z", false},
      {"date with offset", "/date", "2025-03-01T09:30:00+01:00", false},
      {"date as a number", "/date", 762514200, false},
      {"estimated as text", "/estimated", "10", false},
      {"estimated with fraction", "/estimated", 10.5, false},
      {"verified beyond 64 bits", "/verified", std::uint64_t(kMax) + 1, false},
      {"items beyond a count", "/lines/0/items", std::int64_t(1) << 40, false},
      {"title not text", "/lines/0/title", 7, false},
      {"lines not a list", "/lines", Json::object(), false},
      {"failures not an object", "/failures", Json::array(), false},
      {"failure reason not text", "/failures/a", 1, false},
      {"duration as text", "/duration", "1.5", false},
      {"snapshotsPresent as a number", "/snapshotsPresent", 1, false},
      {"snapshotsPresent null", "/snapshotsPresent", nullptr, false},
  };
  for (const Case& c : cases) {
    // A fresh copy for each row keeps one change from leaking into the next.
    Json in = base;
    Json::json_pointer pointer(c.pointer);
    // Erasing works on the containing object: "/lines/0/title" splits into "/lines/0" and "title",
    // and "/date" has the root as its parent. Assigning creates an absent member, which is how the
    // unknown keys are added.
    if (c.value.is_discarded())
      in[pointer.parent_pointer()].erase(pointer.back());
    else
      in[pointer] = c.value;
    bool decoded = true;
    // Only the library's exception type counts as a rejection, so a malformed date must be
    // reported that way too; anything else escapes and fails the test.
    try {
      in.get<CleanReport>();
    } catch (const Json::exception&) {
      decoded = false;
    }
    EXPECT_EQ(decoded, c.decodes) << c.what;
  }
  // Infinity has no JSON form, so it is no duration either.
  Json huge = base;
  // Set in memory because parsing an out-of-range number from text would already throw, before the
  // conversion under test is reached.
  huge["duration"] = std::numeric_limits<double>::infinity();
  EXPECT_THROW(huge.get<CleanReport>(), Json::exception);
}

}  // namespace
}  // namespace quillbay
