/*
 * Checks how a preview's findings become a clean plan, how a plan is stored as one JSON file per
 * id, and when such a file is refused, expires or is pruned. A typical test builds a plan, saves
 * it in a folder below a temporary home, then loads it or lists the folder's names. Save and load
 * can be given the folder and the current time, so expiry and pruning are tested at chosen
 * instants without waiting. Loading has three ways to fail, kept apart throughout: not found,
 * expired, and a decode error for a file that was read but has the wrong shape. Saving prunes old
 * plan files as a side effect, while loading removes nothing.
 */
#include "core/clean/clean_plan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <set>
#include <unordered_set>

#include "core/platform/atomic_file.h"
#include "core/platform/file_name.h"
#include "tests/support/file_checks.h"
#include "tests/support/file_dates.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A literal that does not parse fails the test but does not stop it: the caller carries on with
// the epoch. EXPECT is used because gtest's ASSERT macros return without a value, which a function
// returning a Date cannot do.
Date at(const char* iso) {
  auto date = parseIso8601(iso);
  EXPECT_TRUE(date) << iso;
  return date.value_or(Date{});
}

// Only the id matters to a plan; the title repeats it, and the other fields keep their defaults.
Recipe recipe(std::string id) {
  Recipe r;
  r.id = std::move(id);
  r.title = r.id;
  return r;
}

// A plan as the command-line preview would make it: one item with a location and a date
// (with a fraction of a second), one tool object without either.
CleanPlan samplePlan() {
  // 750 ms tells cutting off from rounding: the stored time must be 00:00:00, where rounding to
  // the nearest second would give 00:00:01.
  Date created = at("2026-01-01T00:00:00Z") + 750ms;
  // No id is given, so the item takes its path as its id, which is why both hold the same text in
  // kSampleJson.
  auto folderItem = FindingItem::make(std::nullopt, fs::path("/home/u/.cache/tool"), "tool",
                                      "~/.cache/tool", 2048, at("2025-12-31T23:00:00Z") + 400ms);
  // An item with its own id and no path or date covers the optional fields: saving leaves their
  // keys out instead of writing null.
  auto toolObject =
      FindingItem::make("image:abc", std::nullopt, "abc", std::nullopt, 512, std::nullopt, "abc");
  // The folder item comes first and the tool object second; tests that use items[0] and items[1]
  // of this plan rely on that order.
  return CleanPlan(
      "0a1b2c3d", created,
      {Finding(recipe("ai.cache"), {folderItem}), Finding(recipe("docker"), {toolObject})});
}

// The exact bytes expected for samplePlan(), compared as one string: keys in alphabetical order at
// each level, slashes written as \/, two spaces per level and no line break at the end. Any change
// to the writer's layout shows up here.
constexpr const char* kSampleJson = R"({
  "created": "2026-01-01T00:00:00Z",
  "id": "0a1b2c3d",
  "items": [
    {
      "bytes": 2048,
      "id": "\/home\/u\/.cache\/tool",
      "label": "tool",
      "modified": "2025-12-31T23:00:00Z",
      "path": "\/home\/u\/.cache\/tool",
      "recipe": "ai.cache"
    },
    {
      "bytes": 512,
      "id": "image:abc",
      "label": "abc",
      "recipe": "docker"
    }
  ],
  "recipes": [
    "ai.cache",
    "docker"
  ]
})";

TEST(CleanPlan, BuildsFromFindingsInOrder) {
  // The smaller item is handed over first, so the expected order (30 before 10) can only come from
  // the finding's own sorting.
  auto small = FindingItem::make(std::nullopt, fs::path("/c/small"), "small", std::nullopt, 10);
  auto large = FindingItem::make(std::nullopt, fs::path("/c/large"), "large", std::nullopt, 30,
                                 at("2026-01-01T00:00:00Z"));
  // Its 99 bytes would make the total 149 if kept items were counted.
  auto kept = FindingItem::make(std::nullopt, fs::path("/c/kept"), "kept", std::nullopt, 99);
  Recipe guarded = recipe("a");
  Finding first(guarded, {small, large}, {RunningGuard::forProcess("x", "X")}, "note", std::nullopt,
                {kept});
  // A finding with no items adds its recipe to the plan but no entry to the item list.
  Finding empty(recipe("b"), {});
  Finding again(guarded, {small});
  CleanPlan plan("p", at("2026-01-01T00:00:00Z"), {first, empty, again});

  // A finding without items and a recipe named twice are both listed.
  EXPECT_EQ(plan.recipes, (std::vector<std::string>{"a", "b", "a"}));
  // The small item appears twice because two findings hold it: the plan joins the findings one
  // after another and does not remove duplicates.
  std::vector<CleanPlan::Item> expected = {
      {"/c/large", "a", "large", "/c/large", 30, at("2026-01-01T00:00:00Z")},
      {"/c/small", "a", "small", "/c/small", 10, std::nullopt},
      {"/c/small", "a", "small", "/c/small", 10, std::nullopt},
  };
  EXPECT_EQ(plan.items, expected);  // the finding's sorted order; guards and kept ignored
  // 30 + 10 + 10: an item listed twice is also counted twice.
  EXPECT_EQ(plan.totalBytes(), 50);
}

