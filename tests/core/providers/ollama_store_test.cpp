/*
 * Checks how an Ollama models folder is read and how one model is removed from it. A manifest's
 * path gives the model its name and its layers name blobs by digest; comparing the digests of all
 * manifests tells which bytes a model shares and which would go with it. Removal builds on the
 * same reading, but stops when a manifest can't be read or the safety guard refuses. The tests
 * write manifests and blobs through OllamaFixture in a temporary home, while calls to launchctl
 * and ollama are answered by a FakeRunner.
 */
#include "core/providers/ollama_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/platform/shell.h"
#include "core/scan/safety_guard.h"
#include "tests/support/fake_runner.h"
#include "tests/support/file_dates.h"
#include "tests/support/model_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {
namespace fs = std::filesystem;
using test::OllamaFixture;

// Must run before anything builds the runner's search path.
const bool kOllamaToolsOnPath = test::FakeTools::putOnPath();

// Two digests of valid form, 64 lowercase hexadecimal digits each, with no blob behind them.
const std::string kHexA(64, 'a');
const std::string kHexB(64, 'b');

// Members are built in the order declared: the home before the Ollama folder inside it, and the
// fake before the seam that takes it.
class OllamaStoreTest : public ::testing::Test {
 protected:
  OllamaStoreTest() : runner_(fake_), ollama_(home_.path(".ollama/models")) {}

  std::string folder() const { return ollama_.folder().string(); }

  // Finds a record by name, since the tests do not rely on the order of the list. ADD_FAILURE
  // marks the test as failed but lets it go on with an empty record; the fatal macros can't be
  // used in a function that returns a value.
  LocalModel modelNamed(const std::vector<LocalModel>& models, const std::string& name) {
    for (const LocalModel& model : models) {
      if (model.name == name) return model;
    }
    ADD_FAILURE() << "no model " << name;
    return {};
  }

  test::TempHome home_;
  test::ScopedEnv models_{"OLLAMA_MODELS", std::nullopt};
  test::FakeRunner fake_;
  platform::ScopedSeam<CommandRunner> runner_;
  OllamaFixture ollama_;
};

