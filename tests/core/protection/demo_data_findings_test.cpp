// The demo's cleanup and agent values: the findings in their fixed order with sorted items
// and unsorted kept items, the sessions and live processes, stray processes and build
// folders, each checked against its whole table.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/protection/demo_data.h"
#include "core/scan/catalog.h"
#include "core/sessions/artifact_kinds.h"

namespace quillbay {
namespace {

using std::chrono::seconds;

// One finding item as the tables give it; url, modified and token absent where empty.
struct ItemRow {
  std::string id;
  std::optional<std::string> url;
  std::string label;
  std::string detail;
  std::int64_t bytes;
  // Seconds before DemoData::now(). Without a value, the item must have no modified date at all.
  std::optional<std::int64_t> age;
  std::optional<std::string> token;
};

// Compares by position, so a right set of items in the wrong order fails. The size check is fatal
// because the loop indexes both vectors. A fatal assertion leaves just this helper, which must
// return void for that, and the calling test goes on to its next finding.
void expectItems(const std::vector<FindingItem>& items, const std::vector<ItemRow>& rows,
                 const std::string& recipe) {
  ASSERT_EQ(items.size(), rows.size()) << recipe;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const FindingItem& item = items[i];
    const ItemRow& row = rows[i];
    // Names the recipe and row in each failure below, since the same comparisons run for many
    // rows.
    SCOPED_TRACE(recipe + " " + row.label);
    EXPECT_EQ(item.id, row.id);
    if (row.url) {
      // Fatal, because the next line dereferences the optional.
      ASSERT_TRUE(item.url.has_value());
      EXPECT_EQ(*item.url, *row.url);
    } else {
      EXPECT_FALSE(item.url.has_value());
    }
    EXPECT_EQ(item.label, row.label);
    EXPECT_EQ(item.detail, row.detail);
    EXPECT_EQ(item.bytes, row.bytes);
    // An age of 777'600 gives a date exactly nine days before DemoData::now(). The equality is
    // exact, so now() has to return the same moment here as when the findings were built.
    if (row.age) {
      EXPECT_EQ(item.modified, DemoData::now() - seconds(*row.age));
    } else {
      EXPECT_FALSE(item.modified.has_value());
    }
    // Compared as optionals: a row without a token demands an item without one, not an item with
    // an empty token.
    EXPECT_EQ(item.token, row.token);
  }
}

// A row at a location: its id is its path.
ItemRow at(std::string path, std::string label, std::string detail, std::int64_t bytes,
           std::int64_t age, std::optional<std::string> token = std::nullopt) {
  // The path is copied into both id and url, so it cannot be moved like the other strings.
  return {path, path, std::move(label), std::move(detail), bytes, age, std::move(token)};
}
// A row in the home folder whose detail is its path with "~".
ItemRow home(std::string relative, std::string label, std::int64_t bytes, std::int64_t age) {
  // For ".codex/log" this gives the id and url "/home/demo/.codex/log" and the detail
  // "~/.codex/log".
  return at("/home/demo/" + relative, std::move(label), "~/" + relative, bytes, age);
}
// A row in a temporary folder whose detail is the path itself.
ItemRow temp(std::string path, std::string label, std::int64_t bytes, std::int64_t age) {
  return at(path, std::move(label), path, bytes, age);
}
// A row for something that is named by a token rather than a path, such as an Ollama model or the
// Docker build cache. It expects no url. The Docker rows leave the age out as well, so their items
// must have no modified date.
ItemRow tool(std::string id, std::string token, std::string label, std::string detail,
             std::int64_t bytes, std::optional<std::int64_t> age = std::nullopt) {
  return {std::move(id), std::nullopt, std::move(label), std::move(detail),
          bytes,         age,          std::move(token)};
}

TEST(DemoFindings, SixteenFindingsWithTheirItemsAndKeptItems) {
  const std::string hub = "/home/demo/.cache/huggingface/hub/";
  const std::string lmstudio = "/home/demo/.lmstudio/models/lmstudio-community/Qwen3-8B-GGUF";
  // One finding of the table: the recipe id it must have, the items offered for cleanup and the
  // items held back.
  struct Expected {
    std::string recipe;
    std::vector<ItemRow> items;
    std::vector<ItemRow> kept;
  };
  // Items run from largest to smallest, for example 7.31, 6.43, 5.03, 4.92 and 0.967 GB under
  // ai.models. The two Remotion bundles tie at 534 MB, and the more recent one comes first. Kept
  // items are not sorted: under ai.worktrees the 1.84 GB folder stands before the 2.21 GB one.
  // That finding has no items to clean, yet it must still be present with its kept ones. A new
  // demo item has to be entered here at the place its size gives it.
  const std::vector<Expected> expected = {
      {"ai.caches",
       {home(".claude/shell-snapshots", "Shell snapshots", 212'000'000, 777'600),
        home(".codex/log", "Codex logs", 128'000'000, 518'400)},
       {}},
      {"ai.testBrowsers",
       {temp("/tmp/remotion-webpack-bundle-Qe81ka", "Remotion render bundle",
             534'000'000, 259'200),
        temp("/tmp/remotion-webpack-bundle-7Hx2Lm", "Remotion render bundle",
             534'000'000, 345'600),
        temp("/tmp/playwright_chromiumdev_profile-a8Ksq1",
             "Playwright Chromium profile", 96'000'000, 518'400)},
       {}},
      {"ai.scratch",
       {temp("/tmp/claude-1000/-home-demo-Projects-Orchard", "Orchard scratchpad", 140'000'000,
             691'200)},
       {}},
      {"ai.oldSessions",
       {home(".claude/projects/-home-demo-Projects-Orchard", "Orchard transcripts", 740'000'000,
             7'948'800),
        home(".claude/projects/-home-demo-Projects-Atlas", "Atlas transcripts", 410'000'000,
             11'232'000)},
       {}},
      {"ai.models",
       {tool("ai.models:ollama:llama3.1:8b-instruct-q8_0", "ollama:llama3.1:8b-instruct-q8_0",
             "llama3.1:8b-instruct-q8_0", "Ollama · 1.2 GB shared with other models stays",
             7'310'000'000, 2'678'400),
        at(hub + "models--meta-llama--Llama-3.2-3B", "meta-llama/Llama-3.2-3B", "Hugging Face",
           6'430'000'000, 5'184'000, hub + "models--meta-llama--Llama-3.2-3B"),
        at(lmstudio, "lmstudio-community/Qwen3-8B-GGUF",
           "LM Studio · same weights as qwen3:8b (Ollama)", 5'030'000'000, 1'900'800, lmstudio),
        tool("ai.models:ollama:llama3.1:8b", "ollama:llama3.1:8b", "llama3.1:8b", "Ollama",
             4'920'000'000, 6'393'600),
        at(hub + "models--openai--whisper-small", "openai/whisper-small", "Hugging Face",
           967'000'000, 3'542'400, hub + "models--openai--whisper-small")},
       {tool("ai.models:ollama:qwen3:8b", "ollama:qwen3:8b", "qwen3:8b",
             "Loaded in Ollama right now", 5'030'000'000, 172'800)}},
      {"ai.worktrees",
       {},
       {at("/home/demo/Projects/Orchard-agent-3", "Orchard-agent-3 · fix-sync",
           "Has files git ignores, like .env — they'd be deleted with it.", 1'840'000'000, 2'592,
           "/home/demo/Projects/Orchard"),
        at("/home/demo/Projects/Lumen-redesign", "Lumen-redesign · redesign",
           "6 uncommitted changes — commit or stash them first.", 2'210'000'000, 86'400,
           "/home/demo/Projects/Lumen")}},
      {"editorCaches",
       {home(".config/Code/CachedData", "VS Code", 4'210'000'000, 1'728'000),
        home(".config/Cursor/CachedData", "Cursor", 2'780'000'000, 1'728'000),
        home(".config/Code/CachedExtensionVSIXs", "VS Code extension downloads", 1'140'000'000,
             1'728'000)},
       {}},
      {"ai.otherModels",
       {home(".cache/torch/hub/checkpoints", "Torch hub checkpoints", 5'200'000'000, 3'888'000),
        home(".cache/whisper", "Whisper models", 3'150'000'000, 6'912'000)},
       {}},
      {"docker",
       {tool("docker:buildcache", "buildcache", "Build cache", "Layer cache from docker build",
             3'100'000'000)},
       {}},
      {"docker.images",
       {tool("docker.images:images", "images", "Unused images", "Not used by any container",
             5'240'000'000)},
       {}},
      {"npm", {home(".npm/_cacache", "npm cache", 1'610'000'000, 345'600)}, {}},
      {"langCaches",
       {home(".cache/pip", "pip", 880'000'000, 1'036'800),
        home(".cache/uv", "uv", 640'000'000, 259'200)},
       {}},
      {"appCaches",
       {home(".var/app/com.spotify.Client/cache", "Spotify", 1'180'000'000, 172'800),
        home(".cache/figma-linux", "Figma", 760'000'000, 432'000),
        home(".var/app/com.slack.Slack/cache", "Slack", 430'000'000, 86'400)},
       {}},
      {"logs", {home(".cache/Orchard/logs", "Orchard logs", 220'000'000, 2'592'000)}, {}},
      {"installers",
       {home("Downloads/davinci-resolve_20.1_amd64.deb", "davinci-resolve_20.1_amd64.deb",
             3'020'000'000, 8'208'000),
        home("Downloads/Figma-0.11.5.AppImage", "Figma-0.11.5.AppImage", 410'000'000, 6'048'000)},
       {}},
      {"trash", {home(".local/share/Trash/files/Old Renders", "Old Renders", 2'300'000'000, 1'209'600)}, {}},
  };

  const std::vector<Finding> findings = DemoData::findings();
  // Fatal, so the loop cannot index past the shorter list.
  ASSERT_EQ(findings.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Finding& finding = findings[i];
    // Stops the test at the first finding out of place, because every later comparison would then
    // be made against the wrong row. The index in the message shows where the order broke.
    ASSERT_EQ(finding.id(), expected[i].recipe) << i;
    // The title must be the one the catalog holds for this id, so a renamed recipe needs no change
    // here. The lookup result is dereferenced directly, which requires each recipe id in the table
    // to exist in the catalog.
    EXPECT_EQ(finding.recipe.title, Catalog::find(finding.id())->title);
    EXPECT_TRUE(finding.blockedBy.empty());
    EXPECT_FALSE(finding.skippedNote.has_value());
    EXPECT_FALSE(finding.unavailableReason.has_value());
    expectItems(finding.items, expected[i].items, expected[i].recipe);
    // The suffix tells failures in the kept list from those in the items of the same recipe.
    expectItems(finding.kept, expected[i].kept, expected[i].recipe + " kept");
  }
}

TEST(DemoSessions, ThreeSessionsDatedFromTheCallsClock) {
  // Sessions are dated from the real clock and not from DemoData::now(). Reading the clock on both
  // sides of the call gives a window in which the moment used by sessions() must lie.
  const Date before = std::chrono::system_clock::now();
  const std::vector<SessionRecord> sessions = DemoData::sessions();
  const Date after = std::chrono::system_clock::now();
  ASSERT_EQ(sessions.size(), 3u);
  // Recovers that moment from the first session, which began 4'200 seconds, or 70 minutes, before
  // it. The later sessions are checked as exact offsets from t, so they must share the same
  // reading.
  const Date t = sessions[0].started + seconds(4'200);
  EXPECT_GE(t, before);
  EXPECT_LE(t, after);

  const SessionRecord& review = sessions[0];
  EXPECT_EQ(review.tool, "claude-code");
  EXPECT_EQ(review.sessionID, "b91d04-orchard-review");
  EXPECT_EQ(review.cwd, "/home/demo/Projects/Orchard");
  EXPECT_EQ(review.worktree, "/home/demo/Projects/Orchard");
  EXPECT_EQ(review.repo, "/home/demo/Projects/Orchard");
  // No end time marks this session as still running, which fits the live processes it lists below.
  EXPECT_FALSE(review.ended.has_value());
  EXPECT_EQ(review.source, SessionRecord::Source::recorded);
  EXPECT_EQ(review.processes, DemoData::liveProcesses());
  // This is the profile folder named on the command line of live process 61002. It differs from
  // the leftover profile ending in a8Ksq1, which is offered for cleanup.
  EXPECT_EQ(review.resources,
            std::vector<std::string>{"/tmp/playwright_chromiumdev_profile-Zr9p2c"});

  const SessionRecord& sync = sessions[1];
  EXPECT_EQ(sync.tool, "claude-code");
  EXPECT_EQ(sync.sessionID, "7f3a2c-orchard-sync");
  // The session ran in a separate worktree, so cwd and worktree differ from repo. The same folder
  // is a kept item under ai.worktrees, with the repository as its token.
  EXPECT_EQ(sync.cwd, "/home/demo/Projects/Orchard-agent-3");
  EXPECT_EQ(sync.worktree, "/home/demo/Projects/Orchard-agent-3");
  EXPECT_EQ(sync.repo, "/home/demo/Projects/Orchard");
  // Started 3 hours 10 minutes before t and ended 42 minutes before it, so the session lasted 2
  // hours 28 minutes.
  EXPECT_EQ(sync.started, t - seconds(11'400));
  EXPECT_EQ(sync.ended, t - seconds(2'520));
  EXPECT_EQ(sync.source, SessionRecord::Source::recorded);
  // The first process starts together with the session and the other two 2'400 seconds later. The
  // browser's --user-data-dir is the first of the leftovers below, which links the process to the
  // folder it left behind.
  const std::vector<SessionRecord::Proc> syncProcesses = {
      {52310, t - seconds(11'400), "claude"},
      {52388, t - seconds(9'000), "node node_modules/.bin/playwright test"},
      {52390, t - seconds(9'000),
       "chrome-headless-shell --remote-debugging-pipe "
       "--user-data-dir=/tmp/playwright_chromiumdev_profile-a8Ksq1"},
  };
  EXPECT_EQ(sync.processes, syncProcesses);
  const std::vector<std::string> leftovers = {
      "/tmp/playwright_chromiumdev_profile-a8Ksq1",
      "/tmp/remotion-webpack-bundle-Qe81ka",
      "/tmp/claude-1000/-home-demo-Projects-Orchard"};
  EXPECT_EQ(sync.resources, leftovers);

  const SessionRecord& redesign = sessions[2];
  EXPECT_EQ(redesign.tool, "codex");
  EXPECT_EQ(redesign.sessionID, "rollout-2026-lumen-redesign");
  EXPECT_EQ(redesign.cwd, "/home/demo/Projects/Lumen-redesign");
  EXPECT_EQ(redesign.worktree, "/home/demo/Projects/Lumen-redesign");
  EXPECT_EQ(redesign.repo, "/home/demo/Projects/Lumen");
  // From 26 hours to 23 hours before t, a session of three hours.
  EXPECT_EQ(redesign.started, t - seconds(93'600));
  EXPECT_EQ(redesign.ended, t - seconds(82'800));
  // The one inferred record of the three, and the one with neither processes nor resources.
  EXPECT_EQ(redesign.source, SessionRecord::Source::inferred);
  EXPECT_TRUE(redesign.processes.empty());
  EXPECT_TRUE(redesign.resources.empty());

  // The leftovers of the finished Orchard session are among the findings.
  std::vector<std::string> ids;
  // Gathers the ids of items but not of kept ones, so a leftover that was merely held back would
  // fail the check. For items at a location the id is the path, which is what lets it be compared
  // with a session's resources.
  for (const Finding& finding : DemoData::findings()) {
    for (const FindingItem& item : finding.items) ids.push_back(item.id);
  }
  for (const std::string& path : leftovers) {
    EXPECT_NE(std::find(ids.begin(), ids.end(), path), ids.end()) << path;
  }
}

TEST(DemoSessions, LiveProcessesFromOneClockReading) {
  const std::vector<SessionRecord::Proc>& live = DemoData::liveProcesses();
  ASSERT_EQ(live.size(), 3u);
  // Taking the first start as the base checks the gaps of 600 and 610 seconds without knowing when
  // the clock was read.
  const Date first = live[0].started;
  const std::vector<SessionRecord::Proc> expected = {
      {60110, first, "claude"},
      {61000, first + seconds(600), "node node_modules/.bin/playwright test --headed"},
      {61002, first + seconds(610),
       "/home/demo/.cache/ms-playwright/chromium-1200/chrome-linux/chrome "
       "--user-data-dir=/tmp/playwright_chromiumdev_profile-Zr9p2c"},
  };
  EXPECT_EQ(live, expected);
  // An upper bound rather than an equality: the clock was read at some point before this line, so
  // the first start lies at least 4'200 seconds back, however long ago the list was built.
  EXPECT_LE(first + seconds(4'200), std::chrono::system_clock::now());
}

TEST(DemoProcesses, StrayProcessesTable) {
  using Kind = StrayProcess::Kind;
  using Verdict = StrayProcess::Verdict;
  // Unlike the live processes, these are dated from DemoData::now(), so their start times can be
  // compared exactly.
  const Date now = DemoData::now();
  // The processes started 6, 15 and 8 days before now, so the list follows neither age nor memory
  // and its order is part of the check. The plain HTTP server gets checkFirst, while the headless
  // browser and the agent's waiting shell count as likelyStray.
  const std::vector<StrayProcess> expected = {
      {41208, now - seconds(518'400),
       "/home/demo/.cache/ms-playwright/chromium-1200/chrome-linux/chrome --headless "
       "--remote-debugging-pipe",
       Kind::testBrowser, Verdict::likelyStray, 412'000'000, 5'400},
      {38871, now - seconds(1'296'000),
       "/bin/zsh -c source /home/demo/.claude/shell-snapshots/snapshot-zsh-1.sh && eval 'until "
       "grep -q done out.txt; do sleep 3; done'",
       Kind::agentShell, Verdict::likelyStray, 1'000'000, 3'456},
      {29114, now - seconds(691'200), "python3 -m http.server 8765", Kind::script,
       Verdict::checkFirst, 12'000'000, 70},
  };
  EXPECT_EQ(DemoData::strayProcesses(), expected);
}

TEST(DemoProcesses, ArtifactsTakeTheirKindsFromTheKindTable) {
  // Finds a kind by its id and returns a copy. An unknown id gives a default-constructed kind
  // instead of an error.
  auto kind = [](const std::string& id) {
    for (const ArtifactKind& k : ArtifactKinds::all()) {
      if (k.id == id) return k;
    }
    return ArtifactKind{};
  };
  const Date now = DemoData::now();
  // Last changed 48, 120 and 3 days before now. The sizes of 1.92, 1.31 and 2.45 GB show that this
  // list is not sorted by size.
  const std::vector<Artifact> expected = {
      {"/home/demo/Projects/Orchard/web/node_modules",
       kind("node"),
       "/home/demo/Projects/Orchard/web",
       1'920'000'000,
       now - seconds(4'147'200),
       {}},
      {"/home/demo/Projects/Atlas/node_modules",
       kind("node"),
       "/home/demo/Projects/Atlas",
       1'310'000'000,
       now - seconds(10'368'000),
       {}},
      {"/home/demo/Projects/Lumen/target",
       kind("rust"),
       "/home/demo/Projects/Lumen",
       2'450'000'000,
       now - seconds(259'200),
       {}},
  };
  // Proves that the lookup found a real entry. With an empty kind on both sides, the comparison
  // below could pass although the kind table had lost "rust".
  ASSERT_EQ(expected[2].kind.id, "rust");
  EXPECT_EQ(DemoData::artifacts(), expected);
}

}  // namespace
}  // namespace quillbay