// A plan file is text: an item whose id, label or path is not UTF-8 stays out of the plan
// (its recipe is still listed) rather than being stored as a name no scan finds.
TEST(CleanPlan, ItemsWhoseNamesAreNotUtf8StayOut) {
  // The byte 0xff never occurs in valid UTF-8, though a Linux file name may contain it.
  const fs::path badPath = "/home/u/Downloads/bad\xff.dmg";
  auto bad = FindingItem::make(std::nullopt, badPath, "bad\xff.dmg", std::nullopt, 10);
  // Here the id is plain ASCII and there is no path, so the label alone must be enough to keep the
  // item out. A lone 0xe9 is the start of a longer UTF-8 sequence that is never completed.
  auto badLabel = FindingItem::make("token", std::nullopt, "caf\xe9", std::nullopt, 20);
  // The two bytes c3 a9 are a valid UTF-8 letter, which shows that names outside ASCII are
  // accepted as long as they are well formed.
  auto good = FindingItem::make(std::nullopt, fs::path("/home/u/Downloads/caf\xc3\xa9.dmg"),
                                "caf\xc3\xa9.dmg", std::nullopt, 30);
  const std::string reason =
      "Its name is not valid UTF-8, so a plan can't name it — left out of the plan";
  EXPECT_EQ(CleanPlan::unstorable(bad), reason);
  EXPECT_EQ(CleanPlan::unstorable(badLabel), reason);
  EXPECT_EQ(CleanPlan::unstorable(good), std::nullopt);

  CleanPlan plan("0b0b0b0b", at("2026-01-01T00:00:00Z"),
                 {Finding(recipe("installers"), {bad, good}), Finding(recipe("tool"), {badLabel})});
  EXPECT_EQ(plan.recipes, (std::vector<std::string>{"installers", "tool"}));
  ASSERT_EQ(plan.items.size(), 1u);
  EXPECT_EQ(plan.items[0].id, good.id);

  // A plan put together by hand with such a name is not saved at all.
  test::TempHome home;
  // The constructor filters names, but the fields can be changed afterwards, so save has to check
  // them again. Only the path is bad here; the id and label stay valid.
  CleanPlan forged = plan;
  forged.items[0].path = badPath.string();
  EXPECT_THROW(forged.save(home.path("plans")), std::runtime_error);
  EXPECT_FALSE(fs::exists(home.path("plans/0b0b0b0b.json")));
  // The unaltered plan saves under the same id and folder, so the bad path was what stopped the
  // copy.
  plan.save(home.path("plans"));
  EXPECT_EQ(CleanPlan::load("0b0b0b0b", home.path("plans"), at("2026-01-01T00:00:00Z")).items,
            plan.items);
}

TEST(CleanPlan, EmptyPlanSavesAndLoads) {
  test::TempHome home;
  CleanPlan plan("e0e0e0e0", at("2026-01-01T00:00:00Z"), {});
  EXPECT_TRUE(plan.recipes.empty());
  EXPECT_TRUE(plan.items.empty());
  EXPECT_EQ(plan.totalBytes(), 0);
  fs::path folder = home.path("plans");
  plan.save(folder, at("2026-01-01T00:00:00Z"));
  // Empty lists are written as [] on one line, and both keys are still present; loading needs
  // them, as a file without "items" does not decode.
  EXPECT_EQ(platform::readFile(folder / "e0e0e0e0.json"),
            "{\n  \"created\": \"2026-01-01T00:00:00Z\",\n  \"id\": \"e0e0e0e0\",\n"
            "  \"items\": [],\n  \"recipes\": []\n}");
  CleanPlan loaded = CleanPlan::load("e0e0e0e0", folder, at("2026-01-01T01:00:00Z"));
  EXPECT_EQ(loaded.id, "e0e0e0e0");
  EXPECT_TRUE(loaded.items.empty());
  EXPECT_TRUE(loaded.recipes.empty());
}

