// The real quillbay-cli on a home in Linux layout: each tool's folder under the recipe of
// that tool, once, with du's size; the cache sweep leaves out other recipes' folders, model
// downloads and non-cache data, and what a running program holds open; a process named
// `code` blocks Editor caches; `recipe -v` shows the twins and where they point.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/json_util.h"
#include "tests/cli/cli_harness.h"
#include "tests/support/child_process.h"
#include "tests/support/file_dates.h"
#include "tests/support/flatpak_fixtures.h"
#include "tests/support/linux_tool_home.h"
#include "tests/support/model_fixtures.h"
#include "tests/support/temp_home.h"

extern char** environ;

namespace quillbay::test {
namespace {

namespace fs = std::filesystem;

const std::string kPayload(9000, 'p');

class CliLinuxHome : public ::testing::Test {
 protected:
  void SetUp() override {
    makeLinuxToolFolders(home, kPayload);
    // Left out of App caches: model downloads and folders that are not only cache.
    home.file("~/.cache/lm-studio/settings.json", kPayload);
    home.file("~/.cache/llama.cpp/model.gguf", kPayload);
    home.file("~/.cache/sessions/xfce4-session-host:0", kPayload);
    home.file("~/.cache/tracker3/files/meta.db", kPayload);
    home.file("~/.cache/bazel/_bazel_ann/install/x", kPayload);
  }

