/*
 * Checks how LM Studio model folders are found, measured and matched by content with known weight
 * digests. Each test builds folders below one of the default roots in a temporary home and hands
 * those roots to models(). Measuring and finding weight candidates work on one model folder, while
 * matchWeights takes the finished model list and fills in digests afterwards. That last step
 * compares file sizes with a map first, then file content.
 */
#include "core/providers/lm_studio_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/file_dates.h"
#include "tests/support/model_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {
namespace fs = std::filesystem;

// The roots are derived from the temporary home, so models on the developer's machine cannot enter
// the results.
class LMStudioStoreTest : public ::testing::Test {
 protected:
  fs::path root() const { return home_.path(".lmstudio/models"); }
  std::vector<std::string> roots() const {
    return LMStudioStore::defaultRoots(home_.home().string());
  }

  test::TempHome home_;
};

// A model is a folder at root/publisher/model and its name joins the last two parts. Hidden
// folders at either level, loose files and models with no bytes are passed over.
TEST_F(LMStudioStoreTest, ModelFoldersAreTwoLevelsBelowTheRoot) {
  fs::path model = test::lmStudioModel(root(), "lmstudio-community", "Qwen3-8B-GGUF",
                                       {{"Qwen3-8B-Q4_K_M.gguf", 300'000, 1, 300'000}});
  test::lmStudioModel(root(), ".hidden", "model", {{"w.gguf", 4096, 2, 4096}});
  test::lmStudioModel(root(), "publisher", ".cache", {{"w.gguf", 4096, 3, 4096}});
  home_.file(".lmstudio/models/publisher/loose.gguf", "not a folder");
  home_.file(".lmstudio/models/.DS_Store", "x");
  test::lmStudioModel(root(), "publisher", "empty", {{"empty.gguf", 0, 4, 0}});
  fs::path elsewhere = test::lmStudioModel(home_.path("models-elsewhere"), "p", "linked",
                                           {{"w.gguf", 8192, 5, 8192}});
  fs::create_directories(root() / "linker");
  fs::create_symlink(elsewhere, root() / "linker" / "linked");

  std::vector<LocalModel> models = LMStudioStore::models(roots());
  std::map<std::string, LocalModel> byName;
  // Keyed by name because the order is of no interest here. Entries sharing a name would collapse,
  // so the vector's own size is printed on failure.
  for (const LocalModel& model : models) byName[model.name] = model;
  ASSERT_EQ(byName.size(), 2u) << models.size();
  ASSERT_TRUE(byName.contains("lmstudio-community/Qwen3-8B-GGUF"));
  ASSERT_TRUE(byName.contains("linker/linked"));  // a link to a folder counts as a folder

  const LocalModel& qwen = byName["lmstudio-community/Qwen3-8B-GGUF"];
  EXPECT_EQ(qwen.id, model.string());
  EXPECT_EQ(qwen.path, model.string());
  EXPECT_EQ(qwen.tool, LocalModel::Tool::lmStudio);
  EXPECT_EQ(qwen.kind, "model");
  EXPECT_EQ(qwen.totalBytes, test::allocatedBytes(model / "Qwen3-8B-Q4_K_M.gguf"));
  EXPECT_EQ(qwen.reclaimable, qwen.totalBytes);
  // Listing leaves the digests empty; matchWeights is the step that sets them.
  EXPECT_TRUE(qwen.weightDigests.empty());
  EXPECT_EQ(qwen.detail(), "LM Studio");
}

// One file gets its second name inside the model and the other outside it. The total must be a +
// b, not 2a + b, which needs files to be recognised by identity rather than by path.
TEST_F(LMStudioStoreTest, HardLinksCountOnceAndOutsideLinksAreNotReclaimable) {
  fs::path model = test::lmStudioModel(
      root(), "p", "m", {{"a.gguf", 100'000, 1, 100'000}, {"b.gguf", 200'000, 2, 200'000}});
  fs::create_directories(model / "sub");
  fs::create_hard_link(model / "a.gguf", model / "sub" / "a-again.gguf");
  fs::create_hard_link(model / "b.gguf", home_.path("outside.gguf"));
  Date newest = test::daysAgo(1);
  // A modification date belongs to the file, not to one of its names, so a-again.gguf takes this
  // date too.
  test::setModificationDate(model / "a.gguf", test::daysAgo(5));
  test::setModificationDate(model / "b.gguf", newest);

  LMStudioStore::Usage usage = LMStudioStore::usage(model.string());
  const std::int64_t a = test::allocatedBytes(model / "a.gguf");
  const std::int64_t b = test::allocatedBytes(model / "b.gguf");
  EXPECT_EQ(usage.allocated, a + b);
  // Both files now have two links; neither frees its blocks on its own.
  EXPECT_EQ(usage.reclaimable, 0);
  EXPECT_EQ(usage.newest, std::chrono::time_point_cast<std::chrono::seconds>(newest));
  // A folder that does not exist yields the empty usage rather than an error.
  EXPECT_EQ(LMStudioStore::usage(home_.path("missing").string()), LMStudioStore::Usage{});
}