TEST(CleanPlan, SaveWritesSortedKeysEscapedSlashesAndWholeSeconds) {
  test::TempHome home;
  fs::path folder = home.path("deep/plans");  // created with its parents
  CleanPlan plan = samplePlan();
  plan.save(folder, at("2026-01-01T00:00:01Z"));
  EXPECT_EQ(platform::readFile(folder / "0a1b2c3d.json"), kSampleJson);
  // The plan is the only entry, so saving leaves no temporary file beside it.
  EXPECT_EQ(test::namesIn(folder), std::set<std::string>{"0a1b2c3d.json"});

  CleanPlan loaded = CleanPlan::load("0a1b2c3d", folder, at("2026-01-01T00:00:01Z"));
  EXPECT_EQ(loaded.id, plan.id);
  EXPECT_EQ(loaded.created, at("2026-01-01T00:00:00Z"));
  EXPECT_EQ(loaded.recipes, plan.recipes);
  // Expected values start from the plan in memory; only the first item's date needs adjusting,
  // since the second item has none.
  std::vector<CleanPlan::Item> expected = plan.items;
  expected[0].modified = at("2025-12-31T23:00:00Z");  // the fraction is lost on saving
  EXPECT_EQ(loaded.items, expected);
  EXPECT_FALSE(loaded.items[1].path);
  EXPECT_FALSE(loaded.items[1].modified);
}

TEST(CleanPlan, LoadAcceptsPlainSlashesNullOptionalsAndUnknownKeys) {
  test::TempHome home;
  fs::path folder = home.folder("plans");
  // Differs from what save writes in several ways at once: unescaped slashes, keys in another
  // order, an unknown key, null for an absent value, and an id that does not match the file name.
  home.file("plans/abc.json", R"({"id": "other", "created": "2026-01-01T00:00:00Z",
      "recipes": ["r"], "extra": 1,
      "items": [{"id": "/a/b", "recipe": "r", "label": "b", "path": "/a/b", "bytes": 7},
                {"id": "t", "recipe": "r", "label": "t", "path": null, "modified": null,
                 "bytes": -1}]})");
  CleanPlan plan = CleanPlan::load("abc", folder, at("2026-01-01T00:00:00Z"));
  EXPECT_EQ(plan.id, "other");  // returned as stored, not compared with the file name
  ASSERT_EQ(plan.items.size(), 2u);
  EXPECT_EQ(plan.items[0].path, "/a/b");
  EXPECT_FALSE(plan.items[1].path);
  EXPECT_FALSE(plan.items[1].modified);
  // A negative size is loaded as it stands; loading checks that the number is an integer, not that
  // it is zero or more.
  EXPECT_EQ(plan.items[1].bytes, -1);
}

TEST(CleanPlan, SaveReplacesAPlanOfTheSameId) {
  test::TempHome home;
  fs::path folder = home.path("plans");
  CleanPlan plan = samplePlan();
  plan.save(folder, at("2026-01-01T00:00:01Z"));
  // The second version is shorter than the first, so leftover bytes from the old file would make
  // it unreadable or bring the removed item back.
  plan.items.pop_back();
  plan.save(folder, at("2026-01-01T00:00:01Z"));
  EXPECT_EQ(CleanPlan::load("0a1b2c3d", folder, at("2026-01-01T00:00:01Z")).items.size(), 1u);
  EXPECT_EQ(test::namesIn(folder), std::set<std::string>{"0a1b2c3d.json"});
}

