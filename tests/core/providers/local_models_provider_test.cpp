/*
 * Checks the provider that offers local models from Ollama, Hugging Face and LM Studio for
 * removal, and then removes them. A scan gathers the models, asks what is in use and splits them
 * into listed items and kept ones. Cleaning takes items back by their token, looks again at what
 * is on disk and in use, and returns a map from item id to the reason for each failure. Commands,
 * processes and the in-use snapshot are replaced by fakes, while the model folders are real files
 * in a temporary home.
 */
#include "core/providers/local_models_provider.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>

#include "core/platform/proc.h"
#include "core/platform/shell.h"
#include "tests/support/fake_process_reader.h"
#include "tests/support/fake_runner.h"
#include "tests/support/model_fixtures.h"
#include "tests/support/recipe_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {
namespace fs = std::filesystem;
using test::OllamaFixture;
using Tool = LocalModel::Tool;
using Failures = std::map<std::string, std::string>;

// Must run before anything builds the runner's search path.
const bool kToolsOnPath = test::FakeTools::putOnPath();

// Uses one figure for both total and reclaimable bytes, so tests built on it cannot tell which of
// the two an item shows.
LocalModel model(std::string id, Tool tool, std::string name, std::int64_t reclaimable,
                 std::optional<std::string> path = std::nullopt,
                 std::vector<std::string> linked = {}) {
  LocalModel result(std::move(id), tool, std::move(name), "model", reclaimable, reclaimable,
                    std::nullopt, std::move(path), {});
  result.linkedFiles = std::move(linked);
  return result;
}

std::vector<std::string> labels(const std::vector<FindingItem>& items) {
  std::vector<std::string> result;
  for (const FindingItem& item : items) result.push_back(item.label);
  return result;
}

