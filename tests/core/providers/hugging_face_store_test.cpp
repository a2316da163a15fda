/*
 * Checks how a Hugging Face cache folder is located, read into repositories and turned into
 * LocalModel entries, using a hub built on disk in a temporary home. A test lays out repositories
 * and blobs first, then passes the cache path to the store and compares the sizes it reports with
 * the space allocated on disk, not with file lengths. Two layouts matter: blobs kept inside a
 * repository, and links into one blob folder shared by repositories. In the second, reference
 * counts decide what can be reclaimed, and shared blobs without a link are gathered into one
 * pseudo model.
 */
#include "core/providers/hugging_face_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "core/platform/shell.h"
#include "tests/support/fake_runner.h"
#include "tests/support/file_dates.h"
#include "tests/support/model_fixtures.h"
#include "tests/support/temp_home.h"

namespace quillbay {
namespace {
namespace fs = std::filesystem;
using File = test::HubFixture::File;

// Member order matters: home_ must exist before hub_ takes a path from it, and fake_ must outlive
// runner_, which is built on it and destroyed first.
class HuggingFaceStoreTest : public ::testing::Test {
 protected:
  HuggingFaceStoreTest() : runner_(fake_), hub_(home_.path(".cache/huggingface/hub")) {}

  std::string cache() const { return hub_.cache().string(); }

  // Returns a pointer into the given vector, null when no model has the name. It is valid only
  // while that vector lives unchanged, so callers keep the vector in a local and check for null
  // first.
  const LocalModel* find(const std::vector<LocalModel>& models, const std::string& name) {
    auto it = std::find_if(models.begin(), models.end(),
                           [&](const LocalModel& model) { return model.name == name; });
    return it == models.end() ? nullptr : &*it;
  }

