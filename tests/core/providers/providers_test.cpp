/*
 * Checks which cleanup provider stands behind a ProviderID and how a scan chooses the one it runs.
 * Most tests work on providers directly and look at the concrete type, at the mode where two IDs
 * share a class, or at the Finding that comes back. The last test goes through Scanner instead,
 * which takes its provider from the lookup held in the ScanContext, so replacing that field is
 * enough to replace the provider. The skippedNote of a Finding is the marker that shows who
 * answered.
 */
#include "core/providers/providers.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/providers/conda_provider.h"
#include "core/providers/docker_provider.h"
#include "core/providers/homebrew_provider.h"
#include "core/providers/local_models_provider.h"
#include "core/providers/orphan_agent_sessions_provider.h"
#include "core/providers/orphan_app_data_provider.h"
#include "core/providers/pnpm_provider.h"
#include "core/providers/podman_provider.h"
#include "core/providers/simulator_provider.h"
#include "core/providers/unavailable_provider.h"
#include "core/providers/worktrees_provider.h"
#include "core/scan/scanner.h"
#include "tests/support/recipe_fixtures.h"

namespace quillbay {
namespace {

// Compared word for word, both as the reason of a scan and as the failure text of each item in a
// clean.
constexpr const char* kNotAvailable = "Not available in this version of Quillbay yet.";

// Answers with a recognisable note so a test can tell it from the built-in provider.
class NamedProvider : public CleanupProvider {
 public:
  explicit NamedProvider(std::string name) : name_(std::move(name)) {}
  Finding scan(const Recipe& recipe, const ScanContext&) const override {
    // The fourth argument comes back as skippedNote, which is what the lookup test reads.
    return Finding(recipe, {}, {}, name_);
  }
  std::map<std::string, std::string> clean(
      const std::vector<FindingItem>&, const ScanContext&,
      const std::function<void(const std::string&)>&) const override {
    // An empty map means that no item failed.
    return {};
  }

