/*
 * Checks how the models kept by Ollama, Hugging Face and LM Studio become one list of LocalModel
 * records, with their detail text, their JSON form, the links between copies of the same weights
 * and their order. The first tests call the static helpers of ModelInventory on hand-made values;
 * the later ones write tool folders under a temporary home and run a whole scan over them.
 * Commands go to a FakeRunner put in place by a ScopedSeam, and the variables that could move the
 * model folders are unset, so the result comes from the fixtures.
 */
#include "core/providers/model_inventory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "core/platform/sha256.h"
#include "core/platform/shell.h"
#include "core/scan/disk_usage.h"
#include "tests/support/fake_runner.h"
#include "tests/support/model_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {
namespace fs = std::filesystem;
using test::OllamaFixture;

using Tool = LocalModel::Tool;

// The digests are set after construction because the constructor takes no such argument; its last
// one is the sameAs list, left empty here. With the default 10 and 10, total equals reclaimable,
// so nothing is shared.
LocalModel record(std::string id, Tool tool, std::string name, std::set<std::string> digests,
                  std::int64_t total = 10, std::int64_t reclaimable = 10) {
  LocalModel model(std::move(id), tool, std::move(name), "model", total, reclaimable, std::nullopt,
                   std::nullopt, {});
  model.weightDigests = std::move(digests);
  return model;
}

// The text starts with the tool, or the tool and the kind for a dataset or download. The shared
// part follows only when total exceeds reclaimable: 2'000'000'000 - 800'000'000 leaves
// 1'200'000'000, shown in decimal units as 1.2 GB. Names in sameAs come last, joined by commas in
// the order given.
TEST(LocalModelRecord, DetailJoinsToolSharedBytesAndSameWeights) {
  struct Case {
    Tool tool;
    std::string kind;
    std::int64_t total, reclaimable;
    std::vector<std::string> sameAs;
    std::string detail;
  } cases[] = {
      {Tool::ollama,
       "model",
       2'000'000'000,
       800'000'000,
       {},
       "Ollama · 1.2 GB shared with other models stays"},
      {Tool::lmStudio,
       "model",
       5,
       5,
       {"qwen3:8b (Ollama)"},
       "LM Studio · same weights as qwen3:8b (Ollama)"},
      {Tool::huggingFace, "model", 5, 5, {}, "Hugging Face"},
      {Tool::huggingFace, "dataset", 5, 5, {}, "Hugging Face dataset"},
      {Tool::huggingFace, "download", 5, 5, {}, "Hugging Face download"},
      {Tool::ollama, "model", 5, 9, {}, "Ollama"},  // total below reclaimable: nothing shared
      {Tool::other,
       "model",
       3'000,
       1'000,
       {"a (Ollama)", "b (LM Studio)"},
       "Model cache · 2 KB shared with other models stays · same weights as a (Ollama), "
       "b (LM Studio)"},
  };
  for (const Case& c : cases) {
    LocalModel model("id", c.tool, "n", c.kind, c.total, c.reclaimable, std::nullopt, std::nullopt,
                     c.sameAs);
    EXPECT_EQ(model.detail(), c.detail);
  }
  // The plain difference would be 5 - 9 = -4; it is held at 0 so that a size never turns negative.
  EXPECT_EQ(LocalModel("i", Tool::ollama, "n", "model", 5, 9, {}, {}, {}).sharedBytes(), 0);
  EXPECT_EQ(LocalModel("i", Tool::ollama, "n", "model", 9, 5, {}, {}, {}).sharedBytes(), 4);
}

// The display name is also the stored form, so changing a label would make JSON written earlier
// unreadable. Matching is exact, including case: "ollama" gives no tool.
TEST(LocalModelRecord, ToolRawValuesAreDisplayNames) {
  EXPECT_EQ(parseLocalModelTool("Model cache"), Tool::other);
  EXPECT_EQ(parseLocalModelTool("Hugging Face"), Tool::huggingFace);
  EXPECT_EQ(parseLocalModelTool("ollama"), std::nullopt);
  for (Tool tool : {Tool::ollama, Tool::huggingFace, Tool::lmStudio, Tool::other}) {
    nlohmann::json encoded = tool;
    EXPECT_EQ(encoded, std::string(toString(tool)));
    EXPECT_EQ(encoded.get<Tool>(), tool);
  }
  // An unknown name throws while JSON is decoded instead of falling back to Tool::other.
  EXPECT_THROW(nlohmann::json("LMStudio").get<Tool>(), nlohmann::json::exception);

  LocalModel a = record("a", Tool::ollama, "a", {"d"});
  LocalModel b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<LocalModel>{}(a), std::hash<LocalModel>{}(b));
  // One more linked file is enough to make two records with the same id unequal, so equality looks
  // past the id.
  b.linkedFiles.push_back("/x");
  EXPECT_NE(a, b);
}