  test::TempHome home_;
  // Both variables outrank the default folder, so a value from the developer's own shell would
  // move the cache out of the temporary home.
  test::ScopedEnv hubCache_{"HF_HUB_CACHE", std::nullopt};
  test::ScopedEnv hfHome_{"HF_HOME", std::nullopt};
  test::FakeRunner fake_;
  platform::ScopedSeam<CommandRunner> runner_;
  test::HubFixture hub_;
};

// Walks down the precedence: HF_HUB_CACHE is taken as it is, HF_HOME gets "/hub" appended, then
// launchctl is asked for HF_HOME, and otherwise "huggingface/hub" is placed below the cache
// folder.
TEST_F(HuggingFaceStoreTest, CacheFolderPrefersHubCacheThenHfHomeThenTheCacheFolder) {
  {
    test::ScopedEnv cache("XDG_CACHE_HOME", std::nullopt);
    EXPECT_EQ(HuggingFaceStore::cacheFolder("/h"), "/h/.cache/huggingface/hub");
  }
  {
    // The hub moves with the user's cache folder.
    test::ScopedEnv cache("XDG_CACHE_HOME", "/fast/cache");
    EXPECT_EQ(HuggingFaceStore::cacheFolder("/h"), "/fast/cache/huggingface/hub");
  }
  // The answer stays scripted for the rest of the test. Its trailing newline has to be stripped
  // before "/hub" is appended.
  fake_.script("/bin/launchctl", {"getenv", "HF_HOME"}, {0, "/launchd/hf\n", ""});
  EXPECT_EQ(HuggingFaceStore::cacheFolder("/h"), "/launchd/hf/hub");
  {
    test::ScopedEnv hfHome("HF_HOME", "/data/hf");
    EXPECT_EQ(HuggingFaceStore::cacheFolder("/h"), "/data/hf/hub");
    test::ScopedEnv hubCache("HF_HUB_CACHE", "/fast/hub");
    EXPECT_EQ(HuggingFaceStore::cacheFolder("/h"), "/fast/hub");
  }
  {
    // Set but empty counts as unset.
    test::ScopedEnv hubCache("HF_HUB_CACHE", "");
    // The HF_HOME override above ended with its scope, so the lookup falls through to the
    // launchctl answer.
    EXPECT_EQ(HuggingFaceStore::cacheFolder("/h"), "/launchd/hf/hub");
  }
}

// The folder prefix gives the kind and the next "--" becomes "/", while single hyphens survive:
// "models--meta-llama--Llama-3.2-3B" is the model "meta-llama/Llama-3.2-3B". Datasets and spaces
// are listed as models too.
TEST_F(HuggingFaceStoreTest, EntriesWithKnownPrefixesAreRepositories) {
  hub_.repo("models--meta-llama--Llama-3.2-3B", {{"config.json", 600, 1}});
  hub_.repo("datasets--org--set", {{"data.parquet", 900, 2}});
  hub_.repo("spaces--org--demo", {{"app.py", 300, 3}});
  // Three decoys: a well-formed name one level too deep, a folder with an unknown prefix, and a
  // plain file.
  home_.folder(".cache/huggingface/hub/.locks/models--meta-llama--Llama-3.2-3B");
  home_.folder(".cache/huggingface/hub/other--org--x/blobs");
  home_.file(".cache/huggingface/hub/version.txt", "1");

  std::vector<HuggingFaceStore::Repo> repos = HuggingFaceStore::repos(cache());
  std::vector<std::pair<std::string, std::string>> seen;
  for (const auto& repo : repos) seen.emplace_back(repo.name, repo.kind);
  // Directory order is unspecified, so the pairs are sorted before comparison.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(
      seen,
      (std::vector<std::pair<std::string, std::string>>{
          {"meta-llama/Llama-3.2-3B", "model"}, {"org/demo", "space"}, {"org/set", "dataset"}}));
  auto models = HuggingFaceStore::models(cache());
  ASSERT_EQ(models.size(), 3u);
  const LocalModel* set = find(models, "org/set");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->detail(), "Hugging Face dataset");
  EXPECT_EQ(HuggingFaceStore::repo("plain", cache(), HuggingFaceStore::blobStore(cache())),
            std::nullopt);
  // A cache folder that does not exist means no repositories, not an error.
  EXPECT_TRUE(HuggingFaceStore::repos(home_.path("missing").string()).empty());
}

// The sizes straddle the weight limit: 50,000,001 bytes makes a weight, exactly 50,000,000 does
// not. A weight's digest is taken from its blob's file name.
TEST_F(HuggingFaceStoreTest, UsualLayoutCountsItsOwnBlobs) {
  fs::path dir = hub_.repo("models--org--name", {
                                                    {"config.json", 700, 1},
                                                    {"model.safetensors", 50'000'001, 2},
                                                    {"exact.bin", 50'000'000, 3},
                                                });
  std::int64_t allocated = 0;
  std::string weightName;
  for (const auto& entry : fs::directory_iterator(dir / "blobs")) {
    allocated += test::allocatedBytes(entry.path());
    if (fs::file_size(entry.path()) == 50'000'001) weightName = entry.path().filename();
  }
  // The ref file takes up space in the repository as well, so the expected total is the three
  // blobs plus refs/main.
  allocated += test::allocatedBytes(dir / "refs/main");
  // One file is dated two days ago and the other entries nine, so the download date must come from
  // the newest entry, wherever it lies in the repository.
  Date newest = test::daysAgo(2);
  ASSERT_TRUE(test::setModificationDate(dir / "refs/main", newest));
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.path() != dir / "refs/main")
      test::setModificationDate(entry.path(), test::daysAgo(9));
  }

  std::vector<LocalModel> models = HuggingFaceStore::models(cache());
  ASSERT_EQ(models.size(), 1u);  // no shared blob folder: no pseudo model
  const LocalModel& model = models[0];
  EXPECT_EQ(model.id, dir.string());
  EXPECT_EQ(model.path, dir.string());
  EXPECT_EQ(model.tool, LocalModel::Tool::huggingFace);
  EXPECT_EQ(model.kind, "model");
  EXPECT_EQ(model.totalBytes, allocated);
  EXPECT_EQ(model.reclaimable, allocated);
  EXPECT_EQ(model.weightDigests, std::set<std::string>{weightName});
  EXPECT_TRUE(model.linkedFiles.empty());
  EXPECT_EQ(model.downloaded, std::chrono::time_point_cast<std::chrono::seconds>(newest));
  EXPECT_EQ(model.detail(), "Hugging Face");
}