// The path is read from its end: tag, model, namespace, registry, and pieces further left are
// ignored. The default registry and the "library" namespace are left out of the name, so
// "localmirror/library/phi3/mini" keeps only its registry and becomes "localmirror/phi3:mini".
TEST(OllamaDisplayName, FollowsRegistryAndNamespace) {
  struct Case {
    std::string relative, name;
  } cases[] = {
      {"registry.ollama.ai/library/llama3.1/8b", "llama3.1:8b"},
      {"registry.ollama.ai/team/coder/latest", "team/coder:latest"},
      {"localmirror/library/phi3/mini", "localmirror/phi3:mini"},
      {"localmirror/team/phi3/mini", "localmirror/team/phi3:mini"},
      {"ignored/phi3/mini", "phi3:mini"},  // three pieces: default registry, "library"
      {"extra/deeper/registry.ollama.ai/library/m/t", "m:t"},
      {"//registry.ollama.ai//library/m/t/", "m:t"},  // empty pieces dropped
      {"phi3/mini", "phi3/mini"},                     // fewer than three: unchanged
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(OllamaStore::displayName(c.relative), c.name) << c.relative;
}

// Layers must be present, though the list may be empty; config and mediaType may be missing or
// null, and unknown keys are ignored. A value of the wrong type rejects the whole manifest instead
// of dropping one layer, so a decoded manifest never lists less than its file does.
TEST(OllamaManifest, DecodesOnlyWellFormedManifests) {
  const std::string a = "\"sha256:" + kHexA + "\"";
  const std::string b = "\"sha256:" + kHexB + "\"";
  struct Case {
    std::string json;
    bool decodes;
  } cases[] = {
      {"{\"config\":{\"digest\":" + a + ",\"size\":5},\"layers\":[{\"digest\":" + b +
           ",\"size\":7,\"mediaType\":\"m\"}],\"other\":1}",
       true},
      {"{\"layers\":[]}", true},
      {"{\"config\":null,\"layers\":[{\"digest\":" + b + ",\"size\":7,\"mediaType\":null}]}", true},
      {"{\"config\":{\"digest\":" + a + ",\"size\":5}}", false},  // no layers
      {"{\"layers\":null}", false},
      {"{\"layers\":[{\"digest\":" + b + "}]}", false},                 // no size
      {"{\"layers\":[{\"digest\":" + b + ",\"size\":\"7\"}]}", false},  // size as text
      {"{\"layers\":[{\"digest\":" + b + ",\"size\":7.5}]}", false},
      {"{\"layers\":[{\"size\":7}]}", false},  // no digest
      {"{\"layers\":[{\"digest\":" + b + ",\"size\":7,\"mediaType\":3}]}", false},
      {"{\"config\":{\"size\":5},\"layers\":[]}", false},
      // Digests that are not exactly "sha256:" and 64 lowercase hexadecimal digits.
      {"{\"layers\":[{\"digest\":\"sha256:../../../etc/passwd\",\"size\":7}]}", false},
      {"{\"layers\":[{\"digest\":\"sha256:" + std::string(64, 'A') + "\",\"size\":7}]}", false},
      {"{\"layers\":[{\"digest\":\"sha256:" + std::string(63, 'a') + "\",\"size\":7}]}", false},
      {"{\"layers\":[{\"digest\":\"sha512:" + kHexA + "\",\"size\":7}]}", false},
      {"{\"layers\":[{\"digest\":\"sha256:" + kHexA + "/x\",\"size\":7}]}", false},
      {"[]", false},
      {"not json", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OllamaStore::decodeManifest(c.json).has_value(), c.decodes) << c.json;

  // The digest becomes part of a file name, with the colon turned into a dash. blobPath checks the
  // form itself, so a digest holding "../" yields no path even when it did not come through
  // decodeManifest.
  EXPECT_EQ(OllamaStore::blobPath("/m", "sha256:" + kHexA), "/m/blobs/sha256-" + kHexA);
  EXPECT_EQ(OllamaStore::blobPath("/m", "sha256:../x"), std::nullopt);
}

// Both tags name the same config and weights. Removing either one frees nothing, because the other
// still needs every blob.
TEST_F(OllamaStoreTest, TwoTagsWithTheSameLayersShareEverything) {
  auto config = ollama_.blob("{\"model_format\":\"gguf\"}", test::kOllamaConfigType);
  auto weights = OllamaFixture::phantom(1, 4'000'000'000, std::string(test::kOllamaModelType));
  ollama_.libraryManifest("llama3.1", "8b", config, {weights});
  ollama_.libraryManifest("llama3.1", "latest", config, {weights});

  std::vector<LocalModel> models = OllamaStore::models(folder());
  ASSERT_EQ(models.size(), 2u);
  for (const LocalModel& model : models) {
    // Each record carries the full size, so adding up the totals of a list would count shared
    // layers twice; reclaimable is the figure without them.
    EXPECT_EQ(model.totalBytes, config.size + weights.size);
    EXPECT_EQ(model.reclaimable, 0);
    EXPECT_EQ(model.weightDigests, std::set<std::string>{weights.digest.substr(7)});
  }
  LocalModel tagged = modelNamed(models, "llama3.1:8b");
  EXPECT_EQ(tagged.id, "ollama:llama3.1:8b");
  EXPECT_EQ(tagged.tool, LocalModel::Tool::ollama);
  EXPECT_EQ(tagged.kind, "model");
  // The record has no path, and removal starts from the model's name instead.
  EXPECT_EQ(tagged.path, std::nullopt);
  EXPECT_TRUE(tagged.downloaded.has_value());
  EXPECT_EQ(tagged.detail(), "Ollama · 4 GB shared with other models stays");
}

TEST_F(OllamaStoreTest, CountsDigestsOncePerManifestAndSharedLayersAsShared) {
  auto config = OllamaFixture::phantom(1, 500);
  auto shared = OllamaFixture::phantom(2, 1'200'000'000, std::string(test::kOllamaModelType));
  auto own = OllamaFixture::phantom(3, 300);
  // The same digest twice in one manifest counts once, with its first size.
  OllamaFixture::Layer again = own;
  // Listed after own in the manifest, so the 300 seen first stands and 999 is ignored.
  again.size = 999;
  ollama_.libraryManifest("a", "latest", config, {shared, own, again});
  // Uses the full relative path in order to set a namespace other than "library", which then shows
  // in the name as "team/b:v1".
  ollama_.manifest("registry.ollama.ai/team/b/v1", std::nullopt, {shared});

  std::vector<LocalModel> models = OllamaStore::models(folder());
  ASSERT_EQ(models.size(), 2u);
  LocalModel a = modelNamed(models, "a:latest");
  EXPECT_EQ(a.totalBytes, 500 + 1'200'000'000 + 300);
  // 1'200'000'000 of the 1'200'000'800 bytes are also used by team/b, which leaves the config's
  // 500 and the 300 of the model's own layer.
  EXPECT_EQ(a.reclaimable, 500 + 300);
  EXPECT_EQ(a.detail(), "Ollama · 1.2 GB shared with other models stays");
  LocalModel b = modelNamed(models, "team/b:v1");  // no config: only its layer counts
  EXPECT_EQ(b.totalBytes, 1'200'000'000);
  EXPECT_EQ(b.reclaimable, 0);
}

// A layer counts as weights only with the model media type and more than 50'000'000 bytes. The
// limit itself is excluded, so of the two layers one byte apart only the larger gives a digest.
// Large params and untyped layers do not count.
TEST_F(OllamaStoreTest, WeightDigestsAreLargeModelLayersOnly) {
  const std::string model(test::kOllamaModelType);
  auto atLimit = OllamaFixture::phantom(1, 50'000'000, model);
  auto aboveLimit = OllamaFixture::phantom(2, 50'000'001, model);
  auto params = OllamaFixture::phantom(3, 90'000'000, std::string(test::kOllamaParamsType));
  auto untyped = OllamaFixture::phantom(4, 90'000'000);
  auto config = OllamaFixture::phantom(5, 90'000'000, model);  // never, whatever its type
  ollama_.libraryManifest("m", "t", config, {atLimit, aboveLimit, params, untyped});

  std::vector<LocalModel> models = OllamaStore::models(folder());
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0].weightDigests, std::set<std::string>{aboveLimit.digest.substr(7)});
}

// Listing skips what it can't read and still returns the good model. Removal is stricter and stops
// at an unreadable manifest.
TEST_F(OllamaStoreTest, UnreadableManifestsAndFoldersAreLeftOut) {
  ollama_.libraryManifest("good", "1", std::nullopt, {OllamaFixture::phantom(1, 10)});
  home_.file(".ollama/models/manifests/registry.ollama.ai/library/bad/1", "{broken");
  home_.file(".ollama/models/manifests/registry.ollama.ai/library/nolayers/1", "{\"config\":null}");
  home_.folder(".ollama/models/manifests/registry.ollama.ai/library/empty/folder");
  // A link whose target does not exist, which must not end the walk with an error.
  fs::create_symlink("nowhere", ollama_.folder() / "manifests/registry.ollama.ai/library/dangling");
  // Opening a FIFO for reading blocks until a writer appears, so the walk has to pass over
  // anything that is not a regular file or the test would hang.
  ASSERT_EQ(::mkfifo((ollama_.folder() / "manifests/fifo").c_str(), 0644), 0);

  std::vector<OllamaStore::ManifestEntry> entries = OllamaStore::manifests(folder());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "good:1");
  EXPECT_EQ(entries[0].file, folder() + "/manifests/registry.ollama.ai/library/good/1");

  // A missing models folder is an empty list, not an error.
  EXPECT_TRUE(OllamaStore::manifests(home_.path("nothing").string()).empty());
}

TEST_F(OllamaStoreTest, ModificationDateIsTheManifestFiles) {
  fs::path file = ollama_.libraryManifest("m", "t", std::nullopt, {OllamaFixture::phantom(1, 10)});
  Date when = test::daysAgo(3);
  // Has to follow the writing of the manifest, since writing sets the date anew.
  ASSERT_TRUE(test::setModificationDate(file, when));
  std::vector<LocalModel> models = OllamaStore::models(folder());
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0].downloaded, when);
}

// Reclaimable leaves out a blob whose file has another hard link, even when no other manifest uses
// its digest.
TEST_F(OllamaStoreTest, BlobHardLinkedElsewhereFreesNothing) {
  auto kept = ollama_.blob(std::string(4000, 'k'), test::kOllamaModelType);
  auto small = ollama_.blob("tiny", test::kOllamaParamsType);
  auto missing = OllamaFixture::phantom(9, 700);  // no blob file: still counted by size
  ollama_.libraryManifest("a", "1", std::nullopt, {kept, small, missing});
  // The second name may be anywhere, here outside the models folder; the link count of the blob is
  // enough to show that it exists.
  fs::create_hard_link(ollama_.blobFile(kept.digest), home_.path("elsewhere"));

  std::vector<LocalModel> models = OllamaStore::models(folder());
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0].totalBytes, 4000 + 4 + 700);
  // The 4000 bytes of the linked blob stay on disk, which leaves 4 for "tiny" and 700 for the
  // layer without a file.
  EXPECT_EQ(models[0].reclaimable, 4 + 700);

  // A listed size below 0 (possible in a hand-edited manifest) cannot drive it below 0.
  OllamaFixture second(home_.path("second"));
  auto linked = second.blob("data", test::kOllamaModelType);
  // The manifest now lists 10 bytes for a file of 4, and the listed size is the one that counts.
  linked.size = 10;
  auto odd = OllamaFixture::phantom(3, -5);
  second.libraryManifest("b", "1", std::nullopt, {linked, odd});
  fs::create_hard_link(second.blobFile(linked.digest), home_.path("elsewhere2"));
  std::vector<LocalModel> alone = OllamaStore::models(second.folder().string());
  ASSERT_EQ(alone.size(), 1u);
  // 10 + (-5) = 5. For reclaimable the linked 10 drops out, which would leave -5, so it is held at
  // 0.
  EXPECT_EQ(alone[0].totalBytes, 5);
  EXPECT_EQ(alone[0].reclaimable, 0);
}

