// `clean` over fixture homes: usage and unknown recipes, the dry run that saves a plan, the
// plan's dry run, cleaning by plan and again, missing and expired plans, the Trash (with
// trash-list and put-back), emptying the Trash, a plan file that names other paths, the
// dry run's re-checks, a home reached through a link and names that are not UTF-8.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/clean/cleaner.h"
#include "core/clean/trash_log.h"
#include "core/platform/atomic_file.h"
#include "core/platform/dates.h"
#include "core/platform/file_lock.h"
#include "core/platform/freedesktop_trash.h"
#include "core/platform/json_util.h"
#include "core/scan/app_support.h"
#include "core/vocabulary/byte_format.h"
#include "tests/cli/cli_harness.h"
#include "tests/support/file_checks.h"
#include "tests/support/file_dates.h"
#include "tests/support/temp_home.h"

namespace quillbay::test {
namespace {

namespace fs = std::filesystem;

// Also the fallback when neither form is chosen, as for a bare `clean`.
const std::string kRecipeUsage =
    "usage: quillbay-cli clean --recipe id[,id] [--yes] [--include-review] [--json]";
const std::string kPlanUsage = "usage: quillbay-cli clean --plan <id> [--yes] [--json]";
// The reason given for a planned id that the fresh scan does not return. The text report and the
// JSON `skipped` list use the same words.
const std::string kNotFound = "Not found as planned any more (already gone, now in use, or kept)";

// Follows the escaped path in the text report, and is the value under that path in the JSON
// `refused` object.
const std::string kNotUtf8 =
    "Its name is not valid UTF-8, so a plan can't name it — left out of the plan";

// Builds an expected report line: the size is right-aligned in ten characters, then come two
// spaces and the text. A size of six characters gets four spaces in front, so the text starts
// after twelve characters.
std::string sizeLine(std::int64_t bytes, const std::string& text) {
  std::string size = ByteFormat::string(bytes);
  std::size_t characters = std::count_if(size.begin(), size.end(), [](char c) {
    // UTF-8 continuation bytes look like 10xxxxxx, and the mask turns each of them into 0x80.
    // Leaving them out counts characters instead of bytes, so a multi-byte space or sign in the
    // size takes one column.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  // The subtraction is unsigned: without this guard a size longer than ten characters would ask
  // for an enormous pad.
  if (characters < 10) size.insert(0, 10 - characters, ' ');
  return size + "  " + text;
}

// The lines after the volume line and its empty line.
std::vector<std::string> report(const CliRun& run) {
  auto lines = run.lines();
  EXPECT_GE(lines.size(), 2u) << run.out;
  // EXPECT_GE records a failure but does not leave the function, so short output must return here
  // before lines[0] and lines[1] are read.
  if (lines.size() < 2) return {};
  EXPECT_TRUE(isVolumeLine(lines[0])) << run.out;
  EXPECT_EQ(lines[1], "");
  return {lines.begin() + 2, lines.end()};
}

// The plan id that a recipe-form dry run names in its closing line.
std::string planIdIn(const std::string& closing) {
  // The id is captured twice, once as the saved plan and once inside the suggested command. It
  // must be eight lowercase hex digits in both places.
  static const std::regex pattern(
      "^Dry run — nothing changed\\. Saved as plan ([0-9a-f]{8}): `quillbay-cli clean --plan "
      "([0-9a-f]{8}) --yes` cleans exactly these items\\.$");
  std::smatch match;
  // Two different ids would send the user to another plan, so that counts as a failure too. The
  // empty result lets the caller go on after the failure is recorded.
  if (!std::regex_match(closing, match, pattern) || match[1] != match[2]) {
    ADD_FAILURE() << closing;
    return "";
  }
  return match[1];
}

// Matches the line that closes a clean. Size and middle text must be exact, while the change in
// free space is left open because other programs also write to the disk during the run.
bool isClearedLine(const std::string& line, std::int64_t bytes, const std::string& middle) {
  // The minus is a multi-byte character, not the ASCII hyphen. It needs an alternation, since a
  // bracket class would match just one of its bytes.
  std::regex pattern("^" + regexEscaped(sizeLine(bytes, middle)) +
                     " · free space changed by (\\+|−).+ \\(whole disk\\)$");
  return std::regex_match(line, pattern);
}

// Takes the tree by value and returns it without the entries under the prefix. Tests drop
// ".local", where plans are saved, and compare the rest with a snapshot taken before the run.
std::map<std::string, std::string> withoutPrefix(std::map<std::string, std::string> tree,
                                                 const std::string& prefix) {
  // This is a plain text match on the start of the key, not on a whole folder name, so ".local"
  // would also drop a sibling such as ".locale".
  std::erase_if(tree, [&](const auto& entry) { return entry.first.starts_with(prefix); });
  return tree;
}

// Gives each test a fresh home with two npm cache items and one old installer. The two recipes
// behave differently: npm is cleaned without further flags and deleted outright, while installers
// need --include-review and go to the Trash.
class CleanFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    home.file("~/.npm/_cacache/index/a", std::string(150'000, 'n'));
    home.file("~/.npm/_npx/b", std::string(20'000, 'x'));
    installer = home.file("~/Downloads/Old Tool.dmg", std::string(90'000, 'd'));
    // The date is set back so that the installers recipe offers this file; a file just written
    // would carry today's date.
    setModificationDate(installer, daysAgo(40));
  }

  fs::path plansFolder() const { return AppSupport::directory() / "plans"; }
  // Expected sizes are measured in the test home instead of being written as the 150'000 and
  // 20'000 bytes of content. Call these before a clean, while the items still exist.
  std::int64_t du(std::string_view relative) const { return duBytes(home.path(relative)); }
  std::int64_t npmBytes() const { return du("~/.npm/_cacache") + du("~/.npm/_npx"); }

  TempHome home;
  fs::path installer;
};

// A usage error exits with 2 and prints the usage of the form whose value is missing. The last
// case shows that a bare --plan decides the usage even when --recipe is complete.
TEST_F(CleanFixture, MissingOptionValuesPrintTheirUsage) {
  struct Case {
    std::vector<std::string> args;
    std::string usage;
  };
  const std::vector<Case> cases = {
      {{"clean"}, kRecipeUsage},
      {{"clean", "--yes"}, kRecipeUsage},
      {{"clean", "--recipe"}, kRecipeUsage},
      {{"clean", "--plan"}, kPlanUsage},
      {{"clean", "--recipe", "npm", "--plan"}, kPlanUsage},
  };
  for (const Case& c : cases) {
    CliRun run = runCli(c.args);
    EXPECT_EQ(run.status, 2) << c.args.back();
    EXPECT_EQ(report(run), std::vector<std::string>{c.usage});
  }
  // With --json the usage stands alone, without the volume line and the empty line, so the output
  // is compared directly and not through report().
  CliRun json = runCli({"clean", "--json"});
  EXPECT_EQ(json.status, 2);
  EXPECT_EQ(json.out, kRecipeUsage + "\n");
  // None of the usage errors got far enough to create the plans folder.
  EXPECT_FALSE(fs::exists(plansFolder()));
}

TEST_F(CleanFixture, UnknownRecipesAreNamedSortedAndNothingRuns) {
  // A space after a comma belongs to the piece; empty pieces are dropped.
  CliRun run = runCli({"clean", "--recipe", "zz,npm,, npm,nope,zz"});
  EXPECT_EQ(run.status, 2);
  // The input splits into "zz", "npm", "", " npm", "nope" and "zz". The empty piece goes, "npm" is
  // known and "zz" is named once. " npm" keeps its space, which makes it unknown, sorts it first
  // and puts two spaces after the colon.
  EXPECT_EQ(report(run), std::vector<std::string>{"unknown recipe:  npm, nope, zz"});
  // One unknown name stops the run even with --yes, again with the bare message in JSON mode.
  CliRun json = runCli({"clean", "--recipe", "nope", "--json", "--yes"});
  EXPECT_EQ(json.status, 2);
  EXPECT_EQ(json.out, "unknown recipe: nope\n");
  EXPECT_FALSE(fs::exists(plansFolder()));
  EXPECT_TRUE(fs::exists(installer));
}

TEST_F(CleanFixture, CommasOnlySaveAnEmptyPlan) {
  // The pieces are all empty and dropped, which leaves no unknown name to report. The run
  // therefore succeeds and saves a plan with no items and no recipes.
  CliRun run = runCli({"clean", "--recipe", ",,"});
  EXPECT_EQ(run.status, 0);
  auto lines = report(run);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_EQ(lines[0], "");
  std::string id = planIdIn(lines[1]);
  auto plan = json::parse(platform::readFile(plansFolder() / (id + ".json")).value_or(""));
  ASSERT_TRUE(plan);
  EXPECT_TRUE((*plan)["items"].empty());
  EXPECT_TRUE((*plan)["recipes"].empty());
}

// The whole road: a dry run saves a plan and changes nothing else, the plan's dry run lists
// it, --yes cleans it, and a second clean finds every item gone.
TEST_F(CleanFixture, DryRunPlanCleanAndCleanAgain) {
  // Measured once, before anything is removed. The preview, the plan's dry run and the clean must
  // all report this same number.
  const std::int64_t npm = npmBytes();
  const auto before = treeOf(home.home());

  // The recipes are asked for as installers then npm, yet the npm line is expected first in the
  // report.
  CliRun dry = runCli({"clean", "--recipe", "installers,npm"});
  ASSERT_EQ(dry.status, 0) << dry.out;
  auto lines = report(dry);
  ASSERT_EQ(lines.size(), 4u) << dry.out;
  EXPECT_EQ(lines[0], sizeLine(npm, "would clean npm cache [2 items]"));
  // The dash takes the place of a size: six spaces, the dash and five more make twelve characters,
  // so the text lines up with that of sizeLine().
  EXPECT_EQ(lines[1], "      —     skipped Old installers (review: add --include-review)");
  EXPECT_EQ(lines[2], "");
  const std::string id = planIdIn(lines[3]);
  ASSERT_FALSE(id.empty());
  // Only the plan file is new.
  EXPECT_EQ(withoutPrefix(treeOf(home.home()), ".local"), before);
  ASSERT_TRUE(fs::exists(plansFolder() / (id + ".json")));

  CliRun planDry = runCli({"clean", "--plan", id});
  ASSERT_EQ(planDry.status, 0) << planDry.out;
  EXPECT_EQ(report(planDry),
            (std::vector<std::string>{
                sizeLine(npm, "would clean npm cache [2 items]"), "",
                "Dry run of plan " + id + " — nothing changed. Add --yes to clean it."}));
  CliRun planDryJson = runCli({"clean", "--plan", id, "--json"});
  ASSERT_EQ(planDryJson.status, 0);
  auto dryJson = json::parse(planDryJson.out);
  ASSERT_TRUE(dryJson) << planDryJson.out;
  EXPECT_EQ((*dryJson)["plan"], id);
  EXPECT_EQ((*dryJson)["dryRun"], true);
  // In the plan form `wouldClean` lists the single items, hence two entries. The recipe form has
  // one entry for each recipe, with its items nested inside.
  EXPECT_EQ((*dryJson)["wouldClean"].size(), 2u);
  EXPECT_EQ((*dryJson)["wouldClean"][0]["path"], home.path(".npm/_cacache").string());
  EXPECT_TRUE((*dryJson)["skipped"].empty());
  EXPECT_TRUE((*dryJson)["notInPlan"].empty());
  EXPECT_EQ(withoutPrefix(treeOf(home.home()), ".local"), before);

  CliRun yes = runCli({"clean", "--plan", id, "--yes"});
  ASSERT_EQ(yes.status, 0) << yes.out;
  lines = report(yes);
  ASSERT_EQ(lines.size(), 1u) << yes.out;  // nothing went to the Trash: no Trash line
  EXPECT_TRUE(isClearedLine(lines[0], npm, "cleared from plan " + id)) << lines[0];
  EXPECT_FALSE(fs::exists(home.path(".npm/_cacache")));
  EXPECT_FALSE(fs::exists(home.path(".npm/_npx")));
  // Installers was skipped in the preview, so its file never entered the plan and --yes leaves it
  // alone.
  EXPECT_TRUE(fs::exists(installer));

  // The plan still exists after its clean and can be run again. Items that are gone are listed
  // with a reason and the status stays 0, so a repeat is not an error.
  CliRun again = runCli({"clean", "--plan", id, "--yes"});
  ASSERT_EQ(again.status, 0) << again.out;
  lines = report(again);
  ASSERT_EQ(lines.size(), 3u) << again.out;
  EXPECT_TRUE(isClearedLine(lines[0], 0, "cleared from plan " + id)) << lines[0];
  EXPECT_EQ(lines[1], "      —     " + home.path(".npm/_cacache").string() + ": " + kNotFound);
  EXPECT_EQ(lines[2], "      —     " + home.path(".npm/_npx").string() + ": " + kNotFound);

  CliRun againJson = runCli({"clean", "--plan", id, "--yes", "--json"});
  ASSERT_EQ(againJson.status, 0);
  auto result = json::parse(againJson.out);
  ASSERT_TRUE(result) << againJson.out;
  EXPECT_EQ((*result)["plan"], id);
  EXPECT_EQ((*result)["planned"], 2);
  EXPECT_EQ((*result)["cleaned"], 0);
  EXPECT_EQ((*result)["cleared"], 0);
  EXPECT_EQ((*result)["removed"], 0);
  EXPECT_EQ((*result)["movedToTrash"], 0);
  // Just the type is checked, because activity elsewhere on the disk can change the number in
  // either direction.
  EXPECT_TRUE((*result)["freeSpaceChange"].is_number_integer());
  // The paths are spliced between raw string pieces to form the JSON. This works as long as the
  // home's path holds no quote or backslash.
  EXPECT_EQ((*result)["skipped"],
            json::parse(R"([{"id": ")" + home.path(".npm/_cacache").string() + R"(", "reason": ")" +
                        kNotFound + R"("}, {"id": ")" + home.path(".npm/_npx").string() +
                        R"(", "reason": ")" + kNotFound + R"("}])")
                .value());
  EXPECT_TRUE((*result)["failures"].empty());
  EXPECT_TRUE((*result)["refused"].empty());
}

// Checks the JSON of the recipe form, first as a dry run and then as a clean. The two outputs have
// different keys, and an item left for review appears under `skipped` in the dry run.
TEST_F(CleanFixture, RecipeFormJsonDryRunAndClean) {
  CliRun dry = runCli({"clean", "--recipe", "npm,installers", "--json"});
  ASSERT_EQ(dry.status, 0);
  auto parsed = json::parse(dry.out);
  ASSERT_TRUE(parsed) << dry.out;
  // The five keys are the ones looked up below. Count them first: operator[] on a json object that
  // is not const adds a missing key as null, which would change the size.
  EXPECT_EQ(parsed->size(), 5u);
  EXPECT_EQ((*parsed)["dryRun"], true);
  // Compared with an empty object, so a missing key, which reads as null, fails here, and so does
  // an empty array.
  EXPECT_EQ((*parsed)["refused"], nlohmann::json::object());
  const std::string id = (*parsed)["plan"];
  EXPECT_TRUE(fs::exists(plansFolder() / (id + ".json")));
  ASSERT_EQ((*parsed)["wouldClean"].size(), 1u);
  EXPECT_EQ((*parsed)["wouldClean"][0]["id"], "npm");
  EXPECT_EQ((*parsed)["wouldClean"][0]["bytes"], npmBytes());
  EXPECT_EQ((*parsed)["wouldClean"][0]["items"].size(), 2u);
  // The raw string needs the delimiter j because its text contains a closing parenthesis followed
  // by a quote, which would end a plain raw string early.
  EXPECT_EQ((*parsed)["skipped"],
            json::parse(R"j([{"id": "installers", "reason": "review (add --include-review)"}])j")
                .value());
  // The slashes of paths come out escaped.
  EXPECT_NE(dry.out.find("\\/.npm\\/_npx"), std::string::npos);

  // Read before the next run deletes both folders.
  const std::int64_t npm = npmBytes();
  CliRun yes = runCli({"clean", "--recipe", "npm,installers", "--yes", "--json"});
  ASSERT_EQ(yes.status, 0);
  auto result = json::parse(yes.out);
  ASSERT_TRUE(result) << yes.out;
  // The count again comes before the lookups, which could add keys.
  EXPECT_EQ(result->size(), 6u);
  EXPECT_EQ((*result)["cleared"], npm);
  // The npm items are deleted and not trashed, so the removed size equals the cleared size and
  // nothing counts as moved to the Trash.
  EXPECT_EQ((*result)["removed"], npm);
  EXPECT_EQ((*result)["movedToTrash"], 0);
  EXPECT_TRUE((*result)["failures"].empty());
  EXPECT_TRUE((*result)["refused"].empty());
  EXPECT_FALSE(fs::exists(home.path(".npm/_cacache")));
  EXPECT_TRUE(fs::exists(installer));  // review, not included
}

TEST_F(CleanFixture, MissingAndExpiredPlansFailWithTheirMessage) {
  // This id has the right form but no file. A plan that can't be used exits with 1, unlike the 2
  // of a usage error.
  CliRun missing = runCli({"clean", "--plan", "abcd1234", "--yes"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(report(missing),
            std::vector<std::string>{
                "No plan abcd1234 — run a preview first (quillbay-cli clean --recipe … )"});
  // An id that would lead out of the plans folder gets the same answer as an unknown one, and the
  // id is repeated as it was typed.
  CliRun forged = runCli({"clean", "--plan", "../plans/x", "--json"});
  EXPECT_EQ(forged.status, 1);
  EXPECT_EQ(forged.out,
            "No plan ../plans/x — run a preview first (quillbay-cli clean --recipe … )\n");

  CliRun dry = runCli({"clean", "--recipe", "npm"});
  ASSERT_EQ(dry.status, 0);
  const std::string id = planIdIn(report(dry).back());
  const fs::path file = plansFolder() / (id + ".json");
  auto plan = json::parse(platform::readFile(file).value_or(""));
  ASSERT_TRUE(plan);
  (*plan)["created"] = toIso8601(secondsAgo(86'400 + 60));
  // The plan is now dated 86'460 seconds back, one minute more than a day. Writing it back in
  // place keeps its id and its items, so its age is the one thing that changed.
  ASSERT_TRUE(platform::writeFileAtomically(file, json::prettySorted(*plan)));

  // Runs the expired plan once as a clean with text output and once as a dry run with JSON. Age
  // rules out both, so a stale plan can't even be previewed.
  for (const char* flag : {"--yes", "--json"}) {
    CliRun expired = runCli({"clean", "--plan", id, flag});
    EXPECT_EQ(expired.status, 1);
    const std::string message = "Plan " + id + " is more than a day old — run a new preview";
    if (std::string(flag) == "--json") {
      EXPECT_EQ(expired.out, message + "\n");
    } else {
      EXPECT_EQ(report(expired), std::vector<std::string>{message});
    }
  }
  EXPECT_TRUE(fs::exists(home.path(".npm/_npx")));
}

// Old installers go to the freedesktop Trash: trash-list sees them, the trash log records
// them, and put-back restores them.
TEST_F(CleanFixture, TrashMethodItemsLandInTheTrashAndComeBack) {
  // Taken while the file is still in Downloads; after the clean this path is empty.
  const std::int64_t bytes = du("~/Downloads/Old Tool.dmg");
  CliRun run = runCli({"clean", "--recipe", "installers", "--include-review", "--yes"});
  ASSERT_EQ(run.status, 0) << run.out;
  auto lines = report(run);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  // The whole size counts as cleared although the file has just moved. The second line tells how
  // much of it now lies in the Trash.
  EXPECT_TRUE(isClearedLine(lines[0], bytes, "cleared")) << lines[0];
  EXPECT_EQ(lines[1], sizeLine(bytes, "in the Trash"));
  EXPECT_FALSE(fs::exists(installer));

  Shell::Output trashList = Shell::run("trash-list", {}, 60);
  ASSERT_EQ(trashList.status, 0) << trashList.err;
  // A separate program has to find the entry, so the Trash folder and its info file must follow
  // the shared format. The space before the path and the newline after it make sure the whole path
  // matches, not a part of a longer one.
  EXPECT_NE(trashList.out.find(" " + installer.string() + "\n"), std::string::npos)
      << trashList.out;

  // Reads the records that the CLI process left behind, so this also checks that they outlive that
  // process.
  TrashLog log;
  auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].original, installer.string());
  EXPECT_EQ(records[0].label, "Old Tool.dmg");
  log.putBack(records[0]);
  // Compares the content and not just the presence of the file, so an empty or damaged restore
  // would fail.
  EXPECT_EQ(platform::readFile(installer), std::string(90'000, 'd'));
  // Putting an item back also takes its record out of the log.
  EXPECT_TRUE(log.records().empty());
  trashList = Shell::run("trash-list", {}, 60);
  EXPECT_EQ(trashList.out.find(installer.string()), std::string::npos) << trashList.out;
}

// The trash recipe empties the home Trash: items and their .trashinfo go together.
TEST_F(CleanFixture, EmptyingTheTrashDropsTheTrashInfoToo) {
  fs::path a = home.file("~/Old/a.txt", std::string(8000, 'a'));
  fs::path b = home.file("~/Old/tree/b.txt", std::string(8000, 'b'));
  // One item is a single file, the other the whole folder that holds b.txt. Each makes one Trash
  // entry, which gives the two items expected below.
  for (const fs::path& item : {a, b.parent_path()}) {
    Shell::Output put = Shell::run("trash-put", {item.string()}, 60);
    ASSERT_EQ(put.status, 0) << put.err;
  }
  const fs::path trash = platform::homeTrash();
  // Two info files here show that trash-put used the home Trash, the one the recipe is about to
  // empty, and not a Trash on another volume.
  ASSERT_EQ(std::distance(fs::directory_iterator(trash / "info"), fs::directory_iterator()), 2);

  CliRun dry = runCli({"clean", "--recipe", "trash", "--include-review"});
  ASSERT_EQ(dry.status, 0);
  // Just the end of the line is compared, which leaves the measured size open.
  EXPECT_TRUE(report(dry)[0].ends_with("would clean Trash [2 items]")) << dry.out;

  CliRun run = runCli({"clean", "--recipe", "trash", "--include-review", "--yes"});
  ASSERT_EQ(run.status, 0) << run.out;
  // These items are deleted for good, so the report has no second line with a size in the Trash.
  EXPECT_EQ(report(run).size(), 1u) << run.out;
  // An iterator on an empty folder equals the end iterator at once. The folders themselves must
  // survive the clean, since the constructor throws when a folder is missing.
  EXPECT_EQ(fs::directory_iterator(trash / "files"), fs::directory_iterator());
  EXPECT_EQ(fs::directory_iterator(trash / "info"), fs::directory_iterator());
  Shell::Output listed = Shell::run("trash-list", {}, 60);
  EXPECT_EQ(listed.out.find(home.home().string()), std::string::npos) << listed.out;
}

// A plan file is outside input: its paths are never used. Only what the fresh scan finds
// under a planned id is cleaned, and a planned id the scan does not find is only reported.
TEST_F(CleanFixture, APlanFileNamesNoPathThatGetsCleaned) {
  fs::path precious = home.file("~/Documents/precious.txt", "keep me");
  // A real file that no recipe was asked about, so its survival shows that an entry in the plan is
  // not enough to get it cleaned.
  fs::path decoy = home.file("~/Downloads/decoy.dmg", std::string(5000, 'x'));
  CliRun dry = runCli({"clean", "--recipe", "npm"});
  const std::string id = planIdIn(report(dry).back());
  const fs::path file = plansFolder() / (id + ".json");
  auto plan = json::parse(platform::readFile(file).value_or(""));
  ASSERT_TRUE(plan);
  // The first planned item now claims another path; a new item names a file outright.
  (*plan)["items"][0]["path"] = precious.string();
  // Copied from a genuine item so that the forged one has the same fields and differs just in id
  // and path. It can't then be turned down merely for being incomplete.
  nlohmann::json extra = (*plan)["items"][1];
  extra["id"] = decoy.string();
  extra["path"] = decoy.string();
  (*plan)["items"].push_back(extra);
  (*plan)["recipes"].push_back("installers");
  ASSERT_TRUE(platform::writeFileAtomically(file, json::prettySorted(*plan)));

  // The id was left alone when the path was changed. Ids of these items are themselves paths,
  // which is why the last check can look for a file under this id.
  const std::string firstId = (*plan)["items"][0]["id"];
  CliRun yes = runCli({"clean", "--plan", id, "--yes", "--json"});
  ASSERT_EQ(yes.status, 0) << yes.out;
  auto result = json::parse(yes.out);
  ASSERT_TRUE(result) << yes.out;
  // Counts the entries in the file: the two npm items and the forged one.
  EXPECT_EQ((*result)["planned"], 3);
  EXPECT_EQ((*result)["skipped"], json::parse(R"([{"id": ")" + decoy.string() +
                                              R"(", "reason": ")" + kNotFound + R"("}])")
                                      .value());
  EXPECT_EQ(platform::readFile(precious), "keep me");
  EXPECT_TRUE(fs::exists(decoy));
  EXPECT_TRUE(fs::exists(installer));  // found by the installers scan, but not planned
  EXPECT_FALSE(fs::exists(firstId));   // the fresh item under the planned id
}

// Ids come from the plan file, which anyone can write: the text report escapes them.
TEST_F(CleanFixture, IdsFromAPlanFileAreEscapedInTheText) {
  // A dry run is enough here, because the forged id is reported as not found without anything
  // being cleaned.
  CliRun dry = runCli({"clean", "--recipe", "npm"});
  const std::string id = planIdIn(report(dry).back());
  const fs::path file = plansFolder() / (id + ".json");
  auto plan = json::parse(platform::readFile(file).value_or(""));
  ASSERT_TRUE(plan);
  nlohmann::json forged = (*plan)["items"][0];
  // Mixes an escape byte, a bell, the control character U+009B, the direction mark U+2066 and a
  // newline. The literal is split after \x9B because a hex escape takes in the hex digits that
  // follow, so the 2 would become part of it.
  forged["id"] =
      "x\x1B]52;c;b3duZWQ=\x07\xC2\x9B"
      "2J\xE2\x81\xA6\nforged";
  forged["path"] = home.path("nothing-here").string();
  (*plan)["items"].push_back(forged);
  ASSERT_TRUE(platform::writeFileAtomically(file, json::prettySorted(*plan)));

  CliRun run = runCli({"clean", "--plan", id});
  ASSERT_EQ(run.status, 0) << run.out;
  // The newline is searched together with "forged", since the report has line breaks of its own.
  // What must not happen is that the id starts a line.
  for (const std::string raw : {"\x1B", "\x07", "\xC2\x9B", "\xE2\x81\xA6", "\nforged"})
    EXPECT_EQ(run.out.find(raw), std::string::npos) << run.out;
  // Escaping works byte by byte, so U+009B shows as \xC2\x9B and the newline as \x0A. The whole id
  // therefore stays on one line, followed by its reason.
  const std::string shown =
      "x\\x1B]52;c;b3duZWQ=\\x07\\xC2\\x9B2J\\xE2\\x81\\xA6\\x0Aforged: " + kNotFound;
  const std::vector<std::string> lines = run.lines();
  // Searches for the line by its ending, which leaves its position and the padding in front of the
  // id open.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.ends_with(shown);
  })) << run.out;
}

// The dry run applies the clean's re-checks: items the clean would refuse are listed as
// problems, stay out of the plan, and the clean then refuses them alike.
TEST_F(CleanFixture, TheDryRunRefusesWhatTheCleanRefuses) {
  // Moves the npm folder away and leaves a link in its place. Both items still exist and can be
  // found under .npm, but the way to them now runs through the link.
  fs::create_directories(home.path("elsewhere"));
  fs::rename(home.path(".npm"), home.path("elsewhere/npm"));
  fs::create_directory_symlink(home.path("elsewhere/npm"), home.path(".npm"));
  const std::vector<std::string> problems = {
      "      ! " + home.path(".npm/_cacache").string() +
          ": Reached through a symbolic link (really " +
          home.path("elsewhere/npm/_cacache").string() + ") — skipped to be safe",
      "      ! " + home.path(".npm/_npx").string() + ": Reached through a symbolic link (really " +
          home.path("elsewhere/npm/_npx").string() + ") — skipped to be safe"};
  // Taken after the move, so the later comparisons cover the link and the files behind it.
  const auto before = treeOf(home.home());

  CliRun dry = runCli({"clean", "--recipe", "npm"});
  ASSERT_EQ(dry.status, 0) << dry.out;
  auto lines = report(dry);
  // Two problems, the empty line and the closing line. With nothing left to clean, npm gets no
  // "would clean" line.
  ASSERT_EQ(lines.size(), 4u) << dry.out;
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2), problems);
  const std::string id = planIdIn(lines[3]);
  auto plan = json::parse(platform::readFile(plansFolder() / (id + ".json")).value_or(""));
  ASSERT_TRUE(plan);
  EXPECT_TRUE((*plan)["items"].empty());
  // The plan remembers that npm was asked for even though it holds no items. Its dry run can thus
  // look at npm again and report what it finds outside the plan.
  EXPECT_EQ((*plan)["recipes"], json::parse(R"(["npm"])").value());