// Deleting the repository removes one name of the linked blob, but the other name keeps its blocks
// allocated. The blob therefore counts in the total and is left out of the reclaimable bytes.
TEST_F(HuggingFaceStoreTest, HardLinkedBlobCountsInTotalOnly) {
  fs::path dir = hub_.repo("models--org--name", {{"a.bin", 200'000, 1}, {"b.bin", 300'000, 2}});
  // Whichever blob the iterator yields first will do, because the expected values are computed
  // from that same path.
  fs::path blob = *fs::directory_iterator(dir / "blobs");
  fs::create_hard_link(blob, home_.path("elsewhere"));
  std::int64_t all = test::allocatedBytes(dir / "refs/main");
  for (const auto& entry : fs::directory_iterator(dir / "blobs"))
    all += test::allocatedBytes(entry.path());

  std::vector<LocalModel> models = HuggingFaceStore::models(cache());
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0].totalBytes, all);
  EXPECT_EQ(models[0].reclaimable, all - test::allocatedBytes(blob));
}

// Repository "one" links both blobs and "two" links only the first. A blob with two references is
// freed by deleting neither repository alone.
TEST_F(HuggingFaceStoreTest, SharedBlobFolderLinksCountByReference) {
  fs::path one = hub_.repo("models--org--one", {});
  fs::path two = hub_.repo("models--org--two", {});
  // At 60,000,000 bytes this blob is over the weight limit and at 400,000 the next is not, so only
  // this one can appear among the weight digests.
  fs::path both = hub_.sharedBlob(60'000'000, 1, 300'000);
  fs::path mine = hub_.sharedBlob(400'000, 2, 400'000);
  hub_.linkBlob(one, both);
  hub_.linkBlob(two, both);
  hub_.linkBlob(one, mine);
  // Measured once and used for both repositories, which relies on their refs/main files occupying
  // the same space.
  const std::int64_t refs = test::allocatedBytes(one / "refs/main");

  std::vector<LocalModel> models = HuggingFaceStore::models(cache());
  ASSERT_EQ(models.size(), 2u);  // every shared blob is linked: no pseudo model
  const LocalModel* first = find(models, "org/one");
  const LocalModel* second = find(models, "org/two");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->totalBytes, refs + test::allocatedBytes(both) + test::allocatedBytes(mine));
  // Only the blob with a single reference is added here. For "two" nothing but its ref file
  // remains, since its one blob is also linked from "one".
  EXPECT_EQ(first->reclaimable, refs + test::allocatedBytes(mine));
  EXPECT_EQ(second->totalBytes, refs + test::allocatedBytes(both));
  EXPECT_EQ(second->reclaimable, refs);
  std::vector<std::string> linked = first->linkedFiles;
  std::sort(linked.begin(), linked.end());
  std::vector<std::string> expected{both.string(), mine.string()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(linked, expected);
  // A linked weight is known by the link's name.
  EXPECT_EQ(second->weightDigests, std::set<std::string>{both.filename().string()});
}

// Of the shared blobs, one is linked, two are free and the rest must be held back, so exactly the
// two free ones may be offered.
TEST_F(HuggingFaceStoreTest, UnlinkedSharedBlobsBecomeOnePseudoModel) {
  fs::path repo = hub_.repo("models--org--one", {});
  hub_.linkBlob(repo, hub_.sharedBlob(100'000, 1, 100'000));
  fs::path free1 = hub_.sharedBlob(200'000, 2, 200'000);
  fs::path free2 = hub_.sharedBlob(300'000, 3, 300'000);
  // Never offered: downloads in progress, hidden files, blobs with another hard link.
  for (const char* name : {"a.lock", "b.incomplete", ".c"})
    test::writeSparseFile(hub_.cache() / "blobs" / name, 50'000, 4);
  fs::path twice = hub_.sharedBlob(50'000, 5, 50'000);
  fs::create_hard_link(twice, home_.path("elsewhere"));

  std::vector<std::string> unused = HuggingFaceStore::unreferencedBlobs(cache());
  std::sort(unused.begin(), unused.end());
  std::vector<std::string> expected{free1.string(), free2.string()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(unused, expected);

  std::vector<LocalModel> models = HuggingFaceStore::models(cache());
  ASSERT_EQ(models.size(), 2u);
  // The pseudo model comes after the repositories.
  const LocalModel& pseudo = models.back();
  EXPECT_EQ(pseudo.id, cache() + "/blobs#unreferenced");
  EXPECT_EQ(pseudo.name, "Files no model uses any more");
  EXPECT_EQ(pseudo.kind, "download");
  EXPECT_EQ(pseudo.totalBytes, test::allocatedBytes(free1) + test::allocatedBytes(free2));
  EXPECT_EQ(pseudo.reclaimable, pseudo.totalBytes);
  // It stands for loose files rather than one folder, so there is neither a path nor a download
  // date to give.
  EXPECT_EQ(pseudo.path, std::nullopt);
  EXPECT_EQ(pseudo.downloaded, std::nullopt);
  EXPECT_EQ(pseudo.detail(), "Hugging Face download");

  // The id keeps the cache path as written, a trailing "/" included.
  std::vector<LocalModel> slashed = HuggingFaceStore::models(cache() + "/");
  ASSERT_EQ(slashed.size(), 2u);
  // The suffix "/blobs#unreferenced" is appended to the path as given, hence the double slash.
  // Repository ids do not pick up the extra slash, as the next check shows.
  EXPECT_EQ(slashed.back().id, cache() + "//blobs#unreferenced");
  EXPECT_EQ(slashed.front().id, cache() + "/models--org--one");
}

// The unlinked blob "hole" has zero bytes. With nothing to free, no pseudo model is made and only
// the repository is listed.
TEST_F(HuggingFaceStoreTest, EmptySharedBlobsGiveNoPseudoModel) {
  hub_.repo("models--org--one", {{"a", 10, 1}});
  test::writeSparseFile(hub_.cache() / "blobs" / "hole", 0, 1, 0);
  std::vector<LocalModel> models = HuggingFaceStore::models(cache());
  ASSERT_EQ(models.size(), 1u);
}

// Separates links that can be ruled out from links whose target is unknown. Only the second kind
// stops unlinked blobs from being offered.
TEST_F(HuggingFaceStoreTest, LinksThatCannotBeFollowed) {
  fs::path repo = hub_.repo("models--org--one", {});
  // The control: no repository links this blob, so it is offered until the looping link appears.
  fs::path loose = hub_.sharedBlob(100'000, 1, 100'000);
  // A missing target is neither counted nor unresolved.
  fs::create_symlink(hub_.cache() / "blobs" / "gone", repo / "blobs" / "gone");
  // A link that resolves outside the shared blob folder is ignored.
  fs::path outside = home_.file("outside.bin", std::string(5000, 'o'));
  fs::create_symlink(outside, repo / "blobs" / "outside");

  auto repos = HuggingFaceStore::repos(cache());
  ASSERT_EQ(repos.size(), 1u);
  EXPECT_EQ(repos[0].unresolved, 0);
  EXPECT_TRUE(repos[0].links.empty());
  EXPECT_EQ(HuggingFaceStore::unreferencedBlobs(cache()), std::vector<std::string>{loose.string()});

  // A link that loops cannot be resolved: nothing is offered any more.
  fs::create_symlink("loop", repo / "blobs" / "loop");
  EXPECT_TRUE(std::holds_alternative<HuggingFaceStore::Failed>(
      HuggingFaceStore::resolveLink((repo / "blobs" / "loop").string())));
  repos = HuggingFaceStore::repos(cache());
  EXPECT_EQ(repos[0].unresolved, 1);
  // The unresolved link might lead to any shared blob, so none can be called unreferenced, not
  // even the loose one offered a moment ago.
  EXPECT_TRUE(HuggingFaceStore::unreferencedBlobs(cache()).empty());
  std::vector<LocalModel> models = HuggingFaceStore::models(cache());
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(models[0].name, "org/one");
}

// A relative destination is resolved against the link's own folder, not the working directory. A
// dangling link is Missing, which callers can treat differently from Failed.
TEST_F(HuggingFaceStoreTest, ResolveLinkTellsResolvedMissingAndFailed) {
  fs::path target = home_.file("dir/target", "x");
  fs::create_symlink("target", home_.path("dir/relative"));
  fs::create_symlink(target, home_.path("dir/absolute"));
  fs::create_symlink("nothing/here", home_.path("dir/dangling"));
  using HuggingFaceStore::resolveLink;
  EXPECT_EQ(resolveLink(home_.path("dir/relative").string()),
            HuggingFaceStore::LinkTarget(HuggingFaceStore::Resolved{target.string()}));
  EXPECT_EQ(resolveLink(home_.path("dir/absolute").string()),
            HuggingFaceStore::LinkTarget(HuggingFaceStore::Resolved{target.string()}));
  EXPECT_EQ(resolveLink(home_.path("dir/dangling").string()),
            HuggingFaceStore::LinkTarget(HuggingFaceStore::Missing{}));
  // Not a link at all: its destination cannot be read.
  EXPECT_EQ(resolveLink(target.string()), HuggingFaceStore::LinkTarget(HuggingFaceStore::Failed{}));
}

// The map holds the number of repository links per blob path. Exclusive means a count of exactly
// one there and a single hard link on disk.
TEST_F(HuggingFaceStoreTest, IsExclusiveNeedsOneReferenceAndOneLink) {
  fs::path blob = hub_.sharedBlob(1000, 1, 1000);
  const std::string path = blob.string();
  EXPECT_TRUE(HuggingFaceStore::isExclusive(path, {{path, 1}}));
  EXPECT_FALSE(HuggingFaceStore::isExclusive(path, {{path, 2}}));
  // A path absent from the map has no known reference, which is not the same as one.
  EXPECT_FALSE(HuggingFaceStore::isExclusive(path, {}));
  // One reference is not enough when the file itself does not exist.
  EXPECT_FALSE(HuggingFaceStore::isExclusive(path + "x", {{path + "x", 1}}));
  fs::create_hard_link(blob, home_.path("second"));
  EXPECT_FALSE(HuggingFaceStore::isExclusive(path, {{path, 1}}));
}

// Symbolic links in the cache path are resolved and trailing slashes dropped before "/blobs/" is
// added. A path that does not exist is used as written, minus its slash; "/" keeps its slash and
// so gives "//blobs/".
TEST_F(HuggingFaceStoreTest, BlobStoreIsTheRealCacheFolder) {
  fs::create_symlink(hub_.cache(), home_.path("hub-link"));
  EXPECT_EQ(HuggingFaceStore::blobStore(home_.path("hub-link").string() + "//"),
            cache() + "/blobs/");
  EXPECT_EQ(HuggingFaceStore::blobStore("/no/such/cache/"), "/no/such/cache/blobs/");
  EXPECT_EQ(HuggingFaceStore::blobStore("/"), "//blobs/");
}

}  // namespace
}  // namespace quillbay