// The result is used as it stands when it comes from the environment or launchctl; only the
// fallback is built from the home folder.
TEST_F(OllamaStoreTest, ModelsFolderFromEnvironmentThenLaunchctlThenHome) {
  EXPECT_EQ(OllamaStore::modelsFolder("/h"), "/h/.ollama/models");
  // Without a scripted answer the fake gives no value, so the home folder is used, but launchctl
  // must have been asked once.
  EXPECT_EQ(fake_.callCount("/bin/launchctl", std::vector<std::string>{"getenv", "OLLAMA_MODELS"}),
            1u);
  fake_.script("/bin/launchctl", {"getenv", "OLLAMA_MODELS"}, {0, "/from/launchd\n", ""});
  EXPECT_EQ(OllamaStore::modelsFolder("/h"), "/from/launchd");
  // The script for launchctl is still in place, so this shows that the process environment wins
  // over it.
  test::ScopedEnv set("OLLAMA_MODELS", "/from/env");
  EXPECT_EQ(OllamaStore::modelsFolder("/h"), "/from/env");
}

TEST_F(OllamaStoreTest, LoadedModelsReadsTheFirstColumnOfPs) {
  if (!test::FakeTools::active()) GTEST_SKIP() << "the runner's search path was built too early";
  // With a real ollama on the search path, the check below for a tool that is not installed could
  // not hold.
  if (Shell::resolve("ollama")) GTEST_SKIP() << "a real ollama is installed";
  // Not installed: nothing is run.
  EXPECT_TRUE(OllamaStore::loadedModels().empty());
  // The tool is looked up before it is run, so an absent ollama costs no process.
  EXPECT_EQ(fake_.callCount("ollama"), 0u);

  test::FakeTools::install("ollama");
  struct Case {
    Shell::Output output;
    std::set<std::string> names;
  } cases[] = {
      {{0, "NAME    ID    SIZE    PROCESSOR    UNTIL\n", ""}, {}},
      {{0,
        "NAME ID SIZE\nllama3:latest    365c0bd3c000    6.7 GB    100% GPU    4 minutes\n\n"
        "  qwen3:8b   abc\n",
        ""},
       {"llama3:latest", "qwen3:8b"}},
      {{1, "NAME\nllama3:latest x\n", "could not connect"}, {}},
      {{0, "", ""}, {}},
  };
  // The first line is skipped as the heading, blank lines are ignored and leading spaces do not
  // shift the column. A status other than 0 discards the output even if it lists a model, unlike
  // the launchctl lookup, which does not look at the status.
  for (const Case& c : cases) {
    fake_.script("ollama", {"ps"}, c.output);
    EXPECT_EQ(OllamaStore::loadedModels(), c.names) << c.output.out;
  }
  EXPECT_EQ(fake_.calls().back(), (test::FakeRunner::Call{"ollama", {"ps"}, 8}));
  test::FakeTools::uninstall("ollama");
}