// Covers the three outcomes. Under 1,000,000 bytes a model is dropped (999,999 goes, 1,000,000
// stays), but one in use is kept before its size matters. The listed items follow the input order:
// 1,000,000, then 3,000,000, then 4,000,000 bytes.
TEST(LocalModelItems, ListsKeepsAndDrops) {
  const std::vector<LocalModel> models = {
      model("ollama:llama3:latest", Tool::ollama, "llama3:latest", 5'000'000),
      model("ollama:small", Tool::ollama, "small", 999'999),
      model("ollama:edge", Tool::ollama, "edge", 1'000'000),
      model("/hub/models--org--open", Tool::huggingFace, "org/open", 10, "/hub/models--org--open"),
      model("/hub/models--org--linked", Tool::huggingFace, "org/linked", 2'000'000,
            "/hub/models--org--linked", {"/hub/blobs/aaa"}),
      model("/lm/p/free", Tool::lmStudio, "p/free", 3'000'000, "/lm/p/free"),
      model("/hub/blobs#unreferenced", Tool::huggingFace, "Files no model uses any more",
            4'000'000),
  };
  // The arguments are open file paths, command lines, and whether the state is unknown. The first
  // path lies inside a repository folder; the second is a shared blob that holds back its
  // repository through linkedFiles.
  const InUseSnapshot snapshot = InUseSnapshot::make(
      {"/hub/models--org--open/snapshots/x/model.gguf", "/hub/blobs/aaa"}, {}, false);
  // The loaded name has no tag, yet it must match "llama3:latest".
  auto [listed, kept] = LocalModelsProvider::items(models, snapshot, {"llama3"});

  EXPECT_EQ(labels(listed),
            (std::vector<std::string>{"edge", "p/free", "Files no model uses any more"}));
  ASSERT_EQ(labels(kept), (std::vector<std::string>{"llama3:latest", "org/open", "org/linked"}));
  EXPECT_EQ(kept[0].detail, "Loaded in Ollama right now");
  EXPECT_EQ(kept[1].detail, "Hugging Face · open in a running app right now");
  EXPECT_EQ(kept[1].bytes, 10);  // kept whatever its size
  EXPECT_EQ(kept[2].detail, "Hugging Face · open in a running app right now");

  const FindingItem& free = listed[1];
  EXPECT_EQ(free.id, "/lm/p/free");
  EXPECT_EQ(free.token, "/lm/p/free");
  EXPECT_EQ(free.url, fs::path("/lm/p/free"));
  EXPECT_EQ(free.bytes, 3'000'000);
  EXPECT_EQ(free.detail, "LM Studio");
  // An Ollama model has no folder of its own to show, so the token alone identifies it.
  EXPECT_EQ(listed[0].url, std::nullopt);
  EXPECT_EQ(listed[0].token, "ollama:edge");
}

// When open files cannot be determined, a model with a path is presumed to be in use. Ollama
// models are judged by the loaded names instead, and the unused files have no path to test, so
// both are still listed.
TEST(LocalModelItems, UnknownSnapshotKeepsEveryModelWithAPath) {
  const std::vector<LocalModel> models = {
      model("ollama:a", Tool::ollama, "a", 5'000'000),
      model("/lm/p/m", Tool::lmStudio, "p/m", 5'000'000, "/lm/p/m"),
      model("/hub/blobs#unreferenced", Tool::huggingFace, "Files no model uses any more",
            5'000'000),
  };
  auto [listed, kept] = LocalModelsProvider::items(models, InUseSnapshot::make({}, {}, true), {});
  EXPECT_EQ(labels(listed), (std::vector<std::string>{"a", "Files no model uses any more"}));
  ASSERT_EQ(labels(kept), std::vector<std::string>{"p/m"});
  EXPECT_EQ(kept[0].detail, "LM Studio · open in a running app right now");
}

// Member order carries the setup: home_ comes before the fixtures and context that take paths from
// it, and each fake comes before the seam that installs it.
class LocalModelsProviderTest : public ::testing::Test {
 protected:
  LocalModelsProviderTest()
      : runner_(fake_),
        processes_(reader_),
        ollama_(home_.path(".ollama/models")),
        hub_(home_.path(".cache/huggingface/hub")),
        context_(test::fixtureContext(home_.home())) {
    // Counts how often the snapshot is asked for and returns snapshot_ as it stands at that
    // moment, so a test can change it between two calls without rebuilding the context.
    context_.inUse = [this] {
      ++snapshots_;
      return snapshot_;
    };
  }

  bool toolsUsable() const { return test::FakeTools::active() && !Shell::resolve("ollama"); }

  // Starts with an empty step list, so progress_ describes the latest call only.
  Failures clean(const std::vector<FindingItem>& items) {
    progress_.clear();
    return LocalModelsProvider().clean(
        items, context_, [this](const std::string& step) { progress_.push_back(step); });
  }

  FindingItem ollamaItem(const std::string& name) {
    FindingItem item;
    item.id = "ai.models:ollama:" + name;  // the scanner may prefix ids; the token decides
    item.label = name;
    item.token = "ollama:" + name;
    return item;
  }

  // Id and token are both the folder path, so failures for these items are keyed by that path.
  FindingItem folderItem(const fs::path& folder, const std::string& label) {
    FindingItem item;
    item.id = folder.string();
    item.url = folder;
    item.label = label;
    item.token = folder.string();
    return item;
  }

  // The identifier "ollama list" shows for a manifest: the start of its file's SHA-256.
  std::string identifier(const fs::path& manifest) {
    return test::sha256Hex(manifest).substr(0, 12);
  }

  // Adds a process row and nothing else: Ollama appears to be running while its command stays
  // unavailable.
  void ollamaRuns() { reader_.addRow(test::FakeProcessReader::row(4242, "ollama", {"ollama"})); }

  test::TempHome home_;
  test::ScopedEnv models_{"OLLAMA_MODELS", std::nullopt};
  test::ScopedEnv hubCache_{"HF_HUB_CACHE", std::nullopt};
  test::ScopedEnv hfHome_{"HF_HOME", std::nullopt};
  test::FakeRunner fake_;
  platform::ScopedSeam<CommandRunner> runner_;
  test::FakeProcessReader reader_;
  platform::ScopedSeam<platform::ProcessReader> processes_;
  OllamaFixture ollama_;
  test::HubFixture hub_;
  ScanContext context_;
  InUseSnapshot snapshot_;
  int snapshots_ = 0;
  std::vector<std::string> progress_;
};

TEST_F(LocalModelsProviderTest, ScanWithoutModelsAsksNothing) {
  // With the command installed, a call count of zero shows that the scan chose not to ask, not
  // that it had nothing to run.
  test::FakeTools::install("ollama");
  Recipe recipe = test::providerRecipe("ai.models", ProviderID::localModels);
  Finding finding = LocalModelsProvider().scan(recipe, context_);
  test::FakeTools::uninstall("ollama");
  EXPECT_EQ(finding.id(), "ai.models");
  EXPECT_TRUE(finding.items.empty());
  EXPECT_TRUE(finding.kept.empty());
  EXPECT_EQ(finding.unavailableReason, std::nullopt);
  EXPECT_EQ(finding.skippedNote, std::nullopt);
  EXPECT_EQ(snapshots_, 0);
  EXPECT_EQ(fake_.callCount("ollama"), 0u);
}

// Combines all three stores in one scan. The listed items run 7,000,000 then 5,000,000 bytes and
// the kept ones 9,000,000 then 3,000,000, so each list is ordered by size on its own.
TEST_F(LocalModelsProviderTest, ScanListsModelsLargestFirstAndKeepsLoadedOnes) {
  if (!toolsUsable()) GTEST_SKIP() << "needs the stand-in ollama to be the only one";
  ollama_.libraryManifest("qwen3", "8b", std::nullopt, {OllamaFixture::phantom(1, 5'000'000)});
  ollama_.libraryManifest("llama3", "latest", std::nullopt, {OllamaFixture::phantom(2, 9'000'000)});
  fs::path repo = hub_.repo("models--org--name", {{"model.safetensors", 3'000'000, 3, 3'000'000}});
  fs::path lm = test::lmStudioModel(home_.path(".lmstudio/models"), "p", "big",
                                    {{"w.gguf", 7'000'000, 4, 7'000'000}});
  test::FakeTools::install("ollama");
  // "ps" prints the name without its tag, and the scan must still recognise llama3:latest as
  // loaded.
  fake_.script("ollama", {"ps"}, {0, "NAME ID SIZE\nllama3    abc    9 GB\n", ""});
  // The open file lies below the repository's snapshots folder, which is enough to keep the whole
  // repository.
  snapshot_ = InUseSnapshot::make({(repo / "snapshots").string() + "/0123abcd/model.safetensors"},
                                  {}, false);

  Finding finding = LocalModelsProvider().scan(
      test::providerRecipe("ai.models", ProviderID::localModels), context_);
  test::FakeTools::uninstall("ollama");
  EXPECT_EQ(labels(finding.items), (std::vector<std::string>{"p/big", "qwen3:8b"}));
  EXPECT_EQ(labels(finding.kept), (std::vector<std::string>{"llama3:latest", "org/name"}));
  EXPECT_EQ(finding.kept[0].detail, "Loaded in Ollama right now");
  EXPECT_EQ(finding.items[0].id, lm.string());
  EXPECT_EQ(finding.items[0].bytes, test::allocatedBytes(lm / "w.gguf"));
  // One snapshot and one "ps" serve the whole scan, however many models there are.
  EXPECT_EQ(snapshots_, 1);
  EXPECT_EQ(fake_.callCount("ollama", std::vector<std::string>{"ps"}), 1u);
  EXPECT_EQ(finding.unavailableReason, std::nullopt);
}

// Deleting files by hand under a running server is not allowed, and without the command Ollama
// cannot be asked to do it. The item fails with a reason and both manifest and blob stay.
TEST_F(LocalModelsProviderTest, OllamaRunningWithoutItsCommandIsLeftAlone) {
  if (!toolsUsable()) GTEST_SKIP() << "a real ollama is installed";
  auto own = ollama_.blob("weights", test::kOllamaModelType);
  fs::path manifest = ollama_.libraryManifest("qwen3", "8b", std::nullopt, {own});
  ollamaRuns();

  Failures failures = clean({ollamaItem("qwen3:8b")});
  EXPECT_EQ(failures, (Failures{{"ai.models:ollama:qwen3:8b",
                                 "Ollama is running but its command-line tool isn't available — "
                                 "quit Ollama, then tidy again"}}));
  EXPECT_TRUE(fs::exists(manifest));
  EXPECT_TRUE(fs::exists(ollama_.blobFile(own.digest)));
  // The step is announced before the outcome is known, so a refused item is reported too.
  EXPECT_EQ(progress_, std::vector<std::string>{"Removing qwen3:8b"});
}

// With neither a process nor a command, the provider removes the manifest itself, along with the
// layers that no other manifest names. Here "own" goes, while "shared" stays because qwen3:4b
// still names it.
TEST_F(LocalModelsProviderTest, OllamaStoppedWithoutItsCommandRemovesTheFiles) {
  if (!toolsUsable()) GTEST_SKIP() << "a real ollama is installed";
  auto shared = ollama_.blob("shared", test::kOllamaModelType);
  auto own = ollama_.blob("own", test::kOllamaParamsType);
  fs::path gone = ollama_.libraryManifest("qwen3", "8b", std::nullopt, {shared, own});
  fs::path stays = ollama_.libraryManifest("qwen3", "4b", std::nullopt, {shared});

  EXPECT_EQ(clean({ollamaItem("qwen3:8b")}), Failures{});
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_FALSE(fs::exists(ollama_.blobFile(own.digest)));
  EXPECT_TRUE(fs::exists(stays));
  EXPECT_TRUE(fs::exists(ollama_.blobFile(shared.digest)));

  // With an unreadable manifest anywhere, nothing is deleted.
  home_.file(".ollama/models/manifests/registry.ollama.ai/library/broken/1", "{");
  // The broken manifest might name any layer, so it is impossible to tell which blobs qwen3:4b
  // alone uses. Refusing the whole removal keeps its manifest as well.
  EXPECT_EQ(clean({ollamaItem("qwen3:4b")}),
            (Failures{{"ai.models:ollama:qwen3:4b",
                       "An Ollama model list file couldn't be read, so nothing was removed"}}));
  EXPECT_TRUE(fs::exists(stays));
  EXPECT_EQ(fake_.callCount("ollama"), 0u);
}

// Five items meet one listing and only qwen3:8b passes. A model must not be loaded, must be
// listed, and must show an identifier that matches the manifest measured on disk; otherwise Ollama
// may be serving another folder and "rm" would delete the wrong copy.
TEST_F(LocalModelsProviderTest, OllamaCommandRemovesOnlyWhatItListsUnderTheMeasuredManifest) {
  if (!toolsUsable()) GTEST_SKIP() << "needs the stand-in ollama to be the only one";
  fs::path qwen =
      ollama_.libraryManifest("qwen3", "8b", std::nullopt, {OllamaFixture::phantom(1, 5'000'000)});
  fs::path other =
      ollama_.libraryManifest("phi3", "mini", std::nullopt, {OllamaFixture::phantom(2, 5'000'000)});
  ollama_.libraryManifest("loaded", "1", std::nullopt, {OllamaFixture::phantom(3, 5'000'000)});
  test::FakeTools::install("ollama");
  fake_.script("ollama", {"ps"}, {0, "NAME ID\nloaded:1 x\n", ""});
  // phi3:mini is listed under a foreign identifier. absent:1 borrows a genuine one but has no
  // manifest on disk. unlisted:1 does not appear at all.
  fake_.script("ollama", {"list"},
               {0,
                "NAME    ID    SIZE    MODIFIED\n"
                "qwen3:8b    " +
                    identifier(qwen) +
                    "    5 MB    2 days ago\n"
                    "phi3:mini    0123456789ab    5 MB    2 days ago\n"
                    "loaded:1    ffffffffffff    5 MB    2 days ago\n"
                    "absent:1    " +
                    identifier(qwen) + "    5 MB    2 days ago\n",
                ""});
  fake_.script("ollama", {"rm", "qwen3:8b"}, {0, "deleted 'qwen3:8b'\n", ""});

  Failures failures =
      clean({ollamaItem("qwen3:8b"), ollamaItem("phi3:mini"), ollamaItem("loaded:1"),
             ollamaItem("absent:1"), ollamaItem("unlisted:1")});
  test::FakeTools::uninstall("ollama");
  const std::string otherFolder =
      "Ollama is using a different model folder than the one measured — left alone";
  EXPECT_EQ(failures,
            (Failures{{"ai.models:ollama:phi3:mini", otherFolder},
                      {"ai.models:ollama:loaded:1", "Loaded in Ollama right now — left alone"},
                      {"ai.models:ollama:absent:1", otherFolder},
                      {"ai.models:ollama:unlisted:1", otherFolder}}));
  // Only the model whose listed identifier matches the measured manifest is removed, by Ollama.
  std::vector<test::FakeRunner::Call> removals;
  for (const auto& call : fake_.calls()) {
    if (!call.args.empty() && call.args[0] == "rm") removals.push_back(call);
  }
  // Comparing the full list of removals also proves that no "rm" was tried for the other four.
  EXPECT_EQ(removals, (std::vector<test::FakeRunner::Call>{{"ollama", {"rm", "qwen3:8b"}, 120}}));
  // "list" and "ps" run once for the whole batch, not once per item.
  EXPECT_EQ(fake_.callCount("ollama", std::vector<std::string>{"list"}), 1u);
  EXPECT_EQ(fake_.callCount("ollama", std::vector<std::string>{"ps"}), 1u);
  EXPECT_TRUE(fs::exists(other));  // files are never touched while the command exists
  // One step per item, the four that were left alone included.
  EXPECT_EQ(progress_.size(), 5u);
}

// Ollama's Linux install runs a system service whose models lie in
// /usr/share/ollama/.ollama/models and belong to its own user: they are listed, and only
// `ollama rm` removes them, never this program by hand.
TEST_F(LocalModelsProviderTest, TheSystemServicesModelsAreListedAndOnlyOllamaRemovesThem) {
  if (!toolsUsable()) GTEST_SKIP() << "needs the stand-in ollama to be the only one";
  // Stands in for the file system root, so the service's folder can be built without touching the
  // real /usr.
  const fs::path root = home_.folder("root");
  OllamaFixture system(root / "usr/share/ollama/.ollama/models");
  const OllamaFixture::Layer weights = system.sparseBlob(5'000'000, 7, test::kOllamaModelType);
  const fs::path manifest = system.libraryManifest("mistral", "7b", std::nullopt, {weights});
  const LocalModelsProvider provider(root.string());

  const Finding finding =
      provider.scan(test::providerRecipe("ai.models", ProviderID::localModels), context_);
  ASSERT_EQ(labels(finding.items), std::vector<std::string>{"mistral:7b"});
  // The token's own prefix tells cleaning that this model belongs to the service's store, not to
  // the one in the home.
  EXPECT_EQ(finding.items[0].token, "ollama-system:mistral:7b");
  // The home's scan alone knows nothing of it.
  EXPECT_TRUE(LocalModelsProvider(home_.path("elsewhere").string())
                  .scan(test::providerRecipe("ai.models", ProviderID::localModels), context_)
                  .items.empty());

  // Without its command it stays, files and all.
  const std::string id = finding.items[0].id;
  // The empty callback has to be accepted as well. Unlike a model in the home store, this one is
  // not deleted by hand even though Ollama is not running.
  EXPECT_EQ(provider.clean(finding.items, context_, {}),
            (Failures{{id, std::string(LocalModelsProvider::kSystemStore)}}));
  EXPECT_TRUE(fs::exists(manifest));
  EXPECT_TRUE(fs::exists(system.blobFile(weights.digest)));

  // With it, `ollama rm` removes what the service lists under the measured manifest.
  test::FakeTools::install("ollama");
  fake_.script("ollama", {"ps"}, {0, "NAME ID\n", ""});
  fake_.script("ollama", {"list"},
               {0,
                "NAME    ID    SIZE    MODIFIED\nmistral:7b    " + identifier(manifest) +
                    "    5 MB    2 days ago\n",
                ""});
  fake_.script("ollama", {"rm", "mistral:7b"}, {0, "deleted 'mistral:7b'\n", ""});
  EXPECT_EQ(provider.clean(finding.items, context_, {}), Failures{});
  test::FakeTools::uninstall("ollama");
  EXPECT_EQ(fake_.callCount("ollama", std::vector<std::string>{"rm", "mistral:7b"}), 1u);
  // The scripted "rm" deletes nothing, so the surviving blob shows that the provider did not
  // remove it on its own.
  EXPECT_TRUE(fs::exists(system.blobFile(weights.digest)));
}

// Cleaning compares loaded names exactly, whereas a scan lets "llama3" stand for "llama3:latest".
// The removal therefore goes ahead, and its failure is reported with what the command wrote to
// standard error.
TEST_F(LocalModelsProviderTest, LoadedHoldsBackOnlyTheExactName) {
  if (!toolsUsable()) GTEST_SKIP() << "needs the stand-in ollama to be the only one";
  fs::path manifest = ollama_.libraryManifest("llama3", "latest", std::nullopt,
                                              {OllamaFixture::phantom(1, 5'000'000)});
  test::FakeTools::install("ollama");
  fake_.script("ollama", {"ps"}, {0, "NAME ID\nllama3 x\n", ""});
  fake_.script("ollama", {"list"},
               {0, "NAME ID\nllama3:latest " + identifier(manifest) + "\n", ""});
  fake_.script("ollama", {"rm", "llama3:latest"}, {1, "", ""});

  // Not held back by "llama3"; the failing rm with empty standard error leaves an empty reason.
  EXPECT_EQ(clean({ollamaItem("llama3:latest")}),
            (Failures{{"ai.models:ollama:llama3:latest", ""}}));
  // Scripting the same arguments again replaces the earlier answer. The surrounding spaces and
  // newline are trimmed from the reason.
  fake_.script("ollama", {"rm", "llama3:latest"}, {1, "", "  Error: model is busy\n"});
  EXPECT_EQ(clean({ollamaItem("llama3:latest")}),
            (Failures{{"ai.models:ollama:llama3:latest", "Error: model is busy"}}));
  test::FakeTools::uninstall("ollama");
}

// Blobs are judged by reference count at the time of each cleaning. At first "shared" has two
// links and "mine" one, so only "mine" goes with the first repository.
TEST_F(LocalModelsProviderTest, RepositoryFolderIsDeletedWithTheBlobsOnlyItLinked) {
  fs::path one = hub_.repo("models--org--one", {{"config.json", 500, 1}});
  fs::path two = hub_.repo("models--org--two", {});
  fs::path shared = hub_.sharedBlob(300'000, 2, 300'000);
  fs::path mine = hub_.sharedBlob(300'000, 3, 300'000);
  fs::path loose = hub_.sharedBlob(300'000, 4, 300'000);  // nobody links it: not this item's
  hub_.linkBlob(one, shared);
  hub_.linkBlob(one, mine);
  hub_.linkBlob(two, shared);

  EXPECT_EQ(clean({folderItem(one, "org/one")}), Failures{});
  EXPECT_FALSE(fs::exists(one));
  EXPECT_FALSE(fs::exists(mine));
  EXPECT_TRUE(fs::exists(shared));  // the other repository still links it
  EXPECT_TRUE(fs::exists(loose));
  EXPECT_EQ(progress_, std::vector<std::string>{"Removing org/one"});

  // The count is taken afresh: with the first repository gone, "shared" is down to one link and
  // leaves with the second.
  EXPECT_EQ(clean({folderItem(two, "org/two")}), Failures{});
  EXPECT_FALSE(fs::exists(two));
  EXPECT_FALSE(fs::exists(shared));  // the last link went with it
  EXPECT_TRUE(fs::exists(loose));
  // Each call to clean takes a new snapshot, because an app may have opened something since the
  // last one.
  EXPECT_EQ(snapshots_, 2);
}

// Three ways to be held back: an open file inside the repository, a command line that mentions a
// blob it links, and an unknown state. Nothing is deleted in any case, so the same repository
// serves all three.
TEST_F(LocalModelsProviderTest, FolderInUseOrLinkInUseIsLeftAlone) {
  fs::path repo = hub_.repo("models--org--one", {{"config.json", 500, 1}});
  fs::path blob = hub_.sharedBlob(300'000, 2, 300'000);
  hub_.linkBlob(repo, blob);
  const std::string opened = "A running app opened it after the scan — left alone";
  struct Case {
    InUseSnapshot snapshot;
  } cases[] = {
      {InUseSnapshot::make({(repo / "refs/main").string()}, {}, false)},
      {InUseSnapshot::make({}, {"python serve.py " + blob.string()}, false)},
      {InUseSnapshot::make({}, {}, true)},
  };
  for (const Case& c : cases) {
    snapshot_ = c.snapshot;
    EXPECT_EQ(clean({folderItem(repo, "org/one")}), (Failures{{repo.string(), opened}}));
    EXPECT_TRUE(fs::exists(repo));
    EXPECT_TRUE(fs::exists(blob));
  }
}

// A token is acted on only if a store lists that folder at the time of cleaning. This keeps a
// stale or mistaken path from deleting unrelated files.
TEST_F(LocalModelsProviderTest, OnlyFoldersTheStoresListNowAreDeleted) {
  fs::path lm = test::lmStudioModel(home_.path(".cache/lm-studio/models"), "p", "m",
                                    {{"w.gguf", 4096, 1, 4096}});
  fs::path precious = home_.file("Projects/thesis/draft.tex", "chapter one");
  // A folder inside a repository is not a repository itself, so it is turned down like the
  // unrelated one.
  fs::path repoFile = hub_.repo("models--org--one", {{"config.json", 500, 1}}) / "refs";

  Failures failures = clean({folderItem(lm, "p/m"), folderItem(precious.parent_path(), "thesis"),
                             folderItem(repoFile, "refs")});
  // Both folders do exist; the reason means that no store lists them. The two refusals do not stop
  // the LM Studio model, in the second default root, from being removed.
  EXPECT_EQ(failures, (Failures{{precious.parent_path().string(), "No longer exists"},
                                {repoFile.string(), "No longer exists"}}));
  EXPECT_FALSE(fs::exists(lm));
  EXPECT_TRUE(fs::exists(precious));
  EXPECT_TRUE(fs::exists(repoFile));
}

TEST_F(LocalModelsProviderTest, SafetyGuardRefusalDeletesNothing) {
  // The hub cache reached through a symbolic link: the guard refuses the repository.
  test::HubFixture real(home_.path("hub-real"));
  fs::path repo = real.repo("models--org--one", {{"config.json", 500, 1}});
  fs::create_symlink(real.cache(), home_.path("hub-link"));
  // Overrides the cleared variable for this test, so the store lists the repository under its
  // linked path and the item gets as far as the guard.
  test::ScopedEnv cache("HF_HUB_CACHE", home_.path("hub-link").string());
  fs::path viaLink = home_.path("hub-link/models--org--one");

  Failures failures = clean({folderItem(viaLink, "org/one")});
  ASSERT_EQ(failures.size(), 1u);
  // Searching backwards from position 0 makes this a prefix test. The text goes on with the real
  // location, which varies from run to run.
  EXPECT_EQ(failures[viaLink.string()].rfind("Reached through a symbolic link (really ", 0), 0u)
      << failures[viaLink.string()];
  EXPECT_TRUE(fs::exists(repo / "refs/main"));
}

// The item covers a changing set of blobs, worked out again at each cleaning. It fails only when
// nothing could be deleted.
TEST_F(LocalModelsProviderTest, UnusedFilesItemDeletesUnlinkedBlobs) {
  fs::path repo = hub_.repo("models--org--one", {});
  fs::path linked = hub_.sharedBlob(300'000, 1, 300'000);
  hub_.linkBlob(repo, linked);
  fs::path free1 = hub_.sharedBlob(300'000, 2, 300'000);
  fs::path free2 = hub_.sharedBlob(300'000, 3, 300'000);
  FindingItem item;
  // Must equal the id the store gives its pseudo model, since the token copied from it selects
  // this kind of removal.
  item.id = hub_.cache().string() + "/blobs#unreferenced";
  item.label = "Files no model uses any more";
  item.token = item.id;

  // An unknown snapshot deletes nothing, and says so.
  snapshot_ = InUseSnapshot::make({}, {}, true);
  EXPECT_EQ(clean({item}),
            (Failures{{item.id, "A running app opened it after the scan — left alone"}}));
  EXPECT_TRUE(fs::exists(free1) && fs::exists(free2));

  // A blob in use stays; the others go.
  snapshot_ = InUseSnapshot::make({free1.string()}, {}, false);
  // One blob deleted is enough for success, so the one left behind is not reported.
  EXPECT_EQ(clean({item}), Failures{});
  EXPECT_TRUE(fs::exists(free1));
  EXPECT_FALSE(fs::exists(free2));
  EXPECT_TRUE(fs::exists(linked));

  // Only blobs in use left: nothing deleted, reported.
  EXPECT_EQ(clean({item}),
            (Failures{{item.id, "A running app opened it after the scan — left alone"}}));
  // Nothing left to delete at all.
  snapshot_ = InUseSnapshot{};
  // A default snapshot is known and empty: nothing is in use, so the blob held back before can go
  // now.
  EXPECT_EQ(clean({item}), Failures{});
  EXPECT_FALSE(fs::exists(free1));
  // Only the linked blob remains, so there is nothing for the item to stand for.
  EXPECT_EQ(clean({item}), (Failures{{item.id, "No longer exists"}}));
}

// Without a token there is nothing to act on, so the item yields neither a step nor a failure, and
// Ollama is not asked. An empty list passes just as quietly.
TEST_F(LocalModelsProviderTest, ItemsWithoutTokenArePassedOver) {
  FindingItem item;
  item.id = "x";
  item.label = "no token";
  EXPECT_EQ(clean({item}), Failures{});
  EXPECT_TRUE(progress_.empty());
  EXPECT_EQ(fake_.callCount("ollama"), 0u);
  EXPECT_EQ(clean({}), Failures{});
}

}  // namespace
}  // namespace quillbay
