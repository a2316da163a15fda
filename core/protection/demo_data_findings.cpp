// The demo's cleanup and agent side: findings with their kept items, sessions, stray
// processes and build folders. One story runs through them: an Orchard session that left a
// test browser, a Remotion bundle and a scratch folder behind; a Lumen worktree with
// uncommitted changes and a loaded Ollama model that the findings keep back.
#include <map>
#include <string>
#include <utility>

#include "core/platform/clock.h"
#include "core/protection/demo_data.h"
#include "core/protection/demo_data_values.h"
#include "core/scan/catalog.h"

namespace quillbay::DemoData {

using detail::ago;
using detail::kDay;
using detail::before;
using detail::homePath;
using detail::tildePath;

namespace {

// An item at a location: its id is the path.
FindingItem located(std::string path, std::string label, std::string detail, std::int64_t bytes,
                    std::int64_t age, std::optional<std::string> token = std::nullopt) {
  // The age in seconds is turned into a date by ago(), which counts back from the one shared now()
  // reading, so two items given 6 * kDay carry exactly the same date however far apart they are
  // built. The token stays empty unless the caller has one.
  return FindingItem::make(std::nullopt, std::filesystem::path(path), std::move(label),
                           std::move(detail), bytes, ago(age), std::move(token));
}

// An item at a location whose detail shows where it lies in the home folder.
FindingItem inHome(std::string path, std::string label, std::int64_t bytes, std::int64_t age) {
  // Has to be made before the next line moves the path away. tildePath() shortens a path under the
  // demo home, so "/home/demo/.npm/_cacache" is shown as "~/.npm/_cacache".
  std::string detail = tildePath(path);
  return located(std::move(path), std::move(label), std::move(detail), bytes, age);
}

// An item at a location whose detail is the location itself.
FindingItem temporary(std::string path, std::string label, std::int64_t bytes, std::int64_t age) {
  // A named copy is needed: passing the path and std::move(path) in one call could read a string
  // already emptied, since the order in which arguments are evaluated is not fixed.
  std::string detail = path;
  return located(std::move(path), std::move(label), std::move(detail), bytes, age);
}

// An object a tool reports: id "<recipe>:<token>", no location.
FindingItem toolObject(const std::string& recipe, std::string token, std::string label,
                       std::string detail, std::int64_t bytes,
                       std::optional<Date> modified = std::nullopt) {
  // The token is copied, not moved, because the same call also reads it to build the id. The token
  // may hold colons itself, as in "ai.models:ollama:qwen3:8b", so only the first colon divides
  // recipe from token.
  return FindingItem::make(recipe + ":" + token, std::nullopt, std::move(label), std::move(detail),
                           bytes, modified, token);
}

// The model folder's token is its own path.
FindingItem modelFolder(std::string path, std::string label, std::string detail, std::int64_t bytes,
                        std::int64_t age) {
  // Copied before the path is moved in the next statement, so that both the item's location and
  // its token hold the full path.
  std::string token = path;
  return located(std::move(path), std::move(label), std::move(detail), bytes, age,
                 std::move(token));
}

// A vector of pairs rather than a map, because findings() returns its results in exactly this
// order; a map would sort them by recipe id. Each key must be an id that Catalog::find() knows, or
// its items never appear.
std::vector<std::pair<std::string, std::vector<FindingItem>>> findingItems() {
  std::vector<std::pair<std::string, std::vector<FindingItem>>> pairs;
  pairs.emplace_back(
      "ai.caches",
      std::vector<FindingItem>{
          inHome(homePath(".claude/shell-snapshots"), "Shell snapshots", 212'000'000, 9 * kDay),
          inHome(homePath(".codex/log"), "Codex logs", 128'000'000, 6 * kDay),
      });
  // The first bundle and the Playwright profile are spelled exactly as in the resources of the
  // "sync" session in sessions(), which ties these leftovers to the session that made them. Rename
  // them in both places. The second bundle, 7Hx2Lm, belongs to no session.
  pairs.emplace_back("ai.testBrowsers",
                     std::vector<FindingItem>{
                         temporary("/tmp/remotion-webpack-bundle-Qe81ka",
                                   "Remotion render bundle", 534'000'000, 3 * kDay),
                         temporary("/tmp/remotion-webpack-bundle-7Hx2Lm",
                                   "Remotion render bundle", 534'000'000, 4 * kDay),
                         temporary("/tmp/playwright_chromiumdev_profile-a8Ksq1",
                                   "Playwright Chromium profile", 96'000'000, 6 * kDay),
                     });
  // This path too is listed among the resources of the "sync" session and has to stay identical
  // there.
  pairs.emplace_back("ai.scratch", std::vector<FindingItem>{
                                       temporary("/tmp/claude-1000/-home-demo-Projects-Orchard",
                                                 "Orchard scratchpad", 140'000'000, 8 * kDay),
                                   });
  // The folder names are project paths with each slash written as a dash:
  // "/home/demo/Projects/Orchard" becomes "-home-demo-Projects-Orchard".
  pairs.emplace_back("ai.oldSessions",
                     std::vector<FindingItem>{
                         inHome(homePath(".claude/projects/-home-demo-Projects-Orchard"),
                                "Orchard transcripts", 740'000'000, 92 * kDay),
                         inHome(homePath(".claude/projects/-home-demo-Projects-Atlas"),
                                "Atlas transcripts", 410'000'000, 130 * kDay),
                     });
  // Two sorts of item share this recipe: Ollama models, which have no location and are known by
  // their token, and model folders, known by their path. The LM Studio entry claims the same
  // weights as qwen3:8b, so its 5'030'000'000 bytes equal those of that model in keptItems().
  pairs.emplace_back(
      "ai.models",
      std::vector<FindingItem>{
          toolObject("ai.models", "ollama:llama3.1:8b", "llama3.1:8b", "Ollama", 4'920'000'000,
                     ago(74 * kDay)),
          toolObject("ai.models", "ollama:llama3.1:8b-instruct-q8_0", "llama3.1:8b-instruct-q8_0",
                     "Ollama · 1.2 GB shared with other models stays", 7'310'000'000,
                     ago(31 * kDay)),
          modelFolder(homePath(".cache/huggingface/hub/models--meta-llama--Llama-3.2-3B"),
                      "meta-llama/Llama-3.2-3B", "Hugging Face", 6'430'000'000, 60 * kDay),
          modelFolder(homePath(".lmstudio/models/lmstudio-community/Qwen3-8B-GGUF"),
                      "lmstudio-community/Qwen3-8B-GGUF",
                      "LM Studio · same weights as qwen3:8b (Ollama)", 5'030'000'000, 22 * kDay),
          modelFolder(homePath(".cache/huggingface/hub/models--openai--whisper-small"),
                      "openai/whisper-small", "Hugging Face", 967'000'000, 41 * kDay),
      });
  // Empty, yet the pair must stay: findings() walks only this list and looks up kept items by its
  // ids, so without it the two worktrees in keptItems() would never be shown.
  pairs.emplace_back("ai.worktrees", std::vector<FindingItem>{});
  pairs.emplace_back("editorCaches",
                     std::vector<FindingItem>{
                         inHome(homePath(".config/Code/CachedData"), "VS Code", 4'210'000'000,
                                20 * kDay),
                         inHome(homePath(".config/Cursor/CachedData"), "Cursor", 2'780'000'000,
                                20 * kDay),
                         inHome(homePath(".config/Code/CachedExtensionVSIXs"),
                                "VS Code extension downloads", 1'140'000'000, 20 * kDay),
                     });
  pairs.emplace_back("ai.otherModels",
                     std::vector<FindingItem>{
                         inHome(homePath(".cache/torch/hub/checkpoints"), "Torch hub checkpoints",
                                5'200'000'000, 45 * kDay),
                         inHome(homePath(".cache/whisper"), "Whisper models", 3'150'000'000,
                                80 * kDay),
                     });
  // Neither this item nor the unused images below pass a date, so both are left without a
  // modification time. The id here becomes "docker:buildcache".
  pairs.emplace_back("docker", std::vector<FindingItem>{
                                   toolObject("docker", "buildcache", "Build cache",
                                              "Layer cache from docker build", 3'100'000'000),
                               });
  pairs.emplace_back("docker.images", std::vector<FindingItem>{
                                          toolObject("docker.images", "images", "Unused images",
                                                     "Not used by any container", 5'240'000'000),
                                      });
  pairs.emplace_back("npm",
                     std::vector<FindingItem>{
                         inHome(homePath(".npm/_cacache"), "npm cache", 1'610'000'000, 4 * kDay),
                     });
  pairs.emplace_back("langCaches",
                     std::vector<FindingItem>{
                         inHome(homePath(".cache/pip"), "pip", 880'000'000, 12 * kDay),
                         inHome(homePath(".cache/uv"), "uv", 640'000'000, 3 * kDay),
                     });
  pairs.emplace_back(
      "appCaches",
      std::vector<FindingItem>{
          inHome(homePath(".var/app/com.spotify.Client/cache"), "Spotify", 1'180'000'000,
                 2 * kDay),
          inHome(homePath(".cache/figma-linux"), "Figma", 760'000'000, 5 * kDay),
          inHome(homePath(".var/app/com.slack.Slack/cache"), "Slack", 430'000'000, 1 * kDay),
      });
  pairs.emplace_back(
      "logs", std::vector<FindingItem>{
                  inHome(homePath(".cache/Orchard/logs"), "Orchard logs", 220'000'000, 30 * kDay),
              });
  // The second installer also appears among the large files of spaceTree(), with the same path,
  // size and age of 95 days; change both together.
  pairs.emplace_back(
      "installers",
      std::vector<FindingItem>{
          inHome(homePath("Downloads/Figma-0.11.5.AppImage"), "Figma-0.11.5.AppImage", 410'000'000,
                 70 * kDay),
          inHome(homePath("Downloads/davinci-resolve_20.1_amd64.deb"),
                 "davinci-resolve_20.1_amd64.deb", 3'020'000'000, 95 * kDay),
      });
  pairs.emplace_back(
      "trash", std::vector<FindingItem>{
                   inHome(homePath(".local/share/Trash/files/Old Renders"), "Old Renders",
                          2'300'000'000, 14 * kDay),
               });
  return pairs;
}

// What the findings hold back, and why; never sorted.
std::map<std::string, std::vector<FindingItem>> keptItems() {
  // Keyed by recipe id. An entry is used only when findingItems() has a pair with the same id, so
  // a new key here needs one there, even if its list is empty.
  std::map<std::string, std::vector<FindingItem>> kept;
  kept["ai.models"] = {
      toolObject("ai.models", "ollama:qwen3:8b", "qwen3:8b", "Loaded in Ollama right now",
                 5'030'000'000, ago(2 * kDay)),
  };
  // The location is the worktree, while the token is the main checkout it belongs to. The same two
  // folders are the working folders of the "sync" and "redesign" sessions. The first age, 2'592,
  // is in plain seconds, about 43 minutes, unlike the second, which is a whole day.
  kept["ai.worktrees"] = {
      located(homePath("Projects/Orchard-agent-3"), "Orchard-agent-3 · fix-sync",
              "Has files git ignores, like .env — they'd be deleted with it.", 1'840'000'000, 2'592,
              homePath("Projects/Orchard")),
      located(homePath("Projects/Lumen-redesign"), "Lumen-redesign · redesign",
              "6 uncommitted changes — commit or stash them first.", 2'210'000'000, 1 * kDay,
              homePath("Projects/Lumen")),
  };
  return kept;
}

}  // namespace

// Joins the two tables by recipe id: the offered items set the order and the kept ones are
// attached to the finding of the same recipe. Both tables are built anew at each call, so the
// caller owns everything it gets.
std::vector<Finding> findings() {
  std::map<std::string, std::vector<FindingItem>> kept = keptItems();
  std::vector<Finding> result;
  // Bound by non-const reference so that the item lists can be moved into the findings instead of
  // copied. The temporary vector lives until the loop ends.
  for (auto& [id, items] : findingItems()) {
    const Recipe* recipe = Catalog::find(id);
    if (recipe == nullptr) continue;
    // Stays empty for a recipe that holds nothing back. The lookup uses find() because operator[]
    // would insert an empty entry for every id asked about.
    std::vector<FindingItem> held;
    if (auto found = kept.find(id); found != kept.end()) held = found->second;
    // The constructor sorts the items (stably) and leaves the kept list in its order.
    result.emplace_back(*recipe, std::move(items), std::vector<RunningGuard>{}, std::nullopt,
                        std::nullopt, std::move(held));
  }
  return result;
}

std::vector<SessionRecord> sessions() {
  // One reading serves the whole call, so the distances between the dates made from it are exact:
  // "sync" starts at 11'400 and ends at 2'520 seconds before it, a run of 8'880 seconds, or 2
  // hours 28 minutes.
  const Date clock = platform::systemClock().now();
  auto at = [&](std::int64_t age) { return before(clock, age); };
  const std::string orchard = homePath("Projects/Orchard");
  const std::string orchardAgent = homePath("Projects/Orchard-agent-3");
  const std::string lumenRedesign = homePath("Projects/Lumen-redesign");

  // The session still running: no end is set, and its age of 4'200 seconds is the one
  // liveProcesses() gives its "claude" process.
  SessionRecord review;
  review.tool = "claude-code";
  review.sessionID = "b91d04-orchard-review";
  review.cwd = orchard;
  review.worktree = orchard;
  review.repo = orchard;
  review.started = at(4'200);
  review.source = SessionRecord::Source::recorded;
  review.processes = liveProcesses();
  // The profile folder named in the browser's command line in liveProcesses(); the two strings
  // must match.
  review.resources = {"/tmp/playwright_chromiumdev_profile-Zr9p2c"};

  // An agent working in a linked worktree: the working folder is Orchard-agent-3, but the
  // repository is the main Orchard checkout, the same one "review" uses.
  SessionRecord sync;
  sync.tool = "claude-code";
  sync.sessionID = "7f3a2c-orchard-sync";
  sync.cwd = orchardAgent;
  sync.worktree = orchardAgent;
  sync.repo = orchard;
  sync.started = at(11'400);
  sync.ended = at(2'520);
  sync.source = SessionRecord::Source::recorded;
  // The test runner and its browser start 2'400 seconds after the agent. The browser's profile
  // argument is also the first resource below.
  sync.processes = {
      {52310, at(11'400), "claude"},
      {52388, at(9'000), "node node_modules/.bin/playwright test"},
      {52390, at(9'000),
       "chrome-headless-shell --remote-debugging-pipe "
       "--user-data-dir=/tmp/playwright_chromiumdev_profile-a8Ksq1"},
  };
  sync.resources = {"/tmp/playwright_chromiumdev_profile-a8Ksq1",
                    "/tmp/remotion-webpack-bundle-Qe81ka",
                    "/tmp/claude-1000/-home-demo-Projects-Orchard"};

  // Ran for 10'800 seconds, or 3 hours, and ended. It is the only session marked as inferred
  // rather than recorded, and it lists no processes or resources.
  SessionRecord redesign;
  redesign.tool = "codex";
  redesign.sessionID = "rollout-2026-lumen-redesign";
  redesign.cwd = lumenRedesign;
  redesign.worktree = lumenRedesign;
  redesign.repo = homePath("Projects/Lumen");
  redesign.started = at(93'600);
  redesign.ended = at(82'800);
  redesign.source = SessionRecord::Source::inferred;

  return {review, sync, redesign};
}

// Dated with ago(), so repeated calls give the same start times, unlike sessions(), which reads
// the clock each time.
std::vector<StrayProcess> strayProcesses() {
  using Kind = StrayProcess::Kind;
  using Verdict = StrayProcess::Verdict;
  // None of these process ids occurs in liveProcesses() or sessions(), so no demo session claims
  // them. The first runs the same browser binary as the live one, but headless and under another
  // id. Only the plain web server is marked to be checked first.
  return {
      {41208, ago(6 * kDay),
       "/home/demo/.cache/ms-playwright/chromium-1200/chrome-linux/chrome --headless "
       "--remote-debugging-pipe",
       Kind::testBrowser, Verdict::likelyStray, 412'000'000, 5'400},
      {38871, ago(15 * kDay),
       "/bin/zsh -c source /home/demo/.claude/shell-snapshots/snapshot-zsh-1.sh && eval 'until "
       "grep -q done out.txt; do sleep 3; done'",
       Kind::agentShell, Verdict::likelyStray, 1'000'000, 3'456},
      {29114, ago(8 * kDay), "python3 -m http.server 8765", Kind::script, Verdict::checkFirst,
       12'000'000, 70},
  };
}

// Borrows the kinds from the shared table instead of making its own. The pointers are used after
// the search loop, so the table must outlive that loop.
std::vector<Artifact> artifacts() {
  const ArtifactKind* node = nullptr;
  const ArtifactKind* rust = nullptr;
  for (const ArtifactKind& kind : ArtifactKinds::all()) {
    // The null tests make the first match win if an id occurs twice.
    if (!node && kind.id == "node") node = &kind;
    if (!rust && kind.id == "rust") rust = &kind;
  }
  if (!node) return {};
  // Without a "rust" kind the Lumen target folder is still listed, under the "node" kind, so the
  // result has three entries or none.
  if (!rust) rust = node;
  // The third value is the project folder, here always the direct parent of the build folder:
  // "Orchard/web/node_modules" belongs to "Orchard/web".
  return {
      {homePath("Projects/Orchard/web/node_modules"),
       *node,
       homePath("Projects/Orchard/web"),
       1'920'000'000,
       ago(48 * kDay),
       {}},
      {homePath("Projects/Atlas/node_modules"),
       *node,
       homePath("Projects/Atlas"),
       1'310'000'000,
       ago(120 * kDay),
       {}},
      {homePath("Projects/Lumen/target"),
       *rust,
       homePath("Projects/Lumen"),
       2'450'000'000,
       ago(3 * kDay),
       {}},
  };
}

}  // namespace quillbay::DemoData