// Starts each test with the variable unset and with commands going to the fake, so launchctl is
// not really run.
class EnvironmentTest : public ::testing::Test {
 protected:
  EnvironmentTest() : runner_(fake_) {}
  test::ScopedEnv variable_{"QUILLBAY_TEST_MODEL_VAR", std::nullopt};
  // Must stay above runner_: members are built in declaration order and destroyed in reverse, so
  // the fake exists for as long as the seam refers to it.
  test::FakeRunner fake_;
  platform::ScopedSeam<CommandRunner> runner_;
};

TEST_F(EnvironmentTest, ProcessEnvironmentFirstThenLaunchctl) {
  const std::string name = "QUILLBAY_TEST_MODEL_VAR";
  const std::vector<std::string> args{"getenv", name};
  struct Case {
    std::optional<std::string> environment;
    Shell::Output launchctl;
    std::optional<std::string> value;
  } cases[] = {
      {"/from/env", {0, "/ignored", ""}, "/from/env"},
      {"", {0, "  /from/launchd \n", ""}, "/from/launchd"},  // empty counts as unset
      {std::nullopt, {0, "\n", ""}, std::nullopt},
      {std::nullopt, {1, "/printed/anyway\n", ""}, "/printed/anyway"},  // status not looked at
      {std::nullopt, {127, "", "/bin/launchctl: not found"}, std::nullopt},
  };
  // The answer from launchctl is trimmed before use: "  /from/launchd \n" becomes a path, while a
  // lone newline becomes empty and counts as no value.
  for (const Case& c : cases) {
    test::ScopedEnv set(name.c_str(), c.environment);
    fake_.script("/bin/launchctl", args, c.launchctl);
    EXPECT_EQ(ModelInventory::environmentValue(name), c.value);
  }
  // Five cases but four calls, because the first is answered by the process environment and must
  // not start launchctl.
  EXPECT_EQ(fake_.callCount("/bin/launchctl"), 4u);
  EXPECT_EQ(fake_.calls().back(), (test::FakeRunner::Call{"/bin/launchctl", args, 5}));
}