  CliRun dryJson = runCli({"clean", "--recipe", "npm", "--json"});
  auto parsed = json::parse(dryJson.out);
  ASSERT_TRUE(parsed) << dryJson.out;
  EXPECT_TRUE((*parsed)["wouldClean"].empty());
  EXPECT_EQ((*parsed)["refused"].size(), 2u);
  EXPECT_EQ(withoutPrefix(treeOf(home.home()), ".local"), before);

  // Both refused items are found again but are not in the plan, so they count as the 2 that stay.
  // They are not listed as problems, because this plan never named them.
  CliRun planDry = runCli({"clean", "--plan", id});
  EXPECT_EQ(report(planDry),
            (std::vector<std::string>{
                "      +     2 item(s) found since the preview are not in plan " + id + " and stay",
                "", "Dry run of plan " + id + " — nothing changed. Add --yes to clean it."}));

  // The clean applies the same checks on its own and gives the same two lines, after a line with 0
  // bytes cleared. Refusing items does not change the status.
  CliRun yes = runCli({"clean", "--recipe", "npm", "--yes"});
  ASSERT_EQ(yes.status, 0) << yes.out;
  lines = report(yes);
  ASSERT_EQ(lines.size(), 3u) << yes.out;
  EXPECT_TRUE(isClearedLine(lines[0], 0, "cleared")) << lines[0];
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), problems);
  // Neither the link nor the files it leads to were touched by any of the runs.
  EXPECT_EQ(withoutPrefix(treeOf(home.home()), ".local"), before);
}