// The names are chosen so that sorting would reverse the result: "z/..." in the first root must
// still precede "a/..." in the second.
TEST_F(LMStudioStoreTest, FirstRootComesFirst) {
  const fs::path second = home_.path(".cache/lm-studio/models");
  test::lmStudioModel(second, "a", "first-by-name", {{"w", 4096, 1, 4096}});
  test::lmStudioModel(root(), "z", "last-by-name", {{"w", 4096, 2, 4096}});
  std::vector<LocalModel> models = LMStudioStore::models(roots());
  ASSERT_EQ(models.size(), 2u);
  EXPECT_EQ(models[0].name, "z/last-by-name");
  EXPECT_EQ(models[1].name, "a/first-by-name");
  EXPECT_EQ(models[1].id, (second / "a" / "first-by-name").string());
}

// The limit is exclusive: 50,000,000 bytes is left out and 50,000,001 is in. A candidate carries
// its length with its path, so sizes can be compared before any content is read.
TEST_F(LMStudioStoreTest, WeightCandidatesAreFilesAboveFiftyMillionBytes) {
  fs::path model = test::lmStudioModel(
      root(), "p", "m", {{"exact.gguf", 50'000'000, 1}, {"big.gguf", 50'000'001, 2}});
  fs::create_symlink(model / "big.gguf", model / "link.gguf");  // a link is not followed
  std::vector<LMStudioStore::WeightCandidate> candidates =
      LMStudioStore::weightCandidates(model.string());
  EXPECT_EQ(
      candidates,
      (std::vector<LMStudioStore::WeightCandidate>{{(model / "big.gguf").string(), 50'000'001}}));
  EXPECT_TRUE(LMStudioStore::weightCandidates(home_.path("missing").string()).empty());
}

TEST_F(LMStudioStoreTest, MatchingNeedsEqualSizeAndEqualContent) {
  // Above the candidate limit, because a smaller file would not be considered for matching at all.
  const std::int64_t size = 50'000'123;
  fs::path same = test::lmStudioModel(root(), "p", "same", {{"w.gguf", size, 7}});
  test::lmStudioModel(root(), "p", "other", {{"w.gguf", size, 8}});      // other content
  test::lmStudioModel(root(), "p", "sized", {{"w.gguf", size + 1, 7}});  // other size
  const std::string digest = test::sha256Hex(same / "w.gguf");

  std::vector<LocalModel> models = LMStudioStore::models(roots());
  ASSERT_EQ(models.size(), 3u);
  // Neither a path that no longer exists nor a missing path may break the matching. Both models
  // must come back in place with no digests.
  LocalModel unlisted("x", LocalModel::Tool::lmStudio, "p/gone", "model", 1, 1, std::nullopt,
                      home_.path("gone").string(), {});
  LocalModel pathless("y", LocalModel::Tool::lmStudio, "p/none", "model", 1, 1, std::nullopt,
                      std::nullopt, {});
  models.push_back(unlisted);
  models.push_back(pathless);

  // Two digests share this size, so the right one has to be chosen by content; the second belongs
  // to none of the files.
  LMStudioStore::SizeMap sizes{{size, {digest, std::string(64, 'f')}}};
  std::vector<LocalModel> matched = LMStudioStore::matchWeights(models, sizes);
  ASSERT_EQ(matched.size(), models.size());
  for (size_t i = 0; i < matched.size(); ++i) {
    // The result keeps the input's order and length, so it can be compared index by index.
    EXPECT_EQ(matched[i].id, models[i].id);
    const bool isSame = matched[i].path == same.string();
    EXPECT_EQ(matched[i].weightDigests,
              isSame ? std::set<std::string>{digest} : std::set<std::string>{})
        << matched[i].name;
  }
  // With no sizes to compare, the models come back unchanged.
  EXPECT_EQ(LMStudioStore::matchWeights(models, {}), models);
}

}  // namespace
}  // namespace quillbay
