// `plan --project <path> [--session <id>] [--json]` against the real binary: the usage cases,
// a project folder with nothing of its own, a plan that cannot be saved, and a fixture home
// where two projects each have an old transcript, an edit checkpoint, a scratch folder a
// recorded session held, and a clean and a dirty worktree.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/clean/clean_plan.h"
#include "core/platform/paths.h"
#include "core/providers/worktrees_provider.h"
#include "core/scan/app_support.h"
#include "core/scan/catalog.h"
#include "core/scan/scan_context.h"
#include "core/sessions/session_store.h"
#include "core/vocabulary/byte_format.h"
#include "tests/cli/cli_harness.h"
#include "tests/support/file_dates.h"
#include "tests/support/git_fixtures.h"
#include "tests/support/temp_home.h"
#include "tests/support/transcript_fixtures.h"

namespace quillbay::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const std::string kUsage = "usage: quillbay-cli plan --project <path> [--session <id>] [--json]";

std::string closingPattern(std::int64_t bytes) {
  return "^Plan ([0-9a-f]{8}) · " + regexEscaped(ByteFormat::string(bytes)) +
         R"( · nothing removed\. Open it in Quillbay: quillbay://plan/\1$)";
}

TEST(PlanCommand, WithoutAProjectOrASessionPrintsTheUsageLine) {
  TempHome home;
  const std::vector<std::vector<std::string>> cases = {
      {"plan"},
      {"plan", "--project"},
      {"plan", "--session"},
      {"plan", "--json"},
      {"plan", "/somewhere", "--project"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.back());
    CliRun run = runCli(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(reportLines(run), std::vector<std::string>{kUsage});
  }
  EXPECT_FALSE(fs::exists(CleanPlan::directory()));
}

TEST(PlanCommand, AFolderWithNothingOfItsOwnGetsAnEmptySavedPlan) {
  TempHome home;
  CliRun run = runCli({"plan", "--project", home.path("code/missing").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines = reportLines(run);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  EXPECT_EQ(lines[0], "");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(lines[1], match, std::regex(closingPattern(0)))) << lines[1];
  EXPECT_EQ(ByteFormat::string(0), "0 KB");
  const CleanPlan saved = CleanPlan::load(match[1]);
  EXPECT_TRUE(saved.items.empty());
  EXPECT_TRUE(saved.recipes.empty());
}

TEST(PlanCommand, APlanThatCannotBeSavedIsReportedWithStatusOne) {
  TempHome home;
  // The plans folder is taken by a file, so no folder can be made there.
  writeFile(CleanPlan::directory(), "not a folder");
  for (bool json : {false, true}) {
    std::vector<std::string> args{"plan", "--session", "abc"};
    if (json) args.push_back("--json");
    CliRun run = runCli(args);
    EXPECT_EQ(run.status, 1);
    std::vector<std::string> lines = reportLines(run);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_TRUE(lines[0].starts_with("Couldn't save the plan: ")) << lines[0];
  }
}

// One project's leftovers: an old transcript and a checkpoint of its Claude Code session, a
// scratch folder that a recorded (hook) session held, and a clean and a dirty worktree.
struct ProjectFixture {
  fs::path folder;
  std::string claudeSession;  // the transcript's session
  std::string hookSession;    // the recorded session's id
  fs::path transcript, checkpoint, scratch, cleanWorktree, dirtyWorktree;
};

ProjectFixture makeProject(TempHome& home, const std::string& name) {
  const Date now = std::chrono::system_clock::now();
  ProjectFixture p;
  p.folder = home.path("code/" + name);
  GitRepo repo(p.folder);
  p.cleanWorktree = repo.addWorktree(home.path("code/" + name + "-clean"), name + "-feature");
  p.dirtyWorktree = repo.addWorktree(home.path("code/" + name + "-dirty"), name + "-wip");
  writeFile(p.dirtyWorktree / "unsaved.txt", "work in progress\n");

  p.claudeSession = "s-" + name;
  TranscriptFixtures transcripts(home.home());
  p.transcript = transcripts.claudeTranscript(p.folder.string(), p.claudeSession);
  std::ofstream(p.transcript, std::ios::app) << std::string(30'000, ' ') << "\n";
  setFileDates(p.transcript, daysAgo(100, now));
  setFileDates(p.transcript.parent_path(), daysAgo(100, now));

  p.checkpoint = home.folder(".claude/file-history/" + p.claudeSession);
  writeFile(p.checkpoint / "edit-1", std::string(20'000, 'x'));
  setFileDates(p.checkpoint / "edit-1", daysAgo(30, now));
  setFileDates(p.checkpoint, daysAgo(30, now));

  p.scratch = home.tmp() / ("claude-" + name);
  writeFile(p.scratch / "notes.md", std::string(9'000, 'y'));
  setFileDates(p.scratch / "notes.md", daysAgo(10, now));
  setFileDates(p.scratch, daysAgo(10, now));

  SessionRecord record;
  record.tool = "claude-code";
  record.sessionID = "hook-" + name;
  p.hookSession = record.sessionID;
  record.cwd = p.folder.string();
  record.repo = p.folder.string();
  record.started = daysAgo(12, now);
  record.ended = daysAgo(11, now);
  record.resources = {p.scratch.string()};
  SessionStore::save(record);
  return p;
}

class PlanFixtureHome : public ::testing::Test {
 protected:
  void SetUp() override {
    p = makeProject(home, "pp");
    q = makeProject(home, "qq");
    // The dirty worktree's explanation, as the worktree recipe words it.
    ScanContext context =
        ScanContext::make(platform::homeFolder().string(), std::chrono::system_clock::now());
    Finding worktrees = WorktreesProvider().scan(*Catalog::find("ai.worktrees"), context);
    for (const FindingItem& kept : worktrees.kept) keptReasons[kept.id] = kept.detail.value_or("");
  }

  // Runs the plan as JSON and as text and checks that both show the same plan of the
  // expected items (by path and recipe) and kept entries (by path).
  // Expected items by path: their recipe and the confidence of their owner.
  struct Expected {
    std::string recipe;
    std::string confidence;
    bool operator==(const Expected&) const = default;
  };

  void expectPlan(const std::vector<std::string>& selection,
                  const std::map<std::string, Expected>& items, const std::set<std::string>& kept) {
    std::vector<std::string> args{"plan"};
    args.insert(args.end(), selection.begin(), selection.end());
    args.push_back("--json");
    CliRun json = runCli(args);
    ASSERT_EQ(json.status, 0) << json.err;
    const Json plan = Json::parse(json.out, nullptr, false);
    ASSERT_TRUE(plan.is_object()) << json.out;

    std::vector<std::string> keys;
    for (const auto& [key, value] : plan.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"bytes", "items", "kept", "next", "openURL", "plan",
                                              "project", "session", "unavailable"}));
    const std::string id = plan["plan"];
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}"))) << id;
    EXPECT_EQ(plan["openURL"], "quillbay://plan/" + id);
    EXPECT_TRUE(plan["unavailable"].is_array());

    std::map<std::string, Expected> gotItems;
    std::int64_t total = 0;
    for (const Json& item : plan["items"]) {
      const std::string path = item["path"];
      gotItems[path] = {item["recipe"].get<std::string>(), item["confidence"].get<std::string>()};
      EXPECT_EQ(item["id"], path);
      EXPECT_EQ(item["bytes"].get<std::int64_t>(), duBytes(path)) << path;
      const std::string owner = item["owner"];
      if (item["confidence"] == "session") {
        EXPECT_TRUE(owner.starts_with("Claude Code session · ended ")) << path << ": " << owner;
      } else {
        EXPECT_EQ(owner, "Project known · session unknown") << path;
      }
      EXPECT_FALSE(item["why"].empty()) << path;
      total += item["bytes"].get<std::int64_t>();
    }
    EXPECT_EQ(gotItems, items);
    EXPECT_EQ(plan["bytes"].get<std::int64_t>(), total);

    std::set<std::string> gotKept;
    for (const Json& entry : plan["kept"]) {
      gotKept.insert(entry["id"].get<std::string>());
      EXPECT_EQ(entry["recipe"], "ai.worktrees");
      EXPECT_EQ(entry["reason"], keptReasons[entry["id"].get<std::string>()]);
      EXPECT_FALSE(std::string(entry["reason"]).empty());
    }
    EXPECT_EQ(gotKept, kept);

    // The saved plan holds exactly the planned items.
    std::set<std::string> saved;
    for (const CleanPlan::Item& item : CleanPlan::load(id).items) saved.insert(item.id);
    std::set<std::string> planned;
    for (const auto& [path, expected] : items) planned.insert(path);
    EXPECT_EQ(saved, planned);

    // The text form: one row per item, one per kept entry, and the closing line.
    args.pop_back();
    CliRun text = runCli(args);
    ASSERT_EQ(text.status, 0) << text.err;
    std::vector<std::string> expected;
    for (const Json& item : plan["items"]) {
      expected.push_back(column(item["bytes"].get<std::int64_t>(),
                                std::string(item["label"]) + " · " + std::string(item["owner"])));
    }
    for (const Json& entry : plan["kept"]) {
      expected.push_back("      keep  " + std::string(entry["label"]) + ": " +
                         std::string(entry["reason"]));
    }
    expected.push_back("");
    std::vector<std::string> lines = reportLines(text);
    ASSERT_EQ(lines.size(), expected.size() + 1) << text.out;
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines.back(), match, std::regex(closingPattern(total))))
        << lines.back();
    EXPECT_NE(match[1], id);  // every run saves a plan of its own
    lastJSON = plan;
  }

  TempHome home;
  ProjectFixture p, q;
  std::map<std::string, std::string> keptReasons;
  Json lastJSON;
};

TEST_F(PlanFixtureHome, AProjectGetsOnlyItsOwnLeftovers) {
  const std::map<std::string, Expected> items = {
      {p.scratch.string(), {"ai.scratch", "session"}},
      {p.transcript.string(), {"ai.oldSessions", "session"}},
      {p.checkpoint.string(), {"ai.checkpoints", "session"}},
      {p.cleanWorktree.string(), {"ai.worktrees", "project"}},
  };
  expectPlan({"--project", p.folder.string()}, items, {p.dirtyWorktree.string()});
  EXPECT_EQ(lastJSON["project"], p.folder.string());
  EXPECT_EQ(lastJSON["session"], nullptr);

  // "~" and ".." in the value name the same folder.
  const std::string roundabout = "~/code/qq/../pp";
  expectPlan({"--project", roundabout}, items, {p.dirtyWorktree.string()});
  EXPECT_EQ(lastJSON["project"], home.home().string() + "/code/qq/../pp");
}

// A name that is not UTF-8 cannot go into the plan; the text names it as the reports do,
// with "\xHH" for each such byte, never the raw bytes.
TEST_F(PlanFixtureHome, ANameThatIsNotUtf8IsShownEscaped) {
  const Date now = std::chrono::system_clock::now();
  const fs::path checkpoint = home.folder(".claude/file-history/s-caf\xE9");
  writeFile(checkpoint / "edit-1", std::string(20'000, 'x'));
  setFileDates(checkpoint / "edit-1", daysAgo(30, now));
  setFileDates(checkpoint, daysAgo(30, now));
  // The session's transcript, named after it.
  const fs::path transcript = p.transcript.parent_path() / "s-caf\xE9.jsonl";
  fs::copy_file(p.transcript, transcript);
  setFileDates(transcript, daysAgo(100, now));

  CliRun text = runCli({"plan", "--project", p.folder.string()});
  ASSERT_EQ(text.status, 0) << text.out;
  EXPECT_EQ(text.out.find("caf\xE9"), std::string::npos) << text.out;
  const std::vector<std::string> lines = text.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "      keep  s-caf\\xE9: Its name is not valid UTF-8, so a plan can't name "
                      "it — left out of the plan"),
            lines.end())
      << text.out;
}

TEST_F(PlanFixtureHome, ASessionAloneGetsOnlyWhatThatSessionLeft) {
  expectPlan({"--session", q.hookSession}, {{q.scratch.string(), {"ai.scratch", "session"}}}, {});
  EXPECT_EQ(lastJSON["project"], nullptr);
  EXPECT_EQ(lastJSON["session"], q.hookSession);

  // The record's "<tool>:<id>" works too, and the session wins over a project given with it.
  expectPlan({"--project", q.folder.string(), "--session", "claude-code:" + p.claudeSession},
             {{p.transcript.string(), {"ai.oldSessions", "session"}},
              {p.checkpoint.string(), {"ai.checkpoints", "session"}}},
             {});
}

}  // namespace
}  // namespace quillbay::test