// A plan's dry run re-checks its items as the clean will: items that now run through a link
// are listed as problems, not as items it would clean.
TEST_F(CleanFixture, APlansDryRunRefusesWhatItsCleanRefuses) {
  // The preview must run before the folder is moved. At this point .npm is a real folder and both
  // items enter the plan; after the move they would be refused and the plan would be empty.
  CliRun preview = runCli({"clean", "--recipe", "npm"});
  const std::string id = planIdIn(report(preview).back());
  fs::create_directories(home.path("elsewhere"));
  fs::rename(home.path(".npm"), home.path("elsewhere/npm"));
  fs::create_directory_symlink(home.path("elsewhere/npm"), home.path(".npm"));
  const std::vector<std::string> problems = {
      "      ! " + home.path(".npm/_cacache").string() +
          ": Reached through a symbolic link (really " +
          home.path("elsewhere/npm/_cacache").string() + ") — skipped to be safe",
      "      ! " + home.path(".npm/_npx").string() + ": Reached through a symbolic link (really " +
          home.path("elsewhere/npm/_npx").string() + ") — skipped to be safe"};

  CliRun dry = runCli({"clean", "--plan", id});
  ASSERT_EQ(dry.status, 0) << dry.out;
  // The problems come first, then the empty line and the closing line. Nothing is listed as found
  // since the preview, because the plan does name both items.
  std::vector<std::string> expected = problems;
  expected.push_back("");
  expected.push_back("Dry run of plan " + id + " — nothing changed. Add --yes to clean it.");
  EXPECT_EQ(report(dry), expected);
  auto parsed = json::parse(runCli({"clean", "--plan", id, "--json"}).out);
  ASSERT_TRUE(parsed);
  EXPECT_TRUE((*parsed)["wouldClean"].empty());
  // A planned item that still exists but fails the check goes under `refused`; `skipped` is for
  // planned ids that were not found.
  EXPECT_EQ((*parsed)["refused"].size(), 2u);

  CliRun yes = runCli({"clean", "--plan", id, "--yes"});
  ASSERT_EQ(yes.status, 0) << yes.out;
  auto lines = report(yes);
  ASSERT_EQ(lines.size(), 3u) << yes.out;
  EXPECT_TRUE(isClearedLine(lines[0], 0, "cleared from plan " + id)) << lines[0];
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), problems);
  // Looks behind the link, where a delete that followed it would have done its damage.
  EXPECT_TRUE(fs::exists(home.path("elsewhere/npm/_cacache")));
}