TEST(CleanPlan, DefaultFolderIsPlansInTheDataFolder) {
  test::TempHome home;
  EXPECT_EQ(CleanPlan::directory(), home.home() / ".local/share/Quillbay/plans");
  EXPECT_FALSE(fs::exists(CleanPlan::directory()));  // naming it creates nothing
  {
    // The folder is worked out again on each call, so the variable takes effect at once. The
    // override must end with this block, because the save below expects the folder under the home
    // again.
    test::ScopedEnv xdg("XDG_DATA_HOME", (home.root() / "data").string());
    EXPECT_EQ(CleanPlan::directory(), home.root() / "data/Quillbay/plans");
  }
  CleanPlan plan = samplePlan();
  plan.save();
  EXPECT_TRUE(fs::is_regular_file(home.home() / ".local/share/Quillbay/plans/0a1b2c3d.json"));
  // No folder means the default one. The time is given because the sample's creation date is
  // fixed: one hour later is within the day a plan lasts.
  EXPECT_EQ(CleanPlan::load("0a1b2c3d", std::nullopt, plan.created + 1h).items.size(), 2u);
}

TEST(CleanPlan, MissingPlanIsNotFound) {
  test::TempHome home;
  home.folder("plans/dir.json");  // a folder in the file's place is unreadable as a plan
  for (std::string id : {"0a1b2c3d", "dir"}) {
    try {
      CleanPlan::load(id, home.path("plans"));
      FAIL() << id;
    } catch (const CleanPlan::LoadError& error) {
      EXPECT_EQ(error.kind(), CleanPlan::LoadError::Kind::notFound);
      // The error carries the id that was asked for, so a caller can name the plan without parsing
      // the message.
      EXPECT_EQ(error.id(), id);
      EXPECT_EQ(std::string(error.what()),
                "No plan " + id + " — run a preview first (quillbay-cli clean --recipe … )");
    }
  }
}

// A plan file another program put there that never ends (a link into /proc, which states
// size 0), is far larger than any plan or is a FIFO is unreadable: not found, at once.
TEST(CleanPlan, AnEndlessHugeOrBlockingPlanFileIsNotFound) {
  test::TempHome home;
  const fs::path folder = home.folder("plans");
  fs::create_symlink("/proc/self/pagemap", folder / "endless.json");
  home.file("plans/huge.json", "{");
  // One byte over the cap is the smallest size that must be refused. The added bytes are zeros, so
  // a file that got as far as parsing would end in a decode error and not the expected not-found.
  fs::resize_file(folder / "huge.json", platform::kPlanCap + 1);
  // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would hang the test
  // here.
  ASSERT_EQ(::mkfifo((folder / "fifo.json").c_str(), 0600), 0);
  for (std::string id : {"endless", "huge", "fifo"}) {
    try {
      CleanPlan::load(id, folder);
      ADD_FAILURE() << id;
    } catch (const CleanPlan::LoadError& error) {
      EXPECT_EQ(error.kind(), CleanPlan::LoadError::Kind::notFound) << id;
    } catch (const std::exception& error) {
      // A decode error lands here, and so counts as a failure: these files must be turned down
      // before their contents are interpreted.
      ADD_FAILURE() << id << ": " << error.what();
    }
  }
}