  // The parsed `scan --json` report.
  json::Json scanJson() {
    CliRun run = runCli({"scan", "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    auto report = json::parse(run.out);
    EXPECT_TRUE(report) << run.out;
    if (!report) return {{"findings", json::Json::array()}};
    return *report;
  }

  // Item path → the recipes listing it, for items inside the fixture.
  std::map<std::string, std::vector<std::string>> owners(const json::Json& report) const {
    std::map<std::string, std::vector<std::string>> byPath;
    for (const auto& row : report["findings"]) {
      for (const auto& item : row["items"]) {
        if (!item["path"].is_string()) continue;
        const std::string path = item["path"];
        if (path.starts_with(home.root().string() + "/")) byPath[path].push_back(row["id"]);
      }
    }
    return byPath;
  }

  static const json::Json* finding(const json::Json& report, const std::string& id) {
    for (const auto& row : report["findings"]) {
      if (row["id"] == id) return &row;
    }
    return nullptr;
  }

  std::string at(std::string_view relative) const { return home.path(relative).string(); }

  TempHome home;
};

TEST_F(CliLinuxHome, JsonListsEachFolderOnceUnderItsToolsRecipeWithDuSizes) {
  const json::Json report = scanJson();
  const std::map<std::string, std::vector<std::string>> expected = {
      {at("~/.cache/go-build"), {"langCaches"}},
      {at("~/.cache/yarn"), {"langCaches"}},
      {at("~/.cache/node-gyp"), {"langCaches"}},
      {at("~/.cache/JetBrains/IdeaIC2024.3/caches"), {"langCaches"}},
      {at("~/.cache/ms-playwright/chromium-1148"), {"ai.browserBuilds"}},
      {at("~/.cache/lima/download/x"), {"vmDownloads"}},
      {at("~/.cache/huggingface/hub/models--org--tiny"), {"ai.models"}},
      {at("~/.cache/thumbnails"), {"appCaches"}},
      {at("~/.cache/mozilla"), {"appCaches"}},
      {at("~/.config/Code/Cache"), {"editorCaches"}},
      {at("~/.config/Code/CachedData"), {"editorCaches"}},
      {at("~/.var/app/org.x.App/cache/y"), {"containerCaches"}},
      {at("~/Downloads/old.deb"), {"installers"}},
  };
  const auto byPath = owners(report);
  EXPECT_EQ(byPath, expected);

  for (const auto& row : report["findings"]) {
    for (const auto& item : row["items"]) {
      if (!item["path"].is_string() || !byPath.contains(item["path"])) continue;
      const std::string path = item["path"];
      // A model's size is its provider's count of its blobs, not of the folder around them.
      if (row["id"] != "ai.models") {
        EXPECT_EQ(item["bytes"].get<std::int64_t>(), duBytes(path)) << path;
      }
      // No item lies inside another recipe's item.
      for (const auto& [other, ids] : byPath) EXPECT_FALSE(other.starts_with(path + "/")) << other;
    }
  }
}

// A real process holding a file open below mozilla, as a running browser does.
TEST_F(CliLinuxHome, ACacheHeldOpenByARunningProcessStaysOutOfAppCaches) {
  const fs::path held = home.path("~/.cache/mozilla/firefox/abc.default/cache2/entries/E1");
  const auto child = test::holding(held);
  ASSERT_GT(child->pid(), 0);

  const json::Json report = scanJson();
  child->stop();

  const json::Json* caches = finding(report, "appCaches");
  ASSERT_NE(caches, nullptr);
  ASSERT_EQ((*caches)["items"].size(), 1u) << caches->dump();
  EXPECT_EQ((*caches)["items"][0]["path"], at("~/.cache/thumbnails"));
  EXPECT_EQ((*caches)["note"], "1 left alone because a running process is using it");
  EXPECT_FALSE(owners(report).contains(at("~/.cache/mozilla")));
}

TEST_F(CliLinuxHome, AProcessNamedCodeBlocksEditorCaches) {
  std::optional<std::string> sleep = Shell::resolve("sleep");
  ASSERT_TRUE(sleep);
  const fs::path code = home.tmp() / "code";
  fs::copy_file(*sleep, code);
  ProcessIn running(home.tmp(), code.string());

  CliRun run = runCli({"scan"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::int64_t bytes =
      duBytes(at("~/.config/Code/Cache")) + duBytes(at("~/.config/Code/CachedData"));
  const auto lines = run.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      column(bytes, "BLOCKED(VS Code) Editor caches [2 items]")),
            lines.end())
      << run.out;

  const json::Json report = scanJson();
  const json::Json* editor = finding(report, "editorCaches");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ((*editor)["blockedBy"], nlohmann::json::array({"VS Code"}));
}

// Tools moved by their environment variables are found where the variables point; the
// playwright value 0 (browsers inside node_modules) names no folder.
TEST(CliLinuxOverrides, ToolFoldersMovedByTheirVariablesAreFoundThere) {
  TempHome home;
  const fs::path moved = home.root() / "moved";
  const struct {
    const char* variable;
    std::string value;
    std::string file;  // written below the moved folder
    std::string item;  // the item's path below it
    const char* recipe;
  } cases[] = {
      {"GOCACHE", (moved / "go").string(), "go/00/a", "go", "langCaches"},
      {"CARGO_HOME", (moved / "cargo").string(), "cargo/registry/cache/index/crate",
       "cargo/registry/cache", "langCaches"},
      {"PRE_COMMIT_HOME", (moved / "pre-commit").string(), "pre-commit/repo/x", "pre-commit",
       "langCaches"},
      {"PLAYWRIGHT_BROWSERS_PATH", (moved / "pw").string(), "pw/chromium-1148/chrome",
       "pw/chromium-1148", "ai.browserBuilds"},
  };
  std::vector<std::unique_ptr<ScopedEnv>> variables;
  std::map<std::string, std::vector<std::string>> expected;
  for (const auto& c : cases) {
    variables.push_back(std::make_unique<ScopedEnv>(c.variable, c.value));
    fs::create_directories((moved / c.file).parent_path());
    std::ofstream(moved / c.file) << kPayload;
    expected[(moved / c.item).string()] = {c.recipe};
  }
  CliRun run = runCli({"scan", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto report = json::parse(run.out);
  ASSERT_TRUE(report) << run.out;
  std::map<std::string, std::vector<std::string>> byPath;
  for (const auto& row : (*report)["findings"]) {
    for (const auto& item : row["items"]) {
      if (item["path"].is_string() && std::string(item["path"]).starts_with(moved.string()))
        byPath[item["path"]].push_back(row["id"]);
    }
  }
  EXPECT_EQ(byPath, expected);

  ScopedEnv inModules("PLAYWRIGHT_BROWSERS_PATH", "0");
  CliRun zero = runCli({"scan", "--json"});
  EXPECT_EQ(zero.out.find(moved.string() + "/pw"), std::string::npos);
}

// Homebrew on Linux keeps `brew` in ~/.linuxbrew/bin (or /home/linuxbrew), off a desktop
// launch's PATH: it is found there all the same.
TEST(CliLinuxHomebrew, BrewInTheUsersLinuxbrewFolderIsFound) {
  TempHome home;
  const fs::path brew = home.path("~/.linuxbrew/bin/brew");
  fs::create_directories(brew.parent_path());
  std::ofstream(brew) << "#!/bin/sh\nexit 0\n";
  fs::permissions(brew, fs::perms::owner_all);
  ScopedEnv path("PATH", "/usr/bin:/bin");
  CliRun run = runCli({"scan", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("Homebrew isn't installed."), std::string::npos) << run.out;
}

TEST(CliLinuxRecipe, VerboseShowsTheTwinsAndWhereTheyPoint) {
  TempHome home;
  const fs::path cache = home.root() / "xdg-cache";
  ScopedEnv variable("XDG_CACHE_HOME", cache.string());
  fs::create_directories(cache / "go-build/00");
  std::ofstream(cache / "go-build/00/a") << kPayload;

  CliRun run = runCli({"recipe", "langCaches", "-v"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = run.lines();
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  const std::string item = column(duBytes(cache / "go-build"), "go-build · ");
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.starts_with(item);
  })) << run.out;
  // The catalogue's own patterns first, as written, then the twins with their folders.
  EXPECT_TRUE(has("  pattern ~/Library/Caches/go-build")) << run.out;
  EXPECT_TRUE(has("  pattern ~/.cache/pip")) << run.out;
  EXPECT_TRUE(has("  pattern {XDG_CACHE_HOME}/go-build → " + (cache / "go-build").string()))
      << run.out;
  EXPECT_TRUE(has("  pattern {XDG_CACHE_HOME}/Google/AndroidStudio*/* → " +
                  (cache / "Google/AndroidStudio*/*").string()))
      << run.out;

  CliRun folders = runCli({"recipe", "appCaches", "-v"});
  const auto folderLines = folders.lines();
  EXPECT_NE(std::find(folderLines.begin(), folderLines.end(), "  folder ~/Library/Caches"),
            folderLines.end())
      << folders.out;
  EXPECT_NE(std::find(folderLines.begin(), folderLines.end(),
                      "  folder {XDG_CACHE_HOME} → " + cache.string()),
            folderLines.end())
      << folders.out;
}

// Data left by a Flatpak application no installation knows is offered whole as orphaned app
// data; none of it shows under a cache recipe, and an installed application's data is not
// offered.
TEST_F(CliLinuxHome, JsonOffersAnOrphanedFlatpakDataFolderOnlyUnderAppsOrphans) {
  const fs::path gone = home.path("~/.var/app/org.gone.App");
  const fs::path blob = home.file("~/.var/app/org.gone.App/cache/z/blob", std::string(90'000, 'g'));
  for (const fs::path& path : {blob, blob.parent_path(), gone / "cache", gone})
    setFileDates(path, daysAgo(40));
  const fs::path kept = home.file("~/.var/app/org.x.App/config/settings", std::string(90'000, 'k'));
  for (const fs::path& path : {kept, kept.parent_path(), kept.parent_path().parent_path()})
    setFileDates(path, daysAgo(40));

  const json::Json report = scanJson();
  const json::Json* orphans = finding(report, "apps.orphans");
  ASSERT_NE(orphans, nullptr);
  std::vector<std::string> offered;
  for (const auto& item : (*orphans)["items"]) offered.push_back(item["id"]);
  EXPECT_EQ(offered, std::vector<std::string>{"apps.orphans:orphan:org.gone.App"});
  ASSERT_FALSE((*orphans)["items"].empty());
  EXPECT_EQ((*orphans)["items"][0]["detail"], "1 place · ~/.var/app/org.gone.App");
  EXPECT_EQ((*orphans)["items"][0]["bytes"].get<std::int64_t>(), duBytes(gone));

  for (const auto& row : report["findings"]) {
    for (const auto& item : row["items"]) {
      if (!item["path"].is_string()) continue;
      const std::string path = item["path"];
      EXPECT_FALSE(path == gone.string() || path.starts_with(gone.string() + "/"))
          << row["id"] << " lists " << path;
    }
  }
  EXPECT_EQ(owners(report).at(at("~/.var/app/org.x.App/cache/y")),
            std::vector<std::string>{"containerCaches"});
}

}  // namespace
}  // namespace quillbay::test
