#include "core/sessions/artifact_kinds.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

namespace quillbay {
namespace {

using Texts = std::vector<std::string>;

TEST(ArtifactKindsTest, TableHoldsTheNineKindsInTheOrderTheyAreTried) {
  const std::vector<ArtifactKind>& all = ArtifactKinds::all();
  const std::vector<ArtifactKind> expected = {
      {"node",
       "node_modules",
       "shippingbox",
       {"node_modules"},
       {"package.json"},
       {},
       Safety::safe,
       "npm / pnpm / yarn install",
       {}},
      {"web",
       "Web build cache",
       "globe",
       {".next", ".nuxt", ".turbo", ".parcel-cache", ".svelte-kit", ".angular"},
       {"package.json"},
       {},
       Safety::safe,
       "Rebuilt on next dev/build",
       {}},
      {"xcode",
       "Xcode build folder",
       "hammer",
       {"build", "Build", "DerivedData", "dd", "DD"},
       {},
       {"XCBuildData", "Index.noindex", "Intermediates.noindex", "ModuleCache.noindex",
        "EagerLinkingTBDs", "ExplicitPrecompiledModules"},
       Safety::safe,
       "Xcode rebuilds it",
       {"*.xcarchive", "*.ipa", "*.dSYM", "*.dSYM.zip", "*.log", "*.plist", "*.app.zip"}},
      {"rust",
       "Rust target",
       "gearshape.2",
       {"target"},
       {"Cargo.toml"},
       {},
       Safety::safe,
       "cargo build",
       {}},
      {"swiftpm",
       "SwiftPM .build",
       "swift",
       {".build"},
       {"Package.swift"},
       {},
       Safety::safe,
       "swift build",
       {}},
      {"gradle",
       "Gradle build",
       "square.stack.3d.up",
       {"build", ".gradle"},
       {"build.gradle", "build.gradle.kts", "settings.gradle", "settings.gradle.kts"},
       {},
       Safety::safe,
       "gradle build",
       {}},
      {"pods", "CocoaPods", "cube", {"Pods"}, {"Podfile"}, {}, Safety::review, "pod install", {}},
      {"venv",
       "Python virtualenv",
       "terminal",
       {".venv", "venv", "env", ".venv-asr"},
       {},
       {"pyvenv.cfg"},
       Safety::review,
       "Recreate and pip install",
       {}},
      {"dist",
       "Build output",
       "tray.and.arrow.up",
       {"dist", "out"},
       {"package.json"},
       {},
       Safety::review,
       "Rebuilt by your build script — may contain renders or exports you want to keep",
       {}},
  };
  ASSERT_EQ(all.size(), expected.size());
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], expected[i]) << all[i].id;
  EXPECT_EQ(&ArtifactKinds::all(), &all) << "built once and shared";
}

TEST(ArtifactKindsTest, OnlyXcodeKeepsEntriesAndBuildIsTriedAsXcodeBeforeGradle) {
  std::vector<std::string> withKeep, buildKinds;
  for (const ArtifactKind& kind : ArtifactKinds::all()) {
    if (!kind.keep.empty()) withKeep.push_back(kind.id);
    for (const std::string& name : kind.folderNames)
      if (name == "build") buildKinds.push_back(kind.id);
  }
  EXPECT_EQ(withKeep, Texts{"xcode"});
  EXPECT_EQ(buildKinds, (Texts{"xcode", "gradle"}));
}

TEST(ArtifactTest, ProjectNameIsTheLastComponentOfTheProjectNotOfThePath) {
  struct Case {
    const char* project;
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"/home/u/code/shop", "/home/u/code/shop/node_modules", "shop"},
      {"/home/u/code/shop", "/elsewhere/other/node_modules", "shop"},
      {"/node", "/node/dist", "node"},
      {"/", "/node_modules", ""},
      {"relative", "relative/dist", "relative"},
  };
  for (const Case& c : cases) {
    Artifact artifact;
    artifact.project = c.project;
    artifact.path = c.path;
    EXPECT_EQ(artifact.projectName(), c.name) << c.project;
  }
}

TEST(ArtifactTest, IdIsThePathAndEqualityAndHashingCoverEveryField) {
  Artifact a;
  a.path = "/p/node_modules";
  a.kind = ArtifactKinds::all()[0];
  a.project = "/p";
  a.bytes = 2'000'000;
  a.projectTouched = Date(std::chrono::seconds(1'700'000'000));
  EXPECT_EQ(a.id(), "/p/node_modules");

  std::vector<Artifact> variants(7, a);
  variants[1].path = "/q/node_modules";
  variants[2].kind = ArtifactKinds::all()[1];
  variants[3].project = "/q";
  variants[4].bytes = 2'000'001;
  variants[5].projectTouched.reset();
  variants[6].kept = {"x.log"};
  std::unordered_set<Artifact> set(variants.begin(), variants.end());
  EXPECT_EQ(set.size(), variants.size());
  for (std::size_t i = 1; i < variants.size(); ++i) EXPECT_NE(variants[i], a) << i;
  EXPECT_EQ(std::hash<Artifact>()(a), std::hash<Artifact>()(variants[0]));

  std::unordered_set<ArtifactKind> kinds(ArtifactKinds::all().begin(), ArtifactKinds::all().end());
  EXPECT_EQ(kinds.size(), 9u);
}

}  // namespace
}  // namespace quillbay