// Covers a file with no bytes, a missing file and one read in several pieces.
TEST(FileDigest, HashesWholeFilesInPieces) {
  test::TempHome home;
  fs::path empty = home.file("empty");
  // An empty file still has a digest, the SHA-256 of no bytes; only a file that can't be read
  // gives nullopt.
  EXPECT_EQ(ModelInventory::fileDigest(empty.string()),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(ModelInventory::fileDigest(home.path("missing").string()), std::nullopt);
  // Larger than one 8 MiB piece, with a written head and tail around a hole.
  fs::path large = home.path("large");
  // 20 MiB + 3 bytes makes two full pieces of 8 MiB and a last one of 4 MiB + 3, so both the loop
  // and a short final read are exercised.
  test::writeSparseFile(large, 20 * 1024 * 1024 + 3, 9);
  {
    // Mode "r+" keeps the content already written; "w" would cut the file to nothing.
    std::FILE* file = std::fopen(large.c_str(), "r+");
    ASSERT_NE(file, nullptr);
    // Places the five letters over the last five bytes, so a digest that lost the end of the file
    // would differ.
    std::fseek(file, -5, SEEK_END);
    std::fputs("tail!", file);
    // Closing flushes the buffered bytes, which has to happen before the file is hashed.
    std::fclose(file);
  }
  EXPECT_EQ(ModelInventory::fileDigest(large.string()), test::sha256Hex(large));
}

// A model lists each other model that has a digest in common with it, as "name (tool)", and never
// itself.
TEST(LinkSharedWeights, ListsTheOtherHoldersSorted) {
  std::vector<LocalModel> models = {
      record("ollama:qwen3:8b", Tool::ollama, "qwen3:8b", {"w1"}),
      record("ollama:qwen3:latest", Tool::ollama, "qwen3:latest", {"w1"}),
      record("/hub/models--Qwen--Qwen3-8B", Tool::huggingFace, "Qwen/Qwen3-8B", {"w1", "w2"}),
      record("/lm/p/m", Tool::lmStudio, "p/m", {"w2"}),
      record("ollama:solo", Tool::ollama, "solo", {"w9"}),
      record("ollama:none", Tool::ollama, "none", {}),
  };
  std::vector<LocalModel> linked = ModelInventory::linkSharedWeights(models);
  ASSERT_EQ(linked.size(), models.size());
  // The sort is by character code, so the capital in "Qwen/Qwen3-8B" comes before the small letter
  // in "qwen3:latest".
  EXPECT_EQ(linked[0].sameAs,
            (std::vector<std::string>{"Qwen/Qwen3-8B (Hugging Face)", "qwen3:latest (Ollama)"}));
  EXPECT_EQ(linked[2].sameAs, (std::vector<std::string>{"p/m (LM Studio)", "qwen3:8b (Ollama)",
                                                        "qwen3:latest (Ollama)"}));
  // Links do not pass through a third model: this one has w2 and the Ollama models have w1, so
  // they are not linked although the hub model is linked to both.
  EXPECT_EQ(linked[3].sameAs, (std::vector<std::string>{"Qwen/Qwen3-8B (Hugging Face)"}));
  EXPECT_TRUE(linked[4].sameAs.empty());
  // A model without digests matches nothing; an empty set is not treated as equal weights.
  EXPECT_TRUE(linked[5].sameAs.empty());
  // Linking keeps the order of its input and only fills in sameAs.
  for (size_t i = 0; i < models.size(); ++i) EXPECT_EQ(linked[i].id, models[i].id);

  // Sharing two digests with one model names it once.
  std::vector<LocalModel> pair =
      ModelInventory::linkSharedWeights({record("a", Tool::ollama, "a", {"w1", "w2"}),
                                         record("b", Tool::lmStudio, "b", {"w1", "w2"})});
  EXPECT_EQ(pair[0].sameAs, std::vector<std::string>{"b (LM Studio)"});
  EXPECT_EQ(pair[1].sameAs, std::vector<std::string>{"a (Ollama)"});
}

// Gives each test a home of its own with an Ollama folder and a hub cache at their default places.
// LM Studio folders are written by the tests that need them.
class InventoryTest : public ::testing::Test {
 protected:
  InventoryTest()
      : runner_(fake_),
        ollama_(home_.path(".ollama/models")),
        hub_(home_.path(".cache/huggingface/hub")) {}

  std::vector<LocalModel> scan() { return ModelInventory::scan(home_.home().string()); }

  // Declared first because ollama_ and hub_ take their paths from it, and so it also outlives
  // them.
  test::TempHome home_;
  // An unset OLLAMA_MODELS is next asked of launchctl, so the fake runner is needed as well for
  // the scan to reach the folder under home_.
  test::ScopedEnv models_{"OLLAMA_MODELS", std::nullopt};
  test::ScopedEnv hubCache_{"HF_HUB_CACHE", std::nullopt};
  test::ScopedEnv hfHome_{"HF_HOME", std::nullopt};
  test::FakeRunner fake_;
  platform::ScopedSeam<CommandRunner> runner_;
  OllamaFixture ollama_;
  test::HubFixture hub_;
};

TEST_F(InventoryTest, NoToolFolderGivesNothing) {
  // The fixtures stand for tools in use, so their folders are removed again to reach the state of
  // a home without tools.
  fs::remove_all(home_.path(".ollama"));
  fs::remove_all(home_.path(".cache"));
  EXPECT_TRUE(scan().empty());
}

TEST_F(InventoryTest, SameWeightsInThreeToolsAreLinkedAndCountedOnce) {
  // Just above 50'000'000 bytes, since an Ollama layer of exactly that size yields no weight
  // digest.
  const std::int64_t size = 50'000'321;
  // Ollama keeps the weights as a blob; the hub cache and LM Studio hold the same bytes.
  auto weights = ollama_.sparseBlob(size, 42, test::kOllamaModelType);
  auto config = ollama_.blob("{\"model_family\":\"qwen3\"}", test::kOllamaConfigType);
  ollama_.libraryManifest("qwen3", "8b", config, {weights});
  // The same size and the same seed, 42, give the same bytes as the blob, hence the same digest.
  fs::path repo = hub_.repo("models--Qwen--Qwen3-8B", {{"model.gguf", size, 42}});
  fs::path lm = test::lmStudioModel(home_.path(".lmstudio/models"), "lmstudio-community",
                                    "Qwen3-8B-GGUF", {{"Qwen3-8B.gguf", size, 42}});
  // Same size, other content: hashed, not linked.
  test::lmStudioModel(home_.path(".cache/lm-studio/models"), "other", "lookalike",
                      {{"w.gguf", size, 43}});

  std::vector<LocalModel> models = scan();
  ASSERT_EQ(models.size(), 4u);
  std::map<std::string, LocalModel> byName;
  for (const LocalModel& model : models) byName[model.name] = model;
  // Drops the 7 characters of "sha256:", because weightDigests holds the bare hexadecimal digits.
  const std::string hex = weights.digest.substr(7);

  // Using [] on the map would add an empty record for an unknown name, so a missing model shows up
  // as failed comparisons. References stay valid through such insertions in std::map.
  const LocalModel& o = byName["qwen3:8b"];
  EXPECT_EQ(o.totalBytes, size + config.size);
  // The copies are separate files, so removing the Ollama one frees all its bytes. Equal weights
  // alone do not reduce reclaimable.
  EXPECT_EQ(o.reclaimable, size + config.size);
  EXPECT_EQ(o.sameAs, (std::vector<std::string>{"Qwen/Qwen3-8B (Hugging Face)",
                                                "lmstudio-community/Qwen3-8B-GGUF (LM Studio)"}));
  const LocalModel& h = byName["Qwen/Qwen3-8B"];
  EXPECT_EQ(h.weightDigests, std::set<std::string>{hex});
  EXPECT_EQ(h.sameAs, (std::vector<std::string>{"lmstudio-community/Qwen3-8B-GGUF (LM Studio)",
                                                "qwen3:8b (Ollama)"}));
  const LocalModel& l = byName["lmstudio-community/Qwen3-8B-GGUF"];
  EXPECT_EQ(l.weightDigests, std::set<std::string>{hex});
  EXPECT_EQ(l.id, lm.string());
  EXPECT_EQ(l.detail(),
            "LM Studio · same weights as Qwen/Qwen3-8B (Hugging Face), qwen3:8b (Ollama)");
  // An equal size is not enough: seed 43 gives other content, and the record ends up with neither
  // a digest nor a link.
  EXPECT_TRUE(byName["other/lookalike"].weightDigests.empty());
  EXPECT_TRUE(byName["other/lookalike"].sameAs.empty());
  EXPECT_EQ(h.path, repo.string());
}

TEST_F(InventoryTest, WeightsHardLinkedBetweenToolsAreFreedByNeitherAlone) {
  // One GGUF file shared by hard link between Ollama and LM Studio: each lists the other,
  // and neither claims to free the shared bytes, so they are not counted twice.
  const std::int64_t size = 50'000'777;
  auto weights = ollama_.sparseBlob(size, 5, test::kOllamaModelType);
  auto params = ollama_.blob("{\"temperature\":0.6}", test::kOllamaParamsType);
  ollama_.libraryManifest("gemma3", "4b", std::nullopt, {weights, params});
  fs::path lm = home_.path(".lmstudio/models/google/gemma-3-4b");
  fs::create_directories(lm);
  // The blob now has two names on disk, and its bytes are freed only when the last one goes.
  fs::create_hard_link(ollama_.blobFile(weights.digest), lm / "gemma-3-4b.gguf");
  test::writeSparseFile(lm / "README.md", 2000, 6);

  std::vector<LocalModel> models = scan();
  ASSERT_EQ(models.size(), 2u);
  std::map<std::string, LocalModel> byName;
  for (const LocalModel& model : models) byName[model.name] = model;
  const LocalModel& o = byName["gemma3:4b"];
  const LocalModel& l = byName["google/gemma-3-4b"];
  // The Ollama total comes from the sizes in the manifest, while the LM Studio total below is the
  // space allocated on disk.
  EXPECT_EQ(o.totalBytes, size + params.size);
  EXPECT_EQ(o.reclaimable, params.size);
  EXPECT_EQ(l.totalBytes,
            test::allocatedBytes(lm / "gemma-3-4b.gguf") + test::allocatedBytes(lm / "README.md"));
  // Only the README has a single name, so it is all that removing this folder would free.
  EXPECT_EQ(l.reclaimable, test::allocatedBytes(lm / "README.md"));
  EXPECT_EQ(o.sameAs, std::vector<std::string>{"google/gemma-3-4b (LM Studio)"});
  EXPECT_EQ(l.sameAs, std::vector<std::string>{"gemma3:4b (Ollama)"});
  EXPECT_EQ(o.detail(),
            "Ollama · 50 MB shared with other models stays · same weights as "
            "google/gemma-3-4b (LM Studio)");
}

TEST_F(InventoryTest, TwoOllamaTagsWithOneWeightLayerListEachOther) {
  // A phantom layer is listed in the manifest without a blob file, so large sizes cost no disk
  // space.
  auto weights = OllamaFixture::phantom(1, 60'000'000, std::string(test::kOllamaModelType));
  ollama_.libraryManifest("llama3", "latest", std::nullopt, {weights});
  ollama_.libraryManifest("llama3", "8b", std::nullopt, {weights});
  std::vector<LocalModel> models = scan();
  ASSERT_EQ(models.size(), 2u);
  for (const LocalModel& model : models) {
    // The expected partner is worked out from the current name, so the test does not depend on the
    // order of the two tags.
    const std::string other = model.name == "llama3:8b" ? "llama3:latest" : "llama3:8b";
    EXPECT_EQ(model.sameAs, std::vector<std::string>{other + " (Ollama)"});
  }
}

TEST_F(InventoryTest, OrderedByReclaimableWithToolsInOrderOnTies) {
  // Equal reclaimable bytes everywhere: the Ollama models come first, then the hub, then
  // LM Studio; a model of 0 bytes is left out.
  const std::int64_t bytes = 4096;
  ollama_.libraryManifest("tie", "1", std::nullopt, {OllamaFixture::phantom(1, bytes)});
  ollama_.libraryManifest("zero", "1", std::nullopt, {OllamaFixture::phantom(2, 0)});
  ollama_.libraryManifest("big", "1", std::nullopt, {OllamaFixture::phantom(3, 9'000'000)});
  fs::path repo = hub_.repo("models--org--tie", {{"w", bytes, 1, bytes}});
  // Takes away the other files of the repository, so that they can't add to the 4096 bytes on
  // which the tie rests.
  fs::remove_all(repo / "refs");
  test::lmStudioModel(home_.path(".lmstudio/models"), "p", "tie", {{"w", bytes, 2, bytes}});

  std::vector<LocalModel> models = scan();
  std::vector<std::string> names;
  for (const LocalModel& model : models) names.push_back(model.name);
  // Checks the premise first: if the file system allocated another amount for the blob, there
  // would be no tie to order.
  ASSERT_EQ(test::allocatedBytes(*fs::directory_iterator(repo / "blobs")), bytes);
  EXPECT_EQ(names, (std::vector<std::string>{"big:1", "tie:1", "org/tie", "p/tie"}));
}

TEST_F(InventoryTest, PseudoModelIsOrderedLikeAnyModel) {
  hub_.repo("models--org--small", {{"w", 4096, 1, 4096}});
  // A blob that no repository uses is reported under a pseudo model, here with 200'000 bytes,
  // ahead of the 100'000 and 4096 of the real ones.
  hub_.sharedBlob(200'000, 2, 200'000);
  ollama_.libraryManifest("mid", "1", std::nullopt, {OllamaFixture::phantom(3, 100'000)});
  std::vector<LocalModel> models = scan();
  ASSERT_EQ(models.size(), 3u);
  EXPECT_EQ(models[0].name, "Files no model uses any more");
  EXPECT_TRUE(models[0].weightDigests.empty());
  EXPECT_EQ(models[1].name, "mid:1");
  EXPECT_EQ(models[2].name, "org/small");
}

}  // namespace
}  // namespace quillbay