TEST(CleanPlan, PlanExpiresAfterOneDay) {
  test::TempHome home;
  fs::path folder = home.path("plans");
  CleanPlan plan = samplePlan();
  // Drops the sample's 750 ms, which saving would cut off. Otherwise the limit would be measured
  // from the wrong instant: plan.created + 86,400 s would be 86,400.75 s after the stored time,
  // and already expired.
  plan.created = at("2026-01-01T00:00:00Z");
  plan.save(folder, plan.created);

  // The limit itself is included: exactly 86,400 s still loads, and one second more, tried below,
  // does not.
  EXPECT_NO_THROW(CleanPlan::load("0a1b2c3d", folder, plan.created + 86'400s));
  // A plan made "in the future" (a clock set back) still loads.
  EXPECT_NO_THROW(CleanPlan::load("0a1b2c3d", folder, plan.created - 86'400s * 3));
  try {
    CleanPlan::load("0a1b2c3d", folder, plan.created + 86'401s);
    FAIL();
  } catch (const CleanPlan::LoadError& error) {
    EXPECT_EQ(error.kind(), CleanPlan::LoadError::Kind::expired);
    EXPECT_EQ(error.id(), "0a1b2c3d");
    EXPECT_STREQ(error.what(), "Plan 0a1b2c3d is more than a day old — run a new preview");
  }
  // Loading never deletes: the expired file is still there.
  EXPECT_TRUE(fs::exists(folder / "0a1b2c3d.json"));
}

TEST(CleanPlan, UndecodableFileThrowsTheDecodeErrorNotNotFound) {
  // Leaves out the braces and "bytes", so each case can close the object with a flaw of its own.
  const char* item = R"("id": "i", "recipe": "r", "label": "l")";
  auto planWith = [](const std::string& items) {
    return R"({"id": "p", "created": "2026-01-01T00:00:00Z", "recipes": ["r"], "items": [)" +
           items + "]}";
  };
  // Flaws at each level: no JSON at all, JSON that is not an object, a missing key, a wrong type,
  // and dates that are not whole-second ISO 8601. An empty file counts as undecodable, not as
  // missing. 9223372036854775808 is 2^63, one more than a signed 64-bit integer can hold.
  const std::vector<std::string> bad = {
      "",
      "not json",
      "[]",
      R"({"id": "p", "created": "2026-01-01T00:00:00Z", "recipes": []})",
      R"({"id": "p", "created": "2026-01-01T00:00:00.5Z", "recipes": [], "items": []})",
      R"({"id": "p", "created": "2026-01-01 00:00:00", "recipes": [], "items": []})",
      R"({"id": 7, "created": "2026-01-01T00:00:00Z", "recipes": [], "items": []})",
      R"({"id": "p", "created": "2026-01-01T00:00:00Z", "recipes": [1], "items": []})",
      R"({"id": "p", "created": "2026-01-01T00:00:00Z", "recipes": "r", "items": []})",
      planWith("1"),
      planWith(std::string("{") + item + "}"),                                   // no bytes
      planWith(std::string("{") + item + R"(, "bytes": "7"})"),                  // bytes as text
      planWith(std::string("{") + item + R"(, "bytes": 1.5})"),                  // not an integer
      planWith(std::string("{") + item + R"(, "bytes": 9223372036854775808})"),  // > Int64
      planWith(std::string("{") + item + R"(, "bytes": 1, "path": 3})"),
      planWith(std::string("{") + item + R"(, "bytes": 1, "modified": "yesterday"})"),
      planWith(R"({"id": "i", "label": "l", "bytes": 1})"),  // no recipe
  };
  test::TempHome home;
  for (const std::string& content : bad) {
    home.file("plans/p.json", content);
    try {
      // The time equals the "created" value used in the cases, so none of them can fail by having
      // expired.
      CleanPlan::load("p", home.path("plans"), at("2026-01-01T00:00:00Z"));
      ADD_FAILURE() << content;
    } catch (const CleanPlan::LoadError&) {
      ADD_FAILURE() << "LoadError for " << content;
    } catch (const CleanPlan::DecodeError& error) {
      EXPECT_STREQ(error.what(),
                   "The data couldn’t be read because it isn’t in the correct format.");
    }
  }
  // The same shape with a good value decodes, so each case above fails for its one flaw.
  home.file("plans/p.json", planWith(std::string("{") + item + R"(, "bytes": 1})"));
  EXPECT_NO_THROW(CleanPlan::load("p", home.path("plans"), at("2026-01-01T00:00:00Z")));
}

TEST(CleanPlan, IdsThatAreNotOnePlainFileNameAreRefused) {
  test::TempHome home;
  fs::path folder = home.path("area/plans");
  // A valid plan one folder up: "../x" must not reach it.
  CleanPlan outside = samplePlan();
  outside.id = "x";
  outside.save(home.path("area"), outside.created);

  // Path separators, the empty name, the two dot names and control characters, including DEL
  // (0x7f). The literal with \x01 is split because a hex escape takes in every hex digit after it:
  // "\x01b" would be the single character 0x1b. The NUL case needs its length of 3, or the string
  // would end after "a".
  const std::vector<std::string> ids = {"../x",
                                        "a/b",
                                        "",
                                        ".",
                                        "..",
                                        "a\nb",
                                        "a\x01"
                                        "b",
                                        std::string("a\0b", 3),
                                        "a\x7f"};
  for (const std::string& id : ids) {
    CleanPlan plan = samplePlan();
    plan.id = id;
    // The same bad id is a caller's mistake when saving, hence invalid_argument, but simply an
    // unknown plan when loading.
    EXPECT_THROW(plan.save(folder, plan.created), std::invalid_argument) << id;
    EXPECT_FALSE(fs::exists(folder)) << id;  // nothing was created or written
    try {
      CleanPlan::load(id, folder, outside.created);
      ADD_FAILURE() << id;
    } catch (const CleanPlan::LoadError& error) {
      EXPECT_EQ(error.kind(), CleanPlan::LoadError::Kind::notFound) << id;
      EXPECT_EQ(error.id(), id);
      // what() is a C string, so an id with a NUL cannot show past it.
      if (id.find('\0') == std::string::npos) {
        EXPECT_EQ(std::string(error.what()),
                  "No plan " + id + " — run a preview first (quillbay-cli clean --recipe … )");
      }
    }
  }
}

TEST(CleanPlan, NewIdsAreEightLowercaseHexCharacters) {
  std::set<std::string> ids;
  // 200 draws form 19,900 pairs, so with 32 random bits about 0.000005 collisions are expected; a
  // generator that repeats itself falls far below the limit of 190.
  for (int i = 0; i < 200; ++i) {
    std::string id = CleanPlan::newId();
    EXPECT_TRUE(platform::isPlanId(id)) << id;
    ids.insert(id);
  }
  EXPECT_GT(ids.size(), 190u);  // random draws; 32 bits make collisions in 200 very rare
}

TEST(CleanPlan, SavePrunesPlanFilesOlderThanOneDay) {
  test::TempHome home;
  fs::path folder = home.folder("plans");
  Date now = at("2026-03-01T12:00:00Z") + 250ms;
  // One file in the plans folder: its age relative to `now`, negative for a date in the future,
  // and whether it must survive the save.
  struct Entry {
    std::string name;
    std::chrono::nanoseconds age;
    bool stays;
  };
  // The limit is strict and compared at the file date's full precision: 86,400 s stays, one
  // nanosecond more goes. The names that stay each miss the pattern of eight lowercase hex digits
  // plus ".json" in some way, such as capitals, seven or nine digits, a leading dot or an extra
  // ending.
  const std::vector<Entry> entries = {
      {"00000000.json", 86'401s, false},
      {"deadbeef.json", 86'400s + 1ns, false},
      {"12345678.json", 30 * 86'400s, false},
      {"aaaaaaaa.json", 86'400s, true},  // exactly one day
      {"bbbbbbbb.json", 10s, true},
      {"cccccccc.json", -3600s, true},  // in the future
      // Only the names the store writes itself are ever pruned, however old the rest.
      {"old.json", 30 * 86'400s, true},
      {"not-a-plan.json", 30 * 86'400s, true},
      {".hidden.json", 30 * 86'400s, true},
      {"DEADBEEF.json", 30 * 86'400s, true},
      {"deadbee.json", 30 * 86'400s, true},
      {"deadbeef0.json", 30 * 86'400s, true},
      {".deadbeef.json", 30 * 86'400s, true},
      {"deadbeef.JSON", 30 * 86'400s, true},
      {"deadbeef.json.bak", 30 * 86'400s, true},
      {"old.txt", 30 * 86'400s, true},
  };
  for (const Entry& entry : entries) {
    // The contents hold no "created" value, so the age can only come from the file's modification
    // date.
    fs::path file = home.file("plans/" + entry.name, "{}");
    ASSERT_TRUE(test::setModificationDate(file, now - entry.age)) << entry.name;
  }
  // A folder with a plan's name is left alone, whatever its age.
  fs::path dir = home.folder("plans/feedface.json");
  home.file("plans/feedface.json/inside", "x");
  // Dated last, because creating a file inside a folder sets the folder's modification date to the
  // present.
  ASSERT_TRUE(test::setModificationDate(dir, now - 30 * 86'400s));

  CleanPlan plan = samplePlan();
  plan.save(folder, now);

  std::set<std::string> expected = {"0a1b2c3d.json", "feedface.json"};
  for (const Entry& entry : entries)
    if (entry.stays) expected.insert(entry.name);
  // Comparing the whole set catches both a file wrongly removed and one wrongly left behind.
  EXPECT_EQ(test::namesIn(folder), expected);
  EXPECT_TRUE(fs::exists(dir / "inside"));
}

// Seen from the given clock, the new file is two days old (172,800 s against a limit of 86,400 s)
// and its name fits the pattern, so age and name alone would have it removed by the very save that
// wrote it.
TEST(CleanPlan, TheFileJustWrittenIsNeverPruned) {
  test::TempHome home;
  fs::path folder = home.path("plans");
  CleanPlan plan = samplePlan();
  // A clock two days ahead of the file system still keeps the plan it just wrote.
  plan.save(folder, std::chrono::system_clock::now() + 2 * 86'400s);
  EXPECT_EQ(test::namesIn(folder), std::set<std::string>{"0a1b2c3d.json"});
}

TEST(CleanPlan, SaveIntoAFolderThatCannotBeCreatedThrows) {
  test::TempHome home;
  // A regular file as a parent makes creating the folder fail whatever the user's permissions, so
  // the test also works as root.
  home.file("blocker", "a file where a folder should be");
  CleanPlan plan = samplePlan();
  EXPECT_THROW(plan.save(home.path("blocker/plans"), plan.created), fs::filesystem_error);
}

// A link in the plans folder's place is never followed: the save fails before it writes,
// and the old files in the link's target, plan-named or not, stay.
TEST(CleanPlan, SaveRefusesASymlinkedPlansFolder) {
  test::TempHome home;
  const fs::path victims = home.folder("documents");
  const Date now = std::chrono::system_clock::now();
  // The second name fits the plan pattern and is 30 days old, so pruning through the link would
  // delete it; the first does not fit and guards against a broader cleanup.
  for (const char* name : {"thesis.json", "0badc0de.json"}) {
    const fs::path file = home.file(std::string("documents/") + name, "{\"keep\": 1}");
    ASSERT_TRUE(test::setModificationDate(file, now - 30 * 86'400s));
  }
  const fs::path link = home.path("plans");
  fs::create_directory_symlink(victims, link);

  CleanPlan plan = samplePlan();
  EXPECT_THROW(plan.save(link, now), std::runtime_error);
  // Exactly the two old names: nothing was pruned, and the new plan was not written into the
  // link's target either.
  EXPECT_EQ(test::namesIn(victims), (std::set<std::string>{"0badc0de.json", "thesis.json"}));
  // The link is not swapped for a real folder to make the save succeed.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_THROW(CleanPlan::load(plan.id, link, now), CleanPlan::LoadError);
}

TEST(CleanPlan, FailedWriteThrowsAndPrunesNothing) {
  test::TempHome home;
  fs::path folder = home.folder("plans");
  home.folder("plans/0a1b2c3d.json");  // a folder in the file's place: the rename fails
  home.file("plans/0a1b2c3d.json/keep", "x");
  // Three days old with a plan's name, so a successful save would prune it. That it survives shows
  // pruning happens only once the new plan is in place.
  fs::path stale = home.file("plans/5a1e0000.json", "{}");
  Date now = std::chrono::system_clock::now();
  ASSERT_TRUE(test::setModificationDate(stale, now - 3 * 86'400s));

  CleanPlan plan = samplePlan();
  EXPECT_THROW(plan.save(folder, now), std::runtime_error);
  EXPECT_TRUE(fs::exists(stale));
  // The failed write also leaves no temporary file behind.
  EXPECT_EQ(test::namesIn(folder), (std::set<std::string>{"0a1b2c3d.json", "5a1e0000.json"}));
}

TEST(CleanPlan, ItemEqualityAndHashCoverAllSixFields) {
  CleanPlan::Item base{"id", "r", "label", "/p", 5, at("2026-01-01T00:00:00Z")};
  // Six copies, each then changed in a different field, so a field missing from the comparison
  // makes exactly one EXPECT_NE fail.
  std::vector<CleanPlan::Item> variants(6, base);
  variants[0].id = "other";
  variants[1].recipe = "other";
  variants[2].label = "other";
  variants[3].path.reset();
  variants[4].bytes = 6;
  variants[5].modified = *base.modified + 1s;
  // Two equal items must end up as one entry, which requires equal items to have equal hashes.
  std::unordered_set<CleanPlan::Item> set = {base, base};
  for (const auto& variant : variants) {
    EXPECT_NE(variant, base);
    set.insert(variant);
  }
  // One for the base, given twice, plus the six variants.
  EXPECT_EQ(set.size(), 7u);
}

}  // namespace
}  // namespace quillbay
