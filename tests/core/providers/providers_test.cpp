#include "core/providers/providers.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/providers/unavailable_provider.h"
#include "tests/support/recipe_fixtures.h"

namespace quillbay {
namespace {

constexpr const char* kNotAvailable = "Not available in this version of Quillbay yet.";

// Answers with a recognisable note so a test can tell it from the built-in provider.
class NamedProvider : public CleanupProvider {
 public:
  explicit NamedProvider(std::string name) : name_(std::move(name)) {}
  Finding scan(const Recipe& recipe, const ScanContext&) const override {
    return Finding(recipe, {}, {}, name_);
  }
  std::map<std::string, std::string> clean(
      const std::vector<FindingItem>&, const ScanContext&,
      const std::function<void(const std::string&)>&) const override {
    return {};
  }

 private:
  std::string name_;
};

std::optional<std::string> noteOf(ProviderID id) {
  return Providers::provider(id)->scan(test::providerRecipe("r", id), ScanContext{}).skippedNote;
}

TEST(Providers, EveryProviderIDYieldsAFreshProvider) {
  for (ProviderID id : allProviderIDs()) {
    std::unique_ptr<CleanupProvider> one = Providers::provider(id);
    std::unique_ptr<CleanupProvider> two = Providers::provider(id);
    ASSERT_NE(one, nullptr) << toString(id);
    ASSERT_NE(two, nullptr) << toString(id);
    EXPECT_NE(one.get(), two.get()) << toString(id);
  }
  EXPECT_EQ(allProviderIDs().size(), 12u);
}

TEST(Providers, ProvidersWithoutIntegrationFindNothingAndRemoveNothing) {
  const std::vector<FindingItem> items = {
      FindingItem::make("docker:abc", std::nullopt, "image", std::nullopt, 10, std::nullopt, "abc"),
      FindingItem::make(std::nullopt, std::filesystem::path("/x/y"), "folder", std::nullopt, 5),
  };
  for (ProviderID id : allProviderIDs()) {
    std::unique_ptr<CleanupProvider> provider = Providers::provider(id);
    const Recipe recipe = test::providerRecipe("tool." + std::string(toString(id)), id);
    Finding finding = provider->scan(recipe, ScanContext{});
    EXPECT_EQ(finding.id(), recipe.id);
    EXPECT_TRUE(finding.items.empty());
    EXPECT_TRUE(finding.kept.empty());
    EXPECT_TRUE(finding.blockedBy.empty());
    EXPECT_FALSE(finding.skippedNote);
    EXPECT_EQ(finding.unavailableReason, kNotAvailable) << toString(id);

    const std::map<std::string, std::string> expected = {{"docker:abc", kNotAvailable},
                                                         {"/x/y", kNotAvailable}};
    EXPECT_EQ(provider->clean(items, ScanContext{}, {}), expected) << toString(id);
    EXPECT_TRUE(provider->clean({}, ScanContext{}, {}).empty()) << toString(id);
  }
}

TEST(Providers, ScopedOverrideReplacesOneProviderAndRestoresWhatWasThere) {
  EXPECT_FALSE(noteOf(ProviderID::docker));
  {
    Providers::ScopedOverride outer(ProviderID::docker,
                                    [] { return std::make_unique<NamedProvider>("outer"); });
    EXPECT_EQ(noteOf(ProviderID::docker), "outer");
    EXPECT_FALSE(noteOf(ProviderID::dockerImages));
    {
      Providers::ScopedOverride inner(ProviderID::docker,
                                      [] { return std::make_unique<NamedProvider>("inner"); });
      EXPECT_EQ(noteOf(ProviderID::docker), "inner");
    }
    EXPECT_EQ(noteOf(ProviderID::docker), "outer");
  }
  EXPECT_FALSE(noteOf(ProviderID::docker));
  EXPECT_EQ(Providers::provider(ProviderID::docker)
                ->scan(test::providerRecipe("r", ProviderID::docker), ScanContext{})
                .unavailableReason,
            kNotAvailable);
}

}  // namespace
}  // namespace quillbay