// Takes the first two columns of each row after the heading. A row with only a name is left out,
// and of two rows with the same name the later one wins, so qwen3:8b maps to "bbb".
TEST(OllamaList, MapsNamesToIdentifiers) {
  using Map = std::map<std::string, std::string>;
  struct Case {
    std::string output;
    Map expected;
  } cases[] = {
      {"NAME ID SIZE MODIFIED\nllama3:latest   365c0bd3c000   4.7 GB   2 days ago\n",
       {{"llama3:latest", "365c0bd3c000"}}},
      {"NAME ID\nlonely\nqwen3:8b  aaa\nqwen3:8b  bbb\n", {{"qwen3:8b", "bbb"}}},
      {"NAME ID SIZE MODIFIED\n", {}},
      {"qwen3:8b aaa\n", {}},  // the only line is taken as the heading
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(OllamaStore::parseList(c.output), c.expected) << c.output;
}

// Model a:1 has three blobs, one of them also used by b:1. Which blobs may go is decided by
// comparing digests with those of the remaining manifests.
TEST_F(OllamaStoreTest, RemoveDeletesTheManifestAndTheBlobsOnlyItUses) {
  auto shared = ollama_.blob("shared weights", test::kOllamaModelType);
  auto own = ollama_.blob("own params", test::kOllamaParamsType);
  auto config = ollama_.blob("own config", test::kOllamaConfigType);
  fs::path gone = ollama_.libraryManifest("a", "1", config, {shared, own});
  fs::path stays = ollama_.libraryManifest("b", "1", std::nullopt, {shared});
  // A hidden file that is not JSON must not count as an unreadable manifest, or it would block
  // every removal.
  home_.file(".ollama/models/manifests/.DS_Store", "Bud1 not json");

  SafetyGuard guard(home_.home().string());
  OllamaStore::remove("a:1", folder(), guard);
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(fs::exists(stays));
  // b:1 still lists this digest, and deleting the blob would leave that model without its weights.
  EXPECT_TRUE(fs::exists(ollama_.blobFile(shared.digest)));
  EXPECT_FALSE(fs::exists(ollama_.blobFile(own.digest)));
  EXPECT_FALSE(fs::exists(ollama_.blobFile(config.digest)));

  // A name no manifest has: nothing happens.
  EXPECT_NO_THROW(OllamaStore::remove("nobody:1", folder(), guard));
  EXPECT_TRUE(fs::exists(stays));
}

// The unreadable file might use any of the blobs, so it can't be known which ones belong to a:1
// alone. The check covers all manifests and comes before the first deletion, so a failure leaves
// no half-removed model.
TEST_F(OllamaStoreTest, RemoveTouchesNothingWhileAnyManifestIsUnreadable) {
  auto own = ollama_.blob("own", test::kOllamaModelType);
  fs::path manifest = ollama_.libraryManifest("a", "1", std::nullopt, {own});
  // The damaged manifest belongs to another model, yet it stops the removal of a:1.
  fs::path bad = home_.file(".ollama/models/manifests/registry.ollama.ai/library/z/1", "<xml/>");

  SafetyGuard guard(home_.home().string());
  // Caught by hand instead of with EXPECT_THROW, because both the message and the file named in
  // the error are checked.
  try {
    OllamaStore::remove("a:1", folder(), guard);
    FAIL() << "expected UnreadableManifest";
  } catch (const OllamaStore::UnreadableManifest& error) {
    EXPECT_STREQ(error.what(),
                 "An Ollama model list file couldn't be read, so nothing was removed");
    EXPECT_EQ(error.file(), bad.string());
  }
  EXPECT_TRUE(fs::exists(manifest));
  EXPECT_TRUE(fs::exists(ollama_.blobFile(own.digest)));
  // The same check can be run without removing anything. A folder that does not exist has no
  // unreadable manifest and passes.
  EXPECT_THROW(OllamaStore::checkManifests(folder()), OllamaStore::UnreadableManifest);
  EXPECT_NO_THROW(OllamaStore::checkManifests(home_.path("nothing").string()));
}

// The guard has to be asked before the manifest is deleted as well as before the blobs, so a
// refusal leaves the model complete.
TEST_F(OllamaStoreTest, RemoveAsksTheSafetyGuardFirst) {
  // The models folder reached through a symbolic link: the guard refuses, nothing goes.
  OllamaFixture real(home_.path("real-models"));
  auto own = real.blob("own", test::kOllamaModelType);
  fs::path manifest = real.libraryManifest("a", "1", std::nullopt, {own});
  // The same folder is now reachable by two paths, and only the one through the link is handed to
  // remove.
  fs::create_symlink(real.folder(), home_.path("linked-models"));

  SafetyGuard guard(home_.home().string());
  try {
    OllamaStore::remove("a:1", home_.path("linked-models").string(), guard);
    FAIL() << "expected a refusal";
  } catch (const std::runtime_error& error) {
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix; the
    // text after it holds the resolved path, which differs from run to run.
    EXPECT_EQ(std::string(error.what()).rfind("Reached through a symbolic link (really ", 0), 0u)
        << error.what();
  }
  // Looked up by the real path, which shows that nothing was deleted through the link.
  EXPECT_TRUE(fs::exists(manifest));
  EXPECT_TRUE(fs::exists(real.blobFile(own.digest)));
}

}  // namespace
}  // namespace quillbay