// HOME names a symbolic link to the real home: the scan offers the items under the real
// folder, and the clean removes exactly those, refusing none.
TEST_F(CleanFixture, AHomeReachedThroughALinkCleansWhatTheScanOffers) {
  fs::create_directory_symlink(home.home(), home.root() / "link");
  // A named local keeps HOME set to the link for the rest of the test, so the scan, the dry run
  // and the clean below share it.
  ScopedEnv linkedHome("HOME", (home.root() / "link").string());
  // Measured through the real path, and still the size expected from runs that start at the link.
  const std::int64_t npm = npmBytes();

  CliRun scan = runCli({"scan", "--json"});
  auto scanned = json::parse(scan.out);
  ASSERT_TRUE(scanned) << scan.out;
  std::vector<std::string> offered;
  for (const auto& finding : (*scanned)["findings"]) {
    if (finding["id"] != "npm") continue;
    for (const auto& item : finding["items"]) offered.push_back(item["path"]);
  }
  // The order of the scan's items is not part of this check, so they are sorted before the
  // comparison.
  std::sort(offered.begin(), offered.end());
  // The expected paths use the real home and not the link. The check for links would otherwise
  // turn down each item.
  EXPECT_EQ(offered, (std::vector<std::string>{home.path(".npm/_cacache").string(),
                                               home.path(".npm/_npx").string()}));

  CliRun dry = runCli({"clean", "--recipe", "npm"});
  auto lines = report(dry);
  // One line for npm, the empty line and the closing line, so no item was listed as a problem.
  ASSERT_EQ(lines.size(), 3u) << dry.out;
  EXPECT_EQ(lines[0], sizeLine(npm, "would clean npm cache [2 items]"));
  const std::string id = planIdIn(lines[2]);
  CliRun yes = runCli({"clean", "--plan", id, "--yes", "--json"});
  auto result = json::parse(yes.out);
  ASSERT_TRUE(result) << yes.out;
  EXPECT_EQ((*result)["cleaned"], 2);
  EXPECT_EQ((*result)["cleared"], npm);
  EXPECT_TRUE((*result)["skipped"].empty());
  EXPECT_TRUE((*result)["refused"].empty());
  EXPECT_TRUE((*result)["failures"].empty());
  for (const std::string& path : offered) EXPECT_FALSE(fs::exists(path)) << path;
  // Just the two cache folders go; the folder that held them stays.
  EXPECT_TRUE(fs::exists(home.path(".npm")));
}

