// The application's real core services on a fixture home: a repository with a clean extra
// worktree, the data of a Flatpak application no installation knows, Claude Code transcripts
// of a folder that is gone, a Hugging Face model, and a stand-in docker on the search path. The model lands with
// the findings `quillbay-cli scan --json` prints for the same home, provider findings
// included, and a clean from the model takes the provider items the way their recipes say.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "Quillbay/model/core_services.h"
#include "core/clean/trash_log.h"
#include "core/platform/shell.h"
#include "core/sessions/claude_hooks.h"
#include "core/vocabulary/cleanup_provider.h"
#include "tests/app/support/model_fixture.h"
#include "tests/support/fake_tools_docker.h"
#include "tests/support/file_checks.h"
#include "tests/support/file_dates.h"
#include "tests/support/git_fixtures.h"
#include "tests/support/transcript_fixtures.h"

namespace quillbay::testing {
namespace {

namespace fs = std::filesystem;

// A docker that only fails, found after any real one: both the tool and the application ask
// it (or the real one) and must land alike.
const test::ToolStubs toolStubs;

using Row = std::tuple<std::string, std::string, std::int64_t>;  // recipe, item, bytes

std::set<Row> rowsOf(const std::vector<Finding>& findings) {
  std::set<Row> rows;
  for (const Finding& finding : findings)
    for (const FindingItem& item : finding.items) rows.emplace(finding.recipe.id, item.id, item.bytes);
  return rows;
}

std::set<Row> rowsOf(const nlohmann::json& report) {
  std::set<Row> rows;
  for (const auto& finding : report.at("findings"))
    for (const auto& item : finding.at("items"))
      rows.emplace(finding.at("id").get<std::string>(), item.at("id").get<std::string>(),
                   item.at("bytes").get<std::int64_t>());
  return rows;
}

// Every entry of the tree dated at the start of 1970, which reads as no date at all.
void undate(const fs::path& root) {
  for (const auto& entry : fs::recursive_directory_iterator(root))
    test::setFileDates(entry.path(), Date{});
  test::setFileDates(root, Date{});
}

class CoreServicesTest : public ModelFixture {
 protected:
  void SetUp() override {
    toolStubs.install("docker");
    const Date now = std::chrono::system_clock::now();
    test::GitRepo repo(home.path("code/delta"));
    worktree = repo.addWorktree(home.path("code/delta-wt"), "feature");
    undate(worktree);
    flatpakData = home.path(".var/app/org.gone.App");
    test::writeFile(flatpakData / "cache/blob", std::string(90'000, 'f'));
    for (const fs::path& path : {flatpakData / "cache/blob", flatpakData / "cache", flatpakData})
      test::setFileDates(path, test::daysAgo(40, now));
    test::TranscriptFixtures transcripts(home.home());
    const fs::path transcript =
        transcripts.claudeTranscript(home.path("code/beta").string(), "s-beta");
    std::ofstream(transcript, std::ios::app) << std::string(20'000, ' ') << "\n";
    test::setFileDates(transcript, test::daysAgo(100, now));
    test::setFileDates(transcript.parent_path(), test::daysAgo(100, now));
    sessions = transcript.parent_path();
    // A Hugging Face model: its blob, the snapshot's link to it and the branch's ref.
    hubModel = home.path(".cache/huggingface/hub/models--org--tiny");
    test::writeFile(hubModel / "blobs/deadbeef", std::string(2'000'000, 'm'));
    test::writeFile(hubModel / "refs/main", "abc\n");
    fs::create_directories(hubModel / "snapshots/abc");
    fs::create_symlink("../../blobs/deadbeef", hubModel / "snapshots/abc/model.safetensors");

    TrashLog::setShared(std::make_shared<TrashLog>(dataFolder()));
    model = std::make_unique<AppModel>();
    model->start(CoreServices::real(), sound, launch());
  }
  void TearDown() override { toolStubs.remove("docker"); }

  void scan() {
    model->scanRun().scanCleanup();
    ASSERT_TRUE(waitFor([&] { return model->scan().scanPhase().kind == Phase::Kind::done; }));
  }
  const Finding* finding(const std::string& recipeID) const {
    for (const Finding& finding : model->scan().findings())
      if (finding.recipe.id == recipeID) return &finding;
    return nullptr;
  }

  fs::path worktree;
  fs::path flatpakData;
  fs::path sessions;  // the transcripts' project folder
  fs::path hubModel;
};

TEST_F(CoreServicesTest, TheModelLandsWithTheToolsFindings) {
  const char* cli = QUILLBAY_CLI;
  Shell::Output printed = Shell::run(cli, {"scan", "--json"}, 300);
  ASSERT_EQ(printed.status, 0) << printed.err;
  scan();

  const std::set<Row> tool = rowsOf(nlohmann::json::parse(printed.out));
  EXPECT_EQ(rowsOf(model->scan().findings()), tool);
  // The provider recipes are among them, not "not measured".
  for (const char* recipe : {"ai.worktrees", "apps.orphans", "ai.orphanSessions", "ai.models"}) {
    const Finding* found = finding(recipe);
    ASSERT_NE(found, nullptr) << recipe;
    EXPECT_FALSE(found->items.empty()) << recipe;
    EXPECT_FALSE(found->unavailableReason) << recipe << ": " << *found->unavailableReason;
  }
  const Finding* docker = finding("docker");
  ASSERT_NE(docker, nullptr);
  EXPECT_NE(docker->unavailableReason, std::string(kNoProviderConnected));
}

// Ticked in the model, provider items are cleaned by their providers: git removes the
// worktree, the sessions of the gone folder and the model are deleted, and the Flatpak data
// goes to the Trash where trash-list sees it.
TEST_F(CoreServicesTest, ProviderItemsTickedInTheModelAreCleanedByTheirProviders) {
  scan();
  for (const char* recipe : {"ai.worktrees", "apps.orphans", "ai.orphanSessions", "ai.models"}) {
    const Finding* found = finding(recipe);
    ASSERT_NE(found, nullptr) << recipe;
    ASSERT_EQ(found->items.size(), 1u) << recipe;
    model->review().toggleItem(found->items.front().id);
  }
  model->review().reviewTidySelection();
  model->cleanRun().clean();
  ASSERT_TRUE(waitFor([&] { return model->clean().cleanPhase().kind == Phase::Kind::done; }));
  const CleanReport& report = *model->clean().lastReport();
  EXPECT_TRUE(report.failures.empty()) << report.failures.begin()->second;
  EXPECT_FALSE(fs::exists(worktree));
  EXPECT_FALSE(fs::exists(flatpakData));
  EXPECT_FALSE(fs::exists(sessions));
  EXPECT_FALSE(fs::exists(hubModel / "blobs/deadbeef"));
  auto listed = Shell::run("trash-list", {}, 60);
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find(" " + flatpakData.string() + "\n"), std::string::npos) << listed.out;
}

// The session hooks go into the user's Claude Code settings and out again, and the count
// is the session store's.
TEST(CoreServicesSessionHooks, ConnectAndDisconnectInTheHomesSettings) {
  test::TempHome home;
  CoreServices& services = CoreServices::real();
  EXPECT_TRUE(services.sessionHooksChangeable());
  EXPECT_FALSE(services.sessionHooksInstalled(home.home()));
  EXPECT_EQ(services.recordedSessionCount(), 0);

  services.connectSessionHooks(home.home(), "/usr/bin/quillbay-cli");
  EXPECT_TRUE(services.sessionHooksInstalled(home.home()));
  std::ifstream in(ClaudeHooks::settingsFile(home.home()));
  const auto settings = nlohmann::json::parse(in);
  EXPECT_EQ(settings["hooks"]["SessionEnd"][0]["hooks"][0]["command"],
            ClaudeHooks::command("/usr/bin/quillbay-cli", "end"));

  services.disconnectSessionHooks(home.home());
  EXPECT_FALSE(services.sessionHooksInstalled(home.home()));
}

}  // namespace
}  // namespace quillbay::testing