 private:
  std::string name_;
};

// Runs the provider for an ID without a Scanner in between, which gives the baseline that a scan
// through a lookup has to reproduce.
std::optional<std::string> noteOf(ProviderID id) {
  return Providers::provider(id)->scan(test::providerRecipe("r", id), ScanContext{}).skippedNote;
}

TEST(Providers, EveryProviderIDYieldsAFreshProvider) {
  for (ProviderID id : allProviderIDs()) {
    // Both objects are kept alive together, because after freeing the first one the second could
    // be given the same address and look like a shared instance.
    std::unique_ptr<CleanupProvider> one = Providers::provider(id);
    std::unique_ptr<CleanupProvider> two = Providers::provider(id);
    ASSERT_NE(one, nullptr) << toString(id);
    ASSERT_NE(two, nullptr) << toString(id);
    EXPECT_NE(one.get(), two.get()) << toString(id);
  }
  // The loop covers only what allProviderIDs returns, so the count catches an ID dropped from that
  // list. A new ID needs this number raised and a line in the mapping test below.
  EXPECT_EQ(allProviderIDs().size(), 12u);
}

TEST(Providers, EveryProviderIDMapsToItsIntegration) {
  // The provider is a temporary that lives until check returns, so check may use the raw pointer
  // but must not keep it.
  auto is = [](ProviderID id, auto check) { return check(Providers::provider(id).get()); };
  // Two IDs share DockerProvider, so the type alone can't tell them apart and the mode is compared
  // too. A failed cast gives null, and the && stops before mode() is called on it.
  auto docker = [](DockerProvider::Mode mode) {
    return [mode](CleanupProvider* p) {
      auto* d = dynamic_cast<DockerProvider*>(p);
      return d && d->mode() == mode;
    };
  };
  auto simulator = [](SimulatorProvider::Mode mode) {
    return [mode](CleanupProvider* p) {
      auto* s = dynamic_cast<SimulatorProvider*>(p);
      return s && s->mode() == mode;
    };
  };
  // The parameter exists only so that T can be deduced from it; callers pass a typed null pointer
  // that is never dereferenced.
  auto type = []<typename T>(T*) {
    return [](CleanupProvider* p) { return dynamic_cast<T*>(p) != nullptr; };
  };
  EXPECT_TRUE(is(ProviderID::docker, docker(DockerProvider::Mode::leftovers)));
  EXPECT_TRUE(is(ProviderID::dockerImages, docker(DockerProvider::Mode::images)));
  EXPECT_TRUE(is(ProviderID::podman, type(static_cast<PodmanProvider*>(nullptr))));
  EXPECT_TRUE(
      is(ProviderID::unavailableSimulators, simulator(SimulatorProvider::Mode::unavailable)));
  EXPECT_TRUE(is(ProviderID::simulatorData, simulator(SimulatorProvider::Mode::erase)));
  EXPECT_TRUE(is(ProviderID::conda, type(static_cast<CondaProvider*>(nullptr))));
  EXPECT_TRUE(is(ProviderID::homebrew, type(static_cast<HomebrewProvider*>(nullptr))));
  EXPECT_TRUE(is(ProviderID::pnpm, type(static_cast<PnpmProvider*>(nullptr))));
  EXPECT_TRUE(is(ProviderID::orphanAgentSessions,
                 type(static_cast<OrphanAgentSessionsProvider*>(nullptr))));
  EXPECT_TRUE(is(ProviderID::orphanAppData, type(static_cast<OrphanAppDataProvider*>(nullptr))));
  EXPECT_TRUE(is(ProviderID::localModels, type(static_cast<LocalModelsProvider*>(nullptr))));
  EXPECT_TRUE(is(ProviderID::worktrees, type(static_cast<WorktreesProvider*>(nullptr))));
}

TEST(Providers, UnavailableProviderFindsNothingAndRemovesNothing) {
  // The second item is made without an id. Its failure is expected under "/x/y", so the path takes
  // the place of the id.
  const std::vector<FindingItem> items = {
      FindingItem::make("docker:abc", std::nullopt, "image", std::nullopt, 10, std::nullopt, "abc"),
      FindingItem::make(std::nullopt, std::filesystem::path("/x/y"), "folder", std::nullopt, 5),
  };
  UnavailableProvider provider;
  const Recipe recipe = test::providerRecipe("tool.docker", ProviderID::docker);
  Finding finding = provider.scan(recipe, ScanContext{});
  EXPECT_EQ(finding.id(), recipe.id);
  EXPECT_TRUE(finding.items.empty());
  EXPECT_TRUE(finding.kept.empty());
  EXPECT_TRUE(finding.blockedBy.empty());
  EXPECT_FALSE(finding.skippedNote);
  EXPECT_EQ(finding.unavailableReason, kNotAvailable);

  const std::map<std::string, std::string> expected = {{"docker:abc", kNotAvailable},
                                                       {"/x/y", kNotAvailable}};
  // The callback is an empty std::function, and calling one throws std::bad_function_call, so this
  // also fails if the provider reports progress unconditionally.
  EXPECT_EQ(provider.clean(items, ScanContext{}, {}), expected);
  EXPECT_TRUE(provider.clean({}, ScanContext{}, {}).empty());
}

TEST(Providers, AScanAsksTheLookupItsContextCarries) {
  auto noteIn = [](const ScanContext& context, ProviderID id) {
    return Scanner(context, {}).evaluate(test::providerRecipe("r", id)).skippedNote;
  };
  ScanContext context;
  context.fullDiskAccess = true;
  context.providers = test::fakeProviders(
      {{ProviderID::pnpm, [] { return std::make_unique<NamedProvider>("mine"); }}});
  // The fake lookup names only pnpm. Homebrew isn't in its map and has to give the same note as
  // the built-in provider.
  EXPECT_EQ(noteIn(context, ProviderID::pnpm), "mine");
  EXPECT_EQ(noteIn(context, ProviderID::homebrew), noteOf(ProviderID::homebrew));

  context.providers = Providers::lookup();
  EXPECT_FALSE(noteIn(context, ProviderID::pnpm));
  EXPECT_NE(dynamic_cast<PnpmProvider*>(context.providers(ProviderID::pnpm).get()), nullptr);

  // Nothing connected: the recipe finds nothing and says why.
  context.providers = {};
  const Finding unconnected =
      Scanner(context, {}).evaluate(test::providerRecipe("r", ProviderID::pnpm));
  EXPECT_TRUE(unconnected.items.empty());
  EXPECT_EQ(unconnected.unavailableReason, kNoProviderConnected);
}

}  // namespace
}  // namespace quillbay