// A name that is not UTF-8 is never written into a plan altered: the dry run says it stays
// out, the plan names only what it can, and cleaning the plan skips nothing it could clean.
TEST_F(CleanFixture, ANameThatIsNotUtf8StaysOutOfThePlanWithItsReason) {
  // The byte 0xFF never occurs in valid UTF-8, but a Linux file name may contain it. The file is
  // dated like the first installer, so its name is the one thing that keeps it out of the plan.
  fs::path bad = home.file("~/Downloads/bad\xff.dmg", std::string(30'000, 'b'));
  setModificationDate(bad, daysAgo(40));
  const std::int64_t good = du("~/Downloads/Old Tool.dmg");
  // Written out by hand with the bad byte as the four characters \xFF, since the report shows the
  // escaped name and not the raw one.
  const std::string problem =
      "      ! " + home.path("Downloads").string() + "/bad\\xFF.dmg: " + kNotUtf8;

  CliRun dry = runCli({"clean", "--recipe", "installers", "--include-review"});
  ASSERT_EQ(dry.status, 0) << dry.out;
  auto lines = report(dry);
  ASSERT_EQ(lines.size(), 4u) << dry.out;
  // The count is 1 and the size that of the good installer alone: the other file is in neither
  // number.
  EXPECT_EQ(lines[0], sizeLine(good, "would clean Old installers [1 items]"));
  EXPECT_EQ(lines[1], problem);
  const std::string id = planIdIn(lines[3]);
  const std::string planText = platform::readFile(plansFolder() / (id + ".json")).value_or("");
  EXPECT_EQ(planText.find("\xEF\xBF\xBD"), std::string::npos) << planText;  // no U+FFFD
  // Not even an escaped form of the name may be in the plan, where it would stand for a file that
  // does not exist.
  EXPECT_EQ(planText.find("bad"), std::string::npos) << planText;
  auto plan = json::parse(planText);
  ASSERT_TRUE(plan);
  ASSERT_EQ((*plan)["items"].size(), 1u);
  EXPECT_EQ((*plan)["items"][0]["path"], installer.string());

  CliRun dryJson = runCli({"clean", "--recipe", "installers", "--include-review", "--json"});
  auto parsed = json::parse(dryJson.out);
  ASSERT_TRUE(parsed) << dryJson.out;
  // The inner pair starts with a string, so the list becomes an object with one key and not a
  // nested array. The key is the escaped path because JSON text has to be valid UTF-8.
  EXPECT_EQ((*parsed)["refused"],
            nlohmann::json({{home.path("Downloads").string() + "/bad\\xFF.dmg", kNotUtf8}}));

  // The file was already there during the preview, yet it counts as found since then: the number
  // covers whatever the new scan finds outside the plan.
  CliRun planDry = runCli({"clean", "--plan", id});
  EXPECT_EQ(report(planDry),
            (std::vector<std::string>{
                sizeLine(good, "would clean Old installers [1 items]"),
                "      +     1 item(s) found since the preview are not in plan " + id + " and stay",
                "", "Dry run of plan " + id + " — nothing changed. Add --yes to clean it."}));

  CliRun yes = runCli({"clean", "--plan", id, "--yes"});
  ASSERT_EQ(yes.status, 0) << yes.out;
  lines = report(yes);
  // The cleared line and the Trash line are the whole report. The file outside the plan gets no
  // line, neither as skipped nor as a problem.
  ASSERT_EQ(lines.size(), 2u) << yes.out;
  EXPECT_TRUE(isClearedLine(lines[0], good, "cleared from plan " + id)) << lines[0];
  EXPECT_EQ(lines[1], sizeLine(good, "in the Trash"));
  EXPECT_FALSE(fs::exists(installer));
  EXPECT_TRUE(fs::exists(bad));
}

// Whether another process waits on the lock of the file at `path` (/proc/locks marks a
// waiter with "->" before the lock it waits for).
bool someoneWaitsOn(const fs::path& path) {
  struct stat st {};
  // Before the lock file exists nobody can be waiting on it, so the caller just tries again.
  if (::stat(path.c_str(), &st) != 0) return false;
  // In /proc/locks the inode ends a group of three numbers joined by colons and is followed by a
  // space. With both marks in the key, inode 12 does not match 112 or 120.
  const std::string key = ":" + std::to_string(st.st_ino) + " ";
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    if (line.find("->") != std::string::npos && line.find(key) != std::string::npos) return true;
  }
  return false;
}

// Ctrl+C while a clean runs stops it before its next item: what was done is printed (volume
// line first, also into a file) and the status is 130. The clean is held on the clean lock
// so the signal lands once it has started.
TEST_F(CleanFixture, AnInterruptedCleanReportsWhatItDidAndExits130) {
  // No clean has run in this home yet, so the folder for the lock file may still be missing.
  fs::create_directories(Cleaner::lockFile().parent_path());
  // Taken before the fork, so the child can't get past the lock until this test lets go of it.
  std::optional<platform::FileLock> held = platform::FileLock::acquire(Cleaner::lockFile());
  ASSERT_TRUE(held);
  // mkstemp writes the chosen name over the X's, so this has to be an array that can be changed,
  // not a pointer to a literal.
  char out[] = "/tmp/quillbay-test-out-XXXXXX";
  const int outFd = mkstemp(out);
  ASSERT_GE(outFd, 0);
  // Built before the fork, so the child has just to pass the finished string on.
  const std::string program = cliPath();
  const pid_t pid = fork();
  if (pid == 0) {
    ::unsetenv("GTEST_TOTAL_SHARDS");
    ::unsetenv("GTEST_SHARD_INDEX");
    // Sends the child's standard output to the file. The descriptor stays in place across execl,
    // so the new program writes there.
    dup2(outFd, 1);
    // execl takes a variable number of arguments and needs a real null pointer at the end, hence
    // the cast.
    execl(program.c_str(), program.c_str(), "clean", "--recipe", "npm", "--yes",
          static_cast<char*>(nullptr));
    // Reached just when execl fails. _exit skips the exit handlers and buffers copied from the
    // test process, and 127 then fails the check for 130.
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  // Waits for the clean to reach the lock (bounded, so a broken build cannot hang the run).
  for (int i = 0; i < 3000 && !someoneWaitsOn(Cleaner::lockFile()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::kill(pid, SIGINT);
  // Released after the signal, so the child gets the lock with the interrupt already sent. In the
  // other order it could delete an item first. The release must also come before waitpid, or both
  // processes would wait for each other. The loop gives up after 3000 rounds of 20 ms, one minute,
  // and the signal is then sent anyway.
  held.reset();
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(outFd);
  // Filled by hand so that report() can check the output; the exit status comes from waitpid
  // instead. The file is read after the child has ended, when its output is complete.
  CliRun run;
  run.out = platform::readFile(out).value_or("");
  ::unlink(out);

  // The program must end by itself with 130, which is 128 plus the 2 of SIGINT. Dying from the
  // signal would look the same in a shell but would lose the report.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 130);
  const auto lines = report(run);
  // The closing line alone, with 0 bytes: items that were never reached are not listed as skipped
  // or failed.
  ASSERT_EQ(lines.size(), 1u) << run.out;
  EXPECT_TRUE(isClearedLine(lines[0], 0, "cleared")) << lines[0];
  // Stopped before its first item: both are still there.
  EXPECT_TRUE(fs::exists(home.path(".npm/_cacache")));
  EXPECT_TRUE(fs::exists(home.path(".npm/_npx")));
}

}  // namespace
}  // namespace quillbay::test
