/*
 * Pins the table of artifact kinds and the value behaviour of a found artifact. The table is
 * turned into text and compared with a golden file, and a second test guards the order that
 * decides between kinds sharing a folder name. The artifact tests cover the derived project name,
 * the id, equality and hashing, on which sets of artifacts depend.
 */
#include "core/sessions/artifact_kinds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "tests/support/golden.h"

namespace quillbay {
namespace {

using Texts = std::vector<std::string>;

// The deterministic text of the table that the golden file pins: every field of every kind.
std::string dump(const std::vector<ArtifactKind>& kinds) {
  // Fields are written in a fixed order with quoted texts, so a changed, moved or added entry
  // shows as a difference in the golden file. A new field of the struct has to be added here to be
  // pinned.
  std::ostringstream out;
  for (const ArtifactKind& kind : kinds) {
    out << kind.id << "\n";
    out << "  title: " << test::quoted(kind.title) << "\n";
    out << "  symbol: " << test::quoted(kind.symbol) << "\n";
    out << "  folderNames: " << test::quotedList(kind.folderNames) << "\n";
    out << "  markers: " << test::quotedList(kind.markers) << "\n";
    out << "  innerMarkers: " << test::quotedList(kind.innerMarkers) << "\n";
    out << "  safety: " << toString(kind.safety) << "\n";
    out << "  rebuild: " << test::quoted(kind.rebuild) << "\n";
    out << "  keep: " << test::quotedList(kind.keep) << "\n";
  }
  return out.str();
}

TEST(ArtifactKindsTest, TableHoldsTheNineKindsInTheOrderTheyAreTried) {
  const std::vector<ArtifactKind>& all = ArtifactKinds::all();
  const std::optional<std::string> golden =
      test::goldenText("tests/core/sessions/golden/artifact_kinds.txt");
  // Stops here when the file cannot be read, because the next line dereferences the optional.
  ASSERT_TRUE(golden) << "cannot read the golden file";
  EXPECT_EQ(dump(all), *golden);
  ASSERT_EQ(all.size(), 9u);
  EXPECT_EQ(&ArtifactKinds::all(), &all) << "built once and shared";
}

// Order matters because both kinds claim the name "build": the one listed first is tried first,
// and its id therefore comes first in buildKinds.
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
  // The second row separates the two fields: the path lies under "other", yet the name is "shop"
  // from the project. The root folder has no last component and gives an empty name.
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

  // Variant 0 stays equal to a; each of the other six changes exactly one field.
  std::vector<Artifact> variants(7, a);
  variants[1].path = "/q/node_modules";
  variants[2].kind = ArtifactKinds::all()[1];
  variants[3].project = "/q";
  variants[4].bytes = 2'000'001;
  variants[5].projectTouched.reset();
  variants[6].kept = {"x.log"};
  std::unordered_set<Artifact> set(variants.begin(), variants.end());
  // All seven must stay apart. A field left out of both equality and hash would merge its variant
  // with variant 0 and leave six; the loop below then names the index.
  EXPECT_EQ(set.size(), variants.size());
  for (std::size_t i = 1; i < variants.size(); ++i) EXPECT_NE(variants[i], a) << i;
  // Equal values must hash equally, or a lookup in an unordered set could miss an artifact that is
  // there.
  EXPECT_EQ(std::hash<Artifact>()(a), std::hash<Artifact>()(variants[0]));

  std::unordered_set<ArtifactKind> kinds(ArtifactKinds::all().begin(), ArtifactKinds::all().end());
  EXPECT_EQ(kinds.size(), 9u);
}

}  // namespace
}  // namespace quillbay
